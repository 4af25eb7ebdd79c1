// The camera preview: opens the camera through the capture runtime, shows
// its live picture zoomed, panned and turned, lets the operator draw over it
// and answers the main tool bar. Frames arrive on the runtime's thread and
// are swapped in under the frame lock; everything else runs on the GUI
// thread.
#pragma once

#include <QImage>
#include <QMatrix>
#include <QRect>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

#include "annotation/Annotation.h"

class QViewBar;
class DotWidget;
class QScreenRecRect;

class QVideoView : public Annotation {
  Q_OBJECT

 public:
  explicit QVideoView(QWidget* parent = nullptr);
  ~QVideoView() override;

  // A copy of the latest frame as the camera delivers it (null before the
  // first frame); taken under the frame lock.
  QImage currentFrame() const;
  // The latest frame turned as the view shows it (null before the first).
  QImage shownFrame() const;
  // The shown rotation (see lumicast::Rotation).
  int rotation() const;
  QSize frameSize() const { return QSize(m_width, m_height); }
  int currentDevice() const { return m_currentDevice; }
  const std::vector<int>& devices() const { return m_devices; }
  const QMatrix& viewMatrix() const { return m_matrix; }
  QViewBar* viewBar() const { return m_pViewBar; }
  bool zoomReadout() const { return m_zoomReadout; }
  DotWidget* recordingIndicator() const { return m_pDot; }
  QScreenRecRect* screenRecordingFrame() const { return m_pScreenRec; }
  bool videoRecording() const { return m_videoRecording; }
  // What the view says instead of a picture: that no camera is connected
  // (empty while a camera previews, and before the first look for one).
  const QString& cameraMessage() const { return m_cameraMessage; }

  // Runtime callbacks (public so that the runtime reaches them).
  static void deviceCallback(int kind, int index, int state, void* user);
  static void previewFrameCallback(int, void* image, int flag, void* user);
  // The frame as an image of the framework; null for 0 channels. The
  // pixels go into `reuse` when its size and format fit and nothing else
  // refers to it.
  static QImage frameToPixmap(void* image, QImage reuse = QImage());

 signals:
  void sgn_frame();
  void sgn_ready();

 public slots:
  void timer_initDevice();
  void timer_text();
  void Original_clicked();
  void Adapt_clicked();
  void ZoomIn_clicked();
  void ZoomOut_clicked();
  void RotateLeft_clicked();
  void RotateRight_clicked();
  void video_attributes_clicked();
  void marking_clicked(bool on);
  void watermark_clicked();
  void video_recording_clicked(bool on);
  void screen_recording_clicked(bool on);
  void videoEdit_clicked();
  void videoCompare_clicked();
  void capture_clicked();
  void Focus_clicked();
  void view_frame();
  void screen_recording_close_clecked();
  void start_ScreenRec();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void onDeviceEvent(int index, int state);
  // Starts the preview of `handle` at its first size up to 1920000 pixels;
  // messages only on first arrival.
  bool tryPreview(int handle, bool report);
  void stopCurrent();
  // Follows whether a camera previews: the message, and the buttons that
  // need a camera (all but the screen recording) enabled or not.
  void showCameraState();
  void endMarking();
  void transformed();
  // The photo: the frame copy turned, watermarked and saved.
  void savePhoto(const QImage& frame);
  // Recording: the start after the dialog; the stop of a camera recording
  // (with the saved-file box when `report`), also at the camera's removal and
  // at the end; the stop and end of a screen recording at the end.
  bool startVideoRecording();
  void finishVideoRecording(bool report);
  void finishScreenRecording();

  int m_width = 0;
  int m_height = 0;
  int m_recorder = 0;  // the runtime's recorder, 0 for none
  QViewBar* m_pViewBar = nullptr;
  QImage m_frame;  // the latest frame; an image so it can be built on the runtime's thread
  QImage m_spare;  // the frame before it, whose pixels the next frame fills when no one kept it
  mutable std::mutex m_frameLock;  // guards both
  bool m_zoomReadout = false;
  // No view transform stored yet (a first start): the first picture is
  // fitted to the view.
  bool m_fitFirstPicture = false;
  DotWidget* m_pDot = nullptr;
  QRect m_showRect;
  int m_panX = 0;
  int m_panY = 0;
  std::vector<int> m_devices;
  int m_currentDevice = 0;
  int m_resolutionIndex = 10;
  int m_subtype = 2;
  int m_quarterTurns = 0;
  QScreenRecRect* m_pScreenRec = nullptr;
  bool m_videoRecording = false;
  QMatrix m_matrix;
  bool m_devicesLooked = false;  // the cameras present at the start had time to arrive
  QString m_cameraMessage;
};
