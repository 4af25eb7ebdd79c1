/*
 * Shows a camera's live picture and turns button clicks, mouse input and device events into
 * changes of a view matrix, a turn count and the current device. Device events are queued to
 * onDeviceEvent, which opens or releases cameras and lets tryPreview pick a size and start the
 * preview. Frames enter through previewFrameCallback, are converted outside the lock, swapped into
 * m_frame and painted after sgn_frame. The slots that need a camera test m_currentDevice, where 0
 * means that none previews. The destructor cuts off device events, then ends recordings and the
 * preview, and releases the handles last.
 */
#include "view/QVideoView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "app/Messages.h"
#include "camera/CameraRuntime.h"
#include "compare/QImageCompare.h"
#include "recording/DotWidget.h"
#include "recording/QScreenRecRect.h"
#include "recording/RecordingCalls.h"
#include "settings/settingsStore.h"
#include "view/QViewBar.h"
#include "view/ViewTransform.h"
#include "watermark/QWaterMarkWidget.h"

using lumicast::Runtime;

namespace {
// The preview's largest frame: 1600 x 1200 passes, 1920 x 1080 does not.
constexpr long long kMaxPreviewPixels = 1920000;
// Cameras present at the start arrive from the runtime's thread within
// this time; only then does the view say that there is none.
constexpr int kArrivalGraceMs = 500;
}  // namespace

QVideoView::QVideoView(QWidget* parent) : Annotation(parent) {
  QSettings* s = settingsStore();
  m_showRect = s->value("showRect", QRect(0, 0, -1, -1)).toRect();
  m_matrix = lumicast::ReadMatrix("matrix", QMatrix(0.8, 0, 0, 0.8, 10, 0));
  // Without a stored matrix the 0.8 scale above serves only until view_frame fits the first
  // picture.
  m_fitFirstPicture = !s->contains("matrix");
  // This is the address, not a copy, so every later zoom or pan is seen through m_pMatrix too.
  m_pMatrix = &m_matrix;
  // The rotate slots write the key in this same spelling; all three places must agree for a turn
  // to survive a restart.
  m_quarterTurns = s->value("ratote", 0).toInt();

  m_pViewBar = new QViewBar(this);
  m_pViewBar->hide();
  m_pDot = new DotWidget(this);
  m_pDot->hide();
  m_pViewBar->videoEdit->hide();

  m_pToolBar->finishButton()->hide();
  m_pToolBar->hideAll();

  QViewBar* bar = m_pViewBar;
  connect(bar->original, &QPushButton::clicked, this, &QVideoView::Original_clicked);
  connect(bar->adapt, &QPushButton::clicked, this, &QVideoView::Adapt_clicked);
  connect(bar->ZoomIn, &QPushButton::clicked, this, &QVideoView::ZoomIn_clicked);
  connect(bar->ZoomOut, &QPushButton::clicked, this, &QVideoView::ZoomOut_clicked);
  connect(bar->rotate_left, &QPushButton::clicked, this, &QVideoView::RotateLeft_clicked);
  connect(bar->rotate_right, &QPushButton::clicked, this, &QVideoView::RotateRight_clicked);
  connect(bar->video_attributes, &QPushButton::clicked, this, &QVideoView::video_attributes_clicked);
  connect(bar->marking, &QPushButton::clicked, this, &QVideoView::marking_clicked);
  connect(bar->watermark, &QPushButton::clicked, this, &QVideoView::watermark_clicked);
  connect(bar->video_recording, &QPushButton::clicked, this, &QVideoView::video_recording_clicked);
  connect(bar->videoEdit, &QPushButton::clicked, this, &QVideoView::videoEdit_clicked);
  connect(bar->screen_recording, &QPushButton::clicked, this, &QVideoView::screen_recording_clicked);
  connect(bar->Compare, &QPushButton::clicked, this, &QVideoView::videoCompare_clicked);
  connect(bar->capture, &QPushButton::clicked, this, [this] { capture_clicked(); });

  // The zero timer puts the search for cameras off until the event loop runs, when the view is
  // fully built.
  QTimer::singleShot(0, this, &QVideoView::timer_initDevice);
  // Emitted on the runtime's thread, the signal is queued to the view's own thread, so view_frame
  // may touch the widget.
  connect(this, &QVideoView::sgn_frame, this, &QVideoView::view_frame, Qt::AutoConnection);
  setMouseTracking(true);
  // Greys the camera buttons from the start; the message stays empty because m_devicesLooked is
  // still false.
  showCameraState();
}

