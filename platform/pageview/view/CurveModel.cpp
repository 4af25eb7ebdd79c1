/*
 * Stores the curves and edits them by press, drag and release. Press picks or creates a dot and
 * remembers it in dragCurve_ and dragDot_, Drag moves that dot, and Release forgets it. Each
 * public method takes the mutex once, and the Locked helpers expect it to be held already, because
 * it is not recursive. Dots are kept sorted by x, which the height lookup relies on.
 */
#include "pageview/view/CurveModel.h"

#include <algorithm>
#include <cmath>

namespace pageview {
namespace {

// Height of a curve at column x: interpolated inside its dots, the nearest
// end's height outside them.
float HeightAt(const CurveModel::Curve& c, float x) {
  // Needs at least one dot. Between (0, 10) and (100, 30), x = 25 gives t = 0.25 and height 15.
  if (x <= c.front().x) return c.front().y;
  if (x >= c.back().x) return c.back().y;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    if (x > c[i + 1].x) continue;
    const float span = c[i + 1].x - c[i].x;
    const float t = span > 0 ? (x - c[i].x) / span : 0.0f;
    return c[i].y + (c[i + 1].y - c[i].y) * t;
  }
  return c.back().y;
}

}  // namespace

void CurveModel::SetTool(CurveTool tool) {
  std::lock_guard lock(mutex_);
  tool_ = tool;
  dragCurve_ = dragDot_ = -1;
}

CurveTool CurveModel::Tool() const {
  std::lock_guard lock(mutex_);
  return tool_;
}

std::pair<int, int> CurveModel::NearestDotLocked(cv::Point2f p, float tolerance) const {
  std::pair<int, int> best{-1, -1};
  // Starting at the tolerance rejects dots farther away; on a tie the later dot wins.
  float bestDistance = tolerance;
  for (size_t c = 0; c < curves_.size(); ++c)
    for (size_t d = 0; d < curves_[c].size(); ++d) {
      const float dist = float(cv::norm(curves_[c][d] - p));
      if (dist <= bestDistance) {
        bestDistance = dist;
        best = {int(c), int(d)};
      }
    }
  return best;
}

void CurveModel::SortCurveLocked(int curve) {
  if (curve < 0 || curve >= int(curves_.size())) return;
  Curve& c = curves_[size_t(curve)];
  // Sorting can change the dragged dot's index, so its position is noted here and looked up again
  // afterwards.
  const cv::Point2f dragged = dragDot_ >= 0 && dragDot_ < int(c.size()) ? c[size_t(dragDot_)] : cv::Point2f();
  std::stable_sort(c.begin(), c.end(), [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
  if (dragDot_ >= 0) {
    for (size_t i = 0; i < c.size(); ++i)
      if (c[i] == dragged) dragDot_ = int(i);
  }
}

bool CurveModel::Press(cv::Point2f p, float tolerance) {
  std::lock_guard lock(mutex_);
  dragCurve_ = dragDot_ = -1;
  const auto [curve, dot] = NearestDotLocked(p, tolerance);
  switch (tool_) {
    case CurveTool::kRemove:
      if (curve < 0) return false;
      curves_[size_t(curve)].erase(curves_[size_t(curve)].begin() + dot);
      // A curve without dots must not stay, since HeightAt reads its first and last dot.
      if (curves_[size_t(curve)].empty()) curves_.erase(curves_.begin() + curve);
      return true;
    case CurveTool::kMove:
      if (curve < 0) return false;
      dragCurve_ = curve;
      dragDot_ = dot;
      // Picking up a dot changes nothing yet, so the answer is false.
      return false;
    case CurveTool::kAdd:
      break;
  }
  if (curve >= 0) {  // on a dot already: pick it up instead
    dragCurve_ = curve;
    dragDot_ = dot;
    return false;
  }
  // The curve passing closest under the press, within a line's reach.
  int target = -1;
  // Lines are easier to hit than dots: a tolerance of 5 reaches 20 pixels up or down.
  float bestGap = tolerance * 4;
  for (size_t c = 0; c < curves_.size(); ++c) {
    const float gap = std::fabs(HeightAt(curves_[c], p.x) - p.y);
    if (gap <= bestGap) {
      bestGap = gap;
      target = int(c);
    }
  }
  if (target < 0) {
    curves_.push_back({p});
    target = int(curves_.size()) - 1;
  } else {
    curves_[size_t(target)].push_back(p);
  }
  dragCurve_ = target;
  // The new dot is last until the sort, which moves this index along with it.
  dragDot_ = int(curves_[size_t(target)].size()) - 1;
  SortCurveLocked(target);
  return true;
}

bool CurveModel::Drag(cv::Point2f p) {
  std::lock_guard lock(mutex_);
  if (dragCurve_ < 0 || dragCurve_ >= int(curves_.size())) return false;
  Curve& c = curves_[size_t(dragCurve_)];
  if (dragDot_ < 0 || dragDot_ >= int(c.size())) return false;
  c[size_t(dragDot_)] = p;
  // A dot dragged past its neighbour changes places with it, and the drag continues on the same
  // dot.
  SortCurveLocked(dragCurve_);
  return true;
}

void CurveModel::Release() {
  std::lock_guard lock(mutex_);
  dragCurve_ = dragDot_ = -1;
}

void CurveModel::Clear() {
  std::lock_guard lock(mutex_);
  curves_.clear();
  dragCurve_ = dragDot_ = -1;
}

void CurveModel::Set(std::vector<Curve> curves) {
  // Sorts the caller's copy before locking, so other threads wait only for the move.
  for (Curve& c : curves)
    std::stable_sort(c.begin(), c.end(), [](const cv::Point2f& a, const cv::Point2f& b) { return a.x < b.x; });
  std::lock_guard lock(mutex_);
  curves_ = std::move(curves);
  dragCurve_ = dragDot_ = -1;
}

std::vector<CurveModel::Curve> CurveModel::Get() const {
  std::lock_guard lock(mutex_);
  return curves_;
}

bool CurveModel::Empty() const {
  std::lock_guard lock(mutex_);
  return curves_.empty();
}

}  // namespace pageview
