/*
 * Checks the pure rectangle arithmetic behind the drawing code, with no painter or widget
 * involved. Inputs are small enough to work out by hand, and results are compared edge by edge or
 * as whole source-and-target pieces. The expected values pin down the exact rounding, which
 * differs between functions, so a change of one pixel fails here.
 */
#include "controls/core/Geometry.h"

#include <gtest/gtest.h>

namespace controls {
namespace {

void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rt);
  EXPECT_EQ(r.bottom, b);
}

TEST(Geometry, CenterRectRoundsUpAndGoesNegativeForLargerBoxes) {
  // The gap is rounded up: (15 - 10 + 1) / 2 = 3.
  ExpectRect(CenterRect({0, 0, 15, 15}, 10, 10), 3, 3, 13, 13);
  // (20 - 40 + 1) / 2 truncates toward zero to -9.
  ExpectRect(CenterRect({10, 20, 30, 40}, 40, 40), 1, 11, 41, 51);
}

TEST(Geometry, FitRectKeepsAspectCentresAndReturnsScale) {
  RECT r{};
  // The smaller of 50 / 100 and 50 / 50 wins, giving 50 x 25. The top is 25 / 2 = 12, rounded
  // down, unlike CenterRect, which would give 13.
  EXPECT_DOUBLE_EQ(FitRect(0, 0, 50, 50, 100, 50, &r), 0.5);
  ExpectRect(r, 0, 12, 50, 37);
  // Scales up too.
  EXPECT_DOUBLE_EQ(FitRect(0, 0, 100, 100, 10, 20, &r), 5.0);
  ExpectRect(r, 25, 0, 75, 100);
  // A zero-sized box has no scale.
  EXPECT_DOUBLE_EQ(FitRect(0, 0, 10, 10, 0, 5, &r), 0.0);
  EXPECT_TRUE(IsRectEmpty(r));
}

TEST(Geometry, NineGridUsesBottomMarginForBothBottomCorners) {
  // Margins 1, 33, 1, 31 on a 300 x 200 area, image 100 x 80.
  const auto p = NineGridPieces(100, 80, 300, 200, 1, 33, 1, 31, true);
  ASSERT_EQ(p.size(), 9u);
  EXPECT_EQ(p[0], (Blit{0, 0, 1, 33, 0, 0, 1, 33}));              // top-left
  EXPECT_EQ(p[1], (Blit{99, 0, 1, 33, 299, 0, 1, 33}));           // top-right
  // Both bottom corners are squares of the bottom margin, so the source starts at 100 - 31 = 69
  // and 80 - 31 = 49.
  EXPECT_EQ(p[2], (Blit{69, 49, 31, 31, 269, 169, 31, 31}));      // bottom-right
  EXPECT_EQ(p[3], (Blit{0, 49, 31, 31, 0, 169, 31, 31}));         // bottom-left
  EXPECT_EQ(p[4], (Blit{0, 33, 1, 16, 0, 33, 1, 136}));           // left edge
  EXPECT_EQ(p[5], (Blit{1, 0, 97, 33, 1, 0, 298, 33}));           // top edge, source 1 short
  EXPECT_EQ(p[6], (Blit{99, 33, 1, 16, 299, 33, 1, 136}));        // right edge
  EXPECT_EQ(p[7], (Blit{31, 49, 38, 31, 31, 169, 238, 31}));      // bottom edge
  EXPECT_EQ(p[8], (Blit{1, 33, 97, 15, 1, 33, 298, 136}));        // centre
  // The centre is the last piece, so leaving it out does not shift the indexes of the other eight.
  EXPECT_EQ(NineGridPieces(100, 80, 300, 200, 1, 33, 1, 31, false).size(), 8u);
}

TEST(Geometry, FrameEndsTwoColumnsShortOfTheRight) {
  const auto p = FramePieces(10, 10, {5, 7, 105, 57}, false);
  ASSERT_EQ(p.size(), 8u);
  EXPECT_EQ(p[1], (Blit{9, 0, 1, 1, 5 + 98 - 1, 7, 1, 1}));
  EXPECT_EQ(p[2], (Blit{9, 9, 1, 1, 102, 56, 1, 1}));
  EXPECT_EQ(p[5], (Blit{1, 0, 8, 1, 6, 7, 96, 1}));
  // The target width 20 counts as 18, leaving 16 between the side columns, while the height keeps
  // its full 18.
  EXPECT_EQ(FramePieces(10, 10, {0, 0, 20, 20}, true).back(), (Blit{1, 1, 7, 7, 1, 1, 16, 18}));
}

TEST(Geometry, FitImageRectNeverEnlargesWithoutForce) {
  ExpectRect(FitImageRect({0, 0, 40, 40}, 16, 16, false), 12, 12, 28, 28);
  ExpectRect(FitImageRect({0, 0, 40, 40}, 40, 20, false), 0, 10, 40, 30);
  ExpectRect(FitImageRect({0, 0, 40, 40}, 16, 16, true), 0, 0, 40, 40);
}

TEST(Geometry, ButtonAndPictureBoxesFollowFitMode) {
  const RECT r{0, 0, 100, 100};
  ExpectRect(ButtonImageBox(r, 80, 40, 1), 10, 30, 90, 70);
  ExpectRect(ButtonImageBox(r, 200, 100, 1), 0, 25, 100, 75);
  ExpectRect(ButtonImageBox(r, 80, 40, 0), 0, 0, 100, 100);
  // A picture that fits stays at the top left, where a button image would be centred; one too
  // large is scaled down and centred in both.
  ExpectRect(PictureBox(r, 80, 40, 1), 0, 0, 80, 40);
  ExpectRect(PictureBox(r, 200, 100, 1), 0, 25, 100, 75);
}

TEST(Geometry, RadioImageSitsLeftAndCentredWithTextBesideIt) {
  const RECT img = RadioImageBox({0, 0, 120, 21}, 16, 16);
  // (21 - 16) / 2 rounds down to 2. The text starts 4 pixels after the image, at 16 + 4 = 20.
  ExpectRect(img, 0, 2, 16, 18);
  ExpectRect(RadioTextBox({0, 0, 120, 21}, img), 20, 0, 120, 21);
}

TEST(Geometry, CaptionAlignmentFlags) {
  // The values 7 and -1 are outside the handled range and get the same flags as 1.
  const UINT expected[] = {0x20, 0x25, 0x22, 0x21, 0x29, 0x25, 0x25};
  const int align[] = {0, 1, 2, 3, 4, 7, -1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(CaptionFormat(align[i]), expected[i]) << align[i];
}

}  // namespace
}  // namespace controls
