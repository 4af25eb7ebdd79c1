// Line pieces and reference sizes on crafted lines.
#include <gtest/gtest.h>

#include <memory>

#include "SegmentationBuilder.h"
#include "recog/CandidateRing.h"
#include "recog/LinePieces.h"

namespace {

using sylla32::LineSizes;
using sylla32_test::BoxSpec;
using sylla32_test::SegmentationBuilder;

struct Measured {
  int n = 0;
  LineSizes sizes{};
  std::unique_ptr<sylla32::WorkContext> ctx = std::make_unique<sylla32::WorkContext>();
};

Measured Measure(const std::vector<BoxSpec>& boxes, BoxSpec line, int count = -1) {
  SegmentationBuilder seg;
  const SegLine* l = seg.AddLine(boxes, line, count);
  Measured m;
  m.ctx->pageWidth = 4000;
  m.ctx->pageHeight = 4000;
  m.n = sylla32::BuildLinePieces(l, &m.sizes, m.ctx->lineRecords, m.ctx.get());
  if (m.n > 0) sylla32::MeasureLineSizes(&m.sizes, m.n, m.ctx.get());
  return m;
}

// Boxes from their left edges and widths, all 20 high in a 20-high line.
std::vector<BoxSpec> Row(const std::vector<std::pair<int, int>>& leftWidth, int h = 20) {
  std::vector<BoxSpec> boxes;
  for (auto [x, w] : leftWidth) boxes.push_back({x, 100, x + w - 1, 100 + h - 1});
  return boxes;
}

TEST(LinePieces, GapThresholdOfTheExample) {
  // Gaps 0,0,0,1,1,2,2,3,3,9 over eleven boxes: bucket 5 is empty and 9 x 100 / 12 = 75.
  const int gaps[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 9};
  std::vector<std::pair<int, int>> lw{{10, 20}};
  for (int g : gaps) lw.push_back({lw.back().first + 20 + g, 20});
  Measured m = Measure(Row(lw), {10, 100, 1000, 119});
  ASSERT_EQ(m.n, 11);
  EXPECT_EQ(m.sizes.gapThreshold, 5);
  EXPECT_EQ(m.ctx->gapBefore[10], 9);
}

TEST(LinePieces, OneBoxLine) {
  Measured m = Measure(Row({{30, 18}}), {10, 100, 200, 119});
  ASSERT_EQ(m.n, 1);
  EXPECT_EQ(m.sizes.gapThreshold, 10);
  EXPECT_EQ(m.sizes.thickness, 20);
  EXPECT_EQ(m.sizes.refAcross, 18);  // A = (20 + 20) / 2, R = 11 A / 12
  EXPECT_EQ(m.sizes.refAlong, 18);   // a starts at 12; 18 is near R
  EXPECT_EQ(m.sizes.halfAlong, 9);
  EXPECT_EQ(m.sizes.acrossEnd, 119);
  EXPECT_EQ(m.sizes.middle, 12);
  EXPECT_EQ(m.ctx->gapBefore[0], 20);  // the indent
  EXPECT_EQ(m.ctx->lineRecords[0].one, 1);
  EXPECT_EQ(m.ctx->lineRecords[0].lineAlongStart, 10);
}

TEST(LinePieces, ShortChainSkipsTheLine) {
  EXPECT_EQ(Measure(Row({{10, 20}, {40, 20}}), {10, 100, 200, 119}, 3).n, 0);
  EXPECT_EQ(Measure(Row({{10, 20}, {40, 20}}), {10, 100, 200, 119}, 0).n, 0);
}

TEST(LinePieces, OverlappingBoxesHaveGapZero) {
  Measured m = Measure(Row({{10, 20}, {25, 20}}), {10, 100, 200, 119});
  EXPECT_EQ(m.ctx->gapBefore[1], 0);
}

TEST(LinePieces, ReferenceAlongSizeFallbacks) {
  // Tiny boxes: a stays below 11, so the reference across size stands.
  Measured tiny = Measure(Row({{10, 3}, {20, 3}, {30, 3}}, 8), {10, 100, 200, 107});
  EXPECT_EQ(tiny.sizes.refAlong, tiny.sizes.refAcross);
  // Boxes 200 pixels long and more.
  Measured longBoxes = Measure(Row({{10, 210}, {300, 210}}, 250), {10, 100, 600, 349});
  EXPECT_EQ(longBoxes.sizes.refAlong, longBoxes.sizes.refAcross);
  // Five nearly square boxes lower it by 2; four do not.
  Measured five = Measure(Row({{10, 20}, {34, 20}, {58, 20}, {82, 20}, {106, 20}}), {10, 100, 200, 119});
  Measured four = Measure(Row({{10, 20}, {34, 20}, {58, 20}, {82, 20}}), {10, 100, 200, 119});
  EXPECT_EQ(four.sizes.refAlong, 20);
  EXPECT_EQ(five.sizes.refAlong, 18);
}

TEST(LinePieces, StackedBoxesShareTheAlongExtent) {
  std::vector<BoxSpec> boxes = {{10, 100, 29, 109, 32}, {10, 110, 29, 119, 0}, {40, 100, 59, 119, 32},
                                {70, 100, 89, 119, 0}};
  Measured m = Measure(boxes, {10, 100, 200, 119});
  ASSERT_EQ(m.n, 4);
  EXPECT_EQ(m.ctx->statAlong[0], 10);
  EXPECT_EQ(m.ctx->statAlong[1], 10);
  // A stack start without a partner keeps the line's thickness.
  EXPECT_EQ(m.ctx->statAlong[2], 20);
  EXPECT_EQ(m.ctx->statAlong[3], 20);
}

TEST(LinePieces, VerticalLineRunsDown) {
  std::vector<BoxSpec> boxes = {{100, 10, 119, 29, 0x80}, {102, 40, 117, 59, 0x80}};
  Measured m = Measure(boxes, {100, 10, 121, 100});
  ASSERT_EQ(m.n, 2);
  const sylla32::PieceRecord& r = m.ctx->lineRecords[1];
  EXPECT_EQ(r.alongStart, 40);
  EXPECT_EQ(r.acrossStart, 117);
  EXPECT_EQ(r.lineAcrossStart, 121);
  EXPECT_EQ(r.lineAcrossExtent, 22);
  EXPECT_EQ(m.ctx->acrossOffset[1], 4);
  EXPECT_EQ(m.ctx->gapBefore[1], 10);
}

// Boxes are clipped to the page: one left empty is dropped with its index,
// a line box outside the page (or reversed) skips the line.
TEST(LinePieces, BoxesAreClippedToThePage) {
  std::vector<BoxSpec> boxes = {{-30, 100, -10, 119}, {3990, 100, 4020, 119}, {20, 119, 10, 100}};
  Measured m = Measure(boxes, {-50, 100, 5000, 119});
  ASSERT_EQ(m.n, 1);
  EXPECT_EQ(m.ctx->lineRecords[0].index, 1);
  EXPECT_EQ(m.ctx->lineRecords[0].alongExtent, 10);
  EXPECT_EQ(m.ctx->lineRecords[0].lineAlongStart, 0);
  EXPECT_EQ(Measure(Row({{10, 20}}), {200, 119, 10, 100}).n, 0);
  EXPECT_EQ(Measure(Row({{10, 20}}), {4100, 100, 4200, 119}).n, 0);
}

}  // namespace
