#include "pageview/passes/PageTurn.h"

#include <algorithm>
#include <mutex>
#include <opencv2/imgproc.hpp>

#include "pageview/passes/PageViewPasses.h"

namespace pageview {
namespace {

constexpr int kSmallWidth = 160;
// A pixel of the small copy moved when it changed by more than this.
constexpr int kPixelDelta = 18;
// Motion: this share of the picture moved between two snapshots.
constexpr double kMotionShare = 0.03;
// A new page: this share differs from the page before the turn.
constexpr double kChangeShare = 0.04;
// Still snapshots needed before a page counts as lying at rest.
constexpr int kStillSnapshots = 3;

// Grey, reduced to about kSmallWidth columns and scaled to a mean of 128,
// so that a lamp's flicker does not read as motion.
bool Shrink(const cv::Mat& src, cv::Mat* out) {
  if (src.empty() || src.depth() != CV_8U) return false;
  const int channels = src.channels();
  if (channels != 1 && channels != 3 && channels != 4) return false;
  // A sparse pick of pixels first (a 16 MP snapshot is read only in part),
  // then area averaging of 4 x 4 picks, which still evens out sensor noise.
  cv::Mat picked = src;
  const int pick = std::max(1, src.cols / (kSmallWidth * 4));
  if (pick > 1) cv::resize(src, picked, cv::Size(src.cols / pick, src.rows / pick), 0, 0, cv::INTER_NEAREST);
  const int factor = std::max(1, picked.cols / kSmallWidth);
  cv::Mat small;
  if (factor > 1)
    cv::resize(picked, small, cv::Size(picked.cols / factor, picked.rows / factor), 0, 0, cv::INTER_AREA);
  else
    small = picked;
  cv::Mat grey;
  if (channels == 3)
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
  else if (channels == 4)
    cv::cvtColor(small, grey, cv::COLOR_BGRA2GRAY);
  else
    grey = small.clone();
  cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
  const double mean = std::max(1.0, cv::mean(grey)[0]);
  grey.convertTo(*out, CV_8U, 128.0 / mean);
  return true;
}

double ChangedShare(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size()) return 1.0;
  cv::Mat diff;
  cv::absdiff(a, b, diff);
  return static_cast<double>(cv::countNonZero(diff > kPixelDelta)) / static_cast<double>(diff.total());
}

}  // namespace

PageTurnResult PageTurnDetector::Feed(const cv::Mat& snapshot) {
  PageTurnResult r;
  cv::Mat small;
  if (!Shrink(snapshot, &small)) {
    r.turning = state_ == State::kTurning;
    return r;
  }
  if (state_ == State::kEmpty || previous_.size() != small.size()) {
    previous_ = small;
    resting_ = small;
    state_ = State::kStill;
    stillCount_ = kStillSnapshots;
    return r;
  }
  r.moved = static_cast<float>(ChangedShare(previous_, small));
  previous_ = small;
  const bool moving = r.moved > kMotionShare;
  if (state_ == State::kStill) {
    if (moving) {
      state_ = State::kTurning;
      stillCount_ = 0;
    } else {
      resting_ = small;  // follows slow drifts of the light
    }
  } else if (moving) {
    stillCount_ = 0;
  } else if (++stillCount_ >= kStillSnapshots) {
    state_ = State::kStill;
    r.fire = ChangedShare(resting_, small) > kChangeShare;
    resting_ = small;
  }
  r.turning = state_ == State::kTurning;
  return r;
}

void PageTurnDetector::Reset() {
  state_ = State::kEmpty;
  previous_.release();
  resting_.release();
  stillCount_ = 0;
}

}  // namespace pageview

namespace {
// One detector for the automatic page scan: its worker feeds it while the
// UI thread may reset it.
std::mutex g_mutex;
pageview::PageTurnDetector g_detector;
}  // namespace

int PageView_AutoPage(const cv::Mat* image, BYTE* turning, float* value, int reset) {
  std::lock_guard lock(g_mutex);
  if (reset) g_detector.Reset();
  pageview::PageTurnResult r;
  if (image != nullptr && !image->empty()) r = g_detector.Feed(*image);
  if (turning) *turning = r.turning ? 1 : 0;
  if (value) *value = r.moved;
  return r.fire ? 1 : 0;
}
