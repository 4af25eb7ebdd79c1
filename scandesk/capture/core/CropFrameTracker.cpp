/*
 * Keeps a crop rectangle as eight points and lets the mouse move it, resize it and shift its two
 * side masks. SetFrame has to run first, because the points are empty until then and the handle
 * rectangles index them unchecked. HitTest returns the code that the caller passes to Drag with
 * each mouse step. Drag works on the corners and masks; ClampAndLayout then applies the limits
 * again and derives the middle points from the corners.
 */
#include "capture/core/CropFrameTracker.h"

#include <algorithm>

namespace capture {
namespace {

// Indexes into points_ in the order SetFrame fills them; a point's type is its index plus 2.
enum { TL, TM, TR, RM, BR, BM, BL, LM };

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

void CropFrameTracker::SetFrame(const RECT& f, const RECT& bounds) {
  const int mx = (f.left + f.right) / 2, my = (f.top + f.bottom) / 2;
  points_ = {{f.left, f.top, 2},     {mx, f.top, 3},        {f.right, f.top, 4}, {f.right, my, 5},
             {f.right, f.bottom, 6}, {mx, f.bottom, 7}, {f.left, f.bottom, 8}, {f.left, my, 9}};
  bounds_ = bounds;
  leftMask_ = rightMask_ = kDefaultMask;
}

RECT CropFrameTracker::GetFrameRect() const {
  if (points_.size() != 8) return RECT{0, 0, 0, 0};
  return RECT{P(TL).x, P(TL).y, P(BR).x, P(BR).y};
}

// Corner squares extend inward so that the point is their outermost pixel: a bottom-right point at
// (100, 80) with size 6 gives 95 to 101 by 75 to 81, right and bottom exclusive.
RECT CropFrameTracker::HandleRect(int i) const {
  const int s = kHandleSize;
  const TrackerPoint& p = P(i);
  int left = p.x, top = p.y;
  switch (p.type) {
    case 3: left = p.x - s / 2; break;
    case 4: left = p.x - s + 1; break;
    case 5: left = p.x - s + 1, top = p.y - s / 2 + 1; break;
    case 6: left = p.x - s + 1, top = p.y - s + 1; break;
    case 7: left = p.x - s / 2 + 1, top = p.y - s + 1; break;
    case 8: top = p.y - s + 1; break;
    case 9: top = p.y - s / 2 + 1; break;
    default: break;
  }
  return RECT{left, top, left + s, top + s};
}

// The square lies inside the mask against its inner edge, so a mask of kMinMask is exactly as wide
// as its handle. RightMaskHandle mirrors this.
RECT CropFrameTracker::LeftMaskHandle() const {
  const TrackerPoint& tl = P(TL);
  return RECT{tl.x + leftMask_ - 10, tl.y + 50, tl.x + leftMask_, tl.y + 60};
}

RECT CropFrameTracker::RightMaskHandle() const {
  const TrackerPoint& tr = P(TR);
  return RECT{tr.x - rightMask_, P(TL).y + 50, tr.x - rightMask_ + 10, P(TL).y + 60};
}

int CropFrameTracker::HitTest(int x, int y) const {
  if (points_.size() != 8) return 0;
  // The handles overlap the frame's interior, so they are tested before it; otherwise a press on
  // one would return 1 and move the frame.
  for (int i = 0; i < 8; ++i)
    if (Inside(HandleRect(i), x, y)) return P(i).type;
  if (Inside(LeftMaskHandle(), x, y)) return 10;
  if (Inside(RightMaskHandle(), x, y)) return 11;
  if (Inside(GetFrameRect(), x, y)) return 1;
  return 0;
}

void CropFrameTracker::Clamp() {
  TrackerPoint &tl = P(TL), &tr = P(TR), &br = P(BR), &bl = P(BL);
  const int bw = bounds_.right - bounds_.left, bh = bounds_.bottom - bounds_.top;
  // The size is taken before any edge moves and is capped at the bounds, so the bounds steps below
  // can shift the frame instead of cutting it: with bounds from 0, a frame from -30 to 170 becomes
  // 0 to 200.
  int w = std::min(tr.x - tl.x, bw);
  const int h = std::min(bl.y - tl.y, bh);
  // A frame narrower than both masks gives each of them half its width: 40 wide with masks of 50
  // leaves 20 and 20.
  if (w < leftMask_ && w < rightMask_) {
    w /= 2;
    leftMask_ = rightMask_ = w;
  } else if (w < leftMask_) {
    leftMask_ = w - rightMask_;
  } else if (w < rightMask_) {
    rightMask_ = w - leftMask_;
  }
  // The left edge gives way and the right one stays: with masks of 50 and a right edge at 300, a
  // left edge at 220 moves to 200.
  if (tl.x + leftMask_ + rightMask_ >= tr.x) tl.x = bl.x = tr.x - leftMask_ - rightMask_;
  if (tl.y + kMinHeight >= bl.y) tl.y = tr.y = bl.y - kMinHeight;
  if (tl.x < bounds_.left || bl.x < bounds_.left) {
    tl.x = bl.x = bounds_.left;
    tr.x = br.x = bounds_.left + w;
  }
  if (tr.x > bounds_.right || br.x > bounds_.right) {
    tr.x = br.x = bounds_.right;
    tl.x = bl.x = bounds_.right - w;
  }
  if (tl.y < bounds_.top || tr.y < bounds_.top) {
    tl.y = tr.y = bounds_.top;
    br.y = bl.y = bounds_.top + h;
  }
  if (bl.y > bounds_.bottom || br.y > bounds_.bottom) {
    bl.y = br.y = bounds_.bottom;
    tl.y = tr.y = bounds_.bottom - h;
  }
}

void CropFrameTracker::ClampAndLayout() {
  if (points_.size() != 8) return;
  Clamp();
  const TrackerPoint &tl = P(TL), &tr = P(TR), &br = P(BR), &bl = P(BL);
  // Drag leaves the middle points behind or puts them at the mouse, so their handles fit the frame
  // again only after this step.
  P(TM).x = (tl.x + tr.x) / 2, P(TM).y = tl.y;
  P(RM).x = tr.x, P(RM).y = (tr.y + br.y) / 2;
  P(BM).x = (bl.x + br.x) / 2, P(BM).y = br.y;
  P(LM).x = tl.x, P(LM).y = (tl.y + bl.y) / 2;
}

void CropFrameTracker::Drag(int hit, int dx, int dy, int x, int y) {
  if (points_.size() != 8) return;
  TrackerPoint &tl = P(TL), &tr = P(TR), &br = P(BR), &bl = P(BL);
  const int masks = leftMask_ + rightMask_;
  const RECT& b = bounds_;
  // Each resize case first puts the dragged edges at the mouse, then keeps them the masks' width
  // or kMinHeight away from the opposite edge, and last holds them to the bounds, so the bounds
  // win where both limits apply.
  switch (hit) {
    case 1:
      // Moving and the mask handles add up the step since the last call, whereas resizing uses the
      // absolute mouse position.
      for (TrackerPoint& p : points_) p.x += dx, p.y += dy;
      Clamp();
      break;
    case 2:
      tl.x = x, tl.y = y, bl.x = x, tr.y = y;
      if (tl.x + masks >= tr.x) tl.x = bl.x = tr.x - masks;
      if (tl.y + kMinHeight >= bl.y) tl.y = tr.y = bl.y - kMinHeight;
      if (tl.x <= b.left) tl.x = bl.x = b.left;
      if (tl.y <= b.top) tl.y = tr.y = b.top;
      break;
    case 3:
      P(TM).x = x, P(TM).y = y, tl.y = tr.y = y;
      if (tr.y + kMinHeight >= bl.y) tr.y = tl.y = bl.y - kMinHeight;
      if (tr.y <= b.top) tr.y = tl.y = b.top;
      break;
    case 4:
      tr.x = x, tr.y = y, tl.y = y, br.x = x;
      if (tl.x >= tr.x - masks) tr.x = br.x = tl.x + masks;
      if (tr.y + kMinHeight >= bl.y) tr.y = tl.y = bl.y - kMinHeight;
      if (tr.x >= b.right) tr.x = br.x = b.right;
      if (tr.y <= b.top) tr.y = tl.y = b.top;
      break;
    case 5:
      P(RM).x = x, P(RM).y = y, tr.x = br.x = x;
      if (tl.x >= tr.x - masks) tr.x = br.x = tl.x + masks;
      if (tr.x >= b.right) tr.x = br.x = b.right;
      break;
    case 6:
      br.x = x, br.y = y, bl.y = y, tr.x = x;
      if (tl.x >= tr.x - masks) tr.x = br.x = tl.x + masks;
      if (tr.y + kMinHeight >= bl.y) br.y = bl.y = tr.y + kMinHeight;
      if (br.x >= b.right) br.x = tr.x = b.right;
      if (br.y >= b.bottom) br.y = bl.y = b.bottom;
      break;
    case 7: {
      const int yy = y <= tl.y + kMinHeight ? tl.y + kMinHeight : y;
      bl.y = br.y = P(BM).y = yy;
      if (tr.y + kMinHeight >= bl.y) br.y = bl.y = tr.y + kMinHeight;
      if (br.y >= b.bottom) br.y = bl.y = b.bottom;
      break;
    }
    case 8:
      bl.x = x, bl.y = y, tl.x = x, br.y = y;
      if (tl.x + masks >= tr.x) tl.x = bl.x = tr.x - masks;
      if (tl.y >= bl.y - kMinHeight) bl.y = br.y = tl.y + kMinHeight;
      if (bl.x <= b.left) bl.x = tl.x = b.left;
      if (bl.y >= b.bottom) bl.y = br.y = b.bottom;
      break;
    case 9:
      P(LM).x = x, P(LM).y = y, tl.x = bl.x = x;
      if (tl.x + masks >= tr.x) tl.x = bl.x = tr.x - masks;
      if (bl.x <= b.left) bl.x = tl.x = b.left;
      break;
    case 10:
      leftMask_ = std::max(kMinMask, leftMask_ + dx);
      // The dragged mask yields, not the other one: in a frame 300 wide with a right mask of 50, a
      // left mask pulled to 270 is cut to 250.
      if (tr.x - tl.x < leftMask_ + rightMask_) leftMask_ = tr.x - tl.x - rightMask_;
      break;
    case 11:
      rightMask_ = std::max(kMinMask, rightMask_ - dx);
      if (tr.x - tl.x < leftMask_ + rightMask_) rightMask_ = tr.x - tl.x - leftMask_;
      break;
    default: break;
  }
}

}  // namespace capture