QVideoView::~QVideoView() {
  // No device event may reach a dead view, and no device stays open.
  Runtime().InitDevs(nullptr, this);
  // Recordings under way are finished, so their files play.
  finishVideoRecording(false);
  // The recorder goes only after the recording that uses it has been finished.
  if (m_recorder != 0) lumicast::VideoRecorder().destroy(m_recorder);
  finishScreenRecording();
  if (m_currentDevice != 0) {
    // Frame callbacks carry a pointer to this view, so the preview must end before its members go.
    Runtime().StopPreview(m_currentDevice);
    QSettings* s = settingsStore();
    // The matrix is stored only if a camera previews at the end; otherwise the stored one stays as
    // it was.
    s->setValue("matrix", m_matrix);
    s->setValue("showRect", m_showRect);
    s->sync();
  }
  for (int handle : m_devices) Runtime().ReleaseDevice(handle);
  m_devices.clear();
  m_currentDevice = 0;
}

// QImage shares its pixels, so the copy under the lock is cheap. While a caller keeps it, the
// picture is no longer detached, and frameToPixmap will not write the next frame into it.
QImage QVideoView::currentFrame() const {
  std::lock_guard<std::mutex> lock(m_frameLock);
  return m_frame;
}

QImage QVideoView::shownFrame() const {
  const QImage frame = currentFrame();
  if (frame.isNull() || rotation() == 0) return frame;
  return frame.transformed(lumicast::TurnTransform(rotation(), frame.size()), Qt::SmoothTransformation);
}

// m_quarterTurns counts clicks without bound and may be negative; callers must use this reduced
// value, for which savePhoto has cases from -3 to 3.
int QVideoView::rotation() const { return lumicast::Rotation(m_quarterTurns); }

// ---- devices ----

void QVideoView::timer_initDevice() {
  Runtime().InitDevs(&QVideoView::deviceCallback, this);
  QTimer::singleShot(kArrivalGraceMs, this, [this] {
    m_devicesLooked = true;
    showCameraState();
  });
}

void QVideoView::deviceCallback(int kind, int index, int state, void* user) {
  // Kind 1 is also the type onDeviceEvent gives to CreateDevice; events of other kinds are
  // dropped.
  if (kind != 1) return;
  auto* view = static_cast<QVideoView*>(user);
  // The runtime may call from its own thread: widgets and boxes belong to
  // the GUI thread. The view as context drops events after its end.
  QMetaObject::invokeMethod(
      view, [view, index, state] { view->onDeviceEvent(index, state); }, Qt::QueuedConnection);
}

// State 1 is an arrival and state 2 a removal; any other state only refreshes the buttons and the
// message.
void QVideoView::onDeviceEvent(int index, int state) {
  if (state == 1) {
    const int handle = Runtime().CreateDevice(1, index);
    if (handle == 0) return;
    // The handle is kept even if no preview starts, so that the removal or the destructor releases
    // it.
    m_devices.push_back(handle);
    // A newly attached camera takes the preview over from the current one if it offers a fitting
    // size.
    tryPreview(handle, true);
  } else if (state == 2) {
    bool lostCurrent = false;
    for (auto it = m_devices.begin(); it != m_devices.end();) {
      // A removal names a device index, not a handle, so every open handle is asked for its index.
      if (Runtime().GetDevIndex(*it) != index) {
        ++it;
        continue;
      }
      if (*it == m_currentDevice) {
        // The order matters: the recording is closed first, then the preview stops, and only then
        // is the handle released.
        finishVideoRecording(true);
        stopCurrent();
        lostCurrent = true;
      }
      Runtime().ReleaseDevice(*it);
      it = m_devices.erase(it);
    }
    // Another camera still attached takes over, the latest first.
    if (lostCurrent)
      for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it)
        if (tryPreview(*it, false)) break;
  }
  showCameraState();
}

