// The crop frame over the live picture: eight handle points in window
// coordinates, the bounds it must stay in (the displayed image) and two side
// masks whose areas come out black in a capture. Geometry only; the panel
// draws it (CropFrameDrawing) and routes the mouse to it.
//
// Points, in order: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle,
// 4 bottom-right, 5 bottom-middle, 6 bottom-left, 7 left-middle; their
// handle types are 2 to 9. Hit types: 0 outside, 1 inside (move), 2..9 the
// handles, 10 the left mask handle, 11 the right mask handle.
#pragma once

#include <vector>

#include "win/types.h"

namespace capture {

struct TrackerPoint {
  int x = 0;
  int y = 0;
  int type = 0;
  bool operator==(const TrackerPoint&) const = default;
};

class CropFrameTracker {
 public:
  static constexpr int kHandleSize = 6;
  static constexpr int kDefaultMask = 50;
  static constexpr int kMinHeight = 100;
  static constexpr int kMinMask = 10;

  // Replaces the points by those of `frame` (middles at integer halves),
  // sets the bounds and both masks to 50.
  void SetFrame(const RECT& frame, const RECT& bounds);
  void SetBounds(const RECT& bounds) { bounds_ = bounds; }
  const RECT& GetBounds() const { return bounds_; }
  RECT GetFrameRect() const;
  int GetPointCount() const { return static_cast<int>(points_.size()); }
  int GetLeftMaskWidth() const { return leftMask_; }
  int GetRightMaskWidth() const { return rightMask_; }
  const std::vector<TrackerPoint>& points() const { return points_; }

  int HitTest(int x, int y) const;
  // One drag step: (dx, dy) since the last step, (x, y) the mouse.
  void Drag(int hit, int dx, int dy, int x, int y);
  // What every draw does first: pull the frame inside its bounds and keep
  // it at least as wide as its masks and 100 high, then recompute the
  // middle points from the corners.
  void ClampAndLayout();

  // The handle square of point i, and the two mask handles.
  RECT HandleRect(int i) const;
  RECT LeftMaskHandle() const;
  RECT RightMaskHandle() const;

 private:
  TrackerPoint& P(int i) { return points_[static_cast<size_t>(i)]; }
  const TrackerPoint& P(int i) const { return points_[static_cast<size_t>(i)]; }
  void Clamp();

  std::vector<TrackerPoint> points_;
  RECT bounds_{};
  int leftMask_ = kDefaultMask;
  int rightMask_ = kDefaultMask;
};

}  // namespace capture
