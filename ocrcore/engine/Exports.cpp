// ocrcore's exports: engine start and end, the setters, and the two
// recognition calls over the page flow. Every export catches what the flow
// throws. The working directory is left alone: every library ocrcore loads
// is loaded by absolute path, and the directory belongs to the whole
// process.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "RowSplit.h"
#include "docpage/DocPageBuild.h"
#include "DocWriter.h"
#include "engine/CardCalls.h"
#include "engine/MultiFileRun.h"
#include "engine/OrientationProbe.h"
#include "engine/ProcessState.h"
#include "engine/RecognitionFlow.h"
#include "ocrcore/ocrcore.h"
#include "output/OutputFiles.h"

namespace ocr {
namespace {

// Callers pass positions in these three lists, so their order is part of the interface.
constexpr char kOutputLetters[] = {'K', 'G', 'B', 'E', 'J', 'H'};
constexpr char kRecognitionLetters[] = {'G', 'B', 'E', 'J', 'K'};
constexpr char kTextCodes[] = {'S', 'D', 'T', 'U'};
// The data folder must be shorter than this.
constexpr size_t kDataFolderLimit = 255;

bool IndexesValid(unsigned outputIndex, unsigned recognitionIndex, unsigned textCodeIndex) {
  return outputIndex < std::size(kOutputLetters) && recognitionIndex < std::size(kRecognitionLetters) &&
         textCodeIndex < std::size(kTextCodes);
}

// Recognition mode -> segmentation option and seal mode.
void SetMode(COCREngine& engine, int deskew, int mode) {
  engine.deskew = deskew;
  // Modes 1 and 2 clear the segmentation option and any other value sets it; only mode 2 turns on
  // seal mode.
  engine.segmentationOption = mode == 1 || mode == 2 ? 0 : 1;
  engine.sealMode = mode == 2 ? 1 : 0;
  engine.pageRewritten = 0;
}

void Log(const char* text) { std::fprintf(stderr, "ocrcore: %s\n", text); }

// Whether a file can be made in the folder of `path`; a device or FIFO
// there is written in place and needs only its own write permission.
bool FolderWritable(const std::string& path) {
  struct stat st;
  // Anything else, including an existing regular file, is judged by its folder alone, because the
  // output is replaced through a temporary file.
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)))
    return ::access(path.c_str(), W_OK) == 0;
  const size_t slash = path.rfind('/');
  // "out.txt" gives ".", "/out.txt" gives "/" and "/tmp/out.txt" gives "/tmp".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace
}  // namespace ocr

using ocr::State;

// The steps run from arguments to blockcut to the Chinese engine, and the engine object is stored
// last, so a stored engine means that all of them succeeded.
int TQOCRInit70(char* dataFolder, unsigned outputIndex, int recognitionIndex,
                unsigned textCodeIndex) {
  try {
    // This index is signed, unlike the other two, so a negative one must be refused before the
    // cast.
    if (recognitionIndex < 0 ||
        !ocr::IndexesValid(outputIndex, static_cast<unsigned>(recognitionIndex), textCodeIndex) ||
        dataFolder == nullptr)
      return kOcrBadArgument;
    const std::string folder(dataFolder);
    if (folder.size() >= ocr::kDataFolderLimit) {
      ocr::Log("TQOCRInit70: the data folder must be shorter than 255 characters");
      return kOcrNotReady;
    }
    ocr::ProcessState& s = State();
    // The card calls check this folder and not the engine object, so they can run even when a
    // later step here fails.
    s.cardModelFolder = folder + "/";
    // blockcut is loaded once for the process; a later start keeps the one already loaded.
    if (!s.blockcut.Loaded() && !s.blockcut.Load(folder)) {
      ocr::Log(("TQOCRInit70: blockcut not found in " + folder).c_str());
      return kOcrNotReady;
    }
    // A second start replaces the engine and restarts the Chinese engine.
    if (s.engine) {
      // If the restart below fails, no engine is left, and the calls that need one return
      // kOcrNotReady until a start succeeds.
      s.engine.reset();
      TQ_CHN40_Term();
    }
    if (TQ_CHN40_Init(dataFolder) == 0) {
      ocr::Log("TQOCRInit70: the Chinese line engine did not start");
      return kOcrNotReady;
    }
    auto engine = std::make_unique<ocr::COCREngine>();
    engine->outputLetter = ocr::kOutputLetters[outputIndex];
    engine->recognitionLetter = ocr::kRecognitionLetters[recognitionIndex];
    engine->textCode = ocr::kTextCodes[textCodeIndex];
    engine->dataFolder = folder;
    s.engine = std::move(engine);
    return kOcrOk;
  } catch (...) {
    return kOcrCancelled;
  }
}