void QVideoView::showCameraState() {
  const bool camera = m_currentDevice != 0;
  QViewBar* b = m_pViewBar;
  for (QPushButton* button : {b->original, b->adapt, b->ZoomIn, b->ZoomOut, b->rotate_left, b->rotate_right,
                              b->video_attributes, b->marking, b->watermark, b->video_recording, b->Compare,
                              b->capture})
    button->setEnabled(camera);
  // setChecked does not emit clicked, so marking_clicked will not run and endMarking has to be
  // called here.
  if (!camera && b->marking->isChecked()) {
    b->marking->setChecked(false);
    endMarking();
  }
  m_cameraMessage = !camera && m_devicesLooked ? tr("No camera is connected.") : QString();
  update();
}

// Returns true once a preview has been requested. On false the current camera goes on undisturbed,
// since it is stopped only after a fitting size is found.
bool QVideoView::tryPreview(int handle, bool report) {
  if (Runtime().GetDevVelloxType(handle) != 1) return false;
  const int subtype = Runtime().GetSubtype(handle);
  // Bit 2 must be set: 3 passes and 4 does not. The value -1 has every bit set and would pass the
  // mask, so it is tested by itself.
  if (subtype == -1 || (subtype & 2) == 0) {
    if (report) lumicast::InfoBox(nullptr, tr("S30"), tr("S31"));
    return false;
  }
  const int count = Runtime().GetResolutionCountEx(handle, m_subtype);
  for (int i = 0; i < count; ++i) {
    const int w = Runtime().GetResolutionWidthEx(handle, m_subtype, i);
    const int h = Runtime().GetResolutionHeightEx(handle, m_subtype, i);
    // The first size within the limit wins, in the runtime's order, even if a larger one that fits
    // comes later. The product is taken in 64 bits so that it cannot overflow an int.
    if (static_cast<long long>(w) * h > kMaxPreviewPixels) continue;
    // One preview at a time: a second camera must not paint into the
    // first one's frame.
    if (m_currentDevice != 0 && m_currentDevice != handle) stopCurrent();
    // Size and device are set before the start because a frame may arrive at once, and view_frame
    // fits it using both.
    m_width = w;
    m_height = h;
    m_resolutionIndex = i;
    m_currentDevice = handle;
    Runtime().StartPreview(handle, &QVideoView::previewFrameCallback, this, i, m_subtype);
    return true;
  }
  // The box is for a camera that lists no sizes at all; if every size is over the limit, the
  // result is false without a box.
  if (count <= 0 && report) lumicast::InfoBox(nullptr, tr("S28"), tr("S29"));
  return false;
}

// Ends the preview only: the handle stays open in m_devices, so the camera can be started again
// later.
void QVideoView::stopCurrent() {
  if (m_currentDevice == 0) return;
  Runtime().StopPreview(m_currentDevice);
  m_currentDevice = 0;
}

// ---- frames ----

