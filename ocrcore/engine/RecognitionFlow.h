// The recognition of one page: read the file, prepare the page, lay it out,
// have the line engines read its blocks, load their results and write the
// output (single-file call) or build the page's document page (multi-file
// call).
#pragma once

#include <memory>
#include <string>

#include "engine/COCREngine.h"
#include "image/ImageFile.h"
#include "records/docpage.h"
#include "records/linerecords.h"

namespace ocr {

// Input types by extension.
inline constexpr int kImageBmp = 1;
inline constexpr int kImageTif = 2;
inline constexpr int kImageTiff = 3;
inline constexpr int kImagePcx = 4;
inline constexpr int kImagePng = 5;
inline constexpr int kImageBki = 6;
inline constexpr int kImageJpg = 7;
inline constexpr int kImagePdf = 8;

// Pages larger than the line-engine records' 16-bit fields are refused.
inline constexpr int kMaxPageSide = 32767;

// The type of `path` by its extension (after the last '.', any case): 0,
// or 2 for a name without one or with an unsupported one (also "JPEG", and
// PCX, which has no reader).
int ImageTypeOf(const std::string& path, int* type);
// The reader of a type, or null.
std::unique_ptr<CImageFile> CreateImageFile(int type, const std::string& path);

// Single-file recognition: 0, 2, 3 (input unreadable or oversized), 4, 5
// (text output not written), 6, or -1 (unknown output extension).
int RecognizePage(COCREngine& engine, const std::string& imagePath,
                  const std::string& outputPath);
// Multi-file recognition of one file: the page's document page when it was
// recognised, else null (also after an exception).
DocPage* RecognizeDocPage(COCREngine& engine, const std::string& imagePath, int typeCode);

// Recognition of the prepared, segmented page: 0, 4 or 6.
int DispatchEngines(COCREngine& engine);
// The segmentation of the text blocks and table cells by the engine of the
// recognition letter; blocks take their regions' line counts. Null when
// there is nothing or the engine failed.
_seg_regioninfo* BuildRecBlocks(COCREngine& engine);
// Recognition of a segmentation result; true when at least one character
// was read. `result` receives the list (also one without characters).
bool RecognizeLines(COCREngine& engine, _seg_regioninfo* seg, _regioninfo** result);
// The English engine over all text blocks and cells ('E' pages); true when
// it read at least one character.
bool RecognizeEnglishPage(COCREngine& engine, _regioninfoeng** result);
// The English engine over the English-marked blocks of a CJK page; true
// when it returned a list.
bool RecognizeEnglishBlocks(COCREngine& engine, _regioninfoeng** result);

// The free calls of the engine of a recognition letter.
void FreeSegResult(char recognitionLetter, _seg_regioninfo* seg);
void FreeLineResult(char recognitionLetter, _regioninfo* result);

}  // namespace ocr
