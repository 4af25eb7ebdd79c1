/*
 * Shows a view in its window and turns mouse, wheel and key input into calls on that view.
 * Painting works from one snapshot, which MappingFor turns into a scale and offset; the same
 * mapping, run backwards, takes mouse points to page pixels. A press picks a kind of drag from the
 * current mode, moves pan the page, feed the curves or stretch a rubber band, and the release
 * hands a finished shape or frame to the view. The view answers a visible change with a posted
 * message, on which WindowProc syncs the placement and repaints.
 */
#include "pageview/view/PageViewWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "pageview/view/PageView.h"

namespace pageview {
namespace {

const QColor kBackground(0x46, 0x46, 0x46);
const QColor kSelection(0x1E, 0x90, 0xFF);
const QColor kCurveLine(0xFF, 0xA0, 0x00);
const QColor kCurveDot(0x00, 0x78, 0xFF);
constexpr double kZoomStep = 1.25;

// Borrows the matrix's pixels without a copy, so the result must not outlive the matrix; that is
// why scaled_ has scaledPage_ kept beside it.
QImage Wrap(const cv::Mat& bgr) {
  return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<int>(bgr.step), QImage::Format_BGR888);
}

}  // namespace

PageViewWidget::PageViewWidget(QWidget* parent, std::shared_ptr<View> view, HWND parentHwnd)
    : QWidget(parent), ui::MessageTarget(this), view_(std::move(view)), parentHwnd_(parentHwnd) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(false);
  // Placement is applied before attaching; AttachWindow then requests a first update, which picks
  // up what changed while there was no window.
  SyncFromView();
  view_->AttachWindow(GetSafeHwnd());
}

void PageViewWidget::SyncFromView() {
  const QRect r = view_->Placement();
  if (geometry() != r) setGeometry(r);
  const bool shown = view_->Shown();
  if (shown && isHidden())
    show();
  else if (!shown && !isHidden())
    hide();
}

LRESULT PageViewWidget::WindowProc(UINT message, WPARAM, LPARAM) {
  if (message == kViewChangedMessage) {
    view_->UpdateSeen();
    SyncFromView();
    update();
  } else if (message == kViewDestroyMessage) {
    hide();
    // Deletion waits for the event loop, because this object is still running its own WindowProc.
    deleteLater();
  }
  return 0;
}

// A 1000 x 2000 page fitted into an 800 x 600 window gets scale min(0.8, 0.3) = 0.3 and offset
// (250, 0). Unfitted at scale 1 with centre (500, 1000), the offset is (-100, -700), so the centre
// lands mid-window. An axis on which the page is smaller than the window is centred regardless of
// the pan.
PageViewWidget::Mapping PageViewWidget::MappingFor(const ViewSnapshot& s) const {
  Mapping m;
  if (s.image.empty()) return m;
  const double w = width(), h = height();
  const double pw = s.image.cols, ph = s.image.rows;
  m.scale = s.fit ? std::min(w / pw, h / ph) : s.scale;
  // A window of zero width or height would fit at scale 0, and ToPage divides by the scale.
  if (m.scale <= 0) m.scale = 1;
  double ox = w / 2 - s.centre.x * m.scale, oy = h / 2 - s.centre.y * m.scale;
  if (s.fit || pw * m.scale <= w) ox = (w - pw * m.scale) / 2;
  if (s.fit || ph * m.scale <= h) oy = (h - ph * m.scale) / 2;
  m.offset = QPointF(ox, oy);
  return m;
}

cv::Point2d PageViewWidget::ToPage(const QPointF& p) const {
  const Mapping m = MappingFor(view_->Snapshot());
  return cv::Point2d((p.x() - m.offset.x()) / m.scale, (p.y() - m.offset.y()) / m.scale);
}

QPointF PageViewWidget::ToWindow(const cv::Point2d& p) const {
  const Mapping m = MappingFor(view_->Snapshot());
  return QPointF(p.x * m.scale + m.offset.x(), p.y * m.scale + m.offset.y());
}

