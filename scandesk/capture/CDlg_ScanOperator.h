// The capture tool bar (dialog 157) over the bottom of the camera view:
// capture, video recording with its running time, the crop-frame switch,
// preview rotation and refocus. It also receives the captures for the
// flatten preview and the two-image merge.
//
// The refocus worker only sleeps and calls the camera's focus control; the
// button comes back through a posted message.
#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogbase/ChildPanel.h"
#include "roles/CaptureTools.h"
#include "controls/FButton.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "config/UiTextKeys.h"

class CaptureCamera;
class CaptureChoices;
class CaptureToolbarHost;

class CDlg_ScanOperator : public ChildPanel, public CaptureTools {
 public:
  static constexpr int IDD = 157;
  using Clock = std::chrono::steady_clock;
  CDlg_ScanOperator();
  ~CDlg_ScanOperator() override;
  // The main window the tool bar works for; without one its buttons do
  // nothing beyond themselves.
  void SetHost(CaptureToolbarHost* host) { m_host = host; }
  bool ToolbarCreated() const override { return IsCreated(); }
  void ShowToolbar(bool shown) override { setVisible(shown); }
  HWND CaptureWindow() const override { return GetSafeHwnd(); }

  void OnBnClickedCapture();
  void OnBnClickedRecordStart() override;
  void OnBnClickedRecordStop() override;
  // Leaves the camera view for the page preview.
  void OnBnClickedExit();
  // Empties the preview's views, then asks the camera for the next frame
  // for `target` (0..5).
  void CaptureToTarget(int target) override;
  void LoadFlatOptions();
  void UpdateTexts();
  void AddToolTips();
  void UpdateToolTipTexts();
  // The rotate (1007) and refocus (1013) buttons, hidden for still-grab cameras.
  void ShowCameraButtons(bool show) override;
  // The buttons that need a camera: disabled while none is connected.
  void EnableCameraButtons(bool on) override;
  void OnCropFrameCheck();
  void OnCropLabelClick();
  void OnToggleCropFrame() override;
  void OnRotateVideo() override;
  void OnRefocus();
  void OnFlatPreviewCapture() { CaptureToTarget(4); }
  void OnAutoFlatCheck();
  void OnRemoveFingerCheck();
  void OnAutoPageScan();
  // The camera's captures for targets 4 and 5 (wParam its token).
  LRESULT OnCaptureToOperator(WPARAM token);
  LRESULT OnCaptureToMerge(WPARAM token);

  // The work folder "~Temp" of the writable program folder, with '/'.
  static std::u16string WorkFolder();
  // Record time source and the refocus wait, for tests.
  void SetClock(std::function<Clock::time_point()> clock) { m_clock = std::move(clock); }
  void SetRefocusWait(std::chrono::milliseconds wait) { m_refocusWait = wait; }

  // The record toggle: a recording is under way.
  bool IsRecording() const { return m_bRecording; }
  const std::u16string& RecordTimeText() const { return m_lblTime.GetText(); }
  // One tick of the record-time timer.
  void OnRecordTimer();
  // The controls as shown, for the frame's checks and tests.
  bool IsCropChecked() const { return m_chkCrop.IsChecked(); }
  const QWidget& CaptureButton() const { return m_btnCapture; }
  const QWidget& RecordStopButton() const { return m_btnRecordStop; }
  const QWidget& RecordTimeLabel() const { return m_lblTime; }
  const QWidget& ExitButton() const { return m_btnExit; }
  // The buttons that need a camera (EnableCameraButtons).
  std::vector<const QWidget*> CameraButtons() const {
    return {&m_btnCapture, &m_btnRecordStart, &m_btnRotate, &m_btnRefocus, &m_btnFlatPreview, &m_btnAutoScan};
  }

 private:
  // The tool bar's state and controls, in the order they are made.
  bool m_bCameraButtonsShown = true;
  bool m_bRecording = false;  // the record toggle
  BYTE m_bRecordReady = 1;
  controls::FButton m_btnCapture{this, 1011}, m_btnRecordStart{this, 1009}, m_btnRecordStop{this, 1010},
      m_btnRotate{this, 1007}, m_btnRefocus{this, 1013}, m_btnExit{this, 1006}, m_btnFlatPreview{this, 1014};
  controls::FStatic m_lblTime{this, 1017}, m_lblCrop{this, 1003};
  controls::FCheckBox m_chkCrop{this, 1012};
  QCheckBox m_chkAutoFlat{this}, m_chkRemoveFinger{this};
  QPushButton m_btnAutoScan{this}, m_btn1002{this};

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  // The host's camera and scan settings; null without them.
  CaptureCamera* Camera() const;
  CaptureChoices* Settings() const;
  // The camera panel's capture is taken (or dropped).
  void EndCapture() const;
  CaptureToolbarHost* m_host = nullptr;
  // The tool bar's hover texts, one row per button.
  void ForEachToolTip(const std::function<void(QWidget*, UiTextId)>& apply);
  void LayoutButtons();
  void RefocusThread(int model);
  bool StillGrabModel() const;

  Clock::time_point m_recordStart{};
  std::function<Clock::time_point()> m_clock = [] { return Clock::now(); };
  std::chrono::milliseconds m_refocusWait{8000};
  std::thread m_refocusThread;
  std::mutex m_refocusMutex;
  std::condition_variable m_refocusWake;
  bool m_bClosing = false;

};
