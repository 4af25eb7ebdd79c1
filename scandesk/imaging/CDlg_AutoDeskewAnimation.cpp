/*
 * Plays a desktop-wide animation of a page turning level and then moving to the page list. The
 * angle, page image and mapped corners must be supplied first, because OnInitDialog works out the
 * page rectangle and draws the opening frame from them. A delayed message then starts
 * RunAnimation, which puts the turn and flight frames into m_frames. The timer takes them one at a
 * time through NextFrame, DrawFrame composes each on m_canvas, and paintEvent copies that to the
 * window. When the frames run out, or there is no page to animate, the dialog ends with IDOK.
 */
#include "imaging/CDlg_AutoDeskewAnimation.h"

#include <QApplication>
#include <cstdio>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <opencv2/imgproc.hpp>

#include "roles/BatchHost.h"
#include "win/messagebox.h"
#include "win/strings.h"

using scandesk::imaging::AnimPoint;
using scandesk::imaging::AnimRect;

namespace {

// printf-style text for the log.
template <class... Args>
std::string Fmt(const char* format, Args... args) {
  char buffer[512];
  // snprintf cuts longer text to 511 characters and still terminates it.
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

constexpr int kFrameMs = 15;
constexpr int kStartDelayMs = 100;
constexpr int kPageWidth = 600;

void Log(BatchHost* main, const std::string& line) {
  if (main) main->WriteLog(win::Utf8ToUtf16(line));
}

// Right and bottom are left plus width and top plus height: a widget 200 wide at screen x 50 gives
// 50 and 250.
AnimRect ScreenRectOf(const QWidget& w) {
  const QPoint p = w.mapToGlobal(QPoint(0, 0));
  return {p.x(), p.y(), p.x() + w.width(), p.y() + w.height()};
}

}  // namespace

CDlg_AutoDeskewAnimation::CDlg_AutoDeskewAnimation(BatchHost* host, QWidget* parent)
    : SkinnedDialog(parent, QSize(100, 100)), m_host(host) {
  m_bDraggable = false;
  m_timer.setInterval(kFrameMs);
  QObject::connect(&m_timer, &QTimer::timeout, this, [this] { NextFrame(); });
}

CDlg_AutoDeskewAnimation::~CDlg_AutoDeskewAnimation() = default;

void CDlg_AutoDeskewAnimation::SetDeskewAngle(float degrees) {
  // The start angle stays as set, while NextFrame moves the current one along with the turn.
  m_fStartAngle = degrees;
  m_fCurAngle = degrees;
}

void CDlg_AutoDeskewAnimation::SetDeskewImage(const cv::Mat& image, const int* corners) {
  (void)corners;
  // An unusable image leaves the previous page in place. If there was none, RunAnimation builds no
  // frames.
  if (image.empty() || image.cols <= 0) return;
  const float scale = static_cast<float>(kPageWidth) / static_cast<float>(image.cols);
  // A page of 2400 x 3300 gets scale 0.25 and becomes 600 x 825. The minimum of 1 keeps an
  // extremely wide image from rounding to height 0, which cv::resize rejects.
  const int height = std::max(1, static_cast<int>(static_cast<float>(image.rows) * scale));
  cv::Mat small;
  cv::resize(image, small, cv::Size(kPageWidth, height), 0, 0, cv::INTER_AREA);
  // Rows are copied one by one: the bitmap's stride never matters, and
  // grey and four-channel pages are turned into BGR on the way.
  cv::Mat bgr;
  if (small.channels() == 1)
    cv::cvtColor(small, bgr, cv::COLOR_GRAY2BGR);
  else if (small.channels() == 4)
    cv::cvtColor(small, bgr, cv::COLOR_BGRA2BGR);
  else if (small.channels() == 3)
    bgr = small;
  else
    return;
  // This format has OpenCV's blue, green, red byte order, so rows can be copied without swapping
  // channels.
  QImage page(kPageWidth, height, QImage::Format_BGR888);
  for (int y = 0; y < height; ++y)
    std::memcpy(page.scanLine(y), bgr.ptr(y), static_cast<size_t>(kPageWidth) * 3);
  m_pageImage = page;
}

void CDlg_AutoDeskewAnimation::GetDeskewPreviewPoint(int srcW, int srcH, const cv::Point corners[4]) {
  // The live picture's rectangle in the camera panel; without a camera
  // panel the main window's client area stands in for it.
  AnimRect display;
  if (BatchHost* main = m_host) {
    if (main->CameraView()) {
      const RECT r = main->CameraPictureRect();
      display = {r.left, r.top, r.right, r.bottom};
    } else if (QWidget* w = main->Window()) {
      display = {0, 0, w->width(), w->height()};
    }
  }
  AnimPoint in[4];
  for (int i = 0; i < 4; ++i) in[i] = {corners[i].x, corners[i].y};
  scandesk::imaging::MapPreviewPoints(display, srcW, srcH, in, m_ptDeskewSrc);
  Log(m_host, Fmt("GetDeskewPreviewPoint--------m_rcDisplay: w:%d  h:%d", display.Width(), display.Height()));
  Log(m_host, Fmt("GetDeskewPreviewPoint--------bmWidth:%d  bmHeight:%d", srcW, srcH));
  // The scales are worked out again for the log only, with 0 standing in when a capture side is
  // not positive, to avoid a division by zero.
  Log(m_host, Fmt("GetDeskewPreviewPoint--------fScalex:%.4f  fScaley:%.4f",
                  srcW > 0 ? static_cast<double>(display.Width()) / srcW : 0.0,
                  srcH > 0 ? static_cast<double>(display.Height()) / srcH : 0.0));
}

AnimRect CDlg_AutoDeskewAnimation::GetImageShowRect() {
  AnimPoint offset;
  if (BatchHost* main = m_host) {
    QWidget* view = main->CameraView();
    QWidget* panel = view ? view : main->Window();
    if (panel) {
      const AnimRect r = ScreenRectOf(*panel);
      // The mapped corners are relative to the panel, so its place inside the dialog has to be
      // added. If the desktop begins at x -1920 and the panel at screen x 100, the offset is 2020.
      offset = {r.left - m_origin.x(), r.top - m_origin.y()};
    }
  }
  m_rcImageShowRectSrc =
      scandesk::imaging::ImageShowRect(m_ptDeskewSrc, offset, m_pageImage.width(), m_pageImage.height());
  const AnimRect& s = m_rcImageShowRectSrc;
  Log(m_host, Fmt("GetImageShowRect()--------- imgW:%d imgH:%d", m_pageImage.width(), m_pageImage.height()));
  Log(m_host, Fmt("GetImageShowRect()---------m_ptDeskewSrc [ 0:%d 1:%d 2:%d 3:%d ]", m_ptDeskewSrc[0].x,
                  m_ptDeskewSrc[0].y, m_ptDeskewSrc[1].x, m_ptDeskewSrc[1].y));
  Log(m_host, Fmt("GetImageShowRect()---------m_rcImageShowRectSrc [ l:%d t:%d w:%d h:%d ]", s.left, s.top,
                  s.Width(), s.Height()));
  return m_rcImageShowRectSrc;
}

void CDlg_AutoDeskewAnimation::SetFlightTarget(const AnimRect& pageList, int pageCount) {
  m_rcPageList = pageList;
  m_nPageCount = pageCount;
  // Keeps RunAnimation from reading the target from the main window. It sets its own target
  // through this method too, so a later run reuses the first one.
  m_bFlightTargetSet = true;
}

void CDlg_AutoDeskewAnimation::InitDlg() {
  // Over the whole desktop, on a snapshot of it; without a screen to grab
  // (offscreen), over the main window's picture.
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect desk = screen ? screen->virtualGeometry() : QRect(0, 0, 800, 600);
  QImage shot;
  if (screen) shot = screen->grabWindow(0, desk.x(), desk.y(), desk.width(), desk.height()).toImage();
  // A grab may come back empty or in another pixel size than the desktop. A plain grey picture
  // then takes its place, with the main window drawn on it if visible.
  if (shot.isNull() || shot.size() != desk.size()) {
    shot = QImage(desk.size(), QImage::Format_RGB32);
    shot.fill(QColor(0x46, 0x46, 0x46));
    if (BatchHost* main = m_host)
      if (QWidget* w = main->Window(); w && w->isVisible()) {
        QPainter p(&shot);
        p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - desk.topLeft(), w->grab());
      }
  }
  setWindowFlag(Qt::FramelessWindowHint);
  setGeometry(desk);
  // Must be set before GetImageShowRect, which subtracts it to turn screen positions into dialog
  // positions.
  m_origin = desk.topLeft();
  GetImageShowRect();
  m_canvas = shot.convertToFormat(QImage::Format_RGB32);
  // A deep copy of the same size and format, so DrawFrame can restore the whole canvas with one
  // memcpy and drawing never alters the snapshot.
  m_background = m_canvas.copy();
  Log(m_host, "InitDlg end");
}

BOOL CDlg_AutoDeskewAnimation::OnInitDialog() {
  Log(m_host, "CDlg_AutoDeskewAnimation OnInitDialog begin");
  InitDlg();
  const AnimRect& r = m_rcImageShowRectSrc;
  // Shows the page at its starting tilt during the delay before the first timed frame.
  DrawFrame(true, m_fCurAngle, QRect(r.left, r.top, r.Width(), r.Height()));
  Log(m_host, "DrawImage end");
  // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
  // before the delay ends.
  QTimer::singleShot(kStartDelayMs, this, [this] { PostMessage(WM_DESKEW_ANIM_RUN, 0, 0); });
  Log(m_host, "CDlg_AutoDeskewAnimation OnInitDialog end");
  return TRUE;
}

void CDlg_AutoDeskewAnimation::DrawFrame(bool rotated, float angle, const QRect& target) {
  if (m_canvas.isNull()) return;
  // Wipes the previous frame; without it the page would leave a trail.
  std::memcpy(m_canvas.bits(), m_background.constBits(), static_cast<size_t>(m_canvas.sizeInBytes()));
  if (!m_pageImage.isNull() && !target.isEmpty()) {
    QPainter p(&m_canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (rotated) {
      // Clockwise for positive degrees about the client centre: the level
      // page lies over the tilted document.
      const QPointF c(m_canvas.width() / 2.0, m_canvas.height() / 2.0);
      p.translate(c);
      p.rotate(angle);
      p.translate(-c);
    }
    p.drawImage(target, m_pageImage);
  }
  ++m_nFrames;
  update();
}

void CDlg_AutoDeskewAnimation::RunAnimation() {
  // Stopping and clearing first lets a run be restarted midway without mixing old and new frames.
  m_timer.stop();
  m_frames.clear();
  m_nextFrame = 0;
  m_anglesDrawn.clear();
  // The list stays empty here, which the WM_DESKEW_ANIM_RUN handler takes as its cue to close.
  if (m_pageImage.isNull()) return;
  const AnimRect& r = m_rcImageShowRectSrc;
  const QRect rect(r.left, r.top, r.Width(), r.Height());
  for (float a : scandesk::imaging::TurnAngles(m_fCurAngle)) m_frames.push_back({true, a, rect});
  if (!m_bFlightTargetSet)
    if (BatchHost* main = m_host) {
      AnimRect l = ScreenRectOf(main->ListWindow());
      // Moves the list's rectangle from screen to dialog coordinates, the ones the page rectangle
      // uses.
      l = {l.left - m_origin.x(), l.top - m_origin.y(), l.right - m_origin.x(), l.bottom - m_origin.y()};
      SetFlightTarget(l, main->GetPageCount());
    }
  for (const auto& s : scandesk::imaging::FlightSteps(r, m_rcPageList, m_nPageCount))
    m_frames.push_back({false, 0, QRect(s.x, s.y, s.width, s.height)});
  m_timer.start();
}

void CDlg_AutoDeskewAnimation::NextFrame() {
  // Tested before drawing, so the last frame stays up for one more interval before the dialog
  // closes.
  if (m_nextFrame >= m_frames.size()) {
    m_timer.stop();
    Close();
    return;
  }
  const Frame& f = m_frames[m_nextFrame++];
  if (f.rotated) {
    m_fCurAngle = f.angle;
    m_anglesDrawn.push_back(f.angle);
  }
  DrawFrame(f.rotated, f.angle, f.target);
  SendMessage(WM_DESKEW_ANIM_REDRAW, 0, 0);
}

void CDlg_AutoDeskewAnimation::Close() {
  m_timer.stop();
  EndDialog(IDOK);
}

LRESULT CDlg_AutoDeskewAnimation::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESKEW_ANIM_RUN:
      RunAnimation();
      if (m_frames.empty()) Close();
      return 0;
    case WM_DESKEW_ANIM_REDRAW:
      // repaint() paints at once, whereas the update() in DrawFrame only queues a paint that Qt
      // may merge with later ones.
      repaint();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    default: return SkinnedDialog::WindowProc(message, wParam, lParam);
  }
}

void CDlg_AutoDeskewAnimation::OnCommand(int id) {
  switch (id) {
    case 1002: RunAnimation(); break;
    case 1003: {
      // The turn has moved the current angle, so it is put back for the next run to start from the
      // full tilt.
      m_fCurAngle = m_fStartAngle;
      m_canvas = m_background.copy();
      update();
      break;
    }
    case 1004: Close(); break;
    case 1005: QTimer::singleShot(kStartDelayMs, this, [this] { PostMessage(WM_DESKEW_ANIM_RUN, 0, 0); }); break;
    default: break;
  }
}

void CDlg_AutoDeskewAnimation::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_canvas.isNull()) p.drawImage(0, 0, m_canvas);
}
