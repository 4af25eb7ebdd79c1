// Reading order of blocks: columns before bands for horizontal writing,
// tiers then right-to-left columns for vertical writing, overlapping blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ReadingOrder.h"
#include "engines/blockcut/blockcut.h"

namespace blockcut {
namespace {

struct Case {
  const char* name;
  std::vector<Block> blocks;  // in the expected order; `type` of each block
  std::vector<int> shuffled;  // the order they are handed in
};

std::string Letters(const std::vector<Block>& blocks, const std::vector<Block>& expected) {
  std::string s;
  for (const Block& b : blocks)
    for (size_t i = 0; i < expected.size(); ++i)
      if (b.left == expected[i].left && b.top == expected[i].top) s += char('a' + i);
  return s;
}

class ReadingOrderTest : public testing::TestWithParam<Case> {};

TEST_P(ReadingOrderTest, SortsIntoReadingOrder) {
  const Case& c = GetParam();
  std::vector<Block> input;
  for (int i : c.shuffled) input.push_back(c.blocks[i]);
  SortReadingOrder(input);
  EXPECT_EQ(Letters(input, c.blocks), std::string("abcdefghij").substr(0, c.blocks.size()));
}

constexpr int T = kBlockText, H = kBlockHeading, P = kBlockPicture, V = kBlockVerticalText,
              G = kBlockTable;

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadingOrderTest,
    testing::Values(
        // Paragraph gaps level in both columns: still column by column.
        Case{"ColumnsWithAlignedParagraphs",
             {{100, 100, 500, 400, T}, {100, 450, 500, 800, T}, {600, 100, 1000, 400, T},
              {600, 450, 1000, 800, T}},
             {3, 1, 2, 0}},
        // A heading across two columns, then a picture and a table across.
        Case{"HeadingColumnsPictureTable",
             {{100, 50, 1000, 90, H}, {100, 100, 500, 800, T}, {600, 100, 1000, 800, T},
              {200, 850, 900, 1200, P}, {100, 1250, 1000, 1500, G}},
             {4, 2, 0, 3, 1}},
        // A heading across columns whose paragraph gaps line up: the heading
        // ends a tier, then each column whole.
        Case{"HeadingOverColumnsWithLevelParagraphs",
             {{100, 50, 1000, 90, H}, {100, 100, 500, 400, T}, {100, 450, 500, 800, T},
              {100, 850, 500, 1000, T}, {600, 100, 1000, 400, T}, {600, 450, 1000, 800, T}},
             {4, 2, 5, 0, 3, 1}},
        // Two tiers of columns under two headings, the lower tier's columns
        // level too.
        Case{"TwoTiersOfColumns",
             {{100, 50, 1000, 90, H}, {100, 100, 500, 400, T}, {100, 450, 500, 800, T},
              {600, 100, 1000, 400, T}, {600, 450, 1000, 800, T}, {100, 850, 1000, 890, H},
              {100, 900, 500, 1200, T}, {600, 900, 1000, 1200, T}},
             {7, 6, 5, 4, 3, 2, 1, 0}},
        // The vertical mirror: a heading column beside two tiers whose
        // paragraph gaps line up; heading, then each tier right to left.
        Case{"VerticalHeadingBesideLevelTiers",
             {{1100, 100, 1160, 1000, V}, {700, 100, 1000, 450, V}, {300, 100, 600, 450, V},
              {700, 550, 1000, 1000, V}, {300, 550, 600, 1000, V}},
             {4, 3, 2, 1, 0}},
        // Vertical writing: the upper tier first, each tier right to left.
        Case{"VerticalTiers",
             {{600, 100, 1000, 500, V}, {100, 100, 500, 500, V}, {600, 600, 1000, 1000, V},
              {100, 600, 500, 1000, V}},
             {3, 0, 2, 1}},
        // A vertical page with a horizontal caption under its picture.
        Case{"VerticalPageWithCaption",
             {{700, 100, 1000, 900, V}, {100, 100, 600, 500, P}, {100, 520, 600, 560, T},
              {100, 600, 600, 900, V}},
             {2, 3, 1, 0}},
        // Overlapping blocks: top to bottom, then left to right.
        Case{"Overlapping",
             {{100, 100, 600, 300, T}, {500, 100, 900, 400, P}, {100, 250, 400, 600, T}},
             {2, 1, 0}},
        Case{"Single", {{0, 0, 10, 10, T}}, {0}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ReadingOrder, NoBlocks) {
  std::vector<Block> none;
  SortReadingOrder(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace blockcut
