// The files of a multi-file call. They are read on the calling thread until
// one yields a page; when the caller allows it, the files after that one
// are read on several threads at once, each with an engine set like the
// caller's, and handed back in file order on the calling thread.
#pragma once

#include <functional>
#include <string>

#include "engine/COCREngine.h"
#include "records/docpage.h"

namespace ocr {

// What one file gives: its document page (owned by whoever takes it) and,
// for a text output, its text in the engine's text code.
struct FilePage {
  DocPage* page = nullptr;
  std::string text;
};

// Threads that read the files of one call at once (several only where
// the machine has the cores).
unsigned FileThreads();

// Reads files[0 .. count) (null names skipped) for output type `type`:
// `prepare` sets an engine up before each file, and `take` receives, on
// the calling thread and in file order, each file that yields a page; it
// returns false to end the run, and files it has not taken are then not
// read or their pages freed. `threads` above 1 reads the files after the
// first page on that many threads. Exceptions of the reading or of `take`
// end the run and reach the caller once the threads have stopped.
void RecognizeFiles(COCREngine& engine, char** files, int count, int type, unsigned threads,
                    const std::function<void(COCREngine&)>& prepare,
                    const std::function<bool(int, FilePage&)>& take);

}  // namespace ocr
