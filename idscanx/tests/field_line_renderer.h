// Field lines rendered through FreeType and binarised as the card front
// hands them to the line engine: packed 1-bit rows, light blur and noise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idscanx::fixture {

struct FieldImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;  // rows of (width + 7) / 8 bytes, 1 = ink
};

struct FieldStyle {
  std::string font;
  int pixelSize = 72;
  int blur = 1;
  int noisePerMille = 20;
  uint32_t seed = 1;
};

// One or more lines (split at '\n'), each character on its own cell.
FieldImage RenderFieldText(const std::u32string& text, const FieldStyle& style);

// Font paths of the faces the tests read.
inline const char* kOcrB = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
inline const char* kWqyMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Characters of `want` matched in order by `got` (edit distance), 0..1.
double CharAccuracy(const std::u16string& want, const std::u16string& got);

}  // namespace idscanx::fixture
