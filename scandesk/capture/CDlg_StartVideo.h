// The video recording settings dialog (dialog 1055): container format,
// frame size, frame rate, compression and the file of the recording. Every
// change goes into the settings record (section VideoRecord) at once; the
// close button and the close request write Config.xml. Enter and Esc do
// not close it. The recording itself reads these settings.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <memory>
#include <optional>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FStatic.h"

class AppSettings;
class CDlg_Camera;

// What the dialog asks of the camera panel.
class VideoCameraInfo {
 public:
  virtual ~VideoCameraInfo() = default;
  // 0 while no device is active.
  virtual int GetActiveDevice() const = 0;
  // The active device's frame rate; 0 without a device.
  virtual int GetFrameRate() const = 0;
};

// The camera panel as the dialog reads it.
class CameraPanelVideoInfo final : public VideoCameraInfo {
 public:
  explicit CameraPanelVideoInfo(CDlg_Camera& panel) : panel_(panel) {}
  int GetActiveDevice() const override;
  int GetFrameRate() const override;

 private:
  CDlg_Camera& panel_;
};

class CDlg_StartVideo : public SkinnedDialog {
 public:
  static constexpr int IDD = 1055;
  // Null settings: the main window's. Null camera: the main window's camera
  // panel; none active without one.
  explicit CDlg_StartVideo(QWidget* parent, AppSettings* settings = nullptr, const VideoCameraInfo* camera = nullptr);
  ~CDlg_StartVideo() override;

  // Controls, read by tests and the screenshot.
  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle, m_lblFormat, m_lblSize, m_lblFrameRate, m_lblFrameRateValue, m_lblCompress,
      m_lblCompressDesc, m_lblSavePath;
  QComboBox m_cmbFormat, m_cmbSize;
  QSlider m_sldFrameRate, m_sldCompress;
  QLineEdit m_edtPath;
  QPushButton m_btnBrowse, m_btnStart, m_btnStop;

  void OnFormatChanged();
  void OnSizeChanged();
  void OnFrameRateMoved(int position);
  void OnCompressMoved(int position);
  void OnBrowse();
  void OnClose();

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The save dialog: the chosen full path, or nothing when cancelled.
  virtual std::optional<std::u16string> ChooseSavePath(const std::u16string& format,
                                                       const std::u16string& proposedName);

 private:
  AppSettings* Settings() const;
  AppSettings* settings_;
  std::unique_ptr<CameraPanelVideoInfo> panelInfo_;
  const VideoCameraInfo* camera_;
};
