// What ocrcore keeps for the whole process: the module and data folders, the
// one engine, blockcut (loaded once, never reloaded), the colour-invert
// setting and the caller's callbacks. One caller thread at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/COCREngine.h"
#include "layout/BlockcutLibrary.h"
#include "ocrcore/ocrcore.h"

namespace ocr {

struct ProcessState {
  std::string moduleFolder;     // ocrcore's own folder, with a trailing '/'
  std::string cardModelFolder;  // the data folder with '/' appended
  std::unique_ptr<COCREngine> engine;
  BlockcutLibrary blockcut;
  int colorInvert = 0;
  OcrProgressProc progress = nullptr;
  OcrCancelProc cancel = nullptr;
};

ProcessState& State();

}  // namespace ocr
