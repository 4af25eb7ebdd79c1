// Page-turn detection on live snapshots, for the automatic page scan: the
// detector watches a small, brightness-normalised copy of each snapshot,
// notices motion over a good part of the picture (a page or a hand turning
// it), and reports once when the picture is still again and differs from
// the page that lay there before. Camera noise is averaged away by the
// downscaling, flicker by the brightness normalisation; a hand that comes
// and goes without turning the page leaves the same page behind and
// reports nothing.
#pragma once

#include <opencv2/core.hpp>

namespace pageview {

struct PageTurnResult {
  bool fire = false;     // a turned page has come to rest
  bool turning = false;  // motion is being seen
  float moved = 0;       // share of the picture that moved since the last snapshot
};

class PageTurnDetector {
 public:
  // Snapshots with one, three or four 8-bit channels, at any interval.
  PageTurnResult Feed(const cv::Mat& snapshot);
  void Reset();

 private:
  enum class State { kEmpty, kStill, kTurning };
  State state_ = State::kEmpty;
  cv::Mat previous_;  // last snapshot, small and normalised
  cv::Mat resting_;   // the page that lay still before the turn
  int stillCount_ = 0;
};

}  // namespace pageview
