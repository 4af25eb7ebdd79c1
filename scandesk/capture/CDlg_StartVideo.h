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

#include "roles/VideoCameraInfo.h"

class AppSettings;

class CDlg_StartVideo : public SkinnedDialog {
 public:
  static constexpr int IDD = 1055;
  // Null settings: nothing is shown or kept. Null camera: none active.
  CDlg_StartVideo(QWidget* parent, AppSettings* settings, const VideoCameraInfo* camera);
  ~CDlg_StartVideo() override;

  // The choices as the operator sets them and the texts beside them, for
  // tests.
  QComboBox& FormatList() { return m_cmbFormat; }
  QComboBox& SizeList() { return m_cmbSize; }
  QSlider& FrameRateSlider() { return m_sldFrameRate; }
  QSlider& CompressionSlider() { return m_sldCompress; }
  const QLineEdit& PathEdit() const { return m_edtPath; }
  const std::u16string& FrameRateText() const { return m_lblFrameRateValue.GetText(); }
  const std::u16string& CompressionText() const { return m_lblCompressDesc.GetText(); }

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
  AppSettings* Settings() const { return settings_; }
  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle, m_lblFormat, m_lblSize, m_lblFrameRate, m_lblFrameRateValue, m_lblCompress,
      m_lblCompressDesc, m_lblSavePath;
  QComboBox m_cmbFormat, m_cmbSize;
  QSlider m_sldFrameRate, m_sldCompress;
  QLineEdit m_edtPath;
  QPushButton m_btnBrowse, m_btnStart, m_btnStop;
  AppSettings* settings_;
  const VideoCameraInfo* camera_;
};
