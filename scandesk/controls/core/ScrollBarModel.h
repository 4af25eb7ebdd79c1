// The self-drawn scroll bar's model: range, page and position, the layout of
// arrows, track and thumb, hit testing, thumb dragging, line and page steps
// and the mouse state machine. The widget (FScrollBar) feeds it mouse input
// and carries out what each input asks: positions to report to the parent,
// a repaint, the auto-repeat timer.
#pragma once

#include <vector>

#include "controls/core/Geometry.h"
#include "win/types.h"

namespace controls {

struct SCROLLINFO {
  UINT cbSize;
  UINT fMask;
  int nMin;
  int nMax;
  UINT nPage;
  int nPos;
  int nTrackPos;
};
static_assert(sizeof(SCROLLINFO) == 28);

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;

enum class ScrollBarPart { None, FirstArrow, SecondArrow, Thumb, TrackBefore, TrackAfter };

enum class ScrollStep { LineBack, LineForward, PageBack, PageForward, Set, Preview, Report };

// Length of each arrow along the bar.
inline constexpr int kScrollArrowLength = 13;
inline constexpr int kMinThumbLength = 20;
inline constexpr int kLineStep = 5;
inline constexpr int kPageStep = 10;

class ScrollBarModel {
 public:
  // What an input asks of the widget.
  struct Effects {
    std::vector<int> reports;  // positions to post to the parent, in order
    bool invalidate = false;
    bool startRepeat = false;
    bool stopRepeat = false;
    bool capture = false;
    bool releaseCapture = false;
  };

  explicit ScrollBarModel(bool horizontal = false) : horizontal_(horizontal) {}

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool h);

  // Applies the fields the mask names, clamps, and lays the thumb out again.
  void SetScrollInfo(const SCROLLINFO& si);
  const SCROLLINFO& Info() const { return info_; }
  int GetScrollPos() const { return info_.nPos; }
  int GetScrollLimitMax() const { return info_.nMax; }
  // The largest position the bar reports: nMax - nPage.
  int GetScrollLimit() const { return info_.nMax - static_cast<int>(info_.nPage); }

  // Lays out arrows, track and thumb in a client rectangle.
  void RecalcLayout(const RECT& client);

  ScrollBarPart HitTest(POINT p) const;

  // A step and its report (FScrollBar::NotifyParent).
  void NotifyParent(ScrollStep kind, int pos, Effects& fx);
  void ScrollBackward(bool page, Effects& fx);
  void ScrollForward(bool page, Effects& fx);

  Effects LButtonDown(POINT p);
  // `leftHeld`: the left button is down during the move.
  Effects MouseMove(POINT p, bool leftHeld);
  Effects LButtonUp(POINT p);
  Effects MouseLeave();
  // The repeat timer ticked; `cursor` is the pointer in client coordinates.
  Effects RepeatTick(POINT cursor);

  int DragPosition(POINT p) const;

  const RECT& FirstArrowRect() const { return firstArrow_; }
  const RECT& SecondArrowRect() const { return secondArrow_; }
  const RECT& TrackRect() const { return track_; }
  const RECT& ThumbRect() const { return thumb_; }
  int ThumbLength() const { return thumbLength_; }
  ScrollBarPart HotPart() const { return hot_; }
  ScrollBarPart PressedPart() const { return pressed_; }
  int StateRow() const { return stateRow_; }
  int DragPos() const { return dragPos_; }
  bool RepeatRunning() const { return repeat_; }

 private:
  int TrackLength() const;
  int Axis(POINT p) const { return horizontal_ ? p.x : p.y; }
  void CalcThumbLength();
  void CalcThumbRect();
  void StartRepeat(Effects& fx);
  void StopRepeat(Effects& fx);
  void SetPos(int pos);

  bool horizontal_;
  SCROLLINFO info_{28, 0, 0, 0, 0, 0, 0};
  RECT firstArrow_{}, secondArrow_{}, track_{}, thumb_{};
  int thumbLength_ = 0;
  ScrollBarPart hot_ = ScrollBarPart::None;
  ScrollBarPart pressed_ = ScrollBarPart::None;
  int stateRow_ = 0;
  POINT dragStart_{};
  int dragPos_ = 0;
  bool repeat_ = false;
};

}  // namespace controls
