// glyphj on a generated model loaded once for the process: prototypes per
// class, the routing of the searches, the lists, penalties and thickening.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "GeneratedModel.h"
#include "GlyphjFeatures.h"
#include "GlyphjModel.h"
#include "GlyphjSearch.h"
#include "glyphj/glyphj.h"

namespace {

using glyphj_test::GeneratedModel;

GeneratedModel TestModel() {
  GeneratedModel g;
  g.prototype = [](int c, int k) {
    if (c == 100) return k == 4 ? 8 : 30;   // only the fifth is near
    if (c == 101 || c == 6401) return 0;    // the neighbours are exact
    if (c == 6400) return k == 7 ? 4 : 30;  // only the eighth is near
    if (c == 6600 || c == 6610) return 8;
    if (c >= 6693 && c <= 6695) return 4 + (c - 6693);
    return 100 + c % 20;
  };
  // The cluster holding 6588..6613 is nearest; 6600 and 6610 have near means.
  g.centre = [](int c) { return c == 252 ? 0 : 100; };
  g.mean = [](int m) { return m == 6600 || m == 6610 ? 0 : 20 + m % 40; };
  return g;
}

class GlyphjLoaded : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::make_unique<testsupport::TempDir>();
    TestModel().WriteTo(dir_->path());
    ASSERT_EQ(GTTQ_GLYPHJ_Initial((dir_->path() + "/").c_str()), 1);
  }
  static std::unique_ptr<testsupport::TempDir> dir_;
};
std::unique_ptr<testsupport::TempDir> GlyphjLoaded::dir_;

std::vector<uint8_t> InkBits(int w, int h) {
  return std::vector<uint8_t>(static_cast<size_t>((w + 7) / 8) * h, 0xFF);
}

GlyphCandidates Dirty() {
  GlyphCandidates c;
  std::fill(c.code, c.code + 30, uint16_t{0x7777});
  c.code[4] = 0;  // no reference height
  return c;
}

TEST_F(GlyphjLoaded, SecondInitialKeepsTheFirstModel) {
  const glyphj::Model* first = glyphj::LoadedModel();
  testsupport::TempDir other;
  EXPECT_EQ(GTTQ_GLYPHJ_Initial((other.path() + "/").c_str()), 1);
  EXPECT_EQ(glyphj::LoadedModel(), first);
}

TEST_F(GlyphjLoaded, ClassDistanceReadsFiveOrEightPrototypes) {
  uint8_t feature[64];
  std::fill(feature, feature + 64, uint8_t{128});
  EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, 100), 64 >> 4);
  EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, 6400), 16 >> 4);
  EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, 6401), 0);
  for (int bad : {-1, 6776, 70000}) EXPECT_EQ(GTTQ_GLYPHJB_GETDISTANCE(feature, bad), 255) << bad;
  const auto image = InkBits(20, 20);
  EXPECT_EQ(GTTQ_GLYPHJ_GETDISTANCE(image.data(), 20, 20, 100), 64 >> 4);
  EXPECT_EQ(GTTQ_GLYPHJ_GETDISTANCE(image.data(), 0, 20, 100), 255);
  EXPECT_EQ(GTTQ_GLYPHJ_GETDISTANCE(image.data(), 20, 20, 6776), 255);
}

