/*
 * Checks how a glyph bitmap becomes a sorted list of candidate codes, and how triples are selected
 * and sorted. The fixture tests build a small model around the feature vector of a 10 by 40 block,
 * serialise and bind it in model slot 0, then decode a bitmap against it. The prototypes are
 * mostly that vector with one byte moved by a known amount, so the expected distances can be
 * worked out by hand. The bound model and adaptiveInfo live outside the fixture, so one model is
 * freed before the next is installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "LatinFixtures.h"
#include "latin/CandidateTable.h"
#include "latin/Classifier.h"
#include "latin/Dictionaries.h"
#include "latin/GlyphFeatures.h"

namespace {

using latintest::Block;

// The features of a glyph as the classifier computes them.
LatinVector FeaturesOf(std::vector<uint8_t> bits, int w, int h) {
  LatinVector f;
  int iw = 0, ih = 0;
  LatinFeatureGrids grids{};
  Latin_GlyphFeatures(grids, bits.data(), w, h, f.data(), &iw, &ih);
  return f;
}

// A vector at squared distance d * d from f (one byte moved).
LatinVector Near(const LatinVector& f, int d, int at = 0) {
  LatinVector v = f;
  // Moving towards the far end of the byte range keeps the result within 0..255 for d up to 128; a
  // larger d could wrap and give another distance.
  v[at] = static_cast<uint8_t>(f[at] >= 128 ? f[at] - d : f[at] + d);
  return v;
}

class LatinClassifierTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_ResetAdaptiveStore();
    glyph_ = Block(10, 40);
    f_ = FeaturesOf(glyph_, 10, 40);
  }
  void TearDown() override { Card_FreeLatinDictionaries(); }

  void Install(const LatinModelData& m) {
    std::vector<uint8_t> bytes = SerialiseLatinModel(m);
    // Read before the call: arguments are evaluated in no fixed order, so the bytes could already
    // have been moved out. A failed assertion here leaves only Install, not the calling test.
    const size_t size = bytes.size();
    ASSERT_EQ(Latin_BindModel(std::move(bytes), size, kLatinEnglishCode, &latinModels[0]), 0);
    latinModelCount = 1;
  }

  int Decode(std::vector<uint8_t> bits, int w, int h) {
    return Latin_DecodeClassString(run, bits.data(), w, h, codes_, distances_, attributes_, features_);
  }

  // prototypes at squared distances (4 * k)^2 for codes[k], one cluster.
  LatinModelData Graded(const std::string& codes) {
    LatinModelData m;
    m.name = "tqwestrec.db";
    for (size_t k = 0; k < codes.size(); ++k) {
      // The moves are 2, 6, 10 and so on, giving squared distances 4, 36, 100 in the order of
      // codes. Near's limit of 128 allows at most 32 codes, the last moved by 126.
      m.prototypes.push_back(Near(f_, static_cast<int>(4 * k + 2), static_cast<int>(k % 64)));
      m.codes.push_back(static_cast<uint8_t>(codes[k]));
      m.info.push_back({0, 0, static_cast<uint8_t>(k == 1 ? 1 : 0), 0});
    }
    m.centres.push_back(f_);
    m.clusterEnds.push_back(static_cast<int32_t>(codes.size()));
    return m;
  }

  std::vector<uint8_t> glyph_;
  LatinVector f_;
  // Room for ten candidates; the tests check the returned count before they read entries.
  uint16_t codes_[10], distances_[10], attributes_[10];
  uint8_t features_[64];
};

TEST_F(LatinClassifierTest, TenNearestModelCandidatesSorted) {
  // Stored out of order: the classifier sorts.
  auto m = Graded("abcdefghijklmno");
  // Prototypes, codes and info are parallel lists, so all three are reversed together to keep each
  // code with its own record.
  std::reverse(m.prototypes.begin(), m.prototypes.end());
  std::reverse(m.codes.begin(), m.codes.end());
  std::reverse(m.info.begin(), m.info.end());
  Install(m);
  ASSERT_EQ(Decode(glyph_, 10, 40), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(codes_[i], 'a' + i);
    // The reported distance is a quarter of the squared one: for i = 2 the byte moved by 10, so
    // 100 / 4 = 25.
    EXPECT_EQ(distances_[i], (4 * i + 2) * (4 * i + 2) / 4);
    EXPECT_EQ(attributes_[i] & kAttrAdaptive, 0);
  }
  EXPECT_EQ(attributes_[1], 1);  // the info record's attribute byte
  EXPECT_EQ(std::memcmp(features_, f_.data(), 64), 0);
}

TEST_F(LatinClassifierTest, FewerThanTenAreAllReturned) {
  Install(Graded("xyz"));
  ASSERT_EQ(Decode(glyph_, 10, 40), 3);
  EXPECT_EQ(codes_[0], 'x');
  EXPECT_EQ(codes_[2], 'z');
}

TEST_F(LatinClassifierTest, AdaptiveCandidatesAndTheirMarks) {
  Install(Graded("o0"));
  const int slotO = 'o' - '!';
  // The adaptive prototype equals the glyph, so at distance 0 it comes ahead of the nearest model
  // candidate, which is at 4 / 4 = 1. The slot index is the code minus '!'.
  std::memcpy(run.adaptivePrototypes[slotO], f_.data(), 64);
  run.adaptiveCounts[slotO] = static_cast<uint8_t>(adaptiveTarget);
  adaptiveInfo[slotO][0] = 4;
  // One sample short of the target: not used.
  run.adaptiveCounts['e' - '!'] = 1;
  ASSERT_EQ(Decode(glyph_, 10, 40), 3);
  EXPECT_EQ(codes_[0], 'o');
  EXPECT_EQ(attributes_[0], kAttrAdaptive | 4);  // followed by a model 'o'
  EXPECT_EQ(codes_[1], 'o');
  EXPECT_EQ(codes_[2], '0');

  Card_FreeLatinDictionaries();
  // Only the model changes; the adaptive 'o' stays in place. The nearest model code is now '0', so
  // the candidate after the adaptive one differs from it and the extra mark is set.
  Install(Graded("0o"));
  ASSERT_EQ(Decode(glyph_, 10, 40), 3);
  EXPECT_EQ(attributes_[0], kAttrAdaptive | kAttrAdaptiveBeforeOther | 4);
  EXPECT_EQ(codes_[1], '0');
}

TEST_F(LatinClassifierTest, TallNarrowGlyphsUseTheShortlists) {
  auto m = Graded("abcdef");
  // Shortlist entries are prototype indices: 4 is 'e'. A height of 50 is over 4 x 10, so only that
  // prototype is compared.
  m.shortlist = {4};
  Install(m);
  const auto tall = Block(10, 50);
  ASSERT_EQ(Decode(tall, 10, 50), 1);
  EXPECT_EQ(codes_[0], 'e');
  ASSERT_EQ(Decode(glyph_, 10, 40), 6);  // 40 is not over 4 x 10
}

TEST_F(LatinClassifierTest, ClusterWalkStopsEarlyAtFarClusters) {
  LatinModelData m;
  m.name = "tqwestrec.db";
  // Cluster 0 (centre at the glyph): 160 prototypes at distance 30^2;
  // cluster 1 (far centre) holds the exact match, which stays unseen.
  for (int i = 0; i < 160; ++i) {
    m.prototypes.push_back(Near(f_, 30, i % 64));
    m.codes.push_back('a');
    m.info.push_back({});
  }
  m.prototypes.push_back(f_);
  m.codes.push_back('b');
  m.info.push_back({});
  m.centres = {f_, Near(f_, 100)};
  // Ends are cumulative and exclusive: cluster 0 holds prototypes 0..159 and cluster 1 only number
  // 160. They must be changed along with the lists, as is done for the second model below.
  m.clusterEnds = {160, 161};
  Install(m);
  ASSERT_EQ(Decode(glyph_, 10, 40), 10);
  EXPECT_EQ(codes_[0], 'a');

  // Below 150 taken the walk goes on into the far cluster.
  m.prototypes.erase(m.prototypes.begin() + 100, m.prototypes.begin() + 160);
  m.codes.erase(m.codes.begin() + 100, m.codes.begin() + 160);
  m.info.erase(m.info.begin() + 100, m.info.begin() + 160);
  m.clusterEnds = {100, 101};
  Card_FreeLatinDictionaries();
  Install(m);
  ASSERT_EQ(Decode(glyph_, 10, 40), 10);
  EXPECT_EQ(codes_[0], 'b');
  EXPECT_EQ(distances_[0], 0);
}

TEST_F(LatinClassifierTest, FarDistancesSaturate) {
  auto m = Graded("a");
  LatinVector far;
  // Each byte differs by at least 128, so the squared distance is at least 64 x 16384 = 1048576. A
  // quarter of that is 262144, too large for the 16-bit result, which must stop at 65535 and not
  // wrap.
  for (int i = 0; i < 64; ++i) far[i] = f_[i] >= 128 ? 0 : 255;
  m.prototypes[0] = far;
  Install(m);
  ASSERT_EQ(Decode(glyph_, 10, 40), 1);
  EXPECT_EQ(distances_[0], 65535);
}

TEST(CandidateTableTest, SelectAndSortAgreeWithAFullSort) {
  std::mt19937 rng(5);
  for (int round = 0; round < 50; ++round) {
    const int n = 1 + static_cast<int>(rng() % 60);
    std::vector<LatinTriple> t(n);
    // Keys come from only 20 values, so duplicates are common. Only keys are compared below, since
    // equal ones may come out in either order.
    for (int i = 0; i < n; ++i) t[i] = {static_cast<int32_t>(rng() % 20), i, 0};
    std::vector<int32_t> keys;
    for (const auto& r : t) keys.push_back(r.key);
    std::sort(keys.begin(), keys.end());
    // k stays below n, as selection does nothing otherwise. With n = 1 it is 0, and the sort gets
    // the empty range 0..-1.
    const int k = std::min(10, n - 1);
    auto selected = t;
    Latin_SelectTriples(selected.data(), k, n);
    Latin_SortTriples(selected.data(), 0, k - 1);
    for (int i = 0; i < k; ++i) ASSERT_EQ(selected[i].key, keys[i]) << round;
    auto sorted = t;
    Latin_SortTriples(sorted.data(), 0, n - 1);
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i].key, keys[i]) << round;
  }
  LatinTriple one[1] = {{5, 0, 0}};
  Latin_SelectTriples(one, 1, 1);  // k past n - 1: nothing
  Latin_SelectTriples(one, 0, 1);
  EXPECT_EQ(one[0].key, 5);
}

}  // namespace