QImage QVideoView::frameToPixmap(void* image, QImage reuse) {
  auto& rt = Runtime();
  const int w = rt.GetImageProperty(image, 1);
  const int h = rt.GetImageProperty(image, 2);
  const int channels = rt.GetImageProperty(image, 3);
  const int stride = rt.GetImageProperty(image, 4);
  const uint8_t* data = rt.GetImageData(image);
  if ((channels != 1 && channels != 3) || data == nullptr || w <= 0 || h <= 0) return QImage();
  const QImage::Format format = channels == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
  // The copy detaches the picture from the runtime's buffer, valid only
  // during the callback; rows run top to bottom as the runtime lays them out.
  QImage out = std::move(reuse);
  // The old buffer is refused when someone still holds its picture, because scanLine would then
  // first duplicate pixels that are about to be overwritten.
  if (out.size() != QSize(w, h) || out.format() != format || !out.isDetached()) out = QImage(w, h, format);
  if (out.isNull()) return QImage();
  for (int y = 0; y < h; ++y) {
    // The source advances by its stride, which may include padding after the w pixels.
    const uint8_t* src = data + static_cast<size_t>(y) * stride;
    uint8_t* line = out.scanLine(y);
    if (channels == 1) {
      std::memcpy(line, src, static_cast<size_t>(w));
      continue;
    }
    // Blue, green, red bytes are a 32-bit pixel's first three in memory:
    // widened here, on the runtime's thread, so that a paint is a plain
    // copy. Each pixel but a row's last is read as a 32-bit word whose top
    // byte (the next pixel's blue) becomes the opaque alpha.
    auto* dst = reinterpret_cast<uint32_t*>(line);
    int x = 0;
    // Bytes 10 20 30 40 (hex) are read on a little-endian machine as 0x40302010 and stored as
    // 0xFF302010.
    for (; x + 1 < w; ++x) {
      uint32_t v;
      std::memcpy(&v, src + 3 * x, 4);
      dst[x] = v | 0xFF000000u;
    }
    // The last pixel is put together byte by byte, as a four-byte read would run past the row and,
    // in the bottom row, perhaps past the buffer. For a width of 1 the loop is skipped and this
    // line does all the work.
    dst[x] = 0xFF000000u | src[3 * x] | uint32_t(src[3 * x + 1]) << 8 | uint32_t(src[3 * x + 2]) << 16;
  }
  return out;
}

void QVideoView::previewFrameCallback(int, void* image, int flag, void* user) {
  auto* view = static_cast<QVideoView*>(user);
  if (flag == 1) emit view->sgn_ready();
  QImage frame;
  {
    std::lock_guard<std::mutex> lock(view->m_frameLock);
    // Taking the spare out under the lock lets the slow conversion run without it, so painting is
    // not held up.
    frame.swap(view->m_spare);
  }
  frame = frameToPixmap(image, std::move(frame));
  {
    std::lock_guard<std::mutex> lock(view->m_frameLock);
    // With A shown and B spare, B was taken out and filled; now B becomes m_frame and A becomes
    // the spare for the next frame. A failed conversion leaves m_frame null, and paintEvent then
    // draws no picture.
    view->m_frame.swap(frame);
    view->m_spare.swap(frame);
  }
  emit view->sgn_frame();
}

void QVideoView::view_frame() {
  // The queued signal can arrive after the camera has been stopped, so the device is checked again
  // before the one-time fit.
  if (m_fitFirstPicture && m_currentDevice != 0 && !currentFrame().isNull()) {
    m_fitFirstPicture = false;
    lumicast::Fit(m_matrix, lumicast::TurnedSize(rotation(), frameSize()), size());
  }
  update();
}

