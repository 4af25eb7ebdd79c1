// The recognition entries: arguments, images, the search and its emission,
// the aspect fix-ups, and the packed path against the portable one.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "GlyphMatcher.h"
#include "GlyphkModel.h"
#include "SyntheticModel.h"
#include "testsupport/TempDir.h"
#include "glyphk/glyphk.h"

namespace {

using glyphk_test::At;
using glyphk_test::ModelSpec;
using Entry = int (*)(GlyphkHandle*, const uint8_t*, int, int, GlyphCandidates*, int);

struct EntryInfo {
  int ordinal;
  Entry fn;
  bool bytes;
  bool zeroOnFailure;
};
const EntryInfo kEntries[] = {
    {3, GTTQ_GLYPHK_RECG_A, false, false},      {4, GTTQ_GLYPHK_RECG_A_PntEx, true, false},
    {5, GTTQ_GLYPHK_RECG_B, false, false},      {6, GTTQ_GLYPHK_RECG_B_PntEx, true, false},
    {7, GTTQ_GLYPHK_RECG_C, false, true},       {8, GTTQ_GLYPHK_RECG_C_PntEx, true, true},
    {9, GTTQ_GLYPHK_RECG_D, false, false},      {10, GTTQ_GLYPHK_RECG_D_PntEx, true, false},
};

// A model in memory (the loader's own path from bytes).
struct Model {
  GlyphkHandle* h;
  explicit Model(const ModelSpec& s) {
    testsupport::TempDir dir;
    const auto bytes = glyphk_test::WriteModel(s);
    testsupport::WriteFile(dir / "m.db", std::string(bytes.begin(), bytes.end()));
    h = GTTQ_GLYPHK_Initial((dir / "m.db").c_str());
  }
  ~Model() { GTTQ_GLYPHK_Exit(h); }
};

// A glyph as both pixel forms.
struct Glyph {
  int w, h;
  std::vector<uint8_t> bits, bytes;
  Glyph(int w_, int h_, const std::vector<uint8_t>& ink) : w(w_), h(h_), bytes(ink) {
    const int row = (w + 7) / 8;
    bits.assign(static_cast<size_t>(row) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (ink[y * w + x]) bits[y * row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  const uint8_t* For(const EntryInfo& e) const { return e.bytes ? bytes.data() : bits.data(); }
};

Glyph Box(int w, int h) { return Glyph(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1)); }

// The zero projection puts every glyph at the origin, so a prototype's
// distance is the square of its first value.
ModelSpec OriginModel(std::vector<std::pair<int, uint16_t>> firstGroup,
                      std::vector<std::pair<int, uint16_t>> secondGroup = {}) {
  ModelSpec s;
  s.clustersKept = 1;
  for (auto& [v, code] : firstGroup) {
    s.prototypes.push_back(At(v));
    s.codes.push_back(code);
  }
  s.centres.push_back(At(0));
  s.ends.push_back(static_cast<int>(s.prototypes.size()));
  s.clusterSplit = 1;
  if (!secondGroup.empty()) {
    for (auto& [v, code] : secondGroup) {
      s.prototypes.push_back(At(v));
      s.codes.push_back(code);
    }
    s.centres.push_back(At(0));
    s.ends.push_back(static_cast<int>(s.prototypes.size()));
  }
  return s;
}

GlyphCandidates Filled() {
  GlyphCandidates c;
  for (int i = 0; i < 10; ++i) {
    c.code[i] = static_cast<uint16_t>(0xC000 + i);
    c.aux[i] = static_cast<uint16_t>(0xA000 + i);
    c.dist[i] = static_cast<uint16_t>(0xD000 + i);
  }
  return c;
}

bool Same(const GlyphCandidates& a, const GlyphCandidates& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GlyphkRecognise, FailuresReturnTheirCodesAndLeaveTheCandidatesAlone) {
  Model m(OriginModel({{10, 1}}, {{10, 2}}));
  ASSERT_NE(m.h, nullptr);
  const Glyph blank(5, 4, std::vector<uint8_t>(20, 0));
  const Glyph ink = Box(5, 4);
  const uint8_t tiny[1] = {0xFF};
  for (const EntryInfo& e : kEntries) {
    const int bad = e.zeroOnFailure ? 0 : -1;
    GlyphCandidates out = Filled();
    EXPECT_EQ(e.fn(m.h, blank.For(e), 5, 4, &out, 72), e.zeroOnFailure ? 0 : kGlyphkNoInk) << e.ordinal;
    EXPECT_TRUE(Same(out, Filled())) << e.ordinal;
    EXPECT_EQ(e.fn(m.h, ink.For(e), 5, 4, nullptr, 72), bad) << e.ordinal;
    EXPECT_EQ(e.fn(nullptr, ink.For(e), 5, 4, &out, 72), bad) << e.ordinal;
    EXPECT_EQ(e.fn(m.h, nullptr, 5, 4, &out, 72), bad) << e.ordinal;
    // Sizes are 16-bit: 0x10000 is 0 and 0x8000 negative; neither reads the image.
    for (auto [w, h] : {std::pair{0, 4}, {5, 0}, {-1, 4}, {0x10000, 0x10000}, {0x8000, 3}, {3, 0x18000}})
      EXPECT_EQ(e.fn(m.h, tiny, w, h, &out, 72), bad) << e.ordinal << " " << w << "x" << h;
    EXPECT_TRUE(Same(out, Filled())) << e.ordinal;
  }
}

TEST(GlyphkRecognise, PixelFormsAgree) {
  // w = 9: the 7 low bits of each row's second byte are not pixels; 8-bit
  // pixels of 255 read as 1.
  std::mt19937 rng(7);
  std::vector<uint8_t> ink(9 * 12);
  for (auto& p : ink) p = rng() % 3 == 0;
  const Glyph g(9, 12, ink);
  std::vector<uint8_t> noisyBits = g.bits;
  for (size_t r = 0; r < noisyBits.size(); r += 2) noisyBits[r + 1] |= 0x7F;
  std::vector<uint8_t> bytes255 = g.bytes;
  for (auto& p : bytes255) p = p ? 255 : 0;

  Model m(glyphk_test::RandomModel(11));
  ASSERT_NE(m.h, nullptr);
  GlyphCandidates a = Filled(), b = Filled(), c = Filled(), d = Filled();
  const int n = GTTQ_GLYPHK_RECG_A(m.h, g.bits.data(), 9, 12, &a, 72);
  EXPECT_GT(n, 0);
  EXPECT_EQ(GTTQ_GLYPHK_RECG_A(m.h, noisyBits.data(), 9, 12, &b, 72), n);
  EXPECT_EQ(GTTQ_GLYPHK_RECG_A_PntEx(m.h, g.bytes.data(), 9, 12, &c, 72), n);
  EXPECT_EQ(GTTQ_GLYPHK_RECG_A_PntEx(m.h, bytes255.data(), 9, 12, &d, 72), n);
  EXPECT_TRUE(Same(a, b));
  EXPECT_TRUE(Same(a, c));
  EXPECT_TRUE(Same(a, d));
}

TEST(GlyphkRecognise, EmitsDistinctCodesInOrderWithTheFirstOfEqualsFirst) {
  // Prototype order within the cluster: 30 (code 5), 20 (code 6), 20 (code 7),
  // 10 (code 5 again), 40 (code 8). Equal distances keep their index order;
  // the second code 5 uses no slot; four classes give four candidates; the
  // untouched slots keep what the caller left.
  ModelSpec s = OriginModel({{30, 5}, {20, 6}, {-20, 7}, {10, 5}, {40, 8}});
  s.aux = true;
  s.auxBytes = {-3, 1, 2, -5, 4};
  Model m(s);
  ASSERT_NE(m.h, nullptr);
  GlyphCandidates out = Filled();
  const Glyph g = Box(6, 6);
  ASSERT_EQ(GTTQ_GLYPHK_RECG_A(m.h, g.bits.data(), 6, 6, &out, 72), 4);
  EXPECT_EQ(std::vector<uint16_t>(out.code, out.code + 5), (std::vector<uint16_t>{5, 6, 7, 8, 0xC004}));
  EXPECT_EQ(std::vector<uint16_t>(out.dist, out.dist + 4),
            (std::vector<uint16_t>{100 >> 5, 400 >> 5, 400 >> 5, 1600 >> 5}));
  EXPECT_EQ(static_cast<int16_t>(out.aux[0]), -5);  // sign-extended, from the prototype that won
  EXPECT_EQ(out.aux[1], 1);
}

TEST(GlyphkRecognise, NearerClusterWinsATieAndUnfilledSlotsAreNotExpanded) {
  // Cluster 1 is nearer, so its prototype is measured first and wins the
  // tie with the equally distant one of cluster 0.
  ModelSpec s;
  s.prototypes = {At(50), At(-50)};
  s.codes = {100, 200};
  s.centres = {At(20), At(0)};
  s.ends = {1, 2};
  s.clustersKept = 2;
  s.clusterSplit = 1;
  Model m(s);
  ASSERT_NE(m.h, nullptr);
  const Glyph g = Box(6, 6);
  GlyphCandidates out = Filled();
  ASSERT_EQ(GTTQ_GLYPHK_RECG_A(m.h, g.bits.data(), 6, 6, &out, 72), 2);
  EXPECT_EQ(out.code[0], 200);
  EXPECT_EQ(out.code[1], 100);
  // Entry B keeps 2 slots of a range of 1 cluster: only cluster 0 is searched.
  out = Filled();
  ASSERT_EQ(GTTQ_GLYPHK_RECG_B(m.h, g.bits.data(), 6, 6, &out, 72), 1);
  EXPECT_EQ(out.code[0], 100);
  // Entry C keeps min(K, C - S) = 1.
  out = Filled();
  ASSERT_EQ(GTTQ_GLYPHK_RECG_C(m.h, g.bits.data(), 6, 6, &out, 72), 1);
  EXPECT_EQ(out.code[0], 200);
}

TEST(GlyphkRecognise, AllZeroFeaturesStillFindTheNearestPrototypes) {
  Model m(OriginModel({{30, 5}, {20, 6}}));
  const Glyph dot = Box(1, 1);
  GlyphCandidates out = Filled();
  EXPECT_EQ(GTTQ_GLYPHK_RECG_A(m.h, dot.bits.data(), 1, 1, &out, 72), 2);
  EXPECT_EQ(out.code[0], 6);
}

TEST(GlyphkRecognise, AspectFixupsOfTheSecondGroup) {
  // Distances 98^2 >> 5 = 300, 62^2 >> 5 = 120; the others sit around them.
  struct Case {
    const char* what;
    int w, h, mode;
    std::vector<std::pair<int, uint16_t>> protos;
    std::vector<uint16_t> codes;
    std::vector<uint16_t> dists;
  };
  const Case cases[] = {
      {"tall, horizontal: - doubled", 4, 30, 72,
       {{57, 1}, {89, 2}, {98, 7407}, {113, 3}}, {1, 2, 3, 7407}, {101, 247, 399, 600}},
      {"tall, vertical: - shortened", 4, 30, 86,
       {{57, 1}, {89, 2}, {98, 7407}, {113, 3}}, {1, 7407, 2, 3}, {101, 225, 247, 399}},
      {"tall, vertical: - in slot 0 stays", 4, 30, 86,
       {{98, 7407}, {113, 3}}, {7407, 3}, {300, 399}},
      {"tall, vertical: | lengthened", 4, 30, 86,
       {{98, 7333}, {100, 3}}, {3, 7333}, {312, 350}},
      {"tall, horizontal: ㅣ lengthened", 4, 30, 72,
       {{98, 7478}, {100, 3}}, {3, 7478}, {312, 350}},
      {"wide: ㅡ lengthened", 40, 6, 72,
       {{62, 7476}, {64, 3}}, {3, 7476}, {128, 140}},
      {"wide: sorted even without a change", 40, 6, 72,
       {{62, 4}, {64, 3}}, {4, 3}, {120, 128}},
      {"square: no change", 20, 20, 86,
       {{98, 7407}, {113, 7333}}, {7407, 7333}, {300, 399}},
  };
  for (const Case& c : cases) {
    Model m(OriginModel({{1, 9999}}, c.protos));
    ASSERT_NE(m.h, nullptr);
    const Glyph g = Box(c.w, c.h);
    GlyphCandidates out = Filled();
    const int n = GTTQ_GLYPHK_RECG_C(m.h, g.bits.data(), c.w, c.h, &out, c.mode);
    ASSERT_EQ(n, static_cast<int>(c.codes.size())) << c.what;
    EXPECT_EQ(std::vector<uint16_t>(out.code, out.code + n), c.codes) << c.what;
    EXPECT_EQ(std::vector<uint16_t>(out.dist, out.dist + n), c.dists) << c.what;
  }
}

TEST(GlyphkRecognise, FarDistancesSaturate) {
  // Projection at +127 everywhere against prototypes at -127: 64 x 254^2 >> 5
  // = 129,032, which 16 bits cannot hold.
  ModelSpec s;
  s.projDim = 64;
  s.mean.assign(392, -100);
  s.projection.assign(64 * 392, 1000);
  s.prototypes = {std::vector<int8_t>(64, -127), std::vector<int8_t>(64, -127)};
  s.codes = {1, 7407};
  s.centres = {std::vector<int8_t>(64, 0), std::vector<int8_t>(64, 0)};
  s.ends = {1, 2};
  s.clusterSplit = 1;
  s.clustersKept = 1;
  Model m(s);
  ASSERT_NE(m.h, nullptr);
  const Glyph tall = Box(3, 30);
  GlyphCandidates out = Filled();
  ASSERT_EQ(GTTQ_GLYPHK_RECG_A(m.h, tall.bits.data(), 3, 30, &out, 72), 1);
  EXPECT_EQ(out.dist[0], 65535);
  ASSERT_EQ(GTTQ_GLYPHK_RECG_C(m.h, tall.bits.data(), 3, 30, &out, 72), 1);
  EXPECT_EQ(out.code[0], 7407);
  EXPECT_EQ(out.dist[0], 65535);  // doubled, still saturated
}

TEST(GlyphkRecognise, PackedAndPortablePathsAgreeOnRandomModels) {
  std::mt19937 rng(2024);
  int compared = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    Model m(glyphk_test::RandomModel(seed));
    ASSERT_NE(m.h, nullptr) << seed;
    for (int k = 0; k < 6; ++k) {
      const int w = 1 + static_cast<int>(rng() % 40), h = 1 + static_cast<int>(rng() % 40);
      std::vector<uint8_t> ink(static_cast<size_t>(w) * h);
      const uint32_t density = 2 + rng() % 4;
      for (auto& p : ink) p = rng() % density == 0;
      const Glyph g(w, h, ink);
      for (const EntryInfo& e : kEntries) {
        for (int mode : {72, 86}) {
          GlyphCandidates packed = Filled(), portable = Filled();
          m.h->packed = 1;
          const int a = e.fn(m.h, g.For(e), w, h, &packed, mode);
          m.h->packed = 0;
          const int b = e.fn(m.h, g.For(e), w, h, &portable, mode);
          ASSERT_EQ(a, b) << seed << " entry " << e.ordinal;
          ASSERT_TRUE(Same(packed, portable)) << seed << " entry " << e.ordinal;
          if (e.ordinal == 9 || e.ordinal == 10) {
            for (int i = 0; i < a; ++i) ASSERT_LT(portable.code[i], 7428) << seed;
          }
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 3000);
}

TEST(GlyphkRecognise, ProjectionSumsWrapAlikeOnBothPaths) {
  // Every product at the int16 extremes: the pairwise multiply-add overflows
  // a signed 32-bit lane; both paths keep the low 32 bits of the true sum.
  ModelSpec s;
  s.mean.assign(392, 32767);  // t = root - 32767 wraps towards -32768
  s.projection.assign(8 * 392, -32768);
  s.prototypes = {At(0)};
  s.codes = {1};
  s.centres = {At(0)};
  s.ends = {1};
  Model m(s);
  ASSERT_NE(m.h, nullptr);
  uint8_t raw[392] = {};
  int8_t packed[8], portable[8];
  glyphk::Project(*m.h, raw, packed, true);
  glyphk::Project(*m.h, raw, portable, false);
  EXPECT_EQ(std::memcmp(packed, portable, 8), 0);
  // 392 x (-32767 x -32768) mod 2^32, shifted: a fixed value.
  const uint32_t sum = static_cast<uint32_t>(392u * (32767u * 32768u));
  EXPECT_EQ(portable[0], std::clamp(static_cast<int32_t>(sum) >> 16, -127, 127));
}

}  // namespace
