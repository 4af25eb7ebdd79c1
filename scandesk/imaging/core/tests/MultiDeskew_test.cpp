/*
 * Draws synthetic sheets on a desk background and checks what DeskewDetector::multiAutoRotate
 * reports about them: how many, in which order, at which angle and where. Detect() makes the
 * ordinary calls and returns the outputs in a Found, whose starting values show which outputs were
 * written. The first test also feeds the reported angles and boxes into image_rotate_crop, so the
 * two methods must agree on units and box layout. The last one calls the detector directly,
 * because Detect() cannot pass null pointers.
 */
#include "imaging/core/DeskewDetector.h"

#include "DeskFixtures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

using scandesk::imaging::DeskewDetector;

namespace {

constexpr double kDeg = CV_PI / 180.0;

struct Found {
  // None of the results expected below is -9, so an unassigned result cannot pass for a real one.
  int result = -9;
  int count = 0;
  int reserved[40];
  float angles[40];
  // Four corners per document, so document n owns entries 4n to 4n+3. The boxes hold four numbers
  // per document in the same way.
  cv::Point corners[160];
  int boxes[160];
};

Found Detect(const cv::Mat& frame) {
  Found f;
  // The fill of 7 differs from the 0 expected for reported documents, so a slot that was not
  // written can be recognised. The angles, corners and boxes start uninitialised: read them only
  // below count.
  std::fill(std::begin(f.reserved), std::end(f.reserved), 7);
  f.result = DeskewDetector().multiAutoRotate(frame, &f.count, f.reserved, f.angles, f.corners, f.boxes, 2);
  return f;
}

cv::Point2f Centre(const cv::Point* c) {
  return {(c[0].x + c[1].x + c[2].x + c[3].x) / 4.0f, (c[0].y + c[1].y + c[2].y + c[3].y) / 4.0f};
}

// Three cards, and a fourth lying on one of them inside a dark gap: three
// documents in scan order, the inner one dropped, the outer keeping its angle.
TEST(MultiDeskew, ContainedCardIsDroppedNotMerged) {
  cv::Mat frame = deskfix::Desk({4896, 3672});
  const deskfix::Sheet a{{1100, 1000}, {1500, 950}, 5};
  const deskfix::Sheet b{{3600, 800}, {1500, 950}, -8};   // its top is highest: first
  const deskfix::Sheet c{{2500, 2600}, {2000, 1300}, 12};
  for (const auto& s : {a, b, c}) deskfix::DrawSheet(frame, s);
  // A dark window in the third card with a small card inside it.
  deskfix::DrawSheet(frame, {{2500, 2600}, {900, 600}, 12, 45, false});
  const deskfix::Sheet inner{{2500, 2600}, {600, 360}, 12, 228, false};
  deskfix::DrawSheet(frame, inner);

  const Found f = Detect(frame);
  ASSERT_EQ(f.result, 0);
  ASSERT_EQ(f.count, 3);
  // Drawn as a, b, c but expected by topmost point: b's top edge reaches up to about y = 225, a's
  // to about 461 and c's to about 1756.
  const deskfix::Sheet order[] = {b, a, c};
  for (int n = 0; n < 3; ++n) {
    // The detector returns radians, so dividing by kDeg gives degrees.
    EXPECT_NEAR(f.angles[n] / kDeg, order[n].degrees, 0.6) << n;
    const auto want = deskfix::SortedCorners(order[n]);
    for (int i = 0; i < 4; ++i) {
      const cv::Point p = f.corners[4 * n + i];
      EXPECT_NEAR(p.x, want[i].x, 16) << n << "/" << i;
      EXPECT_NEAR(p.y, want[i].y, 16) << n << "/" << i;
      EXPECT_EQ(p.x % 4, 0);
      EXPECT_EQ(p.y % 4, 0);
    }
    EXPECT_EQ(f.reserved[n], 0);
    // Each box cuts its own card out.
    const int* box = f.boxes + 4 * n;
    // The box is left, top, right, bottom. An upright box round the 1500 x 950 card at -8 degrees
    // would be about 1618 wide, so the 40 pixel tolerance below needs image_rotate_crop to resize
    // the cut to the card.
    cv::Mat cut(box[3] - box[1], box[2] - box[0], frame.type());
    EXPECT_EQ(DeskewDetector().image_rotate_crop(frame, cut, f.angles[n], box[0], box[1], box[2], box[3]), 0);
    EXPECT_NEAR(cut.cols, order[n].size.width, 40) << n;
    EXPECT_NEAR(cut.rows, order[n].size.height, 40) << n;
  }
  // The dropped inner card must not leave a fourth entry behind.
  EXPECT_EQ(f.reserved[3], 7);
}

TEST(MultiDeskew, NineCardsGiveTheFirstEightInScanOrder) {
  cv::Mat frame = deskfix::Desk({2400, 1800});
  std::vector<cv::Point2f> centres;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // Centres are stored row by row, which is the scan order. The card left out is therefore the
      // ninth, at (2000, 1500).
      const cv::Point2f centre(400.0f + 800 * col, 300.0f + 600 * row);
      deskfix::DrawSheet(frame, {centre, {600, 380}, 0, 228, false});
      centres.push_back(centre);
    }
  const Found f = Detect(frame);
  ASSERT_EQ(f.result, 0);
  ASSERT_EQ(f.count, 8);
  for (int n = 0; n < 8; ++n) {
    const cv::Point2f got = Centre(f.corners + 4 * n);
    EXPECT_NEAR(got.x, centres[n].x, 10) << n;
    EXPECT_NEAR(got.y, centres[n].y, 10) << n;
  }
}