// blockcut, the card model folder and the callbacks stay in the process state, so a later start
// need not load blockcut again.
int TQOCRTerm70() {
  try {
    State().engine.reset();
    TQ_CHN40_Term();
    return kOcrOk;
  } catch (...) {
    return kOcrCancelled;
  }
}

// The inner try has the engine at hand and can drop its page; the outer one catches what is thrown
// outside it, including by that clean-up.
int TQOCRRecognizeFile70(char* imageFile, char* outputFile, int deskew, int mode) try {
  ocr::COCREngine* engine = State().engine.get();
  if (engine == nullptr) return kOcrNotReady;
  if (imageFile == nullptr || outputFile == nullptr) return kOcrBadArgument;
  try {
    ocr::SetMode(*engine, deskew, mode);
    const int code = ocr::RecognizePage(*engine, imageFile, outputFile);
    engine->pageRewritten = 0;
    return code;
  } catch (...) {
    // The half-processed page and layout are dropped so that they do not stay with the engine,
    // which remains usable for the next call.
    engine->FreePage();
    return kOcrCancelled;
  }
} catch (...) {
  return kOcrCancelled;
}

// Bad indexes are reported ahead of a missing engine, and in both cases the letters stay as they
// were.
int TQOCRSetAttr70(unsigned outputIndex, unsigned recognitionIndex, unsigned textCodeIndex) {
  if (!ocr::IndexesValid(outputIndex, recognitionIndex, textCodeIndex)) return kOcrBadArgument;
  ocr::COCREngine* engine = State().engine.get();
  if (engine == nullptr) return kOcrNotReady;
  engine->outputLetter = ocr::kOutputLetters[outputIndex];
  engine->recognitionLetter = ocr::kRecognitionLetters[recognitionIndex];
  return kOcrOk;
}

int TQOCRSetPdfPressRatio70(int ratio) {
  ocr::COCREngine* engine = State().engine.get();
  if (engine == nullptr) return kOcrNotReady;
  // Values out of range are clamped, not refused: 0 becomes 1 and 250 becomes 100.
  engine->pdfPressRatio = ratio < 1 ? 1 : ratio > 100 ? 100 : ratio;
  return kOcrOk;
}

int TQOCRSetPdfImageType70(int type) {
  ocr::COCREngine* engine = State().engine.get();
  // A missing engine and a type other than 1 or 2 give the same result, so the caller cannot tell
  // them apart.
  if (engine == nullptr || (type != 1 && type != 2)) return kOcrNotReady;
  engine->pdfImageType = type;
  return kOcrOk;
}

int TQOCRSetImageColorInvert70(int invert) {
  if (invert < -1 || invert > 1) return kOcrCancelled;
  // The setting belongs to the process, not the engine, so it can be made before a start and
  // outlasts a restart.
  State().colorInvert = invert;
  return kOcrOk;
}

// A missing engine, a null name and an exception all come back as kProbeFailed.
int TQOCRGetImageOrientation70(char* imageFile) try {
  ocr::COCREngine* engine = State().engine.get();
  if (engine == nullptr || imageFile == nullptr) return ocr::kProbeFailed;
  try {
    return ocr::ProbeOrientation(*engine, imageFile);
  } catch (...) {
    engine->FreePage();
    return ocr::kProbeFailed;
  }
} catch (...) {
  return ocr::kProbeFailed;
}

