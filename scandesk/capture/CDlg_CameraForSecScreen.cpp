/*
 * Keeps an off-screen buffer for the second monitor and paints from it. The buffer starts with the
 * camera search text, and MirrorCameraView replaces that with the camera view; from then on
 * paintEvent shows the buffer, while before it paints the raw frame given to SetFrame. The loading
 * animation draws into the same buffer: a steady poll notices the busy flag and starts it, then a
 * single-shot timer carries it from frame to frame until the flag drops.
 */
#include "capture/CDlg_CameraForSecScreen.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include "dialogbase/MainUiTexts.h"
#include "config/UiTextTable.h"
#include "controls/SkinImage.h"
#include "controls/core/Geometry.h"
#include "ui/gdi.h"

namespace {

constexpr QRgb kDark = 0xFF464646;

// QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it, hence the
// + 1: an area 100 wide at 0 has right() 99 and is passed as 100.
QRect Fitted(const QRect& area, int w, int h) {
  RECT r{};
  controls::FitRect(area.left(), area.top(), area.right() + 1, area.bottom() + 1, w, h, &r);
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

CDlg_CameraForSecScreen::CDlg_CameraForSecScreen()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_font = ui::CreateFont(ui::PointFont(u"tahoma", 18, FW_NORMAL, false, false, logicalDpiY()));
  m_poll.setInterval(200);
  QObject::connect(&m_poll, &QTimer::timeout, this, [this] { LoadingAnimationThread(); });
  // Frames may have different delays, so the timer fires once and PlayLoadingAnimation starts it
  // again with the next wait.
  m_frameTimer.setSingleShot(true);
  QObject::connect(&m_frameTimer, &QTimer::timeout, this, [this] { PlayLoadingAnimation(); });
}

CDlg_CameraForSecScreen::~CDlg_CameraForSecScreen() = default;

void CDlg_CameraForSecScreen::Create(const RECT& monitor) {
  // The buffer and the poll are set up before the rectangle is tested, so both exist even when the
  // window stays hidden.
  DrawBuffer();
  m_poll.start();
  if (monitor.right <= monitor.left || monitor.bottom <= monitor.top) return;
  setGeometry(monitor.left, monitor.top, monitor.right - monitor.left, monitor.bottom - monitor.top);
  show();
}

void CDlg_CameraForSecScreen::DrawBuffer() {
  // An image of empty size would be null and could not be painted on, so one pixel stands in until
  // the window has a size.
  const QSize s = size().isEmpty() ? QSize(1, 1) : size();
  m_buffer = QImage(s, QImage::Format_RGB32);
  m_buffer.fill(kDark);
  QPainter p(&m_buffer);
  p.setFont(m_font);
  p.setPen(Qt::white);
  ui::DrawText(p, MainUiTexts()[UiTextId::Tooltip_SearchCamera], QRect(QPoint(0, 0), s),
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void CDlg_CameraForSecScreen::resizeEvent(QResizeEvent*) { DrawBuffer(); }

void CDlg_CameraForSecScreen::SetFrame(const QImage& frame) {
  m_frame = frame;
  if (isVisible()) repaint();
}

void CDlg_CameraForSecScreen::MirrorCameraView(const QImage& source, const QRect& sourceRect) {
  if (source.isNull() || m_buffer.isNull() || sourceRect.isEmpty()) return;
  // Nothing here clears this again, so after the first mirrored view paintEvent no longer draws
  // m_frame.
  m_bMirrored = true;
  m_buffer.fill(kDark);
  QPainter p(&m_buffer);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(Fitted(m_buffer.rect(), sourceRect.width(), sourceRect.height()), source, sourceRect);
  p.end();
  update();
}

void CDlg_CameraForSecScreen::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_bMirrored && !m_buffer.isNull()) {
    p.drawImage(0, 0, m_buffer);
    return;
  }
  if (m_frame.isNull() || m_frame.width() == 0) return;
  QImage view(size(), QImage::Format_RGB32);
  view.fill(kDark);
  QPainter v(&view);
  v.drawImage(Fitted(view.rect(), m_frame.width(), m_frame.height()), m_frame);
  v.setPen(QPen(QColor(0, 255, 0), 1, Qt::DashDotLine));
  v.drawLine(0, height() / 2, width(), height() / 2);
  v.drawLine(width() / 2, 0, width() / 2, height());
  v.end();
  p.drawImage(0, 0, view);
}

void CDlg_CameraForSecScreen::LoadingAnimationThread() {
  // The poll only starts a run. While one is playing m_frameTimer drives it, and a second call
  // from here would advance it too early.
  if (m_bPlaying || !m_bBusy || m_buffer.isNull()) return;
  PlayLoadingAnimation();
}

void CDlg_CameraForSecScreen::PlayLoadingAnimation() {
  // The first call of a run loads the frames and falls through to draw one; later calls skip the
  // loading.
  if (!m_bPlaying) {
    Log(u"Draw_GdiPlus() begin");
    m_frames.clear();
    m_delaysCs.clear();
    QImageReader reader(QString::fromStdString(controls::ResolveSkinPath(controls::SkinPath(u"loading\\loading.gif"))));
    for (QImage f = reader.read(); !f.isNull(); f = reader.read()) {
      m_frames.push_back(f);
      // Delays are kept in hundredths of a second and are at least 1: a reported 0 becomes 1 (10
      // ms) and 75 ms becomes 7 (70 ms).
      m_delaysCs.push_back(std::max(reader.nextImageDelay(), 10) / 10);
      if (!reader.canRead()) break;
    }
    if (m_frames.empty()) return;  // nothing to play; polling goes on
    m_bPlaying = true;
    m_nFrame = 0;
    m_animationAt = QPoint((width() - m_frames[0].width()) / 2, (height() - m_frames[0].height()) / 2);
  }
  // The run ends by not starting the timer again. The last frame stays in the buffer until
  // something draws over it, and the next busy spell loads the frames afresh.
  if (!m_bBusy) {
    m_bPlaying = false;
    Log(u"Draw_GdiPlus() end");
    return;
  }
  QPainter p(&m_buffer);
  const QImage& f = m_frames[m_nFrame];
  // The background is restored first, or the previous frame would show through transparent parts
  // of this one.
  p.fillRect(QRect(m_animationAt, f.size()), QColor(kDark));
  p.drawImage(m_animationAt, f);
  p.end();
  update(QRect(m_animationAt, f.size()));
  m_nFrame = (m_nFrame + 1) % static_cast<int>(m_frames.size());
  m_frameTimer.start(m_delaysCs[m_nFrame] * 10);
}