void QVideoView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QStyleOption opt;
  opt.initFrom(this);
  // A custom widget has to draw this element itself for a style sheet background to appear.
  style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
  painter.setTransform(lumicast::ToTransform(m_matrix));
  {
    // The lock is held while drawing because m_frame is read in place; the callback's swap waits
    // until the picture is painted.
    std::lock_guard<std::mutex> lock(m_frameLock);
    if (!m_frame.isNull()) {
      // The frame is drawn turned through the painter rather than copied
      // turned; the shapes lie in the turned picture's coordinates.
      const int rot = rotation();
      const QSize turned = lumicast::TurnedSize(rot, m_frame.size());
      painter.save();
      // The clip is set before the turn is added, as it is given in turned coordinates: a 1600 x
      // 1200 frame on its side is clipped to 1200 x 1600.
      painter.setClipRect(QRect(QPoint(0, 0), turned));
      // The argument true combines the turn with the view matrix: a pixel is turned first, then
      // zoomed and panned.
      painter.setTransform(lumicast::TurnTransform(rot, m_frame.size()), true);
      painter.drawImage(0, 0, m_frame);
      painter.restore();
      painter.save();
      // The restore above dropped the clip along with the turn, so the shapes need it set again.
      painter.setClipRect(QRect(QPoint(0, 0), turned));
      painter.setRenderHint(QPainter::Antialiasing);
      for (annoObj* s : m_shapes) s->draw(&painter);
      painter.restore();
    }
  }
  if (!m_cameraMessage.isEmpty()) {
    // The message is laid out in widget pixels, so zoom and pan must not affect it.
    painter.resetTransform();
    QFont font = painter.font();
    font.setPixelSize(24);
    painter.setFont(font);
    QRect box = painter.fontMetrics().boundingRect(m_cameraMessage).adjusted(-24, -16, 24, 16);
    box.moveCenter(rect().center());
    painter.fillRect(box, QColor(40, 40, 40, 220));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, m_cameraMessage);
  }
  if (m_zoomReadout) {
    const double s = lumicast::ViewScale(m_matrix);
    painter.resetTransform();
    QFont font("微软雅黑");
    font.setPointSize(24);
    painter.setFont(font);
    painter.setPen(QPen(Qt::white, 1, Qt::SolidLine));
    // The percentage is cut, not rounded: a scale of 0.755 shows as 75%.
    painter.drawText(width() / 2, height() / 2, QString("%1%").arg(static_cast<int>(s * 100), 2));
  }
  // A widget takes one active painter at a time, so this one ends before the base class paints.
  painter.end();
  QWidget::paintEvent(event);
}

// ---- transform ----

void QVideoView::transformed() {
  m_zoomReadout = true;
  QTimer::singleShot(1000, this, &QVideoView::timer_text);
}

// Only the flag is cleared here; the text goes with the next repaint, which a live camera brings
// with its next frame.
void QVideoView::timer_text() { m_zoomReadout = false; }

void QVideoView::Original_clicked() {
  if (m_currentDevice != 0) {
    lumicast::OneToOne(m_matrix, frameSize());
    transformed();
  }
  update();
}

void QVideoView::Adapt_clicked() {
  if (m_currentDevice != 0) {
    // The picture is fitted as shown: turned by a quarter, it is upright.
    lumicast::Fit(m_matrix, lumicast::TurnedSize(rotation(), frameSize()), size());
    transformed();
  }
  update();
}

void QVideoView::ZoomIn_clicked() {
  if (m_currentDevice != 0 && lumicast::ZoomIn(m_matrix, frameSize())) transformed();
  update();
}

void QVideoView::ZoomOut_clicked() {
  if (m_currentDevice != 0 && lumicast::ZoomOut(m_matrix, frameSize())) transformed();
  update();
}

void QVideoView::RotateLeft_clicked() {
  if (m_currentDevice != 0) {
    --m_quarterTurns;
    // The count is stored at once, while the matrix is stored only in the destructor.
    settingsStore()->setValue("ratote", m_quarterTurns);
  }
  update();
}

void QVideoView::RotateRight_clicked() {
  if (m_currentDevice != 0) {
    ++m_quarterTurns;
    settingsStore()->setValue("ratote", m_quarterTurns);
  }
  update();
}

void QVideoView::video_attributes_clicked() {
  if (m_currentDevice != 0) Runtime().ShowProperty(m_currentDevice, this);
}

void QVideoView::marking_clicked(bool on) {
  if (m_currentDevice == 0) return;
  if (on)
    m_pToolBar->show();
  else
    endMarking();
}

void QVideoView::endMarking() {
  m_pToolBar->hideAll();
  // With tool 0 checked, mouse moves pan the picture again and the wheel zooms.
  m_pToolBar->toolButton(0)->setChecked(true);
  emit m_pToolBar->clear();
  emit m_pToolBar->shape_changed();
}

// The recording slots are in view/Recording.cpp.

void QVideoView::videoEdit_clicked() {}
void QVideoView::Focus_clicked() {}

