// Connected components of the ink of a sparse 8-bit mask (rules, their
// crossings), found from the runs of its rows: 8-connected, with their
// bounding boxes, numbered as cv::connectedComponentsWithStats numbers them
// with 8-connectivity (component i here is its label i + 1), at a cost that
// follows the number of runs, not of pixels.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace blockcut {

class RunComponents {
 public:
  // Non-zero pixels of a CV_8UC1 mask are ink.
  explicit RunComponents(const cv::Mat& mask);

  int Count() const { return static_cast<int>(boxes_.size()); }
  const cv::Rect& Box(int component) const { return boxes_[static_cast<size_t>(component)]; }
  // The component holding pixel (x, y); -1 for a pixel without ink.
  int At(int x, int y) const;

 private:
  struct Run {
    int from, to;  // inclusive columns
    int component;
  };
  std::vector<Run> runs_;          // row by row, left to right
  std::vector<size_t> rowStarts_;  // rows + 1 offsets into runs_
  std::vector<cv::Rect> boxes_;
};

}  // namespace blockcut
