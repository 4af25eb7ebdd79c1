// Layout of a photographed book: the book's outline on the desk, the gutter
// between its pages and each page's top and bottom edge.
//
// Works on a reduced copy (the analysis image, long side about 1400 pixels),
// turned so that a book lying askew on the desk stands upright in it; every
// coordinate here is in analysis pixels. A frame that the page fills (no desk
// around it) gets the frame's own edges as outline.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace pageview::flatten {

// One page: columns [x0, x1) and its fitted top and bottom edge per column.
struct PageOutline {
  int x0 = 0;
  int x1 = 0;
  std::vector<float> top;
  std::vector<float> bottom;

  int width() const { return x1 - x0; }
  // Edges at a fractional column, clamped to the page.
  float TopAt(float x) const;
  float BottomAt(float x) const;
};

struct SpreadLayout {
  double scale = 1;       // source pixels per analysis pixel
  cv::Matx23d toSource;   // analysis pixel to source pixel
  cv::Size frame;         // the analysis image's size before it was turned
  cv::Mat colour;         // analysis image, 3 channels
  cv::Mat grey;           // analysis grey image
  cv::Mat mask;           // 255 on the book
  bool surround = false;  // the desk shows around the book
  int gutter = -1;        // analysis column of the gutter; -1 for a single page
  std::vector<PageOutline> pages;  // left to right in the image

  cv::Point2f ToSource(cv::Point2f p) const;
  cv::Point2f FromSource(cv::Point2f p) const;
};

// Source: 8-bit, 1, 3 or 4 channels. Skin-coloured regions entering from the
// frame's border (the operator's fingers) are left out of the outline. False
// when no book is found.
bool AnalyseSpread(const cv::Mat& src, bool spread, SpreadLayout& out);

// Analysis copy of a source image: colour and grey, long side about 1400,
// not yet turned upright.
void MakeAnalysisImage(const cv::Mat& src, SpreadLayout& out);

// The book's tilt in degrees (counter-clockwise positive) from its mask: the
// outline's best rectangle, refined by the straight outer edges of its pages.
// 0 when no outline is found.
double MeasureTilt(const cv::Mat& mask);

}  // namespace pageview::flatten
