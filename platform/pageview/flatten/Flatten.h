// Book flattening on images: a photographed spread (or single page) in, the
// flattened pages out. The page-view library's flatten calls and the curve
// tool stand on these.
#pragma once

#include "flatten/TextLines.h"

#include <opencv2/core.hpp>

#include <vector>

namespace pageview::flatten {

struct FlattenOptions {
  bool spread = true;         // two pages split at the gutter; false: one page
  bool removeFinger = false;  // fill the operator's fingers at the page edges
  bool seal = false;          // the page bears a red stamp: spare it
  bool removeEdge = true;     // crop to the page; false keeps a margin of desk
  bool rightToLeft = false;   // the spread's right page is read first
};

struct FlattenOutput {
  // A spread: the page read first, then the other. A single page: the
  // flattened page alone (second stays empty).
  cv::Mat first;
  cv::Mat second;
};

// curves: null flattens along the text lines found on the page; otherwise
// along the operator's curves (source pixels), and from the page's outline
// alone when there are none. False when the image holds no book.
bool FlattenImage(const cv::Mat& src, const FlattenOptions& options, const std::vector<Polyline>* curves,
                  FlattenOutput& out);

// The curves an operator would mark: the text lines found on each page, as
// dots in source pixels. Empty when no page or no line is found.
std::vector<Polyline> ProposeCurves(const cv::Mat& src, bool spread);

}  // namespace pageview::flatten
