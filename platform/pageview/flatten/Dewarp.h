// The page surface model and the flattening remap.
//
// A page is a smooth sheet curling about an axis parallel to the spine, seen
// from above. Vertically, each column of the page maps between its top and
// bottom edge, corrected by a smooth field fitted so that the page's text
// lines (or the operator's curves) come out level, and by what the field
// leaves of each line's bend, held between the lines (a corner curling at
// the foot bends the lowest lines alone). Horizontally, the sheet's
// height above the desk, read from how far its edges bulge away from the
// straight line between their ends, gives the arc length, so that the
// foreshortened part near the gutter is stretched back out.
#pragma once

#include "flatten/SpreadLayout.h"
#include "flatten/TextLines.h"

#include <opencv2/core.hpp>

#include <vector>

namespace pageview::flatten {

struct PageModel {
  PageOutline outline;        // analysis pixels
  cv::Matx23d toSource;       // analysis pixel to source pixel
  std::vector<double> field;  // vertical correction: a[i][j] x^i v^j, i = 1..3, j = 0..2
  std::vector<double> arc;    // arc length at each outline column, arc[0] = 0
  double width = 0;           // flattened size in analysis pixels
  double height = 0;
  // What the smooth field leaves of the lines' bends (a corner curling at
  // the foot): a vertical correction per outline column (cols) and height
  // (rows, 0..1 evenly); empty when there is none.
  cv::Mat bend;

  // Vertical correction at page position x (-1..1) and height v (0..1).
  double Field(double x, double v) const;
  // The field and the bend's correction together at outline column i.
  double Correction(int i, double x, double v) const;
};

// lines: text lines or curves of this page, analysis pixels (may be empty).
PageModel BuildPageModel(const SpreadLayout& layout, const PageOutline& page, const std::vector<Polyline>& lines);

// The flattened page from the full-size source. With keepMargin a margin of
// the desk around the page is kept.
cv::Mat RenderPage(const cv::Mat& src, const PageModel& model, bool keepMargin);

// Largest deviation (pixels) of the lines' normalised heights from level
// after the correction; for the tests and the benchmark.
double ResidualBend(const PageModel& model, const std::vector<Polyline>& lines);

}  // namespace pageview::flatten
