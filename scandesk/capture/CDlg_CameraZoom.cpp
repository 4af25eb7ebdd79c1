// The camera panel's zoom: steps about the mouse cursor, the wheel, the
// zoom label and its timer.
#include <QCursor>
#include <QPainter>
#include <QWheelEvent>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/LiveFrame.h"
#include "capture/core/LiveLayout.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"

void CDlg_Camera::ZoomStep(bool in) {
  // Until an image size is known there is nothing to scale, so neither the zoom nor the label
  // changes.
  if (m_nImageWidth == 0 || m_nImageHeight == 0) return;
  const QPoint c = mapFromGlobal(QCursor::pos());
  m_zoomLabel.Show();
  m_dZoom = capture::NextZoom(m_dZoom, in);
  // The label is already showing here, so a step that leaves the zoom unchanged still displays the
  // current percentage but skips the recomposing.
  if (m_dZoom == m_dLastZoom) return;
  m_dLastZoom = m_dZoom;
  const RECT client{0, 0, width(), height()};
  // The new zoom goes in together with the old display rectangle and the cursor point, so
  // m_rcDisplay must not be touched before this call.
  m_rcDisplay = capture::ZoomDisplayAbout(client, m_nImageWidth, m_nImageHeight, m_dZoom, m_rcDisplay, {c.x(), c.y()});
  if (!m_frame.isNull()) capture::ComposeFrame(m_frame, size(), m_rcDisplay, m_frameBuffer);
  update();
}

void CDlg_Camera::SetZoomFromSlider(double zoom) {
  m_dZoom = zoom;
  m_zoomLabel.Show();
  update();
}

void CDlg_Camera::wheelEvent(QWheelEvent* e) {
  const QPoint c = mapFromGlobal(QCursor::pos());
  // A cursor left of or above the panel has a negative coordinate and does not zoom.
  if (c.x() >= 0 && c.y() >= 0) {
    ZoomStep(e->angleDelta().y() >= 0);
    if (CameraHost* host = m_host) host->FollowCameraZoom(m_dZoom);
  }
  ChildPanel::wheelEvent(e);
}

void CDlg_Camera::OnZoomTimer() {
  if (m_zoomLabel.Tick()) update();
}

void CDlg_Camera::DrawZoomLabel(QPainter& p) {
  if (!m_zoomLabel.shown || m_nImageWidth == 0) return;
  const QPoint mid = rect().center();
  // Loaded at the first draw and kept; if loading fails, the text is drawn without a background.
  if (m_imgZoomLabel.isNull()) m_imgZoomLabel = controls::LoadSkinImage(u"PNG\\162.png");
  if (!m_imgZoomLabel.isNull()) p.drawImage(QRect(mid.x() - 60, mid.y() - 15, 120, 30), m_imgZoomLabel);
  p.setFont(m_fontZoom);
  p.setPen(Qt::white);
  // A zoom of 1.25 reads "125.0%".
  const std::u16string text = QString::asprintf("%.1f%%", m_dZoom * 100).toStdU16String();
  ui::DrawText(p, text, QRect(mid.x() - 37, mid.y() - 16, 75, 33), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
