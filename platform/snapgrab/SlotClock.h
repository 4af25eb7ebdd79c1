// The frame slots of a screen recording: slot k is due k periods after the
// start, and its picture is stamped with that time, so that a grab that
// wakes a little late still fills its own slot. A grab late by whole
// periods (the display or the thread waited for a processor) leaves the
// slots it missed due at once, to be filled one picture each; a grab more
// than `maxBehind` periods behind gives up the slots it missed and goes on
// with the one due now.
#pragma once

#include <chrono>
#include <cstdint>

namespace snapgrab {

class SlotClock {
 public:
  using Clock = std::chrono::steady_clock;

  SlotClock(Clock::time_point start, int fps, int64_t maxBehind)
      : start_(start), period_(std::chrono::nanoseconds(1000000000 / fps)), maxBehind_(maxBehind) {}

  // The slot to fill next, and when it is due.
  int64_t slot() const { return slot_; }
  Clock::time_point due() const { return start_ + slot_ * period_; }
  // Whether a grab at `now` comes a whole period or more after the slot's time.
  bool Late(Clock::time_point now) const { return now >= due() + period_; }
  // Moves past the slot just filled; returns the slots given up as `now`
  // lies too far behind.
  int64_t Next(Clock::time_point now) {
    ++slot_;
    const int64_t behind = (now - due()) / period_;
    if (behind <= maxBehind_) return 0;
    slot_ += behind;
    return behind;
  }
  // The end of the slots gone through: the recording's length.
  Clock::time_point end() const { return due(); }

 private:
  Clock::time_point start_;
  std::chrono::nanoseconds period_;
  int64_t maxBehind_;
  int64_t slot_ = 0;
};

}  // namespace snapgrab
