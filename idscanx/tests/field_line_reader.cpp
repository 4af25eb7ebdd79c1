/*
 * Runs the line engine over a whole rendered image and joins the characters of its lines in order,
 * dropping spaces.
 */
#include "field_line_reader.h"

#include "line_driver.h"

namespace idscanx::fixture {

std::u16string ReadFieldText(const FieldImage& img, bool lines) {
  RegionDesc work{};
  TextRectResult* out = nullptr;
  RecognizeFieldText(&work, &out, img.height, img.bits.data(), img.width, 0, 0, img.width - 1, img.height - 1, 0,
                     lines ? 0 : 1, 0, 0);
  std::u16string got;
  // When the engine stores no result, out stays null and the text is empty.
  for (int i = 0; out && i < out->lineCount; ++i)
    for (int k = 0; k < out->lines[i].count; ++k)
      if (out->lines[i].codes[k] != u' ') got += char16_t(out->lines[i].codes[k]);
  FreeTextRectResult(out);
  FreeRegionLines(&work);
  return got;
}

}  // namespace idscanx::fixture
