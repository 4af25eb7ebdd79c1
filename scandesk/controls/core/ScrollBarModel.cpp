/*
 * Models a scroll bar's range, thumb geometry and mouse handling, and returns what the window must
 * do as Effects. RecalcLayout splits the client area into arrows and track, and the thumb is then
 * computed from the range, the page and dragPos_. Arrow and track presses, their repeats and thumb
 * drags end in NotifyParent, which may store a new position and adds a report for the parent.
 * info_.nPos is the stored position, while dragPos_ is where the thumb is drawn, and the two part
 * while the thumb is dragged.
 */
#include "controls/core/ScrollBarModel.h"

#include <algorithm>

namespace controls {

void ScrollBarModel::SetHorizontal(bool h) {
  horizontal_ = h;
  // The length comes first because the rectangle is built from it. The track and arrows keep their
  // old shape until RecalcLayout runs.
  CalcThumbLength();
  CalcThumbRect();
}

void ScrollBarModel::SetScrollInfo(const SCROLLINFO& si) {
  // Only fields named in the mask are taken over, the rest keep their values. This flag is only
  // ever added, so a later call without it doesn't clear it.
  if (si.fMask & SIF_DISABLENOSCROLL) info_.fMask |= SIF_DISABLENOSCROLL;
  if (si.fMask & SIF_PAGE) info_.nPage = si.nPage;
  if (si.fMask & SIF_POS) info_.nPos = si.nPos;
  if (si.fMask & SIF_RANGE) {
    info_.nMin = si.nMin;
    info_.nMax = si.nMax;
  }
  if (si.fMask & SIF_TRACKPOS) info_.nTrackPos = si.nTrackPos;
  // ClampScrollInfo
  if (info_.nMax < info_.nMin) info_.nMax = info_.nMin;
  // The maximum was raised to the minimum first, so these two tests always have a valid range to
  // clamp into.
  if (info_.nPos < info_.nMin) info_.nPos = info_.nMin;
  if (info_.nPos > info_.nMax) info_.nPos = info_.nMax;
  // Any update, even one of the range alone, puts the thumb back at the stored position.
  dragPos_ = info_.nPos;
  CalcThumbLength();
  CalcThumbRect();
}

void ScrollBarModel::SetPos(int pos) {
  // The mask names the position alone, so the zeros for range and page are ignored.
  SCROLLINFO si{28, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(si);
}

void ScrollBarModel::RecalcLayout(const RECT& client) {
  track_ = firstArrow_ = secondArrow_ = client;
  if (horizontal_) {
    track_.left += kScrollArrowLength;
    track_.right -= kScrollArrowLength;
    // Each arrow ends where the track begins, so the three areas tile the bar without a gap.
    firstArrow_.right = track_.left;
    secondArrow_.left = track_.right;
  } else {
    track_.top += kScrollArrowLength;
    track_.bottom -= kScrollArrowLength;
    firstArrow_.bottom = track_.top;
    secondArrow_.top = track_.bottom;
  }
  CalcThumbLength();
  CalcThumbRect();
}

int ScrollBarModel::TrackLength() const {
  // A bar shorter than its two arrows has no track.
  return std::max<int>(0, horizontal_ ? Width(track_) : Height(track_));
}

void ScrollBarModel::CalcThumbLength() {
  const unsigned L = static_cast<unsigned>(TrackLength());
  const unsigned range = static_cast<unsigned>(info_.nMax - info_.nMin);
  // A page as large as the range leaves nothing to scroll, so the thumb fills the track. This also
  // keeps the zero range away from the division below.
  if (range == 0 || info_.nPage >= range) {
    thumbLength_ = static_cast<int>(L);
  } else if (info_.nPage == 0) {
    thumbLength_ = kMinThumbLength;
  } else {
    // A track of 200 with a page of 300 in a range of 1000 gives a thumb of 60. The product is
    // formed in 64 bits because length times page could overflow 32.
    const unsigned long long len = static_cast<unsigned long long>(L) * info_.nPage / range;
    thumbLength_ = std::max<int>(kMinThumbLength, static_cast<int>(len));
  }
}

void ScrollBarModel::CalcThumbRect() {
  const int limit = GetScrollLimit();
  if (dragPos_ < info_.nMin)
    dragPos_ = info_.nMin;
  else if (dragPos_ > limit)
    dragPos_ = limit;
  thumb_ = track_;
  const int span = limit - info_.nMin;
  // Nothing to scroll: the thumb stays equal to the track, and the division below is avoided.
  if (span == 0) return;
  const int L = TrackLength();
  // With a minimum of 0, a track of 200, a thumb of 60 and a limit of 700, position 350 gives 140
  // * 350 / 700 = 70. When the page exceeds the range the thumb is as long as the track, so the
  // offset is 0.
  const long long offset = static_cast<long long>(L - thumbLength_) * dragPos_ / span;
  if (horizontal_) {
    thumb_.left = track_.left + static_cast<LONG>(offset);
    thumb_.right = thumb_.left + thumbLength_;
  } else {
    thumb_.top = track_.top + static_cast<LONG>(offset);
    thumb_.bottom = thumb_.top + thumbLength_;
  }
}

ScrollBarPart ScrollBarModel::HitTest(POINT p) const {
  if (PtInRect(track_, p)) {
    // The thumb lies on the track, so it is tested first; what remains of the track is either
    // before or after it.
    if (PtInRect(thumb_, p)) return ScrollBarPart::Thumb;
    const int start = horizontal_ ? thumb_.left : thumb_.top;
    return Axis(p) < start ? ScrollBarPart::TrackBefore : ScrollBarPart::TrackAfter;
  }
  if (PtInRect(firstArrow_, p)) return ScrollBarPart::FirstArrow;
  if (PtInRect(secondArrow_, p)) return ScrollBarPart::SecondArrow;
  return ScrollBarPart::None;
}

void ScrollBarModel::NotifyParent(ScrollStep kind, int pos, Effects& fx) {
  int v = info_.nPos;
  bool set = true;
  switch (kind) {
    case ScrollStep::LineBack: v = info_.nPos - kLineStep; break;
    case ScrollStep::LineForward: v = info_.nPos + kLineStep; break;
    case ScrollStep::PageBack: v = info_.nPos - kPageStep; break;
    case ScrollStep::PageForward: v = info_.nPos + kPageStep; break;
    case ScrollStep::Set: v = pos; break;
    // A preview is reported but not stored, so info_.nPos stays the base that DragPosition
    // measures from.
    case ScrollStep::Preview: v = pos; set = false; break;
    case ScrollStep::Report: v = info_.nPos; set = false; break;
  }
  if (set) {
    SetPos(v);
    fx.invalidate = true;
  }
  // A page that covers the range makes the limit negative: report 0 then.
  v = std::max(0, std::min(v, GetScrollLimit()));
  fx.reports.push_back(v);
}

void ScrollBarModel::ScrollBackward(bool page, Effects& fx) {
  // At the start the position is still reported, though not changed, so the parent hears of each
  // press.
  if (info_.nPos < 1)
    NotifyParent(ScrollStep::Report, 0, fx);
  else
    NotifyParent(page ? ScrollStep::PageBack : ScrollStep::LineBack, 0, fx);
}

void ScrollBarModel::ScrollForward(bool page, Effects& fx) {
  if (info_.nPos < GetScrollLimit())
    NotifyParent(page ? ScrollStep::PageForward : ScrollStep::LineForward, 0, fx);
  else
    NotifyParent(ScrollStep::Report, 0, fx);
}

void ScrollBarModel::StartRepeat(Effects& fx) {
  // Acts only on a change of state, so repeated calls don't restart a running timer.
  if (repeat_) return;
  repeat_ = true;
  fx.startRepeat = true;
  // Cancels an earlier stop in the same Effects, so the window is never asked to do both.
  fx.stopRepeat = false;
}

void ScrollBarModel::StopRepeat(Effects& fx) {
  if (!repeat_) return;
  repeat_ = false;
  fx.stopRepeat = true;
  fx.startRepeat = false;
}

ScrollBarModel::Effects ScrollBarModel::LButtonDown(POINT p) {
  Effects fx;
  fx.capture = true;
  hot_ = pressed_ = HitTest(p);
  stateRow_ = 2;
  switch (pressed_) {
    case ScrollBarPart::FirstArrow: ScrollBackward(false, fx); break;
    case ScrollBarPart::SecondArrow: ScrollForward(false, fx); break;
    case ScrollBarPart::TrackBefore: ScrollBackward(true, fx); break;
    case ScrollBarPart::TrackAfter: ScrollForward(true, fx); break;
    // Nothing moves yet; later moves are measured from this point.
    case ScrollBarPart::Thumb: dragStart_ = p; break;
    case ScrollBarPart::None: break;
  }
  fx.invalidate = true;
  // The first step was made above, and the repeat follows. It starts for the thumb and for empty
  // areas too, where RepeatTick does nothing.
  StartRepeat(fx);
  return fx;
}

// Converts the whole distance from the press into a position, so rounding doesn't build up from
// move to move. With a track of 200, a thumb of 60 and a range of 0 to 700, 28 pixels are 700 * 28
// / 140 = 140, so a drag begun at 100 gives 240. Storing another position during the drag would
// shift this base.
int ScrollBarModel::DragPosition(POINT p) const {
  const int delta = Axis(p) - Axis(dragStart_);
  const int L = TrackLength();
  const int limit = GetScrollLimit();
  int pos = info_.nPos;
  // Equal lengths leave the thumb no room to move and would divide by zero.
  if (L != thumbLength_)
    pos = info_.nPos + static_cast<int>(static_cast<long long>(limit - info_.nMin) * delta /
                                        (L - thumbLength_));
  if (pos < info_.nMin)
    pos = info_.nMin;
  else if (pos > limit)
    pos = limit;
  return pos;
}

ScrollBarModel::Effects ScrollBarModel::MouseMove(POINT p, bool leftHeld) {
  Effects fx;
  const ScrollBarPart oldHot = hot_;
  const int oldRow = stateRow_;
  hot_ = HitTest(p);
  stateRow_ = leftHeld ? 2 : 1;
  switch (pressed_) {
    case ScrollBarPart::FirstArrow:
    case ScrollBarPart::SecondArrow:
    case ScrollBarPart::TrackBefore:
    case ScrollBarPart::TrackAfter:
      // Sliding off the pressed part pauses the repeat and coming back resumes it, as pressed_ is
      // kept until the button is released.
      if (hot_ == pressed_)
        StartRepeat(fx);
      else
        StopRepeat(fx);
      break;
    case ScrollBarPart::Thumb: {
      const int pos = DragPosition(p);
      // Moves too small to change the position send no report and cause no repaint.
      if (pos != dragPos_) {
        dragPos_ = pos;
        CalcThumbRect();
        NotifyParent(ScrollStep::Preview, dragPos_, fx);
        fx.invalidate = true;
      }
      break;
    }
    case ScrollBarPart::None:
      if (hot_ != oldHot || stateRow_ != oldRow) fx.invalidate = true;
      break;
  }
  return fx;
}

ScrollBarModel::Effects ScrollBarModel::LButtonUp(POINT p) {
  Effects fx;
  fx.releaseCapture = true;
  StopRepeat(fx);
  hot_ = HitTest(p);
  stateRow_ = 1;
  // The drag's result is stored only here. This has to come before dragPos_ is reset below, which
  // would lose it.
  if (pressed_ == ScrollBarPart::Thumb) NotifyParent(ScrollStep::Set, dragPos_, fx);
  pressed_ = ScrollBarPart::None;
  dragPos_ = info_.nPos;
  CalcThumbRect();
  fx.invalidate = true;
  return fx;
}

ScrollBarModel::Effects ScrollBarModel::MouseLeave() {
  Effects fx;
  // pressed_ is left alone, so a press or drag in progress goes on after the pointer leaves.
  hot_ = ScrollBarPart::None;
  stateRow_ = 0;
  fx.invalidate = true;
  return fx;
}

ScrollBarModel::Effects ScrollBarModel::RepeatTick(POINT cursor) {
  Effects fx;
  switch (pressed_) {
    case ScrollBarPart::FirstArrow: ScrollBackward(false, fx); break;
    case ScrollBarPart::SecondArrow: ScrollForward(false, fx); break;
    case ScrollBarPart::TrackBefore:
      // Each page step moves the thumb towards a cursor that may be at rest, so no MouseMove would
      // stop the repeat. Once the thumb is under the cursor the hit test gives Thumb and the
      // paging ends.
      if (HitTest(cursor) == ScrollBarPart::TrackBefore) ScrollBackward(true, fx);
      break;
    case ScrollBarPart::TrackAfter:
      if (HitTest(cursor) == ScrollBarPart::TrackAfter) ScrollForward(true, fx);
      break;
    default: break;
  }
  return fx;
}

}  // namespace controls
