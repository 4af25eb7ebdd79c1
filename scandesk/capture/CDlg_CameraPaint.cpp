// The camera panel's paint: the composed frame, then the document outline,
// the centre guide, the crop frame and the merge hint over it.
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/CDlg_CameraForSecScreen.h"
#include "config/CAppData.h"
#include "capture/LiveFrame.h"
#include "capture/core/LiveLayout.h"
#include "config/UiTextTable.h"
#include "controls/core/Geometry.h"
#include "ui/gdi.h"

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace

void CDlg_Camera::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The view is rendered to an image only if the second screen can use it; otherwise it is painted
  // straight onto the panel.
  const bool mirror = m_pSecScreen && m_pSecScreen->isVisible() && m_nCameraModel == 1 && !m_frameBuffer.isNull() &&
                      m_nImageWidth > 0;
  if (!mirror) return PaintView(p);
  // The second screen shows what this view shows, overlays included.
  QImage view(size(), QImage::Format_RGB32);
  {
    // The inner scope ends this painter before the finished image is read below.
    QPainter vp(&view);
    PaintView(vp);
  }
  p.drawImage(0, 0, view);
  // A zoomed picture can reach beyond the panel, so it is cut to what is seen: a display from
  // -100, -50 to 900, 650 in an 800 by 600 panel leaves the full 800 by 600. With a smaller
  // picture the empty margin is left out.
  const QRect visible = rect().intersected(ToQRect(m_rcDisplay));
  m_pSecScreen->MirrorCameraView(view, visible);
}

void CDlg_Camera::PaintView(QPainter& p) {
  // Without a camera the last picture gives way to the placeholder.
  if (!HasDevice() || m_nImageWidth == 0 || m_nImageHeight == 0 || m_frameBuffer.isNull()) {
    DrawPlaceholder(p);
    return;
  }
  p.drawImage(0, 0, m_frameBuffer);
  // The frame comes back from the settings during the first paints, then
  // follows the displayed image.
  if (m_nPaintCount < 5) {
    ++m_nPaintCount;
    PlaceCropFrameFromSettings();
  }
  // Zooming and panning change m_rcDisplay, so the tracker is given the current bounds before
  // anything draws from it.
  if (m_tracker.GetPointCount() == 8) m_tracker.SetBounds(m_rcDisplay);
  DrawDocumentOutline(p);
  DrawCenterGuide(p);
  if (m_bCropFrameShown && m_tracker.GetPointCount() == 8) DrawCropOverlay(p);
  DrawMergeHint(p);
  DrawZoomLabel(p);
}

// The detection text needs both a missing device and a host to supply it. A device that has no
// picture yet gets the fixed text, and so does a panel without a host.
std::u16string CDlg_Camera::PlaceholderText() const {
  CameraHost* host = m_host;
  if (HasDevice() || !host) return u"Realtime video";
  return host->UiTexts()[UiTextId::MessageBox_CameraDetect];
}

