#include "flatten/Flatten.h"
#include "flatten/FingerRemoval.h"
#include "flatten/SpreadLayout.h"

#include "SpreadFixtures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <thread>

using namespace pageview::flatten;

namespace {

const spreadfix::Rendered& Curled() {
  static const spreadfix::Rendered r = spreadfix::Render({});
  return r;
}

double Aspect(const cv::Mat& m) { return double(m.cols) / m.rows; }

// Text baselines of both pages come out straight, the page's aspect is
// kept and the split lies at the gutter.
TEST(Flatten, CurledSpreadComesOutStraight) {
  const spreadfix::Spec spec;
  const auto& r = Curled();
  const double before = spreadfix::SourceBend(r.left);
  ASSERT_GT(before, 14.0);  // the fixture is bent

  SpreadLayout layout;
  ASSERT_TRUE(AnalyseSpread(r.image, true, layout));
  EXPECT_NEAR(layout.gutter * layout.scale, r.gutterX, 0.015 * spec.frame.width);

  FlattenOutput out;
  ASSERT_TRUE(FlattenImage(r.image, {}, nullptr, out));
  const double pageAspect = double(spec.page.width) / spec.page.height;
  for (const cv::Mat* page : {&out.first, &out.second}) {
    const auto strips = spreadfix::LineHeightsPerStrip(*page, spec.lines, 8);
    ASSERT_GE(strips.size(), 5u) << "lines not found in most strips";
    const double gap = double(page->rows) / spec.lines;
    EXPECT_LT(spreadfix::Bend(strips), 0.2 * gap);
    EXPECT_NEAR(Aspect(*page), pageAspect, 0.06 * pageAspect);
  }
}

// The foot's corner bends away at the gutter, so the page's bottom edge
// rises there, with the lines above the foot staying put or drawn up into
// it over a third of the page: the flattened lines stay level right up to
// the gutter on both pages, foot included.
TEST(Flatten, LinesStayLevelToTheGutterWhereTheFootBendsAway) {
  struct Foot {
    double lift, width;
    bool drawsLinesUp;
  };
  for (const Foot foot : {Foot{0.0, 1.0 / 6, false}, Foot{0.07, 1.0 / 6, false}, Foot{0.07, 0.35, true}}) {
    const double lift = foot.lift;
    spreadfix::Spec spec;
    spec.footLift = foot.lift;
    spec.footWidth = foot.width;
    spec.footDrawsLinesUp = foot.drawsLinesUp;
    SCOPED_TRACE(foot.drawsLinesUp ? "lines drawn up" : "lines stay");
    const auto r = spreadfix::Render(spec);
    FlattenOutput out;
    ASSERT_TRUE(FlattenImage(r.image, {}, nullptr, out)) << lift;
    for (int k = 0; k < 2; ++k) {
      const cv::Mat& page = k ? out.second : out.first;
      const double gap = double(page.rows) / spec.lines;
      // The text's stretch next to the gutter, and one in the middle.
      const int w = page.cols / 8, text = page.cols * 8 / 100;
      const cv::Mat nearGutter = k ? page.colRange(text, text + w) : page.colRange(page.cols - text - w, page.cols - text);
      const cv::Mat middle = page.colRange(page.cols / 2 - w / 2, page.cols / 2 + w / 2);
      // Every line found by the gutter against the nearest in the middle
      // (lines that end short leave the left page's gutter side).
      const auto a = spreadfix::LineHeightsPerStrip(nearGutter, -1, 1);
      const auto b = spreadfix::LineHeightsPerStrip(middle, spec.lines, 1);
      ASSERT_EQ(b.size(), 1u) << lift << " page " << k;
      ASSERT_EQ(a.size(), 1u) << lift << " page " << k;
      ASSERT_GE(a[0].size() * 5, size_t(spec.lines) * 4) << lift << " page " << k << ": the lines by the gutter";
      // Below the corner the desk shows: no line there.
      double worst = 0;
      for (double y : a[0]) {
        if (y > b[0].back() + gap) continue;
        double nearest = 1e9;
        for (double m : b[0]) nearest = std::min(nearest, std::fabs(y - m));
        worst = std::max(worst, nearest);
      }
      std::printf("foot lift %.2f page %d: worst line step to the gutter %.1f px (line gap %.1f)\n", lift, k, worst, gap);
      EXPECT_LT(worst, 0.15 * gap) << lift << " page " << k;
    }
  }
}

// A spread lying askew on the desk is turned upright before its pages are
// fitted: both halves come out level, cut at the gutter, and bent no worse
// than the same spread lying straight.
TEST(Flatten, TiltedSpreadsComeOutLevelAndSplitAtTheGutter) {
  const spreadfix::Spec straight;
  const double pageAspect = double(straight.page.width) / straight.page.height;
  double bendStraight[2] = {0, 0};
  for (double tilt : {0.0, -10.0, -6.0, 6.0, 10.0}) {
    spreadfix::Spec spec;
    spec.tilt = tilt;
    const auto r = spreadfix::Render(spec);
    FlattenOutput out;
    ASSERT_TRUE(FlattenImage(r.image, {}, nullptr, out)) << tilt;
    for (int k = 0; k < 2; ++k) {
      const cv::Mat& page = k ? out.second : out.first;
      const double gap = double(page.rows) / spec.lines;
      const auto strips = spreadfix::LineHeightsPerStrip(page, spec.lines, 8);
      ASSERT_GE(strips.size(), 5u) << tilt << " page " << k;
      const double bend = spreadfix::Bend(strips);
      if (tilt == 0) bendStraight[k] = bend;
      EXPECT_LT(bend, std::max(bendStraight[k] * 1.25, bendStraight[k] + 0.05 * gap)) << tilt << " page " << k;
      EXPECT_LT(std::fabs(spreadfix::LineTilt(page, spec.lines, 8)), 0.5) << tilt << " page " << k;
      EXPECT_NEAR(Aspect(page), pageAspect, 0.06 * pageAspect) << tilt << " page " << k;
    }
  }
}

// One page, straight or askew, gives one flattened page cut to its edges
// and nothing else.
TEST(Flatten, TiltedSinglePageIsStraightenedAndCut) {
  for (double tilt : {0.0, -10.0, -6.0, 6.0, 10.0}) {
    spreadfix::Spec spec;
    spec.spread = false;
    spec.tilt = tilt;
    const auto r = spreadfix::Render(spec);
    FlattenOptions o;
    o.spread = false;
    FlattenOutput out;
    ASSERT_TRUE(FlattenImage(r.image, o, nullptr, out)) << tilt;
    EXPECT_TRUE(out.second.empty()) << tilt;
    EXPECT_NEAR(out.first.cols, spec.page.width, 0.05 * spec.page.width) << tilt;
    EXPECT_NEAR(out.first.rows, spec.page.height, 0.05 * spec.page.height) << tilt;
    const auto strips = spreadfix::LineHeightsPerStrip(out.first, spec.lines, 8);
    ASSERT_GE(strips.size(), 5u) << tilt;
    EXPECT_LT(spreadfix::Bend(strips), 0.2 * double(out.first.rows) / spec.lines) << tilt;
    EXPECT_LT(std::fabs(spreadfix::LineTilt(out.first, spec.lines, 8)), 0.5) << tilt;
  }
}

TEST(Flatten, RightToLeftBookSwapsThePages) {
  const auto& r = Curled();
  FlattenOutput ltr, rtl;
  FlattenOptions o;
  ASSERT_TRUE(FlattenImage(r.image, o, nullptr, ltr));
  o.rightToLeft = true;
  ASSERT_TRUE(FlattenImage(r.image, o, nullptr, rtl));
  EXPECT_EQ(cv::norm(ltr.first, rtl.second, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(ltr.second, rtl.first, cv::NORM_INF), 0);
}

TEST(Flatten, SparseBlankAndVerticalPages) {
  for (int lines : {0, 3}) {
    spreadfix::Spec spec;
    spec.lines = lines;
    FlattenOutput out;
    ASSERT_TRUE(FlattenImage(spreadfix::Render(spec).image, {}, nullptr, out)) << lines;
    const double pageAspect = double(spec.page.width) / spec.page.height;
    EXPECT_NEAR(Aspect(out.first), pageAspect, 0.08 * pageAspect) << lines;
  }
  // Vertical columns of text: they come out straight too.
  spreadfix::Spec spec;
  spec.vertical = true;
  spec.lines = 20;
  const auto r = spreadfix::Render(spec);
  FlattenOutput out;
  ASSERT_TRUE(FlattenImage(r.image, {}, nullptr, out));
  const double gap = double(out.second.cols) / spec.lines;
  EXPECT_LT(spreadfix::ColumnBend(out.second, spec.lines, 8), 0.25 * gap);
}

TEST(Flatten, FlatSinglePagePassesThrough) {
  spreadfix::Spec spec;
  spec.spread = false;
  spec.curl = 0;
  const auto r = spreadfix::Render(spec);
  FlattenOptions o;
  o.spread = false;
  FlattenOutput out;
  ASSERT_TRUE(FlattenImage(r.image, o, nullptr, out));
  EXPECT_NEAR(out.first.cols, spec.page.width, 0.03 * spec.page.width);
  EXPECT_NEAR(out.first.rows, spec.page.height, 0.03 * spec.page.height);
  const auto strips = spreadfix::LineHeightsPerStrip(out.first, spec.lines, 8);
  ASSERT_GE(strips.size(), 5u);
  EXPECT_LT(spreadfix::Bend(strips), 3.0);
  // The capture itself is not handed back as a page.
  EXPECT_TRUE(out.second.empty());
}

TEST(Flatten, FingersAreRemovedAndAStampBesideThemStays) {
  spreadfix::Spec spec;
  auto r = spreadfix::Render(spec);
  // Fingers over the outer edges of both pages, the hands beyond them
  // reaching to the frame's border.
  const cv::Scalar skin(140, 172, 222);
  const int right = int(r.gutterX + spec.page.width * 0.97), left = int(r.gutterX - spec.page.width * 0.97);
  auto finger = [&](cv::Point tip, int towardsX) {
    cv::line(r.image, tip, {towardsX, tip.y + 40}, skin, 70, cv::LINE_AA);
    cv::ellipse(r.image, tip, {45, 32}, 0, 0, 360, skin, cv::FILLED, cv::LINE_AA);
  };
  finger({right - 120, 700}, r.image.cols - 1);
  finger({right - 120, 1150}, r.image.cols - 1);
  finger({left + 120, 900}, 0);
  // A red stamp close to a finger on the right page.
  cv::circle(r.image, {right - 230, 900}, 55, cv::Scalar(70, 60, 205), 9);

  auto skinShare = [](const cv::Mat& m) { return cv::countNonZero(SkinMask(m, false)) / double(m.total()); };
  auto redShare = [](const cv::Mat& m) {
    cv::Mat red;
    cv::inRange(m, cv::Scalar(0, 0, 150), cv::Scalar(120, 110, 255), red);
    return cv::countNonZero(red) / double(m.total());
  };
  FlattenOptions o;
  FlattenOutput kept, removed;
  ASSERT_TRUE(FlattenImage(r.image, o, nullptr, kept));
  o.removeFinger = true;
  o.seal = true;
  ASSERT_TRUE(FlattenImage(r.image, o, nullptr, removed));
  ASSERT_GT(skinShare(kept.second), 0.0008);
  EXPECT_LT(skinShare(removed.second), 0.0002);
  EXPECT_LT(skinShare(removed.first), 0.0002);
  ASSERT_GT(redShare(kept.second), 0.001);
  EXPECT_GT(redShare(removed.second), 0.8 * redShare(kept.second));
}

TEST(Flatten, ManualAlongTrueCurvesAndProposedDots) {
  spreadfix::Spec spec;
  const auto& r = Curled();
  std::vector<Polyline> curves(r.left.begin(), r.left.begin() + 6);
  curves.insert(curves.end(), r.left.end() - 6, r.left.end());
  curves.insert(curves.end(), r.right.begin(), r.right.begin() + 6);
  curves.insert(curves.end(), r.right.end() - 6, r.right.end());
  FlattenOutput manual;
  ASSERT_TRUE(FlattenImage(r.image, {}, &curves, manual));
  for (const cv::Mat* page : {&manual.first, &manual.second}) {
    const auto strips = spreadfix::LineHeightsPerStrip(*page, spec.lines, 8);
    ASSERT_GE(strips.size(), 5u);
    EXPECT_LT(spreadfix::Bend(strips), 0.2 * double(page->rows) / spec.lines);
  }

  // With the dots the curve tool proposes, the manual flatten matches the automatic one.
  const std::vector<Polyline> dots = ProposeCurves(r.image, true);
  ASSERT_GE(dots.size(), size_t(2 * spec.lines - 8));
  FlattenOutput fromDots, automatic;
  ASSERT_TRUE(FlattenImage(r.image, {}, &dots, fromDots));
  ASSERT_TRUE(FlattenImage(r.image, {}, nullptr, automatic));
  for (int k = 0; k < 2; ++k) {
    const cv::Mat& a = k ? automatic.second : automatic.first;
    const cv::Mat& b = k ? fromDots.second : fromDots.first;
    ASSERT_EQ(a.size(), b.size());
    cv::Mat ga, gb;
    cv::cvtColor(a, ga, cv::COLOR_BGR2GRAY);
    cv::cvtColor(b, gb, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(ga, ga, {9, 9}, 0);
    cv::GaussianBlur(gb, gb, {9, 9}, 0);
    EXPECT_LT(cv::norm(ga, gb, cv::NORM_L1) / double(ga.total()), 6.0) << k;
  }

  // No curves at all: the outline alone still flattens.
  const std::vector<Polyline> none;
  FlattenOutput outline;
  EXPECT_TRUE(FlattenImage(r.image, {}, &none, outline));
}

TEST(Flatten, TwoAtOnceGiveTheFilesOfOneAfterTheOther) {
  spreadfix::Spec other;
  other.curl = 0.14;
  other.seed = 11;
  const cv::Mat a = Curled().image, b = spreadfix::Render(other).image;
  FlattenOutput sa, sb, ta, tb;
  ASSERT_TRUE(FlattenImage(a, {}, nullptr, sa));
  ASSERT_TRUE(FlattenImage(b, {}, nullptr, sb));
  std::thread t1([&] { FlattenImage(a, {}, nullptr, ta); });
  std::thread t2([&] { FlattenImage(b, {}, nullptr, tb); });
  t1.join();
  t2.join();
  EXPECT_EQ(cv::norm(sa.first, ta.first, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(sb.second, tb.second, cv::NORM_INF), 0);
}

TEST(Flatten, NoBookNoResult) {
  FlattenOutput out;
  EXPECT_FALSE(FlattenImage(cv::Mat(), {}, nullptr, out));
  EXPECT_FALSE(FlattenImage(cv::Mat(20, 20, CV_8UC3, cv::Scalar(200, 200, 200)), {}, nullptr, out));
  cv::Mat desk(1200, 1600, CV_8UC3);
  cv::randn(desk, cv::Scalar(50, 52, 56), cv::Scalar(5, 5, 5));
  EXPECT_FALSE(FlattenImage(desk, {}, nullptr, out));
  EXPECT_TRUE(ProposeCurves(desk, true).empty());
}

}  // namespace
