// Repeated glyphs pooling their readings, on ink drawn by hand: copies of
// one glyph (exact, and shifted with a few stray pixels) are told from a
// different glyph of the same size and from marks, and a group takes the
// reading with the most weighted confidence.
#include <gtest/gtest.h>

#include <vector>

#include "GlyphAgreement.h"
#include "TessReader.h"

namespace {

using tesslines::Box;
using tesslines::GlyphVotes;

constexpr int kWidth = 400, kHeight = 80, kSize = 40;

// A packed 1-bit page of paper with ink drawn on it.
struct Ink {
  std::vector<unsigned char> bits = std::vector<unsigned char>(size_t((kWidth + 7) / 8) * kHeight, 0);
  void Set(int x, int y, bool on = true) {
    unsigned char& byte = bits[size_t(y) * ((kWidth + 7) / 8) + x / 8];
    byte = on ? byte | (0x80 >> (x % 8)) : byte & ~(0x80 >> (x % 8));
  }
  void Fill(int left, int top, int right, int bottom) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) Set(x, y);
  }
  // 土-like: two bars across and one stroke down, in a kSize cell at x.
  Box Earth(int x) {
    Fill(x + 4, 12, x + 35, 15);
    Fill(x + 18, 12, x + 21, 36);
    Fill(x, 34, x + 39, 37);
    return {x, 12, x + 39, 37};
  }
  // 口-like: a box of the same size.
  Box Mouth(int x) {
    Fill(x, 12, x + 39, 15);
    Fill(x, 34, x + 39, 37);
    Fill(x, 12, x + 3, 37);
    Fill(x + 36, 12, x + 39, 37);
    return {x, 12, x + 39, 37};
  }
};

GlyphVotes Votes(const Box& ink, std::vector<tesslines::GlyphVote> votes) { return {ink, std::move(votes)}; }

TEST(GlyphAgreement, CopiesAreToldFromOtherGlyphsAndMarks) {
  Ink ink;
  const Box earth = ink.Earth(0), copy = ink.Earth(60), mouth = ink.Mouth(180);
  // A copy a pixel lower with a few stray pixels, as a camera gives it.
  const Box shifted{120, 13, 159, 38};
  ink.Fill(124, 13, 155, 16);
  ink.Fill(138, 13, 141, 37);
  ink.Fill(120, 35, 159, 38);
  for (int x = 125; x < 130; ++x) ink.Set(x, 17);
  ink.Set(140, 37, false);
  ink.Fill(240, 20, 245, 25);  // a dot
  ink.Fill(260, 20, 265, 25);
  const tesslines::PagePicture page(ink.bits.data(), kWidth, kHeight);
  EXPECT_TRUE(tesslines::SameGlyph(page, earth, copy));
  EXPECT_TRUE(tesslines::SameGlyph(page, earth, shifted));
  EXPECT_FALSE(tesslines::SameGlyph(page, earth, mouth));
  EXPECT_FALSE(tesslines::SameGlyph(page, {240, 20, 245, 25}, {260, 20, 265, 25}));
  EXPECT_FALSE(tesslines::SameGlyph(page, earth, {0, 12, 39, 60}));  // not the same size
}

TEST(GlyphAgreement, AGroupTakesItsWeightiestReading) {
  Ink ink;
  const Box a = ink.Earth(0), b = ink.Earth(60), c = ink.Earth(120), mouth = ink.Mouth(180), d = ink.Earth(240);
  const tesslines::PagePicture page(ink.bits.data(), kWidth, kHeight);
  const std::vector<GlyphVotes> cells = {
      Votes(a, {{{"土", 80.0f}, 1.0f}, {{"士", 99.0f}, 0.5f}}),
      Votes(b, {{{"士", 60.0f}, 1.0f}, {{"土", 90.0f}, 0.5f}}),
      Votes(c, {{{"土", 70.0f}, 1.0f}}),
      Votes(mouth, {{{"日", 50.0f}, 1.0f}}),  // no copy: no say
      Votes(d, {}),                            // no votes: no say, and counts for none
  };
  const std::vector<tesslines::Choice> agreed = tesslines::AgreedReadings(page, cells);
  ASSERT_EQ(agreed.size(), cells.size());
  // 土: 80 + 45 + 70 against 士: 49.5 + 60; the surest vote's confidence.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(agreed[i].utf8, "土") << i;
    EXPECT_EQ(agreed[i].confidence, 90.0f) << i;
  }
  EXPECT_TRUE(agreed[3].utf8.empty());
  EXPECT_TRUE(agreed[4].utf8.empty());
  // The groups: the copies one, each other cell its own.
  const std::vector<size_t> groups = tesslines::GlyphGroups(page, cells);
  ASSERT_EQ(groups.size(), cells.size());
  EXPECT_EQ(groups[1], groups[0]);
  EXPECT_EQ(groups[2], groups[0]);
  EXPECT_EQ(groups[3], 3u);
  EXPECT_EQ(groups[4], 4u);

  // A glyph without copies decides by its own votes when asked to; a cell
  // without votes still has no say.
  std::vector<GlyphVotes> lone = cells;
  lone[3].votes.push_back({{"曰", 40.0f}, 1.0f});
  lone[3].votes.push_back({{"曰", 45.0f}, 1.0f});
  const std::vector<tesslines::Choice> alone = tesslines::AgreedReadings(page, lone, true);
  ASSERT_EQ(alone.size(), cells.size());
  EXPECT_EQ(alone[0].utf8, "土");
  EXPECT_EQ(alone[3].utf8, "曰");
  EXPECT_EQ(alone[3].confidence, 45.0f);
  EXPECT_TRUE(alone[4].utf8.empty());
}

}  // namespace
