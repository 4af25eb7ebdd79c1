/*
 * Drives the scroll bar model with plain points and checks the geometry, positions and effects it
 * returns, without a window. Layout and scroll info go in first, since the thumb's length and
 * place come from both. Mouse calls then change the state and return effects: positions to report,
 * repaint requests, and starting or stopping the repeat. The reported position and the stored one
 * are separate values and can differ, during a drag or beyond the scroll limit, so many tests
 * check both.
 */
#include "controls/core/ScrollBarModel.h"

#include <gtest/gtest.h>

#include <array>

namespace controls {
namespace {

// RECT has no operator==, so rectangles are turned into arrays that EXPECT_EQ can compare and
// print.
std::array<LONG, 4> A(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A vertical bar 13 x 226: arrows 0..13 and 213..226, track 13..213 (200).
ScrollBarModel MakeBar(int min, int max, UINT page, int pos = 0) {
  ScrollBarModel m(false);
  m.RecalcLayout({0, 0, 13, 226});
  // The leading 28 is cbSize, the byte size of SCROLLINFO. The mask decides which of the following
  // fields are taken, so later calls with SIF_POS alone leave range and page as set here.
  m.SetScrollInfo({28, SIF_RANGE | SIF_PAGE | SIF_POS, min, max, page, pos, 0});
  return m;
}

TEST(ScrollBarModel, LayoutGivesThirteenPixelArrows) {
  ScrollBarModel m = MakeBar(0, 1000, 100);
  EXPECT_EQ(A(m.FirstArrowRect()), A(RECT{0, 0, 13, 13}));
  EXPECT_EQ(A(m.SecondArrowRect()), A(RECT{0, 213, 13, 226}));
  EXPECT_EQ(A(m.TrackRect()), A(RECT{0, 13, 13, 213}));
  ScrollBarModel h(true);
  h.RecalcLayout({0, 0, 100, 13});
  EXPECT_EQ(A(h.FirstArrowRect()), A(RECT{0, 0, 13, 13}));
  EXPECT_EQ(A(h.TrackRect()), A(RECT{13, 0, 87, 13}));
}

TEST(ScrollBarModel, ThumbLengthRules) {
  struct Case { int min, max; UINT page; int length; } cases[] = {
      {0, 1000, 100, 20},   // 200 * 100 / 1000, at least 20
      {0, 1000, 500, 100},
      {0, 0, 100, 200},     // range 0: whole track
      {0, 100, 100, 200},   // page covers the range
      {0, 1000, 0, 20},     // no page
      {50, 10, 5, 200},     // max raised to min: range 0
  };
  for (const Case& c : cases) {
    ScrollBarModel m = MakeBar(c.min, c.max, c.page);
    EXPECT_EQ(m.ThumbLength(), c.length) << c.max << " " << c.page;
  }
  ScrollBarModel m = MakeBar(50, 10, 5);
  EXPECT_EQ(m.GetScrollLimitMax(), 50);
}

TEST(ScrollBarModel, ThumbPositionFollowsPosition) {
  ScrollBarModel m = MakeBar(0, 1000, 500, 250);
  // (200 - 100) * 250 / 500 = 50 below the track start.
  EXPECT_EQ(A(m.ThumbRect()), A(RECT{0, 63, 13, 163}));
  // With the thumb at 63..163, y = 20 lies on the track before it and y = 170 after it; x = 20 is
  // outside the 13-pixel bar.
  EXPECT_EQ(m.HitTest({5, 70}), ScrollBarPart::Thumb);
  EXPECT_EQ(m.HitTest({5, 20}), ScrollBarPart::TrackBefore);
  EXPECT_EQ(m.HitTest({5, 170}), ScrollBarPart::TrackAfter);
  EXPECT_EQ(m.HitTest({5, 5}), ScrollBarPart::FirstArrow);
  EXPECT_EQ(m.HitTest({5, 220}), ScrollBarPart::SecondArrow);
  EXPECT_EQ(m.HitTest({20, 5}), ScrollBarPart::None);
}

TEST(ScrollBarModel, FirstArrowAtZeroReportsZeroAndKeepsPosition) {
  ScrollBarModel m = MakeBar(0, 1000, 100);
  const auto fx = m.LButtonDown({5, 5});
  // A step that cannot move still reports, so the receiver gets a position for the press even at
  // the start of the range.
  EXPECT_EQ(fx.reports, std::vector<int>{0});
  EXPECT_EQ(m.GetScrollPos(), 0);
  EXPECT_TRUE(fx.startRepeat);
  // Row 2 means pressed; hovering gives row 1 and an idle bar row 0.
  EXPECT_EQ(m.StateRow(), 2);
  EXPECT_EQ(m.PressedPart(), ScrollBarPart::FirstArrow);
}

TEST(ScrollBarModel, StepsAndTheirClamps) {
  // Page steps move 10 pixels whatever the page is.
  ScrollBarModel m = MakeBar(0, 1000, 500, 100);
  // The same effects object is passed to each step and its reports pile up, so only back() belongs
  // to the latest call.
  ScrollBarModel::Effects fx;
  m.ScrollForward(true, fx);
  EXPECT_EQ(m.GetScrollPos(), 110);
  EXPECT_EQ(fx.reports.back(), 110);
  // From just below the limit (500) a page step sets nPos beyond it; the
  // report stays at the limit.
  m.SetScrollInfo({28, SIF_POS, 0, 0, 0, 499, 0});
  m.ScrollForward(true, fx);
  EXPECT_EQ(m.GetScrollPos(), 509);
  EXPECT_EQ(fx.reports.back(), 500);
  // At or beyond the limit only a report.
  m.ScrollForward(false, fx);
  EXPECT_EQ(m.GetScrollPos(), 509);
  EXPECT_EQ(fx.reports.back(), 500);
  // An arrow step is 5: 509 becomes 504, still above the limit of 1000 - 500, so the report stays
  // at 500. The page step after it gives 494, which is below the limit and reported as it is.
  m.ScrollBackward(false, fx);
  EXPECT_EQ(m.GetScrollPos(), 504);
  EXPECT_EQ(fx.reports.back(), 500);
  m.ScrollBackward(true, fx);
  EXPECT_EQ(fx.reports.back(), 494);
  // nPos never passes nMax.
  m.SetScrollInfo({28, SIF_POS, 0, 0, 0, 5000, 0});
  EXPECT_EQ(m.GetScrollPos(), 1000);
}

TEST(ScrollBarModel, PageCoveringTheRangeReportsZero) {
  // A page of 300 over a range of 100 leaves nothing to scroll, so both directions report 0 and
  // the thumb fills the track.
  ScrollBarModel m = MakeBar(0, 100, 300, 0);
  ScrollBarModel::Effects fx;
  m.ScrollForward(false, fx);
  m.ScrollBackward(true, fx);
  EXPECT_EQ(fx.reports, (std::vector<int>{0, 0}));
  EXPECT_EQ(A(m.ThumbRect()), A(m.TrackRect()));
}

TEST(ScrollBarModel, DragPastTheEndReportsLimitThenSetsOnRelease) {
  ScrollBarModel m = MakeBar(0, 1000, 500, 0);  // thumb 100 long at 13..113
  m.LButtonDown({5, 50});
  auto fx = m.MouseMove({5, 100}, true);  // 50 px: 500 * 50 / 100
  EXPECT_EQ(fx.reports, std::vector<int>{250});
  EXPECT_EQ(m.GetScrollPos(), 0);  // nPos stays during the drag
  EXPECT_EQ(m.ThumbRect().top, 63);
  // The thumb has only 100 pixels of travel, so a pointer far below the bar still gives the limit,
  // 500.
  fx = m.MouseMove({5, 900}, true);
  EXPECT_EQ(fx.reports, std::vector<int>{500});
  fx = m.MouseMove({5, 950}, true);
  EXPECT_TRUE(fx.reports.empty());  // unchanged drag position: no report
  // Releasing the button stores the drag position and reports it again, even though the last move
  // reported nothing.
  fx = m.LButtonUp({5, 950});
  EXPECT_EQ(fx.reports, std::vector<int>{500});
  EXPECT_EQ(m.GetScrollPos(), 500);
  EXPECT_EQ(m.PressedPart(), ScrollBarPart::None);
  EXPECT_EQ(m.StateRow(), 1);
  EXPECT_TRUE(fx.stopRepeat);
}

TEST(ScrollBarModel, RepeatRunsOnlyOverThePressedPart) {
  ScrollBarModel m = MakeBar(0, 1000, 100, 100);
  m.LButtonDown({5, 220});  // second arrow: 105
  EXPECT_EQ(m.GetScrollPos(), 105);
  auto fx = m.RepeatTick({5, 220});
  EXPECT_EQ(m.GetScrollPos(), 110);
  // Leaving the pressed arrow stops the repeat but keeps the press, so coming back to the arrow
  // starts it again without a new click.
  fx = m.MouseMove({5, 100}, true);
  EXPECT_TRUE(fx.stopRepeat);
  EXPECT_FALSE(m.RepeatRunning());
  fx = m.MouseMove({5, 221}, true);
  EXPECT_TRUE(fx.startRepeat);
  // A track repeat stops stepping once the thumb is under the pointer.
  ScrollBarModel t = MakeBar(0, 1000, 500, 0);  // thumb 13..113
  t.LButtonDown({5, 130});                      // track after: 10
  // Each step of 10 moves the thumb 2 pixels (100 * 10 / 500). At position 90 it covers 31..131
  // and so reaches y = 130; the remaining ticks must then change nothing.
  for (int i = 0; i < 100; ++i) t.RepeatTick({5, 130});
  EXPECT_EQ(t.HitTest({5, 130}), ScrollBarPart::Thumb);
  const int stopped = t.GetScrollPos();
  t.RepeatTick({5, 130});
  EXPECT_EQ(t.GetScrollPos(), stopped);
}

TEST(ScrollBarModel, HoverAndLeave) {
  ScrollBarModel m = MakeBar(0, 1000, 100);
  auto fx = m.MouseMove({5, 5}, false);
  EXPECT_TRUE(fx.invalidate);
  EXPECT_EQ(m.HotPart(), ScrollBarPart::FirstArrow);
  EXPECT_EQ(m.StateRow(), 1);
  // Moving within the same part asks for no repaint; only a change of the hot part does.
  fx = m.MouseMove({6, 6}, false);
  EXPECT_FALSE(fx.invalidate);
  fx = m.MouseLeave();
  EXPECT_EQ(m.HotPart(), ScrollBarPart::None);
  EXPECT_EQ(m.StateRow(), 0);
}

TEST(ScrollBarModel, TinyBarHasNoNegativeTrack) {
  ScrollBarModel m(false);
  // Two 13-pixel arrows need 26 pixels but the bar has 20, so the track length would be negative;
  // the thumb length falls back to its minimum of 20.
  m.RecalcLayout({0, 0, 13, 20});
  m.SetScrollInfo({28, SIF_RANGE | SIF_PAGE, 0, 1000, 10, 0, 0});
  EXPECT_EQ(m.ThumbLength(), 20);
}

}  // namespace
}  // namespace controls