TEST_F(GlyphjLoaded, SearchesRouteOddShapesToTheirLists) {
  const std::set<int> small(glyphj::kSmallList.begin(), glyphj::kSmallList.end());
  const std::set<int> flat(glyphj::kFlatList.begin(), glyphj::kFlatList.end());
  const std::set<int> wide(glyphj::kWideList.begin(), glyphj::kWideList.end());
  std::set<int> tallPlus(glyphj::kTallList.begin(), glyphj::kTallList.end());
  tallPlus.insert(glyphj::kVerticalExtra2.begin(), glyphj::kVerticalExtra2.end());
  struct Case {
    const char* what;
    int w, h, mode, reference;
    const std::set<int>* list;
    int count;
  } cases[] = {
      {"28 x 8: wide", 28, 8, 72, 0, &wide, 10},
      {"30 x 8: flat", 30, 8, 72, 0, &flat, 10},
      {"3 x 3 under a reference height of 30: small", 3, 3, 72, 30, &small, 7},
      {"3 x 3 without one: small by size", 3, 3, 72, 0, &small, 7},
      {"10 x 30 vertical: tall and vertical extra 2", 10, 30, 86, 0, &tallPlus, 10},
  };
  for (const Case& c : cases) {
    const auto image = InkBits(c.w, c.h);
    GlyphCandidates out = Dirty();
    out.code[4] = static_cast<uint16_t>(c.reference);
    const int n = GTTQ_GLYPHJ_ALL_RECG(image.data(), static_cast<short>(c.w), static_cast<short>(c.h), &out, c.mode);
    ASSERT_EQ(n, c.count) << c.what;
    for (int i = 0; i < n; ++i) EXPECT_TRUE(c.list->count(out.code[i])) << c.what << " class " << out.code[i];
    for (int i = 0; i < n; ++i) EXPECT_EQ(out.aux[i], 0) << c.what;
    if (n < 10) {
      EXPECT_EQ(out.aux[n], 0x7777) << c.what;  // past the count: untouched
    }
    for (int i = 1; i < n; ++i) EXPECT_LE(out.dist[i - 1], out.dist[i]) << c.what;
  }
  // The vertical extras rank first on their near prototypes.
  const auto image = InkBits(10, 30);
  GlyphCandidates out = Dirty();
  ASSERT_EQ(GTTQ_GLYPHJ_SYMB_RECG(image.data(), 10, 30, &out, 86), 10);
  EXPECT_EQ(std::vector<uint16_t>(out.code, out.code + 3), (std::vector<uint16_t>{6693, 6694, 6695}));
  EXPECT_EQ(out.dist[0], (16 >> 4) >> 2);
}

TEST_F(GlyphjLoaded, NormalSearchPenalisesOddClassesOutsideTheExemptRanges) {
  const auto image = InkBits(30, 30);
  GlyphCandidates out = Dirty();
  ASSERT_EQ(GTTQ_GLYPHJ_NORMAL_RECG(image.data(), 30, 30, &out, 72), 10);
  EXPECT_EQ(out.code[0], 6610);
  EXPECT_EQ(out.dist[0], (64 >> 4) >> 2);
  const auto at = std::find(out.code, out.code + 10, 6600);
  ASSERT_NE(at, out.code + 10);
  EXPECT_EQ(out.dist[at - out.code], ((64 >> 4) + 320) >> 2);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out.aux[i], 0);
}

TEST_F(GlyphjLoaded, AllAndFastSearchesReturnTenFromTheNearestClusters) {
  const auto image = InkBits(30, 30);
  GlyphCandidates all = Dirty(), fast = Dirty();
  ASSERT_EQ(GTTQ_GLYPHJ_ALL_RECG(image.data(), 30, 30, &all, 72), 10);
  ASSERT_EQ(GTTQ_GLYPHJ_ALL_RECG_FAST(image.data(), 30, 30, &fast, 72), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(all.aux[i], 0);
    EXPECT_EQ(fast.aux[i], 0);
  }
  EXPECT_EQ(std::vector<uint16_t>(all.code, all.code + 2), (std::vector<uint16_t>{6600, 6610}));
  // Fast: class-mean distance, 320 on every class above 6584, shifted by 6.
  EXPECT_EQ(fast.code[0], 6600);
  EXPECT_EQ(fast.dist[0], 320 >> 6);
  EXPECT_EQ(GTTQ_GLYPHJ_ALL_RECG(image.data(), 30, -2, &all, 72), -1);
  EXPECT_EQ(GTTQ_GLYPHJ_ALL_RECG(image.data(), 30, 30, nullptr, 72), -1);
}