// Recognises the files and gathers their pages, or their text for a text output, then writes one
// output at the end. Everything that can be refused from the names alone is checked before the
// first page is read, so a long batch is not spent on an output that could not be written.
int TQOCRRecognizeMultiFile70(int count, char** imageFiles, char* outputFile, int deskew, int mode) try {
  ocr::ProcessState& s = State();
  ocr::COCREngine* engine = s.engine.get();
  if (engine == nullptr) return kOcrNotReady;
  if (count < 0 || (count > 0 && imageFiles == nullptr) || outputFile == nullptr)
    return kOcrBadArgument;
  const int type = ocr::TypeCodeFor(engine->outputLetter, outputFile);
  if (type == ocr::kTypeUnknown) return kOcrUnknownOutput;
  if (!ocr::FolderWritable(outputFile)) return kOcrOutputNotWritten;
  // No page is written over.
  for (int i = 0; i < count; ++i)
    if (imageFiles[i] != nullptr && ocr::IsSameFile(outputFile, imageFiles[i])) return kOcrOutputNotWritten;
  // The text file is gathered and written once, through a temporary file.
  std::string text = type == ocr::kTypeText ? ocr::ByteOrderMark(engine->textCode) : std::string();
  DocPage* first = nullptr;
  DocPage** tail = &first;
  try {
    bool cancelled = false;
    // A cancel function is asked after each page, before the next is read:
    // with one, the files go one at a time.
    const unsigned threads = s.cancel == nullptr ? ocr::FileThreads() : 1;
    ocr::RecognizeFiles(
        *engine, imageFiles, count, type, threads,
        [&](ocr::COCREngine& e) { ocr::SetMode(e, deskew, mode); },
        [&](int i, ocr::FilePage& file) {
          *tail = file.page;
          tail = &file.page->next;
          if (type == ocr::kTypeText) text += file.text;
          // Four files report 23, 47, 71 and 95; 100 is kept for after the write. The division is
          // sound because a file has been read, so count is at least 1.
          if (s.progress != nullptr) s.progress((i + 1) * 95 / count);
          // The flag is kept outside the callback because the code after the run must tell a
          // cancelled batch from a finished one.
          cancelled = s.cancel != nullptr && s.cancel() == 1;
          return !cancelled;
        });
    if (cancelled) {
      // The page chain is given up on cancel, so for types other than text nothing is written.
      ocr::DocPageFree(first);
      // The pages read so far stay in the text file.
      if (type == ocr::kTypeText && !ocr::WriteFileReplacing(outputFile, text))
        return kOcrOutputNotWritten;
      return kOcrCancelled;
    }
    // With a count of 0, a text output is still written, holding just what ByteOrderMark gave,
    // while any other type has no page and ends as kOcrOutputNotWritten.
    bool written = false;
    if (type == ocr::kTypeText)
      written = ocr::WriteFileReplacing(outputFile, text);
    else if (first != nullptr)
      written = DocWriter(first, outputFile, static_cast<uint32_t>(type)) == 1;
    ocr::DocPageFree(first);
    // Cleared because the progress callback below may throw, and the handler would then free the
    // same pages again.
    first = nullptr;
    if (s.progress != nullptr) s.progress(100);
    return written ? kOcrOk : kOcrOutputNotWritten;
  } catch (...) {
    ocr::DocPageFree(first);
    return kOcrCancelled;
  }
} catch (...) {
  return kOcrCancelled;
}

int TQOCRMultiIDCard70(int count, char** imageFiles, char* outputFile) {
  try {
    return ocr::RunIdCards(count, imageFiles, outputFile);
  } catch (...) {
    // By the time this is reached, unwinding has already released a started card engine through
    // its EngineSession.
    return kOcrCancelled;
  }
}

int TQOCRMultiNameCard70(int count, char** imageFiles, char* outputFile) {
  try {
    return ocr::RunNameCards(count, imageFiles, outputFile);
  } catch (...) {
    return kOcrCancelled;
  }
}

// Null turns a callback off. Setting a cancel function also makes TQOCRRecognizeMultiFile70 work
// on a single thread.
int TQOCRSetCallBack70(OcrCancelProc cancel, OcrProgressProc progress) {
  State().cancel = cancel;
  State().progress = progress;
  return kOcrOk;
}
