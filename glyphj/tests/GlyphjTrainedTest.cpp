// The model the build trains, read back on glyphs of a font kept out of
// training: a loose floor on accuracy for the All and Fast searches.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "GlyphjSamples.h"
#include "JapaneseClasses.h"
#include "glyphj/glyphj.h"

namespace {

struct Score {
  int tried = 0, top1 = 0, top10 = 0;
};

using Search = int (*)(const unsigned char*, short, short, GlyphCandidates*, int);

// Each call starts the noise from the same seed, so the All and Fast kanji runs are compared on
// equal terms. Classes that RenderClass turns down are left out of tried, so the percentages cover
// only glyphs that were searched.
Score Read(const glyph_fonts::Font& font, Search search, int first, int last, int step) {
  Score s;
  glyph_fonts::Noise noise(77);
  const auto& classes = glyphj_model::JapaneseClasses();
  for (int cls = first; cls < last; cls += step) {
    glyph_fonts::InkGlyph g;
    if (!glyphj_model::RenderClass(font, cls, 32, &noise, &g)) continue;
    // Rows are padded to whole bytes with the leftmost pixel in the top bit: at width 10 a row
    // takes 2 bytes, and x = 9 sets 0x40 in the second.
    const int row = (g.width + 7) / 8;
    std::vector<uint8_t> bits(static_cast<size_t>(row) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (g.ink[y * g.width + x]) bits[y * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    GlyphCandidates out{};
    const int n = search(bits.data(), static_cast<short>(g.width), static_cast<short>(g.height), &out, 72);
    ++s.tried;
    // A hit compares table values rather than class numbers, and the loop stops at the first one,
    // so a glyph adds at most one to each count.
    for (int i = 0; i < n; ++i)
      if (classes[out.code[i]].table == classes[cls].table) {
        s.top1 += i == 0;
        ++s.top10;
        break;
      }
  }
  return s;
}

TEST(GlyphjTrained, HeldOutFontReadsAboveAFloor) {
  if (!std::filesystem::exists(GLYPHJ_HOLDOUT_FONT)) GTEST_SKIP() << "held-out font not installed";
  ASSERT_EQ(GTTQ_GLYPHJ_Initial(GLYPHJ_MODEL_FOLDER "/"), 1);
  auto font = glyph_fonts::Font::Open(GLYPHJ_HOLDOUT_FONT, " JP");
  ASSERT_TRUE(font);
  const Score kanji = Read(*font, GTTQ_GLYPHJ_ALL_RECG, 0, 6355, 13);
  const Score kana = Read(*font, GTTQ_GLYPHJ_ALL_RECG, 6355, 6524, 1);
  const Score fast = Read(*font, GTTQ_GLYPHJ_ALL_RECG_FAST, 0, 6355, 13);
  for (const auto& [name, s] : {std::pair{"kanji, all", &kanji}, {"kana, all", &kana}, {"kanji, fast", &fast}})
    std::printf("%s: %d glyphs, top-1 %d, top-10 %d\n", name, s->tried, s->top1, s->top10);
  // Steps of 13 over 0..6354 give 489 classes, so a few may fail to render. With all 489 tried,
  // the top-1 floor is 489 * 70 / 100 = 342, and 343 hits are needed.
  ASSERT_GT(kanji.tried, 400);
  EXPECT_GT(kanji.top1, kanji.tried * 70 / 100);
  EXPECT_GT(kanji.top10, kanji.tried * 85 / 100);
  EXPECT_GT(kana.top10, kana.tried * 80 / 100);
  EXPECT_GT(fast.top10, fast.tried * 70 / 100);
}

}  // namespace
