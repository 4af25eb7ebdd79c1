// Text-line clusters, rule erasing and cut columns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "LatinFixtures.h"
#include "latin/BitRect.h"
#include "latin/LineClusters.h"

namespace {

LatinStrip Strip(int top, int bottom, int left, int right) {
  return LatinStrip{static_cast<int16_t>(top), static_cast<int16_t>(bottom), static_cast<int16_t>(left),
                    static_cast<int16_t>(right), static_cast<int16_t>((top + bottom) / 2)};
}

struct Clusters {
  LatinLineClusters clusters;
  LatinLineClusters* array = &clusters;
  void Add(int top, int bottom, int left, int right) {
    Latin_ClusterAddStrip(array, Strip(top, bottom, left, right), (top + bottom) / 2);
  }
  const LatinLineCluster* At(int i) const { return &clusters[static_cast<size_t>(i)]; }
  // The first rows of each cluster's strips.
  std::vector<std::vector<int>> Tops() const {
    std::vector<std::vector<int>> out;
    for (const LatinLineCluster& c : clusters) {
      out.emplace_back();
      for (const LatinStrip& s : c.strips) out.back().push_back(s.top);
    }
    return out;
  }
};

using Tops = std::vector<std::vector<int>>;

}  // namespace

TEST(LineClustersTest, StripsJoinTheNearerLineOrStartNewOnes) {
  // One band with two lines (centres 19 and 49), then one strip of the next
  // band per case.
  struct Case {
    const char* name;
    int top, bottom;
    Tops want;
  };
  const Case cases[] = {
      {"near the first line", 12, 31, {{10, 12}, {40}}},
      {"between both, nearer the second", 28, 47, {{10}, {40, 28}}},
      {"below every line", 100, 119, {{10}, {40}, {100}}},
      {"above every line", 0, 5, {{0}, {10}, {40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clusters cl;
    cl.Add(10, 29, 0, 199);
    ASSERT_EQ(cl.clusters.size(), 1u);  // the first strip starts a cluster
    EXPECT_EQ(cl.At(0)->centre, -200);
    cl.Add(40, 59, 0, 199);
    Latin_ClusterCloseBand(cl.array);
    EXPECT_EQ(cl.At(0)->centre, 19);
    EXPECT_EQ(cl.At(1)->centre, 49);
    cl.Add(c.top, c.bottom, 150, 349);
    EXPECT_EQ(cl.Tops(), c.want);
  }
}

TEST(LineClustersTest, RuleAtTheLineEndIsErased) {
  for (bool rule : {true, false}) {
    SCOPED_TRACE(rule);
    std::vector<std::string> rows(60, std::string(400, '.'));
    if (rule)
      for (auto& r : rows) r.replace(390, 3, "###");
    auto image = latintest::Glyph(rows);
    Clusters cl;
    cl.Add(10, 31, 0, 199);
    Latin_ClusterCloseBand(cl.array);
    cl.Add(10, 31, 150, 349);
    Latin_ClusterCloseBand(cl.array);
    cl.Add(0, 59, 300, 399);
    ASSERT_EQ(cl.clusters.size(), 1u);
    EXPECT_EQ(Latin_EraseVerticalRules(cl.array, image.data(), 400), rule ? 1 : 0);
    for (int y = 0; y < 60; ++y) EXPECT_FALSE(Latin_BitAt(image.data() + y * 50, 391)) << y;
  }
}

TEST(LineClustersTest, RuleAtTheLineStartIsErasedOnce) {
  // An inner strip with a second strip of the same band of like height
  // triggers the start check: the window runs from the cluster's left to
  // that strip's left.
  std::vector<std::string> rows(50, std::string(400, '.'));
  for (int y = 10; y <= 40; ++y) rows[y].replace(20, 3, "###");
  auto image = latintest::Glyph(rows);
  LatinLineCluster c;
  c.strips = {Strip(10, 40, 0, 199), Strip(10, 40, 150, 349), Strip(12, 40, 150, 349), Strip(20, 30, 300, 399)};
  c.box = LatinBox{0, 10, 399, 40};
  Clusters cl;
  cl.clusters.push_back(c);
  EXPECT_EQ(Latin_EraseVerticalRules(cl.array, image.data(), 400), 1);
  for (int y = 10; y <= 40; ++y) EXPECT_FALSE(Latin_BitAt(image.data() + y * 50, 21)) << y;
}

TEST(CutColumnsTest, ValleysOfThinStrokes) {
  // Two glyphs, their outer columns short, joined by a one-row bar.
  auto bytes = [](const std::vector<std::string>& rows) {
    std::vector<uint8_t> out;
    for (const auto& r : rows)
      for (char ch : r) out.push_back(ch == '#' ? 1 : 0);
    return out;
  };
  std::vector<std::string> rows(20, std::string(16, '.'));
  for (int y = 0; y < 20; ++y)
    for (int x : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14}) rows[y][x] = '#';
  for (int y = 8; y < 12; ++y) rows[y][0] = rows[y][15] = '#';
  for (int x = 6; x < 10; ++x) rows[10][x] = '#';
  int16_t out[20];
  auto img = bytes(rows);
  ASSERT_EQ(Latin_FindCutColumns(img.data(), 16, 20, out), 1);
  EXPECT_EQ(out[0], 9);
  // A small bump on the bar makes a second valley close to the first: they
  // merge into one cut.
  rows[9][8] = rows[11][8] = '#';
  img = bytes(rows);
  ASSERT_EQ(Latin_FindCutColumns(img.data(), 16, 20, out), 1);
  EXPECT_EQ(out[0], 7);
  const std::vector<uint8_t> narrow(3 * 20, 1);
  EXPECT_EQ(Latin_FindCutColumns(narrow.data(), 3, 20, out), 0);
}
