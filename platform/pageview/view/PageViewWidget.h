// The window of one view: paints the view's snapshot (page, watermark
// overlay, mode frame, selection frame), turns mouse input into the edit
// modes' drawing and frames, and tells the parent window of presses,
// double clicks and page keys. Lives on the GUI thread; the view's other
// callers reach it only through posted messages.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <memory>
#include <opencv2/core.hpp>

#include "pageview/view/View.h"
#include "ui/message.h"

namespace pageview {

// Removes the window (posted by PageView_Exit).
inline constexpr UINT kViewDestroyMessage = 0x8000 + 0x2B2;

class PageViewWidget final : public QWidget, public ui::MessageTarget {
 public:
  PageViewWidget(QWidget* parent, std::shared_ptr<View> view, HWND parentHwnd);

  // Key and wheel input, also when the program's message filter hands it
  // over first.
  void HandleInput(QEvent* event);
  // Placement and visibility from the view's state.
  void SyncFromView();

  // Page point shown at a window point, and back.
  cv::Point2d ToPage(const QPointF& p) const;
  QPointF ToWindow(const cv::Point2d& p) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Mapping {
    double scale = 1;
    QPointF offset;  // window = page * scale + offset
  };
  enum class Drag { kNone, kPan, kShape, kFrame, kCurve };

  Mapping MappingFor(const ViewSnapshot& s) const;
  void Tell(UINT message) const;
  const QImage& Scaled(const ViewSnapshot& s, const Mapping& m);

  std::shared_ptr<View> view_;
  HWND parentHwnd_;
  Drag drag_ = Drag::kNone;
  QPointF dragStart_, dragLast_;
  // The page scaled for the window, for fitted and reduced display.
  QImage scaled_;
  cv::Mat scaledPage_;
  uint64_t scaledVersion_ = 0;
  QSize scaledSize_;
};

}  // namespace pageview
