// COCREngine: ocrcore's one engine object (letters, options, the current
// page and its layout) over COCREditor, which owns the recognition result of
// the current page (character records and escaped text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/OcrPageImage.h"
#include "layout/CImageBound.h"
#include "win/globalmem.h"

namespace ocr {

class COCREditor {
 public:
  COCREditor() = default;
  COCREditor(const COCREditor&) = delete;
  COCREditor& operator=(const COCREditor&) = delete;
  virtual ~COCREditor();
  // Whether codes above 128 from the English engine are kept.
  virtual bool KeepsHighEnglishCodes() const { return false; }

  // Frees both result buffers and clears the result state.
  void FreeResults();

  // Character records: 55 bytes each.
  HGLOBAL charRecords = nullptr;
  uint8_t* charRecordsLocked = nullptr;
  size_t charRecordCursor = 0;
  size_t charRecordsSize = 0;
  // Escaped page text.
  HGLOBAL text = nullptr;
  uint8_t* textLocked = nullptr;
  size_t textCapacity = 0;
  size_t textLength = 0;
  int lineEnds = 0;
  bool resultsLoaded = false;
  bool textAssembled = false;
};

class COCREngine : public COCREditor {
 public:
  ~COCREngine() override;
  bool KeepsHighEnglishCodes() const override { return false; }

  // Frees the page image and the layout root.
  void FreePage();
  // A new engine with this one's letters, options and data folder (every
  // setting below), without a page or results.
  std::unique_ptr<COCREngine> SettingsCopy() const;

  char recognitionLetter = 'G';
  char outputLetter = 'K';
  char textCode = 'S';
  int pdfPressRatio = 80;
  int pdfImageType = 1;
  int deskew = 0;
  int segmentationOption = 0;
  int pageRewritten = 0;
  std::string pagePath;
  int sealMode = 0;
  std::unique_ptr<OcrPageImage> page;
  std::unique_ptr<CImageBound> layoutRoot;
  // The data folder the line engines read from.
  std::string dataFolder;
};

}  // namespace ocr
