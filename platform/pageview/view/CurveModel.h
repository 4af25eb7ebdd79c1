// The curves an operator marks along a page's text lines for the manual
// flatten: polylines of dots in page (source image) pixels, so that zoom and
// fit never move them. The dot tool says what a press does: add a dot (to
// the curve it lies on, or a new curve), remove the dot under it, or pick a
// dot up to move it. Safe to use from any thread.
#pragma once

#include <opencv2/core.hpp>

#include <mutex>
#include <vector>

namespace pageview {

enum class CurveTool { kAdd, kRemove, kMove };

class CurveModel {
 public:
  using Curve = std::vector<cv::Point2f>;

  void SetTool(CurveTool tool);
  CurveTool Tool() const;

  // A press at a page point; tolerance is a few screen pixels in page
  // pixels. True when the curves changed.
  bool Press(cv::Point2f p, float tolerance);
  // Moves the dot picked up by the press (add and move tools).
  bool Drag(cv::Point2f p);
  void Release();

  void Clear();
  void Set(std::vector<Curve> curves);
  std::vector<Curve> Get() const;
  bool Empty() const;

 private:
  // The dot nearest p within tolerance: curve and dot index, or -1.
  std::pair<int, int> NearestDotLocked(cv::Point2f p, float tolerance) const;
  void SortCurveLocked(int curve);

  mutable std::mutex mutex_;
  std::vector<Curve> curves_;
  CurveTool tool_ = CurveTool::kAdd;
  int dragCurve_ = -1;
  int dragDot_ = -1;
};

}  // namespace pageview