TEST_F(GlyphjLoaded, ThinStrokesAreThickenedInThe64Forms) {
  uint8_t thin[64 * 64] = {};
  for (int r = 10; r < 54; ++r) thin[r * 64 + 30] = 1;  // one pixel wide
  uint8_t filled[64 * 64] = {};
  for (int r = 1; r < 63; ++r)
    for (int c = 1; c < 63; ++c) filled[r * 64 + c] = 1;
  uint8_t thinCopy[64 * 64], filledCopy[64 * 64];
  std::copy(thin, thin + 4096, thinCopy);
  std::copy(filled, filled + 4096, filledCopy);
  EXPECT_TRUE(glyphj::ThickenThinStrokes(thinCopy));
  EXPECT_FALSE(glyphj::ThickenThinStrokes(filledCopy));
  // The stroke grows left and upwards by one pixel.
  EXPECT_EQ(thinCopy[9 * 64 + 29], 1);
  EXPECT_EQ(thinCopy[53 * 64 + 29], 1);
  EXPECT_EQ(std::count(thinCopy, thinCopy + 4096, 1), 45 + 45 + 44);

  GlyphCandidates out = Dirty();
  ASSERT_GT(GTTQ_GLYPHJ_ALL_RECG_64(thin, 20, 20, &out, 72), 0);
  EXPECT_TRUE(std::equal(thin, thin + 4096, thinCopy));
  ASSERT_GT(GTTQ_GLYPHJ_ALL_RECG_64_FAST(filled, 20, 20, &out, 72), 0);
  EXPECT_TRUE(std::equal(filled, filled + 4096, filledCopy));
}

TEST(GlyphjFeatures, NormalisationFillsTheInnerSquareAndKeepsItsBorder) {
  // A 5 x 3 box of ink fills rows 1..62 and columns 1..62.
  const std::vector<uint8_t> ink(15, 1);
  uint8_t square[64 * 64];
  glyphj::Normalise(ink.data(), 5, 3, glyphj::Pixels::Bytes, square);
  for (int r = 0; r < 64; ++r)
    for (int c = 0; c < 64; ++c) {
      const bool inside = r >= 1 && r <= 62 && c >= 1 && c <= 62;
      ASSERT_EQ(square[r * 64 + c], inside ? 1 : 0) << r << "," << c;
    }
  // Bits and bytes agree, and the bits past w in a row are not pixels.
  std::vector<uint8_t> glyph(9 * 7, 0);
  for (int y = 0; y < 7; ++y) glyph[y * 9 + (y + 1)] = 1;
  std::vector<uint8_t> bits(2 * 7, 0);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x)
      if (glyph[y * 9 + x]) bits[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    bits[y * 2 + 1] |= 0x7F;
  }
  uint8_t a[64 * 64], b[64 * 64];
  glyphj::Normalise(glyph.data(), 9, 7, glyphj::Pixels::Bytes, a);
  glyphj::Normalise(bits.data(), 9, 7, glyphj::Pixels::Bits, b);
  EXPECT_TRUE(std::equal(a, a + 4096, b));
}

TEST(GlyphjFeatures, ScansFindEdgesAndDoubleAsDesigned) {
  // One filled square: every straight scan line meets an edge pixel once
  // (layer 0, no second run), so the sum over the four planes of each
  // straight-scan byte is a multiple of 4 (doubled twice), each diagonal
  // one of 2; the block counts add up to the ink.
  uint8_t square[64 * 64] = {};
  for (int r = 16; r < 48; ++r)
    for (int c = 16; c < 48; ++c) square[r * 64 + c] = 1;
  uint8_t raw[768];
  glyphj::RawFeatures(square, raw);
  for (int part = 0; part < 64; ++part) {
    for (int plane = 0; plane < 4; ++plane) {
      EXPECT_EQ(raw[256 + plane * 64 + part], 0) << "no second layer";
      EXPECT_EQ(raw[plane * 64 + part] % (part < 32 ? 4 : 2), 0);
    }
  }
  int blocks = 0;
  for (int k = 512; k < 768; ++k) blocks += raw[k];
  EXPECT_EQ(blocks, 32 * 32);
  EXPECT_EQ(raw[512 + 4 * 16 + 4], 16);
  // The left edge of the square, met by scan 0 on rows 16..47 (zones 2..5),
  // has a west neighbour of background: its direction bits are those of
  // the code with every neighbour but the western three set.
  const int code = 0xFF & ~(1 | 2 | 128);
  for (int plane = 0; plane < 4; ++plane) {
    const int expected = glyphj::Direction(plane, code) * 8 * 4;
    EXPECT_EQ(raw[plane * 64 + 0 * 8 + 3], expected) << plane;
  }
}

}  // namespace