void CDlg_Camera::DrawPlaceholder(QPainter& p) {
  p.fillRect(rect(), QColor(capture::kLiveBackground));
  p.setFont(m_fontLarge);
  p.setPen(Qt::white);
  ui::DrawText(p, PlaceholderText(), rect(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CDlg_Camera::DrawDocumentOutline(QPainter& p) {
  // The points are measured in an image of m_outlineSize; without that size they cannot be mapped
  // to the screen.
  if (m_outlines.empty() || m_outlineSize.isEmpty()) return;
  p.setPen(QPen(ui::ColorFromRef(kRed), 2, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  for (const capture::Outline& outline : m_outlines) {
    QPolygon polygon;
    for (const cv::Point& c : outline) {
      const POINT s = capture::MapImagePoint(m_rcDisplay, m_outlineSize.width(), m_outlineSize.height(), c.x, c.y);
      polygon << QPoint(s.x, s.y);
    }
    p.drawPolygon(polygon);
  }
}

void CDlg_Camera::DrawCenterGuide(QPainter& p) {
  if (controls::IsRectEmpty(m_rcFit)) return;
  p.setPen(QPen(ui::ColorFromRef(kGreen), 1, Qt::DashDotDotLine));
  // The guide is centred on the fitted rectangle and not on m_rcDisplay, so panning does not move
  // it. A fit from 20 to 500 puts the line at 260.
  const int midY = (m_rcFit.top + m_rcFit.bottom) / 2, midX = (m_rcFit.left + m_rcFit.right) / 2;
  p.drawLine(m_rcFit.left, midY, m_rcFit.right, midY);
  p.drawLine(midX, m_rcFit.top, midX, m_rcFit.bottom);
}

void CDlg_Camera::DrawCropOverlay(QPainter& p) {
  // This must come before points() and the mask and handle rectangles are read, so that they
  // describe the frame as clamped to the current bounds.
  m_tracker.ClampAndLayout();
  const auto& pts = m_tracker.points();
  // The even points are the corners, clockwise from the top left.
  const QPoint tl(pts[0].x, pts[0].y), tr(pts[2].x, pts[2].y), br(pts[4].x, pts[4].y), bl(pts[6].x, pts[6].y);
  const RECT frame = m_tracker.GetFrameRect();
  // Outside the frame the visible image is darkened.
  if (!controls::IsRectEmpty(m_rcFit) && !controls::IsRectEmpty(frame)) {
    const QRect visible = rect().intersected(ToQRect(m_rcDisplay));
    QPainterPath path;
    // Under the odd-even rule an area covered by both polygons counts twice and stays unfilled,
    // which leaves the crop frame as a clear hole in the dark layer.
    path.setFillRule(Qt::OddEvenFill);
    path.addPolygon(QPolygonF(QPolygon({visible.topLeft(), QPoint(visible.right() + 1, visible.top()),
                                        QPoint(visible.right() + 1, visible.bottom() + 1),
                                        QPoint(visible.left(), visible.bottom() + 1), visible.topLeft()})));
    path.addPolygon(QPolygonF(QPolygon({tl, tr, br, bl, tl})));
    p.fillPath(path, QColor(0, 0, 0, 215));
  }
  // The tracker: outline, masks, mask handles, point handles.
  p.setPen(QPen(ui::ColorFromRef(kGreen), 1, Qt::SolidLine));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(QPolygon({tl, tr, br, bl}));
  const int left = m_tracker.GetLeftMaskWidth(), right = m_tracker.GetRightMaskWidth();
  // A QRect built from two points includes both, hence the - 1: a left edge at 100 with a mask 30
  // wide fills 100 to 129. A mask of width 0 gives an empty rectangle and draws nothing.
  p.fillRect(QRect(QPoint(tl.x(), tl.y()), QPoint(tl.x() + left - 1, bl.y() - 1)), Qt::black);
  // The right mask grows inwards from the right edge: an edge at 500 with a width of 20 fills 480
  // to 499.
  p.fillRect(QRect(QPoint(tr.x() - right, tr.y()), QPoint(tr.x() - 1, bl.y() - 1)), Qt::black);
  p.fillRect(ToQRect(m_tracker.LeftMaskHandle()), ui::ColorFromRef(kRed));
  p.fillRect(ToQRect(m_tracker.RightMaskHandle()), ui::ColorFromRef(kRed));
  // The point handles are drawn after the masks so that the black bands do not cover them.
  for (int i = 0; i < 8; ++i) p.fillRect(ToQRect(m_tracker.HandleRect(i)), ui::ColorFromRef(kRed));
  if (!controls::IsRectEmpty(frame)) {
    p.setPen(QPen(ui::ColorFromRef(kGreen), 1, Qt::SolidLine));
    // drawRect with a one-pixel pen covers one pixel more than the given width and height, so both
    // are reduced by 1 to keep the line inside the frame.
    p.drawRect(ToQRect(frame).adjusted(0, 0, -1, -1));
  }
}

void CDlg_Camera::DrawMergeHint(QPainter& p) {
  CameraHost* host = m_host;
  if (controls::IsRectEmpty(m_rcFit) || !host || host->MergeStep() != 1) return;
  // This font only sets the height of the box; the text itself is drawn in m_fontLarge. A line
  // height of 26 gives a box 52 high.
  QFont probe = ui::CreateFont(ui::PointFont(u"tahoma", 16, FW_NORMAL, false, false, logicalDpiY()));
  const int boxHeight = 2 * QFontMetrics(probe).height();
  p.setFont(m_fontLarge);
  p.setPen(ui::ColorFromRef(kGreen));
  const QRect box(m_rcFit.left, m_rcFit.top, m_rcFit.right - m_rcFit.left, boxHeight);
  ui::DrawText(p, host->UiTexts()[UiTextId::CameraSetting_ImageMerge_tooltip], box, DT_LEFT | DT_SINGLELINE);
}
