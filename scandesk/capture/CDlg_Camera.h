// The live camera panel (dialog 139): owns every camera the capture runtime
// reports, decides each one's model from its USB ids, previews the active
// camera (element 0 of the device list) with the document outline, the
// centre guide and the crop frame over it, and captures pages.
//
// Threads: the runtime's device callback only posts a message; its frame
// callback (the capture thread) turns the frame, makes a bitmap of it and
// queues it as an image for the GUI thread, which lays it out, cuts
// captures and paints. Stale preview frames are dropped from the queue, a
// frame that serves a capture never. The document outline is detected on a
// worker of the panel. Flags shared with the capture thread are atomics.
//
// Captures are value images kept by the panel (one per road: still grab
// and preview frame) and announced by a posted message whose wParam is a
// token; the receiver redeems it with TakeCapture and ends the capture with
// EndCapture. Nothing is released by hand and a dropped message leaks
// nothing: the next capture of the road, or the panel's end, drops it.
#pragma once

#include <QFont>
#include <QImage>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogbase/ChildPanel.h"
#include "capture/core/AutoPageScanner.h"
#include "capture/core/CameraModels.h"
#include "capture/core/CameraZoom.h"
#include "capture/core/CropFrameTracker.h"
#include "capture/core/DeviceList.h"
#include "capture/core/DocumentOutline.h"
#include "roles/CameraControls.h"
#include "roles/CaptureCamera.h"
#include "win/types.h"

class CameraHost;
class QComboBox;
class CDlg_CameraForSecScreen;

class CDlg_Camera : public ChildPanel, public CameraControls, public CaptureCamera {
 public:
  static constexpr int IDD = 139;
  CDlg_Camera();
  ~CDlg_Camera() override;
  // The main window the panel works for, set before it is created; without
  // one the panel keeps no settings and hands its captures to nobody.
  void SetHost(CameraHost* host) { m_host = host; }

  // --- Devices and preview -------------------------------------------------
  bool HasDevice() const override { return !devices_.Empty() && devices_.Active() != 0; }
  int GetActiveDevice() const override { return devices_.Active(); }
  BOOL HoldRedraw() {
    m_bHoldRedraw = true;
    return 0;
  }
  BOOL ReleaseRedraw() {
    m_bHoldRedraw = false;
    return 0;
  }
  bool IsRedrawHeld() const { return m_bHoldRedraw; }
  void StartPreview();
  void StopPreview();
  // What the view shows without a picture: that no camera is connected, or
  // that the live picture is coming.
  std::u16string PlaceholderText() const;

  static void OnDeviceCallback(int kind, int index, int event, void* user);
  static void PreviewFrameCallback(int ignored, int frame, int event, void* user);

  // --- Capture -------------------------------------------------------------
  void GrabStillImage();
  // Asks for the next preview frame to be captured for `target` (0..5).
  int RequestCapture(int target) override;
  // The capture a posted message's token names; null once taken or
  // replaced. Targets 0..3 hand it over, 4 and 5 leave it with the panel.
  QImage TakeCapture(WPARAM token) override;
  // The receiver has handled the capture: the next one may start.
  void EndCapture() override { m_bCaptureInProgress = false; }
  bool IsCaptureInProgress() const { return m_bCaptureInProgress; }

  // --- Crop frame ----------------------------------------------------------
  void ToggleCropFrame() override;
  const capture::CropFrameTracker& CropFrame() const { return m_tracker; }

  // An OpenCV image of a frame, as the detectors take it.
  static cv::Mat SnapshotFromBitmap(const QImage& frame);

  // --- Zoom (CDlg_CameraZoom.cpp) ---------------------------------------------
  // One zoom step about the mouse cursor; the zoom slider stays.
  void ZoomInAtCursor() { ZoomStep(true); }
  void ZoomOutAtCursor() { ZoomStep(false); }
  // The zoom slider's choice: the picture is laid out anew at the next frame.
  void SetZoomFromSlider(double zoom);
  bool IsZoomLabelShown() const { return m_zoomLabel.shown; }
  // --- Recording (CDlg_CameraRecording.cpp) -------------------------------------
  bool HasRecorder() const { return m_nRecorder != 0; }
  bool LacksRecorder() const override { return IsCreated() && !HasRecorder(); }
  // True when a recording of the active camera started; a refusal is told.
  bool StartRecording() override;
  // Ends the recording whenever one runs, even once its camera is gone.
  void StopRecording() override;
  bool IsRecording() const { return m_nRecordingDevice != 0; }
  // The file the running or last recording writes.
  const std::string& RecordingPath() const { return m_strRecordingPath; }
  // --- Automatic page scan (CDlg_CameraAutoPage.cpp) ----------------------------
  void StartAutoPage() override;
  int StopAutoPage() override;
  bool IsAutoPageRunning() const { return m_autoPage && m_autoPage->IsRunning(); }
  int AutoPageWorkers() const { return m_autoPage ? m_autoPage->LiveWorkers() : 0; }
  // The page-turn detector the scan feeds (the page view library's by default).
  using PageTurnDetector = std::function<int(const cv::Mat*, BYTE*, float*, int)>;
  void SetPageTurnDetector(PageTurnDetector detector) { m_pageTurnDetector = std::move(detector); }
  // Countdown step of the scan, for tests.
  void SetAutoPageStepSleep(std::function<void(int)> sleep) { m_autoPageSleep = std::move(sleep); }
  // --- Second screen ------------------------------------------------------------
  CDlg_CameraForSecScreen* SecondScreen() const { return m_pSecScreen.get(); }
  // The second screen, when there is one, plays its loading animation
  // while set.
  void SetSecondScreenBusy(bool busy);