TEST(MultiDeskew, OverlappingBoxesAreBothKept) {
  cv::Mat frame = deskfix::Desk({1600, 1200});
  // Two parallel cards 100 pixels apart across their long sides.
  deskfix::DrawSheet(frame, {{800, 420}, {700, 300}, 35, 228, false});
  // The centres are 400 pixels apart, which less the 300 pixel height leaves the gap of 100. The
  // upright boxes measure about 745 x 647 but are shifted by only 229 and 328, so they overlap
  // although the cards do not touch.
  deskfix::DrawSheet(frame, {{571, 748}, {700, 300}, 35, 228, false});
  const Found f = Detect(frame);
  ASSERT_EQ(f.result, 0);
  EXPECT_EQ(f.count, 2);
}

TEST(MultiDeskew, RejectsBlobsDarkFramesAndBadArguments) {
  // Coins and reflections: bright, but no larger than 2304 working pixels.
  cv::Mat coins = deskfix::Desk({2400, 1800});
  for (int i = 0; i < 6; ++i) cv::circle(coins, {300 + 350 * i, 900}, 90, cv::Scalar(230, 230, 230), cv::FILLED);
  EXPECT_EQ(Detect(coins).result, 2);

  // A level of 24 is too low here, though the single detector goes on.
  cv::Mat dim(600, 800, CV_8UC1, cv::Scalar(10));
  dim(cv::Rect(200, 150, 400, 300)).setTo(20);
  DeskewDetector::Work w;
  ASSERT_EQ(DeskewDetector::prepare(dim, w), 0);
  // The level is measured first, so that the result 2 below can be put down to a level under 25
  // and not to a frame that prepare() refused.
  const int level = DeskewDetector::otsu_level(w.grey);
  ASSERT_GE(level, 15);
  ASSERT_LT(level, 25);
  EXPECT_EQ(Detect(dim).result, 2);

  Found f;
  const cv::Mat four(100, 100, CV_8UC4);
  DeskewDetector d;
  // A refused call returns 1 and must leave the caller's count alone, so 5 has to survive all the
  // calls below.
  f.count = 5;
  EXPECT_EQ(d.multiAutoRotate(four, &f.count, f.reserved, f.angles, f.corners, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(cv::Mat(), &f.count, f.reserved, f.angles, f.corners, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(coins, nullptr, f.reserved, f.angles, f.corners, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(coins, &f.count, nullptr, f.angles, f.corners, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(coins, &f.count, f.reserved, nullptr, f.corners, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(coins, &f.count, f.reserved, f.angles, nullptr, f.boxes, 2), 1);
  EXPECT_EQ(d.multiAutoRotate(coins, &f.count, f.reserved, f.angles, f.corners, nullptr, 2), 1);
  EXPECT_EQ(f.count, 5);
}

}  // namespace
