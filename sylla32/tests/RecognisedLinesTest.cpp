// Rendered Hangul lines read as a user would: cut by rowsplitk_seg and read
// through TQ_SYLLA32_RecogIdx with the program folder's glyphk.db and
// Dedodezar.db. Fonts kept out of training (NanumBarunGothic, Baekmuk
// Batang) beside two that were trained on, three sizes, light noise. Prints
// the character error rate and the driver's box agreement with the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "FontLine.h"
#include "LineTexts.h"
#include "RowSplitKSeg.h"
#include "glyphk/glyphk.h"
#include "sylla32/sylla32.h"

namespace {

struct FontCase {
  const char* name;
  const char* file;
  const char* prefer;
  bool trained;
};

const FontCase kFonts[] = {
    {"NanumBarunGothic", "/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf", "", false},
    {"Baekmuk Batang", "/usr/share/fonts/truetype/baekmuk/batang.ttf", "", false},
    {"UnDotum", "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf", "", true},
    {"Noto Sans CJK KR", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", " KR", true},
};

double Overlap(const glyph_fonts::InkBox& a, const rowsplitk_seg::Box& b) {
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
  if (w <= 0 || h <= 0) return 0;
  const double inter = static_cast<double>(w) * h;
  const double areaA = static_cast<double>(a.right - a.left + 1) * (a.bottom - a.top + 1);
  const double areaB = static_cast<double>(b.right - b.left + 1) * (b.bottom - b.top + 1);
  return inter / (areaA + areaB - inter);
}

TEST(RecognisedLines, RenderedHangulLinesPerFontAndSize) {
  GlyphkHandle* model = GTTQ_GLYPHK_Initial(SYLLA32_PROGRAM_DIR "/glyphk.db");
  ASSERT_NE(model, nullptr);
  std::vector<std::u32string> texts = sylla32_test::ProseLines(SYLLA32_TESTDATA "/korean_prose.txt");
  const auto words = sylla32_test::WordLines(SYLLA32_WORD_LIST, 2, 14, 997);
  texts.insert(texts.end(), words.begin(), words.end());
  ASSERT_GE(texts.size(), 10u);
  std::string dictFolder = SYLLA32_PROGRAM_DIR "/";
  int fontsRead = 0;
  for (const FontCase& f : kFonts) {
    if (!std::filesystem::exists(f.file)) {
      std::printf("%s: not installed\n", f.name);
      continue;
    }
    auto font = glyph_fonts::LineFont::Open(f.file, f.prefer);
    ASSERT_TRUE(font) << f.name;
    ++fontsRead;
    for (int size : {24, 32, 48}) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size));
      int errors = 0, length = 0, boxes = 0, agreed = 0;
      for (size_t i = 0; i < texts.size(); ++i) {
        glyph_fonts::LineOptions o;
        o.pixelSize = size;
        o.seed = static_cast<uint32_t>(1000 * size + i);
        glyph_fonts::RenderedLine line;
        ASSERT_TRUE(font->Render(texts[i], o, &line));
        const rowsplitk_seg::Box lineBox{line.line.left, line.line.top, line.line.right, line.line.bottom};
        const auto cut = rowsplitk_seg::CutCharBoxes(line.bits.data(), line.width, line.height, lineBox, false);
        for (const auto& want : line.chars) {
          ++boxes;
          agreed += std::any_of(cut.begin(), cut.end(), [&](const auto& b) { return Overlap(want, b) >= 0.6; });
        }
        _seg_regioninfo* seg = rowsplitk_seg::BuildSegmentation(
            line.bits.data(), line.width, line.height, {{lineBox, false, {lineBox}}});
        ASSERT_NE(seg, nullptr);
        _regioninfo* result = TQ_SYLLA32_RecogIdx(line.bits.data(), line.width, line.height, seg, 0,
                                                  dictFolder.data(), model, nullptr, nullptr);
        ASSERT_NE(result, nullptr);
        const auto [e, n] = sylla32_test::CharErrors(texts[i], sylla32_test::ResultText(result));
        errors += e;
        length += n;
        TQ_SYLLA32_FreeInfo(result);
        rowsplitk_seg::FreeSegmentation(seg);
      }
      const double cer = static_cast<double>(errors) / length;
      const double agreement = static_cast<double>(agreed) / boxes;
      std::printf("%-18s %2d px: CER %.3f (%d/%d), driver boxes agree %.3f (%d/%d)%s\n", f.name, size, cer, errors,
                  length, agreement, agreed, boxes, f.trained ? "" : "  [not trained on]");
      EXPECT_LT(cer, f.trained ? 0.30 : 0.50);
      EXPECT_GT(agreement, 0.80);
    }
  }
  EXPECT_GT(fontsRead, 0);
  GTTQ_GLYPHK_Exit(model);
}

}  // namespace
