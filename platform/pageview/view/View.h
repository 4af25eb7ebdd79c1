// One view's state: the loaded page, the edited image, the display scale,
// the edit mode with its frame and settings, and the watermark overlay.
// Every member function takes the view's lock; image work on large pages
// runs outside it, on the calling thread. The window (PageViewWidget) reads
// a snapshot for painting and is told of changes through posted messages.
#pragma once

#include <QRect>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>

#include "pageview/passes/ImageFile.h"
#include "pageview/view/CurveModel.h"
#include "pageview/view/Watermark.h"
#include "win/types.h"

namespace pageview {

enum class ViewMode { kNone, kCurve, kAnnotate, kCrop, kRotate, kAIFill, kFillHole, kWatermark };

struct AnnotateStyle {
  int shape = 5;  // 5 rectangle, 6 ellipse
  int size = 3;
  COLORREF colour = 0x0000FF;
};

// What the window needs to paint, copied under the lock (images shared).
struct ViewSnapshot {
  cv::Mat image;  // BGR, may be empty
  uint64_t version = 0;
  WatermarkPatch watermark;
  bool fit = true;
  double scale = 1;
  cv::Point2d centre;  // page point at the window's centre when not fitted
  ViewMode mode = ViewMode::kNone;
  cv::Rect frame;  // crop, fill or hole frame on the page; empty for none
  bool selFrame = false;
  bool annotating = false;
  AnnotateStyle annotate;
  std::vector<CurveModel::Curve> curves;  // shown while in curve mode
};

class View {
 public:
  explicit View(int index) : index_(index) {}

  int index() const { return index_; }
  ViewSnapshot Snapshot() const;

  // Window placement, applied by the window.
  void SetPlacement(const QRect& rect);
  void SetShown(bool shown);
  void SetSelFrame(bool draw);
  QRect Placement() const;
  bool Shown() const;

  int SetImage(const std::string& path);
  void Clear();

  void Fit();
  void ActualSize();
  void Zoom(double factor, const cv::Size& window);
  void Pan(const cv::Point2d& pageDelta, const cv::Size& window);

  void ShowSource();
  void BackToSource();
  cv::Mat CurrentImage() const;
  // The loaded page's resolution stamp, which its edits keep.
  Resolution CurrentResolution() const;
  int SaveAs(const std::string& path) const;

  ViewMode Mode() const;
  void ExitMode();
  // Enters `mode`, or leaves it when it is the mode already (toggle).
  void ToggleMode(ViewMode mode);
  void EnterMode(ViewMode mode);
  void LeaveMode(ViewMode mode);

  void StartAnnotate();
  void EndAnnotate();
  void SetAnnotateStyle(int shape, int size, COLORREF colour);
  // Draws the shape between two page points with a line width of `lineWidth`
  // page pixels; false outside annotation.
  bool DrawShape(const cv::Point& a, const cv::Point& b, int lineWidth);
  bool HasDoneFill() const;
  void SetHasDoneFill(bool done);

  // The frame of crop, fill and hole modes, clipped to the page.
  void SetFrame(const cv::Rect& frame);
  void ResetFrame();
  int Crop();
  int Rotate(float degrees);
  int InpaintFrame();
  void SetHoleType(int type);
  int FillHoles(int radius);

  int Enhance(int saturation, int contrast, int sharpen);
  int RemoveBackground(int threshold);

  // The operator's curves of the loaded page; they stay when curve mode is
  // left and go when another page is loaded.
  CurveModel& Curves() { return curves_; }
  // The page the view loaded (not the edits), for the flatten's curves.
  cv::Size LoadedSize() const;
  // Tells the window that the curves changed.
  void CurvesChanged() { Changed(); }

  void DrawWatermark(const WatermarkStyle& style);
  void BurnWatermark();
  void DropWatermark();

  // The window's message handle; changes are posted to it.
  void AttachWindow(HWND hwnd);
  HWND Window() const { return window_.load(); }
  // Marks the pending update as seen (called by the window).
  void UpdateSeen() { updatePending_.store(false); }

 private:
  // Each takes the lock itself.
  void Changed();
  // Under the lock: replaces the edited image.
  void SetCurrentLocked(cv::Mat image);
  cv::Rect DefaultFrameLocked(ViewMode mode) const;
  // A frame of the current mode and image; empty when there is none.
  cv::Rect FrameLocked() const;

  const int index_;
  CurveModel curves_;  // locks itself
  mutable std::mutex mutex_;
  std::string path_;  // of the loaded page
  cv::Mat loaded_;
  Resolution resolution_;
  cv::Mat current_;
  uint64_t version_ = 1;
  bool fit_ = true;
  double scale_ = 1;
  cv::Point2d centre_;
  ViewMode mode_ = ViewMode::kNone;
  cv::Rect frame_;
  AnnotateStyle annotate_;
  bool hasDoneFill_ = false;
  int holeType_ = 0;
  float lastAngle_ = 0;  // the last angle asked for
  float baseAngle_ = 0;  // the angle in force when the page was loaded
  WatermarkStyle watermarkStyle_;
  bool watermarkOn_ = false;
  WatermarkPatch watermark_;
  QRect placement_{0, 0, 1, 1};
  bool shown_ = true;
  bool selFrame_ = false;
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> updatePending_{false};
};

// Message the window gets when the view changed.
inline constexpr UINT kViewChangedMessage = 0x8000 + 0x2B1;

}  // namespace pageview
