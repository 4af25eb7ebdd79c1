// The engine object (see COCREngine.h).
#include "engine/COCREngine.h"

namespace ocr {

COCREditor::~COCREditor() {
  FreeResults();
}

// A block that is still locked is unlocked before it is freed. The handles and counters are
// cleared afterwards, so a second call, such as the destructor's after an explicit one, frees
// nothing.
void COCREditor::FreeResults() {
  if (charRecords != nullptr) {
    if (charRecordsLocked != nullptr) GlobalUnlock(charRecords);
    GlobalFree(charRecords);
  }
  if (text != nullptr) {
    if (textLocked != nullptr) GlobalUnlock(text);
    GlobalFree(text);
  }
  charRecords = nullptr;
  charRecordsLocked = nullptr;
  charRecordCursor = 0;
  charRecordsSize = 0;
  text = nullptr;
  textLocked = nullptr;
  textCapacity = 0;
  textLength = 0;
  lineEnds = 0;
  resultsLoaded = false;
  textAssembled = false;
}

// The base destructor runs after this body and frees the result buffers, so only the page and
// layout are dropped here.
COCREngine::~COCREngine() {
  FreePage();
}

std::unique_ptr<COCREngine> COCREngine::SettingsCopy() const {
  auto copy = std::make_unique<COCREngine>();
  copy->recognitionLetter = recognitionLetter;
  copy->outputLetter = outputLetter;
  copy->textCode = textCode;
  copy->pdfPressRatio = pdfPressRatio;
  copy->pdfImageType = pdfImageType;
  copy->deskew = deskew;
  copy->segmentationOption = segmentationOption;
  copy->pageRewritten = pageRewritten;
  copy->sealMode = sealMode;
  copy->dataFolder = dataFolder;
  return copy;
}

// The results held by the base class stay until FreeResults.
void COCREngine::FreePage() {
  page.reset();
  layoutRoot.reset();
}

}  // namespace ocr
