#include "imaging/core/DeskewDetector.h"

#include "DeskFixtures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using scandesk::imaging::DeskewDetector;

namespace {

// Each road of the reduction that the processor has (the others fall back to the next narrower one).
constexpr DeskewDetector::Rows kAllRows[] = {DeskewDetector::kPlainRows, DeskewDetector::kAvx2Rows,
                                             DeskewDetector::kWidestRows};

constexpr double kDeg = CV_PI / 180.0;

cv::Mat Frame(const deskfix::Sheet& sheet, cv::Size size = {4896, 3672}, int channels = 3) {
  cv::Mat frame = deskfix::Desk(size, channels);
  deskfix::DrawSheet(frame, sheet);
  return frame;
}

void ExpectCornersNear(const cv::Point* got, const deskfix::Sheet& sheet, double tolerance) {
  const auto want = deskfix::SortedCorners(sheet);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tolerance) << "corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tolerance) << "corner " << i;
  }
}

struct PageCase {
  float degrees;         // the page's turn, clockwise on screen
  double expectDegrees;  // what the detector reports (long sides, folded)
};

class PageOnDesk : public testing::TestWithParam<PageCase> {};

// An 18 MP capture of a landscape page on a dark desk: angle and corners in
// polar order, corners on the working grid, and a cut-out that is straight.
TEST_P(PageOnDesk, FindsPageAndCutsItStraight) {
  const PageCase c = GetParam();
  const deskfix::Sheet sheet{{2448, 1836}, {2600, 1800}, c.degrees};
  const cv::Mat frame = Frame(sheet);

  DeskewDetector d;
  float angle = 99;
  cv::Point corners[4];
  int box[4] = {};
  ASSERT_EQ(d.auto_rotate(frame, &angle, corners, box, 0), 0);
  EXPECT_NEAR(angle / kDeg, c.expectDegrees, 0.5);
  ExpectCornersNear(corners, sheet, 14);
  for (const cv::Point& p : corners) {
    EXPECT_EQ(p.x % 4, 0);
    EXPECT_EQ(p.y % 4, 0);
  }

  const cv::Size canvas = DeskewDetector::rotated_canvas(frame.cols, frame.rows, angle);
  ASSERT_LE(box[2], canvas.width);
  ASSERT_LE(box[3], canvas.height);
  cv::Mat cut(box[3] - box[1], box[2] - box[0], frame.type());
  ASSERT_EQ(d.image_rotate_crop(frame, cut, angle, box[0], box[1], box[2], box[3]), 0);
  // The cut-out holds the page, about as large as it is.
  const bool swapped = std::fabs(c.expectDegrees - c.degrees) > 45;
  const cv::Size page = swapped ? cv::Size(1800, 2600) : cv::Size(2600, 1800);
  EXPECT_NEAR(cut.cols, page.width, 40);
  EXPECT_NEAR(cut.rows, page.height, 40);

  // Deskewing the cut-out again, on a dark border, finds it level.
  cv::Mat padded;
  cv::copyMakeBorder(cut, padded, 300, 300, 300, 300, cv::BORDER_CONSTANT, cv::Scalar(45, 48, 52));
  float again = 99;
  ASSERT_EQ(d.auto_rotate(padded, &again, corners, box, 0), 0);
  EXPECT_NEAR(again / kDeg, 0.0, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Angles, PageOnDesk,
                         testing::Values(PageCase{7, 7}, PageCase{-7, -7}, PageCase{44, 44}, PageCase{50, -40}));

TEST(DeskewDetector, LevelPageGivesZeroAngleAndItsBoundingBox) {
  const deskfix::Sheet sheet{{800, 600}, {900, 640}, 0};
  const cv::Mat frame = Frame(sheet, {1600, 1200});
  DeskewDetector d;
  float angle = 99;
  cv::Point corners[4];
  int box[4];
  ASSERT_EQ(d.auto_rotate(frame, &angle, corners, box, 0), 0);
  EXPECT_EQ(angle, 0.0f);
  // Top-right, top-left, bottom-left, bottom-right.
  EXPECT_GT(corners[0].x, corners[1].x);
  EXPECT_LT(corners[1].y, corners[2].y);
  EXPECT_LT(corners[2].x, corners[3].x);
  const cv::Rect bounds = cv::boundingRect(std::vector<cv::Point>(corners, corners + 4));
  // Identity up to the float turn by 2 pi - 0.
  EXPECT_NEAR(box[0], bounds.x, 1);
  EXPECT_NEAR(box[1], bounds.y, 1);
  EXPECT_NEAR(box[2], bounds.x + bounds.width - 1, 1);
  EXPECT_NEAR(box[3], bounds.y + bounds.height - 1, 1);
  ExpectCornersNear(corners, sheet, 3);
}

TEST(DeskewDetector, PageAngleFromCorners) {
  struct Case {
    const char* what;
    cv::Point c[4];
    float expect;
  };
  const int r44 = int(std::lround(10000 * std::tan(44 * kDeg)));
  const int r50 = int(std::lround(10000 * std::tan(50 * kDeg)));
  const Case cases[] = {
      // A rectangle whose long sides slope exactly 45 degrees: atan(1) is one
      // unit above the fold and comes back as -45.
      {"45", {{0, 0}, {150, 250}, {200, 200}, {-50, 50}}, 0.7853982f - 1.5707963f},
      {"44 stays", {{0, 0}, {10000 - 100, r44 + 100}, {10000, r44}, {-100, 100}}, float(44 * kDeg)},
      {"50 folds", {{0, 0}, {10000 - 100, r50 + 100}, {10000, r50}, {-100, 100}}, float(-40 * kDeg)},
      {"vertical long sides", {{0, 0}, {100, 300}, {100, 0}, {0, 300}}, 0.0f},
      {"level", {{0, 0}, {300, 100}, {300, 0}, {0, 100}}, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(DeskewDetector::page_angle(c.c), c.expect, 1e-4) << c.what;
  EXPECT_EQ(DeskewDetector::page_angle(cases[0].c), 0.7853982f - 1.5707963f);
}

// OpenCV may list a fitted rectangle's vertices from any of them: the angle
// and the sorted corners must not depend on it.
TEST(DeskewDetector, ResultDoesNotDependOnFirstVertex) {
  for (float degrees : {-30.0f, -7.0f, 0.0f, 3.0f, 20.0f, 44.0f}) {
    cv::Point2f v[4];
    cv::RotatedRect({500, 400}, {400, 260}, degrees).points(v);
    cv::Point ref[4];
    float refAngle = 0;
    for (int start = 0; start < 4; ++start) {
      auto at = [&](int k) { return cv::Point(int(v[(start + k) % 4].x), int(v[(start + k) % 4].y)); };
      cv::Point c[4] = {at(0), at(2), at(1), at(3)};
      const float a = DeskewDetector::page_angle(c);
      DeskewDetector::sort_corners(c);
      if (start == 0) {
        refAngle = a;
        std::copy(c, c + 4, ref);
        continue;
      }
      EXPECT_NEAR(a, refAngle, 0.01) << degrees << " from vertex " << start;
      for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(c[i].x, ref[i].x, 1) << degrees << " from vertex " << start;
        EXPECT_NEAR(c[i].y, ref[i].y, 1) << degrees << " from vertex " << start;
      }
    }
  }
}

TEST(DeskewDetector, BadArgumentsLeaveOutputsUntouched) {
  const cv::Mat good(200, 200, CV_8UC3, cv::Scalar(40, 40, 40));
  const cv::Mat four(200, 200, CV_8UC4, cv::Scalar::all(40));
  const cv::Mat wide(200, 200, CV_16UC1, cv::Scalar(40));
  DeskewDetector d;
  float angle = 7;
  cv::Point corners[4] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  int box[4] = {9, 9, 9, 9};
  EXPECT_EQ(d.auto_rotate(cv::Mat(), &angle, corners, box, 0), 1);
  EXPECT_EQ(d.auto_rotate(four, &angle, corners, box, 0), 1);
  EXPECT_EQ(d.auto_rotate(wide, &angle, corners, box, 0), 1);
  EXPECT_EQ(d.auto_rotate(good, nullptr, corners, box, 0), 1);
  EXPECT_EQ(d.auto_rotate(good, &angle, nullptr, box, 0), 1);
  EXPECT_EQ(d.auto_rotate(good, &angle, corners, nullptr, 0), 1);
  EXPECT_EQ(angle, 7);
  EXPECT_EQ(corners[3], cv::Point(7, 8));
  EXPECT_EQ(box[0], 9);

  // Too small to search.
  EXPECT_EQ(d.auto_rotate(cv::Mat(3, 50, CV_8UC1, cv::Scalar(200)), &angle, corners, box, 0), 2);
}

TEST(DeskewDetector, RejectsDarkFramesSmallCardsAndSeedlessRegions) {
  DeskewDetector d;
  float angle;
  cv::Point corners[4];
  int box[4];
  // Two flat dark halves: the Otsu level lands between 1 and 14.
  cv::Mat dark(600, 800, CV_8UC1, cv::Scalar(4));
  dark.colRange(400, 800).setTo(12);
  EXPECT_GE(DeskewDetector::otsu_level(dark), 1);
  EXPECT_LE(DeskewDetector::otsu_level(dark), 14);
  EXPECT_EQ(d.auto_rotate(dark, &angle, corners, box, 0), 2);
  // A flat frame has no variance: level 0, not rejected by the level test.
  EXPECT_EQ(DeskewDetector::otsu_level(cv::Mat(50, 50, CV_8UC1, cv::Scalar(90))), 0);

  // A card whose corners lie closer than 128 pixels.
  const cv::Mat card = Frame({{400, 300}, {110, 90}, 5, 228, false}, {800, 600});
  EXPECT_EQ(d.auto_rotate(card, &angle, corners, box, 0), 2);

  // Bright lines one pixel wide: bright pixels but no seed with four bright neighbours.
  cv::Mat lines = deskfix::Desk({800, 600}, 1);
  for (int x = 100; x < 700; x += 4) lines.col(x).rowRange(100, 500).setTo(240);
  EXPECT_EQ(d.auto_rotate(lines, &angle, corners, box, 0), 3);
}

// The working image is the frame reduced to the working scale, made grey,
// and boosted where a pixel is brighter than its 15 x 15 mean (the border
// repeated outwards) plus 3: pixel for pixel what OpenCV's adaptive mean
// threshold gives, at every scale, on odd and tiny sizes, grey and colour,
// on each road of the reduction.
TEST(DeskewDetector, WorkingImageMatchesTheAdaptiveMeanThreshold) {
  cv::RNG rng(17);
  const cv::Size sizes[] = {{4, 4},      {5, 9},      {14, 16},     {37, 23},    {301, 199},
                            {1600, 1200}, {1601, 900}, {1920, 1080}, {2049, 1537}, {2592, 1944}};
  for (const cv::Size size : sizes) {
    for (const int channels : {1, 3}) {
      cv::Mat frame(size, CV_8UC(channels));
      // Noise about a mid grey makes every boost decision a close one.
      rng.fill(frame, channels == 1 ? cv::RNG::UNIFORM : cv::RNG::NORMAL, channels == 1 ? 0 : 128,
               channels == 1 ? 256 : 30);
      for (const auto rows : kAllRows) {
        DeskewDetector::Work w;
        ASSERT_EQ(DeskewDetector::prepare(frame, w, rows), 0) << size;
        cv::Mat small = frame, grey, boost;
        if (w.scale > 1)
          cv::resize(frame, small, {size.width / w.scale, size.height / w.scale}, 0, 0, cv::INTER_LINEAR);
        if (channels == 3)
          cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
        else
          grey = small.clone();
        cv::adaptiveThreshold(grey, boost, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, -3);
        grey.setTo(255, boost);
        ASSERT_EQ(w.grey.size(), grey.size());
        EXPECT_EQ(cv::countNonZero(w.grey != grey), 0) << size << " x" << channels << " rows " << int(rows);
      }
    }
  }
}

// The reduction alone on full-range noise, on each of its roads:
// exact halves and quarters, odd sizes whose rows end inside a wide step,
// and sizes that are no multiple of the working size.
TEST(DeskewDetector, ReductionMatchesResizeThenGreyConversion) {
  cv::RNG rng(23);
  const struct {
    cv::Size source;
    int scale;
  } cases[] = {{{8, 8}, 1},       {{37, 23}, 1},       {{30, 10}, 2},       {{74, 46}, 2},
               {{1920, 1080}, 2}, {{1922, 1082}, 2},   {{1923, 1081}, 2},   {{100, 44}, 4},
               {{2049, 1537}, 4}, {{2592, 1944}, 4},   {{4608, 3456}, 4},   {{4610, 3458}, 4}};
  for (const auto& c : cases) {
    for (const int channels : {1, 3}) {
      cv::Mat frame(c.source, CV_8UC(channels));
      rng.fill(frame, cv::RNG::UNIFORM, 0, 256);
      const cv::Size size(c.source.width / c.scale, c.source.height / c.scale);
      cv::Mat small = frame, want;
      if (c.scale > 1) cv::resize(frame, small, size, 0, 0, cv::INTER_LINEAR);
      if (channels == 3)
        cv::cvtColor(small, want, cv::COLOR_BGR2GRAY);
      else
        want = small;
      for (const auto rows : kAllRows) {
        cv::Mat got;
        DeskewDetector::reduce_to_grey(frame, c.scale, size, got, rows);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(cv::countNonZero(got != want), 0) << c.source << " x" << channels << " rows " << int(rows);
      }
    }
  }
}

// A label of one part has its outer border traced without OpenCV's contour
// search: the same rectangle as the search gives, on blobs with holes,
// one-pixel necks and spurs, diagonal steps, single pixels and blobs on the
// buffer's edge, beside pixels of other labels.
TEST(DeskewDetector, OnePartFitEqualsTheContourSearch) {
  cv::RNG rng(31);
  int fitted = 0;
  for (int round = 0; round < 300; ++round) {
    cv::Mat blob(90, 120, CV_8UC1, cv::Scalar(0));
    const int margin = round % 10 == 0 ? 0 : 2;
    auto at = [&] { return cv::Point(rng.uniform(margin, blob.cols - margin), rng.uniform(margin, blob.rows - margin)); };
    for (int k = rng.uniform(1, 6); k-- > 0;) {
      const int shape = rng.uniform(0, 4);
      const cv::Point a = at(), b = at();
      if (shape == 0) cv::ellipse(blob, a, {rng.uniform(1, 30), rng.uniform(1, 30)}, rng.uniform(0, 180), 0, 360, 255, -1);
      if (shape == 1) cv::rectangle(blob, a, b, 255, -1);
      if (shape == 2) cv::line(blob, a, b, 255, 1, rng.uniform(0, 2) ? 8 : 4);
      if (shape == 3) blob.at<uint8_t>(a) = 255;
    }
    for (int k = rng.uniform(0, 4); k-- > 0;) cv::circle(blob, at(), rng.uniform(1, 6), 0, -1);  // holes
    if (margin > 0) {
      blob.rowRange(0, margin).setTo(0);
      blob.rowRange(blob.rows - margin, blob.rows).setTo(0);
      blob.colRange(0, margin).setTo(0);
      blob.colRange(blob.cols - margin, blob.cols).setTo(0);
    }
    std::vector<cv::Point> lit;
    cv::findNonZero(blob, lit);
    if (lit.empty()) continue;
    // The 4-connected part holding one lit pixel is the label; the rest of
    // the blob is another label.
    cv::floodFill(blob, lit[size_t(rng.uniform(0, int(lit.size())))], 128, nullptr, 0, 0, 4);
    DeskewDetector::Work w;
    w.grey = cv::Mat(blob.size(), CV_8UC1, cv::Scalar(0));
    w.region.resize(blob.total());
    for (size_t i = 0; i < blob.total(); ++i) w.region[i] = blob.data[i] == 128 ? 5 : blob.data[i] ? 6 : 1;
    cv::Point traced[4], searched[4];
    w.onePart = true;
    const bool a = DeskewDetector::fit_page_rect(w, 5, traced);
    w.onePart = false;
    const bool b = DeskewDetector::fit_page_rect(w, 5, searched);
    ASSERT_EQ(a, b) << "round " << round;
    if (!a) continue;
    ++fitted;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(traced[i], searched[i]) << "round " << round << " corner " << i;
  }
  EXPECT_GT(fitted, 200);
}

TEST(DeskewDetector, BoxIsClampedToTheCanvas) {
  // Corners past the canvas (the fit's +1 times the working scale).
  const cv::Size source(4899, 3673);
  const cv::Point corners[4] = {{4900, -2}, {-3, -2}, {-3, 3676}, {4900, 3676}};
  int box[4];
  DeskewDetector::canvas_box(corners, source, 0.0f, 0, box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(box[2], 4899);
  EXPECT_EQ(box[3], 3673);

  // A page running off the frame's right and bottom edges still cuts out.
  const cv::Mat frame = Frame({{1300, 1000}, {1200, 900}, 6}, {1600, 1200});
  DeskewDetector d;
  float angle;
  cv::Point c[4];
  if (d.auto_rotate(frame, &angle, c, box, 0) == 0) {
    const cv::Size canvas = DeskewDetector::rotated_canvas(frame.cols, frame.rows, angle);
    EXPECT_LE(box[2], canvas.width);
    EXPECT_LE(box[3], canvas.height);
    cv::Mat cut(box[3] - box[1], box[2] - box[0], frame.type());
    EXPECT_EQ(d.image_rotate_crop(frame, cut, angle, box[0], box[1], box[2], box[3]), 0);
  }
}

TEST(DeskewDetector, RotateCropChecksBoxAndDestination) {
  const cv::Mat src(300, 400, CV_8UC3, cv::Scalar(200, 200, 200));
  DeskewDetector d;
  const cv::Scalar mark(77, 77, 77);
  auto untouched = [&](const cv::Mat& m) { return cv::countNonZero(m.reshape(1) != 77) == 0; };

  cv::Mat dst(100, 100, CV_8UC3, mark);
  EXPECT_EQ(d.image_rotate_crop(src, dst, 0, -1, 0, 99, 100), 1);
  EXPECT_EQ(d.image_rotate_crop(src, dst, 0, 0, -1, 100, 99), 1);
  EXPECT_EQ(d.image_rotate_crop(src, dst, 0, 50, 0, 40, 100), 1);
  EXPECT_EQ(d.image_rotate_crop(src, dst, 0, 350, 0, 450, 100), 1);  // past the canvas
  EXPECT_EQ(d.image_rotate_crop(src, dst, 0, 0, 0, 101, 100), 1);    // wrong width
  cv::Mat grey(100, 100, CV_8UC1, cv::Scalar(77));
  EXPECT_EQ(d.image_rotate_crop(src, grey, 0, 0, 0, 100, 100), 1);  // wrong channels
  cv::Mat empty;
  EXPECT_EQ(d.image_rotate_crop(src, empty, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(untouched(dst));
  EXPECT_TRUE(untouched(grey));

  // Angle 0 copies the box itself.
  cv::Mat pattern(300, 400, CV_8UC1);
  cv::randu(pattern, 0, 256);
  cv::Mat part(50, 60, CV_8UC1);
  ASSERT_EQ(d.image_rotate_crop(pattern, part, 0, 10, 20, 70, 70), 0);
  EXPECT_EQ(cv::countNonZero(part != pattern(cv::Rect(10, 20, 60, 50))), 0);
}

// Cut row by row, in bands of any height and on several threads at once,
// with each instruction set, the box holds exactly what the whole cut
// gives, on a table of turns, boxes (inside the frame, past its edges, one
// row or column) and images (down to a single pixel or line).
TEST(DeskewDetector, CutByRowsEqualsTheWholeCut) {
  cv::Mat noise(1201, 1603, CV_8UC3);
  cv::randu(noise, 0, 256);
  cv::Mat grey(777, 1033, CV_8UC1);
  cv::randu(grey, 0, 256);
  cv::Mat dot(1, 1, CV_8UC3, cv::Scalar(250, 128, 3)), line(1, 40, CV_8UC1), column(37, 1, CV_8UC3),
      small(9, 14, CV_8UC3);
  cv::randu(line, 0, 256);
  cv::randu(column, 0, 256);
  cv::randu(small, 0, 256);
  const cv::Mat page = Frame({{2300, 1730}, {2300, 3100}, -1.5f}, {4608, 3456});
  struct Case {
    const cv::Mat* src;
    float angle;  // radians
    int box[4];
  } cases[] = {
      {&noise, 0.0f, {10, 20, 1010, 1190}},      {&noise, float(4 * kDeg), {0, 0, 1650, 1270}},
      {&noise, float(-7.3 * kDeg), {100, 5, 1300, 900}}, {&noise, float(0.01 * kDeg), {3, 3, 4, 900}},
      {&noise, float(-44.9 * kDeg), {200, 300, 1700, 301}}, {&noise, float(30 * kDeg), {0, 0, 1200, 1500}},
      {&grey, float(2.5 * kDeg), {1, 2, 1030, 800}},       {&grey, float(-0.7 * kDeg), {500, 0, 900, 777}},
      {&page, float(-1.5 * kDeg), {1100, 150, 3420, 3320}},
      {&dot, 0.0f, {0, 0, 1, 1}},                          {&line, float(1 * kDeg), {0, 0, 40, 1}},
      {&column, float(-3 * kDeg), {0, 0, 2, 37}},           {&small, float(44 * kDeg), {0, 0, 15, 15}},
      {&small, float(-12 * kDeg), {0, 0, 15, 11}},          {&grey, float(-45 * kDeg), {0, 0, 1278, 1278}},
  };
  const DeskewDetector d;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << " " << c.box[0] << "," << c.box[1]);
    const cv::Mat& src = *c.src;
    cv::Mat whole(c.box[3] - c.box[1], c.box[2] - c.box[0], src.type());
    ASSERT_EQ(d.image_rotate_crop(src, whole, c.angle, c.box[0], c.box[1], c.box[2], c.box[3]), 0);
    for (const auto set : {DeskewDetector::kPlainRows, DeskewDetector::kAvx2Rows, DeskewDetector::kWidestRows})
      for (const int band : {1, 7, 16, 1000}) {
        cv::Mat rows(whole.size(), src.type(), cv::Scalar::all(77));
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int t = 0; t < 3; ++t)
          threads.emplace_back([&] {
            for (int y; (y = next.fetch_add(band)) < rows.rows;)
              if (d.image_rotate_crop_rows(src, rows, c.angle, c.box[0], c.box[1], c.box[2], c.box[3], y,
                                           std::min(band, rows.rows - y), set) != 0)
                ++failures;
          });
        for (std::thread& t : threads) t.join();
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(cv::norm(rows, whole, cv::NORM_INF), 0) << "bands of " << band << ", instruction set " << set;
      }
  }
}

TEST(DeskewDetector, CutByRowsChecksItsRowsAndLeavesTheOthers) {
  const cv::Mat src(300, 400, CV_8UC3, cv::Scalar(200, 200, 200));
  const DeskewDetector d;
  cv::Mat dst(100, 100, CV_8UC3, cv::Scalar::all(77));
  EXPECT_EQ(d.image_rotate_crop_rows(src, dst, 0, 0, 0, 100, 100, -1, 10), 1);
  EXPECT_EQ(d.image_rotate_crop_rows(src, dst, 0, 0, 0, 100, 100, 95, 10), 1);
  EXPECT_EQ(d.image_rotate_crop_rows(src, dst, 0, 0, 0, 100, 100, 0, -1), 1);
  EXPECT_EQ(d.image_rotate_crop_rows(src, dst, 0, 0, 0, 101, 100, 0, 10), 1);  // wrong width
  EXPECT_EQ(d.image_rotate_crop_rows(src, dst, 0, 0, 0, 100, 100, 100, 0), 0);  // only the check
  EXPECT_EQ(cv::countNonZero(dst.reshape(1) != 77), 0);
  ASSERT_EQ(d.image_rotate_crop_rows(src, dst, 0.1f, 0, 0, 100, 100, 40, 20), 0);
  EXPECT_EQ(cv::countNonZero(dst.rowRange(0, 40).reshape(1) != 77), 0);
  EXPECT_EQ(cv::countNonZero(dst.rowRange(60, 100).reshape(1) != 77), 0);
  EXPECT_GT(cv::countNonZero(dst.rowRange(40, 60).reshape(1) != 77), 0);
}

TEST(DeskewDetector, CallsOnTwoThreadsGiveTheResultsOfOne) {
  const deskfix::Sheet a{{900, 700}, {1100, 800}, 4};
  const deskfix::Sheet b{{1000, 650}, {900, 1000}, -9};
  const cv::Mat fa = Frame(a, {1900, 1400}), fb = Frame(b, {1900, 1400});
  struct Out {
    int r = -9;
    float angle = 0;
    cv::Point c[4];
    int box[4] = {};
  };
  auto run = [](const cv::Mat& f, Out& o) { o.r = DeskewDetector().auto_rotate(f, &o.angle, o.c, o.box, 0); };
  Out sa, sb;
  run(fa, sa);
  run(fb, sb);
  ASSERT_EQ(sa.r, 0);
  ASSERT_EQ(sb.r, 0);
  for (int round = 0; round < 5; ++round) {
    Out ta, tb;
    std::thread t1([&] { run(fa, ta); });
    std::thread t2([&] { run(fb, tb); });
    t1.join();
    t2.join();
    for (auto [got, want] : {std::pair{&ta, &sa}, std::pair{&tb, &sb}}) {
      EXPECT_EQ(got->r, want->r);
      EXPECT_EQ(got->angle, want->angle);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(got->c[i], want->c[i]);
        EXPECT_EQ(got->box[i], want->box[i]);
      }
    }
  }
}

}  // namespace
