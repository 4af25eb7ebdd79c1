// The second-screen view (dialog 155): a borderless, topmost tool window on
// the second monitor that mirrors the live picture of a model-1 camera and
// plays a loading animation while the page list files an appended capture.
//
// With a single monitor the window is made but never mapped (an X window
// cannot be mapped at an empty rectangle). Everything runs on the GUI
// thread: the animation is driven by GUI timers, polling the busy byte
// every 200 ms.
#pragma once

#include <QFont>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

class CDlg_CameraForSecScreen : public QWidget {
 public:
  static constexpr int IDD = 155;
  CDlg_CameraForSecScreen();
  ~CDlg_CameraForSecScreen() override;

  // Places the window on `monitor` and shows it; an empty rectangle leaves
  // it hidden.
  void Create(const RECT& monitor);
  // The visible part of the camera view, overlays drawn, fitted in.
  void MirrorCameraView(const QImage& source, const QRect& sourceRect);
  // The camera's current frame (model 1, every frame).
  void SetFrame(const QImage& frame);
  // Where the window's diagnostic lines go; nowhere by default.
  void SetLog(std::function<void(const std::u16string&)> log) { m_log = std::move(log); }
  // Set by the page list while it files a capture appended to the book.
  void SetBusy(bool busy) { m_bBusy = busy ? 1 : 0; }
  bool IsBusy() const { return m_bBusy != 0; }

  bool IsMirrored() const { return m_bMirrored; }
  bool IsPlaying() const { return m_bPlaying; }
  int AnimationFrame() const { return m_nFrame; }
  const QImage& Buffer() const { return m_buffer; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void DrawBuffer();
  // The 200 ms poll of the busy byte.
  void LoadingAnimationThread();
  // Starts the animation, or draws its next frame while the byte stays set.
  void PlayLoadingAnimation();

  void Log(const std::u16string& line) const {
    if (m_log) m_log(line);
  }

  std::function<void(const std::u16string&)> m_log;
  QFont m_font;
  QImage m_buffer;
  QImage m_frame;
  bool m_bMirrored = false;
  std::atomic<BYTE> m_bBusy{0};
  QTimer m_poll;
  QTimer m_frameTimer;
  bool m_bPlaying = false;
  std::vector<QImage> m_frames;
  std::vector<int> m_delaysCs;
  int m_nFrame = 0;
  QPoint m_animationAt;
};
