// Card borders and rule removal on edge maps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "bizcardx/Card50.h"
#include "card/CardRegion.h"
#include "card/EdgeMap.h"
#include "card/ReduceImage.h"
#include "testsupport/CardRenderer.h"

namespace {

// A blank one-bit image whose rows are BilevelStride(w) bytes apart, the layout the functions
// under test are given.
struct Map {
  int w, h, stride;
  std::vector<uint8_t> bits;
  Map(int w_, int h_) : w(w_), h(h_), stride(BilevelStride(w_)), bits(stride * h_, 0) {}
  void Set(int x, int y) { SetBit(bits.data(), stride, x, y); }
  bool At(int x, int y) const { return BitAt(bits.data(), stride, x, y); }
  int Ink() const {
    int n = 0;
    for (uint8_t b : bits) n += PopCount8(b);
    return n;
  }
};

// A top border from column 50 to 349: depth 20 to column 59, a ramp, and
// depth 20 + change from column 340.
Map TopBorder(int change) {
  Map m(400, 300);
  for (int x = 50; x < 350; ++x) {
    int d = 20;
    if (x >= 340) {
      d = 20 + change;
    } else if (x >= 60) {
      // Integer division turns the slope into steps. At column 200 a change of 10 gives row 25 and
      // a change of 30 gives row 35, both well below the stray edge at row 5.
      d = 20 + (x - 60) * change / 280;
    }
    m.Set(x, d);
  }
  m.Set(200, 5);  // an edge above the border line
  return m;
}

TEST(CardBorders, BorderStepDecidesBetweenBorderAndNoise) {
  CardBox box{};
  // Starts at a value the test never expects, so the final check passes only if a call has written
  // the flag.
  int16_t flag = 7;
  Map steep = TopBorder(30);  // step 285 / 30 = 9: not a border
  ASSERT_EQ(Card_FindCardBorders(steep.bits.data(), 400, 300, &box, &flag), 0);
  // A refused border leaves the box at the image edge and the stray pixel in place. An accepted
  // one moves the top inwards and clears what lies above it.
  EXPECT_EQ(box.top, 0);
  EXPECT_TRUE(steep.At(200, 5));
  Map gentle = TopBorder(10);  // step 285 / 10 = 28: a border
  ASSERT_EQ(Card_FindCardBorders(gentle.bits.data(), 400, 300, &box, &flag), 0);
  EXPECT_GT(box.top, 15);
  EXPECT_LT(box.top, 30);
  EXPECT_FALSE(gentle.At(200, 5));
  EXPECT_EQ(flag, 1);  // one border is not enough to skip the skew search
}

TEST(CardBorders, EmptyMapKeepsTheWholeImageAndSearchesSkew) {
  Map m(400, 300);
  CardBox box{};
  // Preset to the opposite of the expected result, so an unwritten flag would fail.
  int16_t flag = 0;
  ASSERT_EQ(Card_FindCardBorders(m.bits.data(), 400, 300, &box, &flag), 0);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.top, 0);
  EXPECT_EQ(box.right, 399);
  EXPECT_EQ(box.bottom, 299);
  EXPECT_EQ(flag, 1);
  // The same map is refused when its width is given as 50.
  EXPECT_EQ(Card_FindCardBorders(m.bits.data(), 50, 300, &box, &flag), kCardBadArgument);
}

TEST(CardBorders, SquareCardNeedsNoSkewSearch) {
  const cv::Mat card = cardtest::RenderCard({});
  uint8_t* work = nullptr;
  int16_t sw = 0, sh = 0;
  ASSERT_EQ(Layout_ReduceImage(card.data, card.cols, card.rows, &work, &sw, &sh), 0);
  uint8_t* map = nullptr;
  CardScratch scratch;
  ASSERT_EQ(Card_EdgeMap(scratch, work, sw, sh, {0, 0, static_cast<int16_t>(sw - 1), static_cast<int16_t>(sh - 1)}, &map), 0);
  CardBox box{};
  int16_t flag = 1;
  ASSERT_EQ(Card_FindCardBorders(map, sw, sh, &box, &flag), 0);
  EXPECT_EQ(flag, 0);
  // The card spans 86 percent of the image, centred.
  EXPECT_NEAR(box.left, sw * 0.07, 8);
  // Centred at 86 percent, the card leaves 7 percent on either side, so its right edge lies at 93
  // percent. The tolerance is 8 pixels of the reduced image.
  EXPECT_NEAR(box.right, sw * 0.93, 8);
  std::free(map);
  std::free(work);
}

TEST(Rules, GapsOfFourJoinAndGapsOfFiveSplit) {
  for (int gap : {4, 5}) {
    Map m(200, 10);
    for (int x = 10; x < 30; ++x) m.Set(x, 3);
    // With a gap of 4 the runs cover columns 10 to 29 and 34 to 53 and come back as one segment,
    // 10 to 53. With 5 they stay two pieces of 20 columns, each too short to be listed.
    for (int x = 30 + gap; x < 50 + gap; ++x) m.Set(x, 3);
    const EdgeImageView view{200, 10, m.stride, 0, 199, 0, 9, m.bits.data()};
    RuleSegmentList list;
    ASSERT_EQ(Card_GrowRuleList(&list), 0);
    ASSERT_EQ(Card_FindRowRules(&list, view, 3), 0);
    if (gap == 4) {
      ASSERT_EQ(list.count, 1);
      EXPECT_EQ(list.items[0].left, 10);
      EXPECT_EQ(list.items[0].right, 53);
    } else {
      EXPECT_EQ(list.count, 0);
    }
  }
}

TEST(Rules, LongRulesAreErasedAndShortOnesStay) {
  Map m(240, 120);
  // The limit is 240 / 6 = 40 columns, so this run is erased and the 30 columns below it are kept.
  for (int x = 20; x < 220; ++x) m.Set(x, 30);   // long: 200 columns
  for (int x = 20; x < 50; ++x) m.Set(x, 80);    // 30 columns, under 240 / 6
  for (int y = 10; y < 110; ++y) m.Set(120, y);  // vertical, 100 rows
  m.Set(125, 60);                                 // a stroke beside it stays
  ASSERT_EQ(Card_RemoveRules(m.bits.data(), 240, 120, {0, 0, 239, 119}), 0);
  // The probes keep clear of column 120 on row 30, where the two long rules cross, so each one
  // tests a single rule.
  EXPECT_FALSE(m.At(100, 30));
  EXPECT_TRUE(m.At(30, 80));
  EXPECT_FALSE(m.At(120, 60));
  EXPECT_TRUE(m.At(125, 60));
  // Growing the list keeps its entries.
  RuleSegmentList list;
  for (int i = 0; i < 85; ++i) {
    if (list.count == list.capacity) {
      ASSERT_EQ(Card_GrowRuleList(&list), 0);
    }
    // Each entry carries its own number, so one lost or moved by growing would show. The list must
    // grow before this write, since a full one has no free slot.
    list.items[list.count++] = {static_cast<int16_t>(i), 0, static_cast<int16_t>(i), 0};
  }
  EXPECT_EQ(list.capacity, 120);
  EXPECT_EQ(list.items[84].left, 84);
  EXPECT_EQ(list.items[3].left, 3);
}

}  // namespace
