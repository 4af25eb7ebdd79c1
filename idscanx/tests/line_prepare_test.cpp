/*
 * Checks what happens to a line image before its characters are read: slant correction, removal of
 * underlines and specks, and the division into runs and records. CorrectSlant works in place on
 * one byte per pixel, while the other tests pass packed bits through Segment and then inspect the
 * workspace it filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "line_driver.h"
#include "line_fixture.h"
#include "line_prepare.h"

using namespace idscanx;
using fixture::Bitmap;

namespace {

// Segments a bitmap with every trial unreadable (score 490).
int Segment(SegmentWorkspace& ws, const Bitmap& img, int mode = 0) {
  ws.scoreHook = [](int, int, int, int, uint16_t*) { return 0; };
  return SegmentLineImage(&ws, img.Packed().data(), img.width, img.height, mode);
}

}  // namespace

TEST(CorrectSlant, AShearedLineComesBackUpright) {
  Bitmap upright(240, 41);
  for (int x = 20; x < 220; x += 24) upright.Fill(x, 2, x + 3, 38);
  // Shear by 15 degrees: rows above the middle right, below it left.
  Bitmap sheared(240, 41);
  const int m = (41 + 1) / 2 - 1;
  // Rows 20 and 21 stay in place. The top row moves right by round(20 * 0.268) = 5 and the bottom
  // row left by round(19 * 0.268) = 5, so no stroke reaches the image edge and the original can be
  // restored exactly.
  for (int y = 0; y < 41; ++y) {
    int shift = 0;
    if (y <= m) shift = int(std::lround((m - y) * std::tan(15.0 * M_PI / 180)));
    if (y >= m + 2) shift = -int(std::lround((y - m - 1) * std::tan(15.0 * M_PI / 180)));
    for (int x = 0; x < 240; ++x)
      if (upright.At(x, y)) sheared.Fill(x + shift, y, x + shift, y);
  }
  std::vector<uint8_t> bytes = sheared.px;
  // The byte image's stride is the width here (a multiple of 8).
  EXPECT_EQ(CorrectSlant(bytes.data(), 240, 41), 2);
  EXPECT_EQ(bytes, upright.px);

  std::vector<uint8_t> straight = upright.px;
  EXPECT_EQ(CorrectSlant(straight.data(), 240, 41), 0);
  EXPECT_EQ(straight, upright.px);
  // Seven rows are too few for a correction, so the result is 0, as for a line that is already
  // upright.
  std::vector<uint8_t> low(240 * 7, 1);
  EXPECT_EQ(CorrectSlant(low.data(), 240, 7), 0);
}

TEST(LinePreparation, AnUnderlineIsErasedAndTheCharactersComeApart) {
  Bitmap img(200, 50);
  for (int i = 0; i < 4; ++i) img.Box(10 + i * 40, 5, 39 + i * 40, 34);
  // The rule runs beneath all four boxes and bridges the 10 blank columns between them. Unless it
  // is erased first, the columns never become empty and the line is a single run.
  img.Fill(5, 38, 175, 39);
  auto ws = fixture::NewWorkspace();
  const int n = Segment(*ws, img);
  EXPECT_EQ(ws->runCount, 4);
  EXPECT_EQ(n, 4);
  for (int x = 0; x < 200; ++x) {
    EXPECT_EQ(ws->image[size_t(38 * ws->stride + x)], 0) << x;
    EXPECT_EQ(ws->image[size_t(39 * ws->stride + x)], 0) << x;
  }
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(ws->records[i].top, 5);
    EXPECT_EQ(ws->records[i].height, 30);
  }
}

TEST(LinePreparation, ASpeckAboveACharacterDoesNotEnlargeItsBox) {
  Bitmap img(80, 50);
  img.Box(20, 10, 49, 39);
  // Counting the speck would move the top from 10 to 5 and make the height 35.
  img.Fill(30, 5, 32, 5);  // 3 pixels, empty rows below
  auto ws = fixture::NewWorkspace();
  ASSERT_EQ(Segment(*ws, img), 1);
  EXPECT_EQ(ws->records[0].top, 10);
  EXPECT_EQ(ws->records[0].height, 30);
}

TEST(LinePreparation, ManyRunsAtASmallPitchSegmentOnlyTheFirstTwenty) {
  // Bars are 6 wide at a pitch of 8. With 300 of them the run count stops at 251 and only the
  // first twenty bars, left of column 168, may yield records; 240 bars stay below that count and
  // are segmented beyond twenty.
  for (const int bars : {300, 240}) {
    Bitmap img(8 * bars + 16, 14);
    for (int i = 0; i < bars; ++i) img.Fill(8 + 8 * i, 2, 8 + 8 * i + 5, 11);
    auto ws = fixture::NewWorkspace();
    const int n = Segment(*ws, img);
    if (bars == 300) {
      EXPECT_EQ(ws->runCount, 251);
      EXPECT_LE(ws->est.W, 10);
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 20);
      for (int i = 0; i < n; ++i) EXPECT_LT(ws->records[i].left, 8 + 8 * 20);
    } else {
      EXPECT_GT(n, 20);
    }
  }
}
