// The crop frame: drag steps and the clamp of every draw, hit testing, and
// the bounds following the displayed image.
#include <gtest/gtest.h>

#include "capture/core/CropFrameTracker.h"

namespace capture {
namespace {

// The bounds measure 800 x 600 and the frame 700 x 500, with a gap of 50 on each side. A move can
// therefore go 50 pixels in any direction before the clamp acts.
constexpr RECT kBounds{100, 50, 900, 650};
constexpr RECT kFrame{150, 100, 850, 600};

// RECT has no equality operator, so the edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

CropFrameTracker Placed() {
  CropFrameTracker t;
  t.SetFrame(kFrame, kBounds);
  return t;
}

// Hit 1 moves the frame, 2 to 9 are its handles clockwise from the top left, and 10 and 11 are the
// left and right masks. Moves and masks go by dx and dy, handles by the position x and y. A
// top-left handle dragged to 2000 stops at 750, because the two masks of 50 need 100 pixels before
// the right edge at 850.
TEST(CropFrame, DragStepsThenTheDrawClamp) {
  struct Case {
    const char* what;
    int hit, dx, dy, x, y;
    RECT frame;
    int left, right;
  } cases[] = {
      {"move", 1, 10, 5, 0, 0, {160, 105, 860, 605}, 50, 50},
      {"move past the right edge", 1, 200, 0, 0, 0, {200, 100, 900, 600}, 50, 50},
      {"move past the top-left corner", 1, -100, -100, 0, 0, {100, 50, 800, 550}, 50, 50},
      {"top-left past the right edge", 2, 0, 0, 2000, 200, {750, 200, 850, 600}, 50, 50},
      {"top-left out of the bounds", 2, 0, 0, 20, 10, {100, 50, 850, 600}, 50, 50},
      {"top-middle below the bottom", 3, 0, 0, 400, 550, {150, 500, 850, 600}, 50, 50},
      {"top-right left of the frame", 4, 0, 0, 120, 80, {150, 80, 250, 600}, 50, 50},
      {"right-middle past the bounds", 5, 0, 0, 2000, 300, {150, 100, 900, 600}, 50, 50},
      {"bottom-right to the origin", 6, 0, 0, 0, 0, {150, 100, 250, 200}, 50, 50},
      {"bottom-middle above the top", 7, 0, 0, 999, 0, {150, 100, 850, 200}, 50, 50},
      {"bottom-middle past the bounds", 7, 0, 0, 0, 1000, {150, 100, 850, 650}, 50, 50},
      {"bottom-left past the far corner", 8, 0, 0, 1000, 700, {750, 100, 850, 650}, 50, 50},
      {"left-middle out of the bounds", 9, 0, 0, -5, 300, {100, 100, 850, 600}, 50, 50},
      {"left mask below 10", 10, -45, 0, 0, 0, {150, 100, 850, 600}, 10, 50},
      {"left mask wider than the frame", 10, 1000, 0, 0, 0, {150, 100, 850, 600}, 650, 50},
      {"right mask below 10", 11, 100, 0, 0, 0, {150, 100, 850, 600}, 50, 10},
      {"right mask wider than the frame", 11, -1000, 0, 0, 0, {150, 100, 850, 600}, 50, 650},
      {"outside", 0, 30, 30, 10, 10, {150, 100, 850, 600}, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh tracker for each case, since a drag changes the frame and masks it starts from.
    CropFrameTracker t = Placed();
    t.Drag(c.hit, c.dx, c.dy, c.x, c.y);
    t.ClampAndLayout();
    EXPECT_TRUE(Same(t.GetFrameRect(), c.frame)) << Text(t.GetFrameRect());
    // A mask is at least 10 wide and at most the frame's width less the other mask: 50 + 1000
    // stops at 700 - 50 = 650.
    EXPECT_EQ(t.GetLeftMaskWidth(), c.left);
    EXPECT_EQ(t.GetRightMaskWidth(), c.right);
    // The frame is never narrower than its masks nor lower than 100.
    const RECT f = t.GetFrameRect();
    EXPECT_GE(f.right - f.left, t.GetLeftMaskWidth() + t.GetRightMaskWidth());
    EXPECT_GE(f.bottom - f.top, 100);
    // Middle points sit at the integer halves of the edges.
    const auto& p = t.points();
    // Points 1 and 3 are the top middle and the right middle.
    EXPECT_EQ(p[1].x, (f.left + f.right) / 2);
    EXPECT_EQ(p[3].y, (f.top + f.bottom) / 2);
  }
}

TEST(CropFrame, BoundsFollowTheImageAndPullTheFrameInside) {
  CropFrameTracker t = Placed();
  t.SetBounds(RECT{0, 0, 1600, 1200});  // zoomed in: the frame stays put
  t.ClampAndLayout();
  EXPECT_TRUE(Same(t.GetFrameRect(), kFrame));
  t.SetBounds(RECT{400, 300, 1000, 900});  // the image moved away
  t.ClampAndLayout();
  // The new bounds are only 600 wide, so the frame shrinks from 700 to 600. Its height of 500 fits
  // and is kept, which puts the bottom at 300 + 500 = 800.
  EXPECT_TRUE(Same(t.GetFrameRect(), (RECT{400, 300, 1000, 800}))) << Text(t.GetFrameRect());
}

// Handles go before the inside of the frame, so (155, 105) is still the corner. The right and
// bottom edges lie outside, as (850, 300) shows, yet the corner handle catches (850, 100). The
// mask handles sit near x = 200 and 800.
TEST(CropFrame, HitTypes) {
  const CropFrameTracker t = Placed();
  struct Case {
    int x, y, hit;
  } cases[] = {
      {150, 100, 2}, {155, 105, 2}, {500, 102, 3}, {845, 100, 4}, {850, 100, 4}, {851, 100, 0},
      {849, 352, 5}, {849, 599, 6}, {500, 597, 7}, {150, 599, 8}, {150, 350, 9}, {195, 155, 10},
      {805, 155, 11}, {400, 400, 1}, {850, 300, 0}, {400, 600, 0}, {50, 50, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
  EXPECT_EQ(CropFrameTracker().HitTest(400, 400), 0);  // no points yet
}

}  // namespace
}  // namespace capture