  // --- State other panels read ----------------------------------------------
  // The open device's vendor and product ids; the setters stand in for a
  // device's arrival.
  const std::u16string& VendorId() const { return m_strVendorId; }
  const std::u16string& ProductId() const { return m_strProductId; }
  void SetDeviceIds(std::u16string vendorId, std::u16string productId) {
    m_strVendorId = std::move(vendorId);
    m_strProductId = std::move(productId);
  }
  void SetCameraModel(int model) { m_nCameraModel = model; }
  // The open camera is on the large-sensor list of the camera config.
  bool IsLargeSensorCamera() const { return m_models.IsLargeSensor({m_strVendorId, m_strProductId}); }
  // The preview's turn in degrees, clockwise (any multiple of 90; a full
  // turn shows as none). A new turn asks for the crop frame to be laid anew.
  int Rotation() const { return m_nRotation; }
  void SetRotation(int degrees);
  void TurnPreviewLeft() override { SetRotation((Rotation() + 270) % 360); }
  // The next frame lays the crop frame anew.
  bool CropResetRequested() const { return m_bCropResetRequest; }
  // The live picture's zoom (1 fits it); the crop frame is shown.
  double Zoom() const { return m_dZoom; }
  bool CropFrameShown() const { return m_bCropFrameShown; }
  // Camera controls of the first device (CDlg_CameraControls.cpp). Without
  // a device: no range (false), -1 for a value, nothing set, an empty list.
  bool GetExposureRange(int& min, int& max) override;
  int GetExposure() override;
  void SetExposure(int value) override;
  void SetExposureAuto(bool on) override;
  bool GetFocusRange(int& min, int& max) override;
  int GetFocus() override;
  void SetFocus(int value) override;
  int SetFocusAuto(bool on) override;
  void ExposeForProcessMode(int mode, bool atStartUp) override;
  // The camera's property page, modal over this panel: 1 once it was shown
  // and closed, 0 without a camera or when it cannot be shown.
  int ShowPropertyPage() override;
  // Frames per second of the active device, 0 without one.
  int GetFrameRate() const override;
  // Fills `list` with the device's resolutions for the media format and
  // selects ResolutionIndex.
  void FillResolutionList(int mediaFormat, QComboBox* list) override;
  // Asks the panel (posted) to restart the preview at ResolutionIndex.
  void PostRestartPreview() override;
  // The camera model number of the device that arrived; 0 without one.
  int GetCameraModel() const override;

  // The automatic page turn stops at its next test.
  void StopAutoTurn() { m_bStopAutoTurn = 1; }
  bool AutoTurnStopRequested() const { return m_bStopAutoTurn != 0; }