void QVideoView::videoCompare_clicked() {
  if (m_currentDevice == 0) return;
  // The dialog gets a function rather than a picture, so it can fetch the current frame whenever
  // it wants one.
  QImageCompare compare(nullptr, [this] { return shownFrame(); });
  if (QScreen* screen = QGuiApplication::primaryScreen()) compare.setGeometry(screen->availableGeometry());
  compare.exec();
}

void QVideoView::watermark_clicked() {
  if (m_currentDevice == 0) return;
  // Before the first frame the dialog opens without a picture.
  const QImage frame = shownFrame();
  QPixmap copy;
  QSize size;
  if (!frame.isNull()) {
    copy = QPixmap::fromImage(frame);
    size = copy.size();
  }
  // Without a frame the size is a default QSize, so -1 and -1 are passed.
  QWaterMarkWidget dialog(nullptr, size.width(), size.height());
  // The dialog is given a pointer to a local pixmap; it stays valid because exec blocks and copy
  // is declared before the dialog.
  dialog.setPreviewPixmap(copy.isNull() ? nullptr : &copy);
  dialog.exec();
}

// ---- mouse and placement ----

void QVideoView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = lumicast::MapToImage(m_matrix, event->pos());
  // The grabbed point is kept in picture coordinates, in which mouseMoveEvent also measures the
  // pan.
  m_panX = p.x();
  m_panY = p.y();
  QMouseEvent mapped(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  Annotation::mousePressEvent(&mapped);
}

void QVideoView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = lumicast::MapToImage(m_matrix, event->pos());
  QMouseEvent mapped(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  Annotation::mouseReleaseEvent(&mapped);
}

void QVideoView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = lumicast::MapToImage(m_matrix, event->pos());
  QMouseEvent mapped(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  if (m_pToolBar->checkedTool() != 0) {
    Annotation::mouseMoveEvent(&mapped);
  } else if (m_mouseDown) {
    // The shift is in picture units and the matrix scales it. At scale 0.5, a move of 10 screen
    // pixels from picture point 100 reads as 120; shifting by 20 moves the picture 10 pixels, and
    // the cursor is over 100 again. That is why m_panX and m_panY are not updated here.
    m_matrix.translate(p.x() - m_panX, p.y() - m_panY);
    update();
  }
}

void QVideoView::wheelEvent(QWheelEvent* event) {
  // While a drawing tool is chosen the wheel does nothing, so the zoom cannot change in the middle
  // of a shape.
  if (m_currentDevice == 0 || m_pToolBar->checkedTool() != 0) return;
  if (event->angleDelta().y() > 0)
    ZoomIn_clicked();
  else
    ZoomOut_clicked();
  update();
  QWidget::wheelEvent(event);
}

void QVideoView::enterEvent(QEvent* event) {
  QTimer::singleShot(100, m_pViewBar, &QWidget::show);
  if (m_pViewBar->marking->isChecked()) QTimer::singleShot(100, m_pToolBar, &QWidget::show);
  QWidget::enterEvent(event);
}

void QVideoView::leaveEvent(QEvent* event) {
  m_pViewBar->hide();
  m_pToolBar->hideAll();
  QWidget::leaveEvent(event);
}

void QVideoView::moveEvent(QMoveEvent*) {}

void QVideoView::resizeEvent(QResizeEvent* event) {
  if (m_currentDevice != 0) {
    m_pDot->move(width() - 200, 10);
    // The bar is centred on the bottom edge: in a view 1000 wide, a bar of 400 starts at 500 - 200
    // = 300.
    m_pViewBar->move(width() / 2 - m_pViewBar->width() / 2, height() - m_pViewBar->height());
    // Maximising or restoring the window fits the picture to the new size.
    if (event->oldSize().isValid() && event->oldSize() != event->size())
      lumicast::Fit(m_matrix, lumicast::TurnedSize(rotation(), frameSize()), size());
  }
  Annotation::resizeEvent(event);
}

void QVideoView::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }
