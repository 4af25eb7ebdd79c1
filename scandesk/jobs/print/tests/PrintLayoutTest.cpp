// The print dialog's geometry: paper sizes in printer pixels, and where the
// image lands for each scale mode and placement, on a sheet shown at one
// target unit per printer pixel and on a tenth-scale preview.
#include <gtest/gtest.h>

#include <ostream>

#include "print/PrintLayout.h"

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace printlayout;

TEST(PrintLayout, PaperSizesInPrinterPixelsAt600Dpi) {
  struct Case {
    int item;
    LONG w, h;
    short code;
  };
  const Case cases[] = {{0, 7015, 9921, 8}, {1, 4960, 7015, 9}, {2, 3496, 4960, 11}, {4, 5905, 8338, 12},
                        {5, 4157, 5905, 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    const SIZE portrait = PaperSizePixels(PaperSizeMm(c.item, false), 600, 600);
    EXPECT_EQ(portrait.cx, c.w);
    EXPECT_EQ(portrait.cy, c.h);
    const SIZE landscape = PaperSizePixels(PaperSizeMm(c.item, true), 600, 600);
    EXPECT_EQ(landscape.cx, c.h);
    EXPECT_EQ(landscape.cy, c.w);
    ASSERT_NE(PaperByItem(c.item), nullptr);
    EXPECT_EQ(PaperByItem(c.item)->code, c.code);
  }
  // Item 3 is not a paper; different resolutions per axis.
  EXPECT_EQ(PaperSizeMm(3, false).cx, 0);
  const SIZE a4 = PaperSizePixels(PaperSizeMm(1, false), 300, 600);
  EXPECT_EQ(a4.cx, 2480);
  EXPECT_EQ(a4.cy, 7015);
}

struct PlaceCase {
  const char* name;
  RECT target;
  int w, h, hPlace, vPlace, scale;
  RECT source, dest;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class PlaceImageTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceImageTest, DestinationAndSource) {
  const PlaceCase& c = GetParam();
  const Placement p = PlaceImage(c.target, SIZE{4960, 7015}, c.w, c.h, c.hPlace, c.vPlace, c.scale);
  EXPECT_EQ(p.source, c.source);
  EXPECT_EQ(p.dest, c.dest);
}

constexpr RECT kSheet{0, 0, 4960, 7015};
// A tenth of the sheet's width: the sheet shows as (0, 149, 496, 850).
constexpr RECT kPreview{0, 0, 496, 1000};

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceImageTest,
    ::testing::Values(
        // Fit: a wide image spans the width; the vertical placement moves it.
        PlaceCase{"FitCentre", kSheet, 1000, 500, kCenterH, kCenterV, kFit, {0, 0, 1000, 500}, {0, 2267, 4960, 4747}},
        PlaceCase{"FitTop", kSheet, 1000, 500, kRight, kTop, kFit, {0, 0, 1000, 500}, {0, 0, 4960, 2480}},
        PlaceCase{"FitBottom", kSheet, 1000, 500, kLeft, kBottom, kFit, {0, 0, 1000, 500}, {0, 4535, 4960, 7015}},
        PlaceCase{"FitTallRight", kSheet, 500, 1403, kRight, kTop, kFit, {0, 0, 500, 1403}, {2460, 0, 4960, 7015}},
        PlaceCase{"FitTallLeft", kSheet, 500, 1403, kLeft, kCenterV, kFit, {0, 0, 500, 1403}, {0, 0, 2500, 7015}},
        // Fill ignores the aspect ratio and the placement.
        PlaceCase{"Fill", kSheet, 1000, 500, kLeft, kBottom, kFill, {0, 0, 1000, 500}, {0, 0, 4960, 7015}},
        // Actual size, smaller than the sheet: one image pixel per printer pixel.
        PlaceCase{"ActualCentre", kSheet, 1000, 500, kCenterH, kCenterV, kActualSize, {0, 0, 1000, 500},
                  {1980, 3257, 2980, 3757}},
        PlaceCase{"ActualTopLeft", kSheet, 1000, 500, kLeft, kTop, kActualSize, {0, 0, 1000, 500}, {0, 0, 1000, 500}},
        PlaceCase{"ActualBottomRight", kSheet, 1000, 500, kRight, kBottom, kActualSize, {0, 0, 1000, 500},
                  {3960, 6515, 4960, 7015}},
        // Actual size, larger than the sheet: the top-left part that fits.
        PlaceCase{"ActualWider", kSheet, 6000, 3000, kCenterH, kCenterV, kActualSize, {0, 0, 4960, 3000},
                  {0, 2007, 4960, 5007}},
        PlaceCase{"ActualWiderBottom", kSheet, 6000, 3000, kRight, kBottom, kActualSize, {0, 0, 4960, 3000},
                  {0, 4015, 4960, 7015}},
        PlaceCase{"ActualHuge", kSheet, 9000, 9000, kCenterH, kCenterV, kActualSize, {0, 0, 4960, 7015}, kSheet},
        // An image as large as the sheet in one direction counts as larger.
        PlaceCase{"ActualSheetWide", kSheet, 4960, 100, kCenterH, kTop, kActualSize, {0, 0, 4960, 100},
                  {0, 0, 4960, 100}},
        // The preview: the same placements at a tenth of a unit per pixel.
        PlaceCase{"PreviewActual", kPreview, 1000, 500, kCenterH, kCenterV, kActualSize, {0, 0, 1000, 500},
                  {198, 475, 298, 525}},
        PlaceCase{"PreviewActualRightTop", kPreview, 1000, 500, kRight, kTop, kActualSize, {0, 0, 1000, 500},
                  {396, 149, 496, 199}},
        PlaceCase{"PreviewActualLarger", kPreview, 6000, 8000, kCenterH, kCenterV, kActualSize, {0, 0, 4960, 7015},
                  {0, 149, 496, 850}},
        PlaceCase{"PreviewFill", kPreview, 10, 10, kCenterH, kCenterV, kFill, {0, 0, 10, 10}, {0, 149, 496, 850}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(PrintLayout, NoPaperPlacesNothing) {
  // No printer: a 0 x 0 sheet, so nothing has an area.
  for (int scale : {kActualSize, kFit, kFill}) {
    const Placement p = PlaceImage(kPreview, SIZE{0, 0}, 100, 100, kCenterH, kCenterV, scale);
    EXPECT_LE(p.dest.right - p.dest.left, 0) << scale;
    EXPECT_LE(p.paper.right - p.paper.left, 0) << scale;
  }
}

}  // namespace