  // The live picture's place; read by tests and the screenshot too.
  const RECT& DisplayRect() const { return m_rcDisplay; }
  const RECT& FitRect() const { return m_rcFit; }
  QSize ImageSize() const { return {m_nImageWidth, m_nImageHeight}; }
  int FramesShown() const { return m_nFramesShown; }
  const std::vector<capture::Outline>& DocumentOutlines() const { return m_outlines; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // The preview runs only while its pictures are shown somewhere.
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  void PausePreview();
  // Frames are wanted: the panel or the second screen shows them, a
  // recording or a capture takes them.
  bool PreviewWanted() const;
  void DetectCameraModel();
  // Whether a camera is connected, shown: the view's placeholder text and
  // the capture tool bar's buttons that need one.
  void ShowCameraState();
  void ResetCropFrame();
  void ZoomStep(bool in);
  // At start-up: without recording the tool bar's record buttons are
  // disabled and there is no recorder.
  void InitVideoRecorder();

  int m_nCameraModel = 0;
  std::u16string m_strVendorId, m_strProductId;
  double m_dZoom = 1.0;
  bool m_bCropFrameShown = false;
  std::atomic<int> m_nRotation{0};
  std::atomic<bool> m_bCropResetRequest{false};
  volatile BYTE m_bStopAutoTurn = 0;
  struct FramePacket {
    QImage frame;
    int captureTarget = -1;  // >= 0: this frame serves a capture
  };
  struct CaptureSlot {
    WPARAM token = 0;
    int target = -1;
    QImage image;
  };
  enum Road { kStillRoad, kFrameRoad };

  void ApplyArrivalControls(CameraHost& host, const capture::ArrivalControls& controls);
  CameraHost* m_host = nullptr;
  void OnDeviceChange(int index, int event);
  void OnFramesReady();
  void OnOutlineReady();
  void OnPreviewFrame(int frame, int event);
  void ShowFrame(const QImage& frame);
  void CaptureFromPreviewFrame(const QImage& frame, int target);
  void PostCapture(Road road, QImage image, int target);
  QImage CutCapture(const QImage& source) const;
  bool OutlineWanted(bool* multi, bool* single) const;
  void OutlineLoop();
  void RestartPreview();
  void Teardown();
  void PlaceCropFrameFromSettings();
  void SaveCropFrameToSettings();

  void DrawPlaceholder(QPainter& p);
  void DrawDocumentOutline(QPainter& p);
  void DrawCenterGuide(QPainter& p);
  void DrawCropOverlay(QPainter& p);
  void DrawMergeHint(QPainter& p);
  void DrawZoomLabel(QPainter& p);
  void PaintView(QPainter& p);
  void OnZoomTimer();
  void CreateSecondScreen();
  void TakeSnapshotForAutoPage(const QImage& frame);
  void OnAutoPageMessage(UINT message, WPARAM wParam);
  void CloseAutoPage();

  capture::CameraModelConfig m_models;
  capture::DeviceList devices_;
  int m_nMediaFormat = 2;
  std::atomic<int> m_activeHandle{0};
  std::atomic<int> m_activeModel{0};
  std::atomic<HWND> m_hwnd{nullptr};

  // Shared with the capture thread.
  std::atomic<bool> m_bFramesOff{false};
  std::atomic<bool> m_bHoldRedraw{false};
  std::atomic<bool> m_bHasMain{false};  // frames wait for the main window
  std::atomic<int> m_nCaptureRequest{-1};
  std::atomic<bool> m_bCaptureInProgress{false};
  std::mutex m_frameMutex;
  std::deque<FramePacket> m_frames;
  std::atomic<bool> m_bFramePosted{false};

  // GUI-thread picture state.
  QImage m_frame;        // the last frame shown
  QImage m_frameBuffer;  // composed at the client size
  int m_nImageWidth = 0, m_nImageHeight = 0;
  RECT m_rcFit{}, m_rcDisplay{};
  int m_nFramesShown = 0;
  QFont m_fontLarge, m_fontZoom;

  // Live outline worker.
  std::thread m_outlineThread;
  std::mutex m_outlineMutex;
  std::condition_variable m_outlineWake;
  bool m_bOutlineStop = false;
  struct OutlineJob {
    QImage frame;
    bool multi = false, single = false;
  };
  std::optional<OutlineJob> m_outlineJob;
  bool m_bOutlineBusy = false;
  std::vector<capture::Outline> m_outlineResult;
  QSize m_outlineResultSize;
  std::vector<capture::Outline> m_outlines;  // what paint draws
  QSize m_outlineSize;                       // the frame size they belong to

  // Captures.
  CaptureSlot m_slots[2];
  WPARAM m_nextToken = 1;

  // Crop frame.
  capture::CropFrameTracker m_tracker;
  int m_nPaintCount = 0;
  int m_nDragHit = 0;
  QPoint m_lastPoint;
  bool m_bDownOnImage = false;
  bool m_bCropDragged = false;

  std::thread m_restartThread;
  bool m_bTornDown = false;
  // Zoom.
  capture::ZoomLabel m_zoomLabel;
  double m_dLastZoom = 0;
  QImage m_imgZoomLabel;
  // Recording.
  int m_nRecorder = 0;
  std::atomic<int> m_nRecordingDevice{0};
  std::string m_strRecordingPath;
  // Automatic page scan.
  std::unique_ptr<capture::AutoPageScanner> m_autoPage;
  std::atomic<capture::AutoPageScanner*> m_autoPageForFrames{nullptr};  // m_autoPage, read by the preview thread
  PageTurnDetector m_pageTurnDetector;
  std::function<void(int)> m_autoPageSleep;
  // Second screen.
  std::unique_ptr<CDlg_CameraForSecScreen> m_pSecScreen;
};
