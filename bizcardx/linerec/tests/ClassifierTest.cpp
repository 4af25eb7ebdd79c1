// Features, projection, the two-stage classifier with its priors, the
// symbol classifier and verdict, and the checks of the model sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "SyntheticModel.h"
#include "bizcardx/Card50.h"
#include "linerec/chinese/BandState.h"
#include "linerec/chinese/ClassTables.h"
#include "linerec/chinese/Classifier.h"
#include "linerec/chinese/GlyphFeature.h"

namespace {

using linerectest::SyntheticModel;

// Sums the edge cells of one scan side. Cells 0..255 hold first edges and 256..511 second edges;
// each half is eight groups of 32, and a group gives eight bins to each of four sides. Side 0 is
// scanned from the left and side 2 from the right. The block sums start at 512 and are not touched
// here.
int SideCells(const RawFeature& f, int side, int second) {
  int sum = 0;
  for (int k = 0; k < 8; ++k)
    for (int b = 0; b < 8; ++b) sum += f.cells[second * 256 + k * 32 + side * 8 + b];
  return sum;
}

TEST(GlyphFeature, EmptyGlyphProjectsToTheMiddle) {
  uint8_t glyph[4096] = {};
  RawFeature raw{};
  ASSERT_EQ(Card_EdgeFeatures(glyph, &raw), 0);
  Card_BlockSums(glyph, raw.cells + 512);
  for (uint8_t v : raw.cells) ASSERT_EQ(v, 0);
  // The weights are deliberately not zero: the 128 in each dimension must come from the empty
  // cells, as (0 >> 15) + 128, and not from an empty matrix.
  std::vector<int16_t> matrix(64 * 768, 1234);
  GlyphFeature f{};
  Card_ProjectFeature(matrix.data(), raw, &f);
  for (uint8_t v : f.dims) EXPECT_EQ(v, 128);
  EXPECT_EQ(Card_EdgeFeatures(nullptr, &raw), kCardBadArgument);
}

TEST(GlyphFeature, ScansSeeHalfTheLineAndSecondEdgesAfterAGap) {
  uint8_t glyph[4096] = {};
  // A two-pixel stroke at x = 40, 41 on rows 10..20: beyond the left
  // scans' 32 pixels; the right scans meet it once.
  for (int y = 10; y <= 20; ++y) glyph[y * 64 + 40] = glyph[y * 64 + 41] = 1;
  RawFeature raw{};
  ASSERT_EQ(Card_EdgeFeatures(glyph, &raw), 0);
  // The left scans stop after column 31, so a stroke at 40 leaves no trace in them. The right
  // scans start at column 63 and reach it, but find no second stroke behind it.
  EXPECT_EQ(SideCells(raw, 0, 0), 0);
  EXPECT_GT(SideCells(raw, 2, 0), 0);
  EXPECT_EQ(SideCells(raw, 2, 1), 0);
  // A second stroke at x = 50 behind a gap gives second edges from the right.
  for (int y = 10; y <= 20; ++y) glyph[y * 64 + 50] = 1;
  RawFeature again{};
  ASSERT_EQ(Card_EdgeFeatures(glyph, &again), 0);
  // Seen from the right, the stroke at 50 is now the first edge and the one at 40, 41 the second,
  // with the white columns 42..49 between them.
  EXPECT_GT(SideCells(again, 2, 1), 0);
  // Blocks count ink: rows 10..20 of columns 40, 41 fall in two block rows.
  Card_BlockSums(glyph, again.cells + 512);
  // Blocks are 4 x 4 pixels in a 16 x 16 grid, so column 40 lies in block column 10 and rows 8..11
  // in block row 2. Only rows 10 and 11 hold ink there, two pixels each; block row 3 has ink in
  // all four of its rows.
  EXPECT_EQ(again.cells[512 + 2 * 16 + 10], 2 * 2);  // rows 10, 11
  EXPECT_EQ(again.cells[512 + 3 * 16 + 10], 2 * 4);
}

TEST(GlyphFeature, ProjectionClampsAndSumsWide) {
  struct Case {
    int cells, raw, weight, value;
  };
  // s = cells x raw x weight; value = (s >> 15) + 128 clamped.
  const Case cases[] = {{127, 2, 16384, 255}, {126, 2, 16384, 254}, {128, 2, 16384, 255},
                        {128, 2, -16384, 0},  {127, 2, -16384, 1},  {768, 255, 32767, 255},
                        {768, 255, -32767, 0}};
  // The first case gives 127 x 2 x 16384 >> 15 = 127, so 255 is reached without clamping; 128
  // cells would give 256 and are clamped. The last two cases sum to about 6.4 billion either way,
  // more than 32 bits hold.
  for (const Case& c : cases) {
    RawFeature raw{};
    std::vector<int16_t> matrix(64 * 768, 0);
    for (int i = 0; i < c.cells; ++i) {
      raw.cells[i] = static_cast<uint8_t>(c.raw);
      matrix[i] = static_cast<int16_t>(c.weight);
    }
    GlyphFeature f{};
    Card_ProjectFeature(matrix.data(), raw, &f);
    EXPECT_EQ(f.dims[0], c.value) << c.cells << " " << c.weight;
    // The matrix holds 768 weights for each output dimension in turn. At most the first 768 are
    // set, so dimension 1 sees only zeros and stays at the middle.
    EXPECT_EQ(f.dims[1], 128);
  }
}

TEST(Classifier, DistanceAbandonsAtTheBound) {
  uint8_t a[64] = {}, b[64] = {};
  for (int i = 0; i < 64; ++i) b[i] = 2;  // 4 a dimension, 256 in all
  // The bound is exclusive: a total of 256 is returned under a bound of 257, but counts as
  // abandoned once it equals the bound.
  EXPECT_EQ(Card_GlyphDistance(a, b, 257), 256);
  EXPECT_EQ(Card_GlyphDistance(a, b, 256), kDistanceAbandoned);
  EXPECT_EQ(Card_GlyphDistance(a, b, 10), kDistanceAbandoned);
  std::memset(b, 255, 64);
  EXPECT_EQ(Card_GlyphDistance(a, b, 1 << 30), 64 * 255 * 255);
}

// The feature an empty glyph projects to. A prototype that is 128 everywhere except for a
// difference d in one dimension lies at squared distance d x d from it, which the classifier
// reports divided by 24.
GlyphFeature Middle() {
  GlyphFeature f;
  std::memset(f.dims, 128, 64);
  return f;
}

TEST(Classifier, DuplicatesDoubleAndEarlierPrototypesWinTies) {
  SyntheticModel m;
  std::memset(m.Centre(0), 128, 64);
  // Cluster 0: A at 24, A again and B at 48 (before the doubling).
  const uint16_t A = 100, B = 200;
  auto put = [&](int p, uint16_t code, int diff) {
    std::memset(m.Prototype(p), 128, 64);
    m.Prototype(p)[0] = static_cast<uint8_t>(128 + diff);
    m.SetU16(kSectionPrototypeCodes, p, code);
  };
  put(0, A, 24);
  put(1, A, 34);
  put(2, B, 34);
  // Twelve more at one distance: only the first seven still fit.
  for (int p = 3; p < 15; ++p) put(p, static_cast<uint16_t>(1000 + p), 40);
  ASSERT_TRUE(m.Bind());
  uint16_t codes[10], raw[10], dist[10];
  // Reported distances are 576 / 24 = 24 for A, 1156 / 24 = 48 for B and 1600 / 24 = 66 for the
  // twelve. The second A competes for its place with 48 and is doubled to 96 only afterwards, so
  // it stays among the ten although five prototypes at 66 were turned away.
  ASSERT_EQ(Card_ClassifyHanzi(codes, raw, Middle(), dist), 0);
  EXPECT_EQ(codes[0], A);
  EXPECT_EQ(dist[0], 24 * 24 / 24);
  EXPECT_EQ(codes[1], B);
  EXPECT_EQ(dist[1], 34 * 34 / 24);
  std::vector<uint16_t> later(codes + 2, codes + 10);
  // The eight places are compared as a set, because the order among equal distances is not part of
  // what is checked.
  std::sort(later.begin(), later.end());
  EXPECT_EQ(later, (std::vector<uint16_t>{A, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
  EXPECT_EQ(dist[9], 2 * 34 * 34 / 24);
  EXPECT_EQ(Card_ClassifyHanzi(codes, nullptr, Middle(), dist), kCardBadArgument);
}

TEST(Classifier, TraditionalClassesReportTheirSimplifiedCode) {
  SyntheticModel m;
  std::memset(m.Centre(0), 128, 64);
  // The map is indexed by the simplified class and gives the traditional one. The prototype
  // carries the traditional class, so codes must come back as 540 while rawCodes keeps what was
  // matched.
  const uint16_t trad = static_cast<uint16_t>(TraditionalClassMap[540]);
  std::memset(m.Prototype(0), 128, 64);
  m.SetU16(kSectionPrototypeCodes, 0, trad);
  ASSERT_TRUE(m.Bind());
  CandidateSet cs{};
  EXPECT_EQ(Card_ClassifyGlyph(Middle(), &cs), 10);
  EXPECT_EQ(cs.codes[0], 540);
  EXPECT_EQ(cs.rawCodes[0], trad);
}

TEST(Classifier, FarGlyphsSaturateInsteadOfWrapping) {
  SyntheticModel m;
  ASSERT_TRUE(m.Bind());
  GlyphFeature far;
  // A difference of 255 in all 64 dimensions would be 4161600 / 24 = 173400, far beyond a
  // uint16_t. A wrapped value could look like a near match, so distances stop at the ceiling.
  std::memset(far.dims, 255, 64);
  CandidateSet cs{};
  Card_ClassifyGlyph(far, &cs);
  for (uint16_t d : cs.distances) EXPECT_EQ(d, kDistanceCeiling);
  uint16_t sc[10], sd[10];
  ASSERT_EQ(Card_ClassifySymbol(far, sc, sd), 0);
  for (uint16_t d : sd) EXPECT_EQ(d, kDistanceCeiling);
}

TEST(Classifier, PriorsFavourCardCharactersAndPenaliseLevelTwo) {
  struct Case {
    uint16_t code;
    uint16_t distance, expected;
  };
  const Case cases[] = {
      {4000, 100, 120},                   // level 2
      {kPriorKeepCodes[0], 100, 100},     // level 2 kept
      {kPriorRareCodes[0], 100, 120},     // rare level 1
      {540, 100, 80},                     // favoured
      {100, 100, 100},                    // plain level 1
      {AsciiClass('A'), 100, 100},        // symbols untouched
      {8794, 32767, 32767},               // saturates
  };
  // The other nine slots sit at distance 5 and the case stays in slot 3 even when it is much
  // farther, so applying the priors changes distances without reordering. Level-2 and rare codes
  // are scaled by 1.2, favoured ones by 0.8.
  for (const Case& c : cases) {
    uint16_t codes[10], raw[10], dist[10];
    for (int k = 0; k < 10; ++k) codes[k] = raw[k] = 9000, dist[k] = 5;
    codes[3] = raw[3] = c.code;
    dist[3] = c.distance;
    Card_ApplyCodePriors(dist, codes, raw);
    EXPECT_EQ(dist[3], c.expected) << c.code;
  }
  // A penalised best candidate falls behind a plain one.
  uint16_t codes[10] = {4000, 100}, raw[10] = {4000, 100}, dist[10] = {100, 110};
  for (int k = 2; k < 10; ++k) codes[k] = raw[k] = 100, dist[k] = 500;
  Card_ApplyCodePriors(dist, codes, raw);
  // Sorting is a step of its own and has to follow the priors: 100 x 1.2 = 120 now lies behind the
  // plain candidate's 110, but the arrays still have the old order.
  Card_SortCandidates(codes, raw, dist);
  EXPECT_EQ(codes[0], 100);
  EXPECT_EQ(codes[1], 4000);
}

TEST(Classifier, FirstCandidateRuleNeedsTheRawCode) {
  const uint16_t bi = kFirstCandidatePairs[0], shi = kFirstCandidatePairs[1];  // 币 -> 市
  uint16_t codes[10] = {bi}, raw[10] = {bi}, dist[10] = {};
  Card_ApplyCodePriors(dist, codes, raw);
  EXPECT_EQ(codes[0], shi);
  EXPECT_EQ(raw[0], shi);
  // Here the code differs from its raw reading, so the rewrite must not apply and both values stay
  // as they were.
  uint16_t codes2[10] = {bi}, raw2[10] = {7000}, dist2[10] = {};
  Card_ApplyCodePriors(dist2, codes2, raw2);
  EXPECT_EQ(codes2[0], bi);
  EXPECT_EQ(raw2[0], 7000);
}

TEST(Classifier, PartitionAndQuickSort) {
  const uint16_t original[10] = {5, 9, 1, 5, 7, 3, 5, 0, 8, 2};
  uint16_t keys[10];
  std::memcpy(keys, original, sizeof keys);
  uint16_t comp[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The first key, 5, is the pivot, and keys equal to it go to its left; with seven keys of 5 or
  // less it ends at index 6. The partition takes an exclusive end, 10, while the quick sort below
  // takes the last index, 9.
  const int p = Card_PartitionByDistance(keys, comp, 0, 10);
  EXPECT_EQ(keys[p], 5);
  for (int i = 0; i < p; ++i) EXPECT_LE(keys[i], 5);
  for (int i = p + 1; i < 10; ++i) EXPECT_GT(keys[i], 5);
  Card_QuickSortByDistance(keys, comp, 0, 9);
  EXPECT_TRUE(std::is_sorted(keys, keys + 10));
  // The companions started as the indices 0..9, so this shows that each one moved together with
  // its key through both calls.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(keys[i], original[comp[i]]);
}

TEST(Classifier, SymbolsRepeatTheSecondCodeTenApart) {
  SyntheticModel m;
  // SymbolCodes[0] is '!' (five prototypes), then '#'.
  std::memset(m.Symbol(0), 128, 64);
  m.Symbol(0)[0] = 128 + 24;
  std::memset(m.Symbol(5), 128, 64);
  m.Symbol(5)[0] = 128 + 48;
  ASSERT_TRUE(m.Bind());
  uint16_t codes[10], dist[10];
  ASSERT_EQ(Card_ClassifySymbol(Middle(), codes, dist), 0);
  EXPECT_EQ(codes[0], AsciiClass('!'));
  EXPECT_EQ(dist[0], 24);
  EXPECT_EQ(codes[1], AsciiClass('#'));
  EXPECT_EQ(dist[1], 96);
  // Only two distinct codes are reported. The remaining places repeat the second one at growing
  // distances, from 96 + 10 = 106 at place 2 to 96 + 80 = 176 at place 9.
  for (int k = 2; k < 10; ++k) {
    EXPECT_EQ(codes[k], AsciiClass('#'));
    EXPECT_EQ(dist[k], 96 + 10 * (k - 1));
  }
}

// Index of the character's first prototype among the 370 symbol prototypes, or -1 if it has none.
// A character may own several in a row, as '!' does.
int SymbolIndex(char c) {
  for (int k = 0; k < 370; ++k)
    if (SymbolCodes[k] == AsciiClass(c)) return k;
  return -1;
}

TEST(Classifier, SymbolVerdictTable) {
  struct Case {
    char first, second;
    int diff1, diff2;  // squared / 24 gives the distances
    int w, h, y;
    int expected;
  };
  const Case cases[] = {
      {'A', 'B', 60, 65, 20, 20, 0, 0},    // 150 vs 176: not clear enough
      {'5', 'B', 60, 65, 20, 20, 0, '5'},  // 0.8 makes it clear
      {'6', 'B', 60, 66, 20, 20, 0, '6'},  // 0.9: 135 x 1.2 < 181
      {'A', 'B', 60, 67, 20, 20, 0, 'A'},  // 150 x 1.2 < 187
      {';', 'B', 64, 80, 20, 20, 0, 0},    // 170 x 1.4 reaches 230
      {'(', 'B', 40, 60, 30, 5, 0, '-'},   // flat bracket reads as a dash
      {'L', 'B', 40, 60, 20, 10, 5, 0},    // low L in a tall band
      {'1', 'I', 60, 62, 20, 20, 0, '1'},  // confusable: 135 vs 168
  };
  const std::unique_ptr<ChineseBandState> owned = Card_MakeBand();
  ASSERT_NE(owned, nullptr);
  ChineseBandState& band = *owned;
  band.height = 40;
  band.direction = 'H';
  for (const Case& c : cases) {
    SyntheticModel m;
    const int a = SymbolIndex(c.first), b = SymbolIndex(c.second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    std::memset(m.Symbol(a), 128, 64);
    m.Symbol(a)[0] = static_cast<uint8_t>(128 + c.diff1);
    std::memset(m.Symbol(b), 128, 64);
    m.Symbol(b)[0] = static_cast<uint8_t>(128 + c.diff2);
    ASSERT_TRUE(m.Bind());
    // An empty glyph gives the all-128 feature whatever the matrix holds, so diff1 and diff2 alone
    // set the two distances: 60 x 60 / 24 = 150, for example.
    std::memset(band.glyph, 0, sizeof band.glyph);  // projects to 128s
    EXPECT_EQ(Card_SymbolVerdict(band, c.w, c.h, c.y), c.expected) << c.first;
  }
  // An empty box is an error, -1, which differs from the 0 of a symbol that was looked at but not
  // accepted.
  EXPECT_EQ(Card_SymbolVerdict(band, 0, 5, 0), -1);
}

TEST(ModelSections, BadSectionsAreRefused) {
  struct Case {
    const char* name;
    int section, index;
    uint16_t value;
  };
  const Case cases[] = {
      {"class code 9750", kSectionPrototypeCodes, 5, 9750},
      {"word index past its section", kSectionWordIndex, 7, 32256},
      {"partner past the index range", kSectionWordPartners, 3, 32256},
  };
  for (const Case& c : cases) {
    SyntheticModel m;
    m.SetU16(c.section, c.index, c.value);
    EXPECT_FALSE(m.Bind()) << c.name;
    // A refused model must leave no section bound, or later calls could read tables that failed
    // their checks.
    EXPECT_EQ(Card_ModelSections[0], nullptr) << c.name;
  }
  {
    // A list that runs to the end of the section without its end mark.
    SyntheticModel m;
    // The partner section has entries 0..32255, so a list that starts at 32250 has six places
    // left. Without 0xFFFF in one of them a reader would run off the end; a mark in the very last
    // place is enough.
    m.SetU16(kSectionWordIndex, 100, 32250);
    for (int i = 32250; i < 32256; ++i) m.SetU16(kSectionWordPartners, i, 5);
    EXPECT_FALSE(m.Bind());
    m.SetU16(kSectionWordPartners, 32255, 0xFFFF);
    EXPECT_TRUE(m.Bind());
  }
  {
    SyntheticModel m;
    // Cluster ends are running totals and may not decrease. The last of the 320 must equal the
    // 19470 prototypes, or some would belong to no cluster.
    m.ends[10] = 5;  // falls
    EXPECT_FALSE(m.Bind());
    m.ends[10] = 660;
    m.ends[319] = 19469;  // short of the prototypes
    EXPECT_FALSE(m.Bind());
  }
  uint16_t ends[320];
  std::vector<uint8_t> bytes(640, 0);
  EXPECT_FALSE(Card_ParseClusterEnds(bytes.data(), 639, ends));
  EXPECT_FALSE(Card_ParseClusterEnds(bytes.data(), 640, ends));
  // The ends are 16-bit values with the low byte first. With only the last one set the table is
  // accepted, so equal neighbours, meaning empty clusters, are allowed.
  bytes[638] = 19470 & 0xFF;
  bytes[639] = 19470 >> 8;
  EXPECT_TRUE(Card_ParseClusterEnds(bytes.data(), 640, ends));
}

}  // namespace