const QImage& PageViewWidget::Scaled(const ViewSnapshot& s, const Mapping& m) {
  const QSize size(std::max(1, static_cast<int>(std::lround(s.image.cols * m.scale))),
                   std::max(1, static_cast<int>(std::lround(s.image.rows * m.scale))));
  // The page version and the target size together key the cache, so repaints during a drag reuse
  // the scaled page; panning alters neither.
  if (scaledVersion_ != s.version || scaledSize_ != size) {
    // Area averaging keeps a reduced page readable and is far quicker than
    // smooth scaling of a 16 MP image.
    cv::resize(s.image, scaledPage_, cv::Size(size.width(), size.height()), 0, 0, cv::INTER_AREA);
    scaled_ = Wrap(scaledPage_);
    scaledVersion_ = s.version;
    scaledSize_ = size;
  }
  return scaled_;
}

void PageViewWidget::paintEvent(QPaintEvent*) {
  // One snapshot serves the whole paint, so page, overlay, frame and curves belong together even
  // if another thread edits the view meanwhile.
  const ViewSnapshot s = view_->Snapshot();
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  if (!s.image.empty()) {
    const Mapping m = MappingFor(s);
    const QRectF target(m.offset, QSizeF(s.image.cols * m.scale, s.image.rows * m.scale));
    if (m.scale < 1) {
      p.drawImage(target.topLeft(), Scaled(s, m));
    } else {
      // Smoothing is used from 1 up to below 2; from 2 on the page's pixels show as sharp squares.
      p.setRenderHint(QPainter::SmoothPixmapTransform, m.scale < 2);
      p.drawImage(target, Wrap(s.image));
    }
    if (!s.watermark.image.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      const QRectF at(m.offset + QPointF(s.watermark.origin) * m.scale,
                      QSizeF(s.watermark.image.size()) * m.scale);
      p.drawImage(at, s.watermark.image);
    }
    // Uses the mapping of this paint; the ToWindow method would take a fresh snapshot that might
    // not match it.
    auto toWindow = [&](const cv::Point2d& pt) { return QPointF(pt.x * m.scale, pt.y * m.scale) + m.offset; };
    // Frames are drawn dark under a white dash so they show on any page.
    auto drawFrame = [&p](const QRectF& r) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(Qt::black, 1));
      p.drawRect(r);
      p.setPen(QPen(Qt::white, 1, Qt::DashLine));
      p.drawRect(r);
    };
    if (!s.frame.empty()) drawFrame(QRectF(toWindow(s.frame.tl()), toWindow(s.frame.br())));
    // Curves: a line through the dots, each dot a ring.
    for (const auto& curve : s.curves) {
      QPolygonF line;
      for (const cv::Point2f& d : curve) line << toWindow(cv::Point2d(d.x, d.y));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(kCurveLine, 2));
      p.drawPolyline(line);
      p.setPen(Qt::NoPen);
      p.setBrush(kCurveDot);
      for (const QPointF& d : line) p.drawEllipse(d, 4, 4);
    }
    if (drag_ == Drag::kShape || drag_ == Drag::kFrame) {
      const QRectF band = QRectF(dragStart_, dragLast_).normalized();
      if (drag_ == Drag::kShape) {
        const COLORREF c = s.annotate.colour;
        p.setPen(QPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)), s.annotate.size));
        if (s.annotate.shape == 6)
          p.drawEllipse(band);
        else
          p.drawRect(band);
      } else {
        drawFrame(band);
      }
    }
  }
  if (s.selFrame) {
    p.setPen(QPen(kSelection, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void PageViewWidget::Tell(UINT message) const {
  ui::SendMessage(parentHwnd_, message, static_cast<WPARAM>(view_->index()), 0);
}

void PageViewWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    Tell(WM_PAGEVIEW_SELECT);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const ViewMode mode = view_->Mode();
  dragStart_ = dragLast_ = event->localPos();
  if (mode == ViewMode::kCurve) {
    // Dots are picked within a few screen pixels, whatever the zoom.
    const double scale = MappingFor(view_->Snapshot()).scale;
    const cv::Point2d at = ToPage(dragStart_);
    drag_ = Drag::kCurve;
    // The 8 pixel reach on screen becomes page pixels: at scale 0.25 it is 32.
    if (view_->Curves().Press(cv::Point2f(float(at.x), float(at.y)), float(8.0 / scale))) view_->CurvesChanged();
  } else if (mode == ViewMode::kAnnotate)
    drag_ = Drag::kShape;
  else if (mode == ViewMode::kCrop || mode == ViewMode::kAIFill || mode == ViewMode::kFillHole)
    drag_ = Drag::kFrame;
  else
    drag_ = Drag::kPan;
  Tell(WM_PAGEVIEW_ACTIVATE);
}

void PageViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::kNone) return;
  const QPointF pos = event->localPos();
  if (drag_ == Drag::kCurve) {
    const cv::Point2d at = ToPage(pos);
    if (view_->Curves().Drag(cv::Point2f(float(at.x), float(at.y)))) view_->CurvesChanged();
  } else if (drag_ == Drag::kPan) {
    const Mapping m = MappingFor(view_->Snapshot());
    // Window movement divided by the scale is page movement: 30 pixels at scale 0.5 pan by 60 page
    // pixels.
    const QPointF d = (pos - dragLast_) / m.scale;
    view_->Pan(cv::Point2d(d.x(), d.y()), cv::Size(width(), height()));
  }
  dragLast_ = pos;
  update();
}

void PageViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::kNone) return;
  const Drag drag = drag_;
  drag_ = Drag::kNone;
  dragLast_ = event->localPos();
  if (drag == Drag::kCurve) {
    view_->Curves().Release();
    return;
  }
  update();
  const cv::Point2d a = ToPage(dragStart_), b = ToPage(dragLast_);
  const cv::Point pa(static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)));
  const cv::Point pb(static_cast<int>(std::lround(b.x)), static_cast<int>(std::lround(b.y)));
  if (drag == Drag::kShape) {
    const ViewSnapshot s = view_->Snapshot();
    const double scale = MappingFor(s).scale;
    // The shape keeps the thickness of its preview: size 3 at scale 0.25 is drawn 12 page pixels
    // wide.
    const int width = std::max(1, static_cast<int>(std::lround(s.annotate.size / scale)));
    if (view_->DrawShape(pa, pb, width)) Tell(WM_PAGEVIEW_ACTIVATE);
  } else if (drag == Drag::kFrame) {
    const cv::Rect frame(cv::Point(std::min(pa.x, pb.x), std::min(pa.y, pb.y)),
                         cv::Point(std::max(pa.x, pb.x), std::max(pa.y, pb.y)));
    // Anything smaller counts as a click and leaves the present frame in place.
    if (frame.width >= 3 && frame.height >= 3) {
      view_->SetFrame(frame);
      Tell(WM_PAGEVIEW_ACTIVATE);
    }
  }
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it starts
// no drag and sends no activation.
void PageViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Tell(WM_PAGEVIEW_DBLCLK);
}

void PageViewWidget::HandleInput(QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    // Only the sign of the wheel movement counts, so a vertical wheel event zooms by one step
    // whatever its size.
    if (delta != 0) view_->Zoom(delta > 0 ? kZoomStep : 1 / kZoomStep, cv::Size(width(), height()));
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_PageUp) Tell(WM_PAGEVIEW_PREV_PAGE);
    if (key == Qt::Key_PageDown) Tell(WM_PAGEVIEW_NEXT_PAGE);
  }
  // Every event is accepted, used or not, so Qt does not pass it on to the parent widget.
  event->accept();
}

void PageViewWidget::wheelEvent(QWheelEvent* event) { HandleInput(event); }

void PageViewWidget::keyPressEvent(QKeyEvent* event) { HandleInput(event); }

}  // namespace pageview
