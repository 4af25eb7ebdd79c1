// Word segmentation on crafted results: which lines are re-spaced, where the
// breaks fall and how many spaces they get.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ResultBuilder.h"

using namespace sylla32_test;
using ::testing::ElementsAreArray;

namespace {

// Twelve characters, letter gaps 3, word gaps 21 before characters 4 and 8.
const std::vector<int> kTwoBreaks = {3, 3, 3, 21, 3, 3, 3, 21, 3, 3, 3};

TEST(KRWordSegTest, TwelveCharacterLineIsCutAtItsWideGaps) {
  ResultBuilder b;
  ResultLine* line = b.AddLine(HangulLine(kTwoBreaks));
  KRWordSeg(b.result());
  EXPECT_THAT(Spaces(line), ElementsAreArray({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  // Nothing but the spaces changes.
  EXPECT_EQ(line->first->distance, 77);
  EXPECT_EQ(line->first->codes[0], kHangul);
  EXPECT_EQ(line->charCount, 12);
}

TEST(KRWordSegTest, SpacesAtABreakScaleWithTheGapUpTo100) {
  // The narrowest break (21) is the unit: a break of g gets g / 22 spaces,
  // at least 1 and at most 100.
  struct Case {
    int gap;
    int spaces;
  } cases[] = {{21, 1}, {66, 3}, {220, 10}, {2200, 100}, {9000, 100}};
  for (const Case& c : cases) {
    std::vector<int> gaps = kTwoBreaks;
    gaps[7] = c.gap;
    ResultBuilder b;
    ResultLine* line = b.AddLine(HangulLine(gaps));
    KRWordSeg(b.result());
    const auto s = Spaces(line);
    EXPECT_EQ(s[4], 1) << c.gap;
    EXPECT_EQ(s[8], c.spaces) << c.gap;
  }
}

TEST(KRWordSegTest, FirstCharacterGetsNoSpacesWhereverItStands) {
  ResultBuilder b;
  ResultLine* line = b.AddLine(HangulLine(kTwoBreaks));
  for (ResultChar* c = line->first; c != nullptr; c = c->next) {
    c->left += 3000;
    c->right += 3000;
  }
  line->first->spaces = 40;
  KRWordSeg(b.result());
  EXPECT_EQ(line->first->spaces, 0);
  EXPECT_EQ(Spaces(line)[4], 1);
}

TEST(KRWordSegTest, ShortLineAndTheRestOfItsRegionKeepTheirSpaces) {
  ResultBuilder b;
  ResultLine* first = b.AddLine(HangulLine(kTwoBreaks));
  ResultLine* shortLine = b.AddLine(HangulLine({3, 21, 3, 3, 3, 3, 21, 3, 3}));  // 10 characters
  ResultLine* after = b.AddLine(HangulLine(kTwoBreaks));
  ResultLine* nextRegion = b.AddLine(HangulLine(kTwoBreaks), 0, 29, true);
  KRWordSeg(b.result());
  EXPECT_EQ(Spaces(first)[4], 1);
  EXPECT_THAT(Spaces(shortLine), ElementsAreArray(std::vector<int>(10, 9)));
  EXPECT_THAT(Spaces(after), ElementsAreArray(std::vector<int>(12, 9)));
  EXPECT_THAT(Spaces(nextRegion), ElementsAreArray({0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(KRWordSegTest, LineTallerThan500KeepsItsSpaces) {
  // Such a line is not segmented; writing its single word back would wipe
  // every space, so it is left alone and the walk goes on.
  ResultBuilder b;
  ResultLine* tall = b.AddLine(HangulLine(kTwoBreaks), 0, 501);
  ResultLine* next = b.AddLine(HangulLine(kTwoBreaks));
  KRWordSeg(b.result());
  EXPECT_THAT(Spaces(tall), ElementsAreArray(std::vector<int>(12, 9)));
  EXPECT_EQ(Spaces(next)[8], 1);
  // 500 high is still segmented.
  ResultBuilder b2;
  ResultLine* high = b2.AddLine(HangulLine(kTwoBreaks), 0, 500);
  KRWordSeg(b2.result());
  EXPECT_EQ(Spaces(high)[0], 0);
}

TEST(KRWordSegTest, EvenSpacingGivesOneWord) {
  ResultBuilder b;
  ResultLine* line = b.AddLine(HangulLine(std::vector<int>(11, 5)));
  KRWordSeg(b.result());
  EXPECT_THAT(Spaces(line), ElementsAreArray(std::vector<int>(12, 0)));
}

TEST(KRWordSegTest, VeryWideGapIsCappedAndBreaks) {
  // The gap counts as the cap (25) among the gaps, so it is the unit too.
  ResultBuilder b;
  ResultLine* one = b.AddLine(HangulLine({3, 3, 3, 3, 3, 90, 3, 3, 3, 3, 3}));
  KRWordSeg(b.result());
  EXPECT_THAT(Spaces(one), ElementsAreArray({0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}));
}

TEST(KRWordSegTest, DigitLineNarrowsTheGapsBesideOne) {
  // Thin "1"s leave wide gaps on both sides. In a line mostly of digits
  // those gaps are narrowed and the line stays one number; the same
  // geometry with letters breaks beside the "1".
  auto line = [](uint16_t code) {
    std::vector<GlyphSpec> g;
    for (int i = 0; i < 12; ++i) {
      const bool one = i == 5;
      g.push_back({one ? uint16_t{'1'} : code, i == 0 ? 0 : (i == 5 || i == 6 ? 9 : 3), one ? 6 : 20, 1});
    }
    return g;
  };
  ResultBuilder digits;
  ResultLine* d = digits.AddLine(line('2'));
  KRWordSeg(digits.result());
  EXPECT_THAT(Spaces(d), ElementsAreArray(std::vector<int>(12, 0)));
  ResultBuilder letters;
  ResultLine* l = letters.AddLine(line('m'));
  KRWordSeg(letters.result());
  EXPECT_NE(Spaces(l), std::vector<int>(12, 0));
}

TEST(KRWordSegTest, NullResultDoesNothing) { KRWordSeg(nullptr); }

}  // namespace
