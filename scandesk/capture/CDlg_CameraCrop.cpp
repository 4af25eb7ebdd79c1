// The camera panel's crop frame: placing it, the mouse, and its rectangle
// in the settings.
#include <QMouseEvent>
#include <QString>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/LiveFrame.h"
#include "capture/core/LiveLayout.h"
#include "config/StoreBooks.h"
#include "config/AppSettings.h"
#include "controls/core/Geometry.h"

namespace {

// Surrounding blanks are ignored. Text that is not wholly an integer gives 0, so "12.5" becomes 0
// and not 12.
int ToInt(const std::u16string& s) {
  bool ok = false;
  const int v = QString::fromStdU16String(s).trimmed().toInt(&ok);
  return ok ? v : 0;
}

std::u16string Decimal(int v) { return QString::number(v).toStdU16String(); }

// Takes the tracker's hit code. Codes four apart from 2 to 8 share a cursor, so 2 and 6 get the
// same diagonal. An unlisted code, 0 included, gives the plain arrow.
Qt::CursorShape CursorFor(int hit) {
  switch (hit) {
    case 1: return Qt::SizeAllCursor;
    case 2: case 6: return Qt::SizeFDiagCursor;
    case 3: case 7: return Qt::SizeVerCursor;
    case 4: case 8: return Qt::SizeBDiagCursor;
    case 5: case 9: case 10: case 11: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

void CDlg_Camera::ResetCropFrame() {
  // With no fitted picture there is nothing to measure from, so the tracker keeps the frame it
  // has.
  if (controls::IsRectEmpty(m_rcFit)) return;
  // The default frame lies 50 pixels inside the fitted picture on each side: a fit of 0, 0, 640,
  // 480 gives 50, 50, 590, 430.
  const RECT f{m_rcFit.left + 50, m_rcFit.top + 50, m_rcFit.right - 50, m_rcFit.bottom - 50};
  m_tracker.SetFrame(f, m_rcFit);
}

void CDlg_Camera::ToggleCropFrame() {
  m_bCropFrameShown = !m_bCropFrameShown;
  update();
}

void CDlg_Camera::PlaceCropFrameFromSettings() {
  CameraHost* host = m_host;
  if (!host) return;
  const AppSettings& s = host->Settings();
  const RECT saved{ToInt(s.Left), ToInt(s.Top), ToInt(s.Right), ToInt(s.Bottom)};
  // Missing or unreadable fields come back from ToInt as 0. Four of them make an empty rectangle,
  // which is taken as "nothing saved" and gets the default frame.
  if (controls::IsRectEmpty(saved)) {
    ResetCropFrame();
  } else if (!controls::IsRectEmpty(m_rcFit)) {
    m_tracker.SetFrame(saved, m_rcFit);
  }
}

void CDlg_Camera::SaveCropFrameToSettings() {
  CameraHost* host = m_host;
  if (!host) return;
  const RECT f = m_tracker.GetFrameRect();
  AppSettings& s = host->Settings();
  s.Left = Decimal(f.left);
  s.Top = Decimal(f.top);
  s.Right = Decimal(f.right);
  s.Bottom = Decimal(f.bottom);
}

void CDlg_Camera::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return ChildPanel::mousePressEvent(e);
  // The first move measures its delta from this point, so it must be set on the press.
  m_lastPoint = e->pos();
  const POINT pt{e->pos().x(), e->pos().y()};
  m_bDownOnImage = controls::PtInRect(m_rcDisplay, pt);
  // The part grabbed here stays in force for the whole drag; later moves test the pointer again
  // for the cursor only. With the frame hidden the code stays 0, and the drag pans the picture
  // instead.
  if (m_bCropFrameShown && m_tracker.GetPointCount() == 8) m_nDragHit = m_tracker.HitTest(pt.x, pt.y);
}

void CDlg_Camera::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->pos();
  if (m_tracker.GetPointCount() == 8) setCursor(CursorFor(m_tracker.HitTest(pos.x(), pos.y())));
  if (!hasFocus()) setFocus();
  if (!(e->buttons() & Qt::LeftButton) || m_nImageWidth == 0 || !m_bDownOnImage) return;
  const QPoint delta = pos - m_lastPoint;
  // The reference point moves along with the pointer, so each delta is one step and not the
  // distance since the press.
  m_lastPoint = pos;
  if (m_nDragHit != 0 && m_tracker.GetPointCount() == 8 && m_bCropFrameShown) {
    m_tracker.Drag(m_nDragHit, delta.x(), delta.y(), pos.x(), pos.y());
    // The record follows every step; the file is written once, at release.
    SaveCropFrameToSettings();
    m_bCropDragged = true;
  } else if (m_nDragHit == 0) {
    // Panning a zoomed picture.
    const RECT client{0, 0, width(), height()};
    m_rcDisplay = capture::PanDisplay(client, m_rcDisplay, delta.x(), delta.y());
    // Painting copies m_frameBuffer, so it is composed again here for the pan to show without
    // waiting for another camera frame.
    if (!m_frame.isNull()) capture::ComposeFrame(m_frame, size(), m_rcDisplay, m_frameBuffer);
  }
  repaint();
}

void CDlg_Camera::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return ChildPanel::mouseReleaseEvent(e);
  m_nDragHit = 0;
  m_bDownOnImage = false;
  // A plain click sets no flag and so causes no write.
  if (m_bCropDragged) {
    m_bCropDragged = false;
    if (CameraHost* host = m_host) host->Store().SaveAll();
  }
}
