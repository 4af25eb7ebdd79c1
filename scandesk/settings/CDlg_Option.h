// The options dialog (dialog 145): language, camera resolution, DPI, page
// order, image and PDF quality, file-name prefix, books folder, video
// recording, flattening and the camera's exposure and focus. It has no
// Cancel: every change goes into the settings at once, and closing the
// dialog, whichever way, saves them to Config.xml. A language change
// reloads the UI texts and renews the open windows at once; another books
// folder starts an empty book tree and closes the dialog.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/CNumberEdit.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

class SettingsHost;

class CDlg_Option : public SkinnedDialog {
 public:
  static constexpr int IDD = 145;
  explicit CDlg_Option(SettingsHost& host, QWidget* parent = nullptr);
  ~CDlg_Option() override;

  void PaintBackground();
  void InitSkin();
  void ApplyTexts();
  // The radio rows beside their labels, clear of the labels' texts.
  void PlaceRadioRows();
  void LoadLanguageCombo();
  void LoadCameraControls();
  void OnLanguageChanged();
  void OnResolutionChanged();
  void OnDpiChanged();
  void OnPrefixChanged();
  void OnBrowseOutputDir();
  // Saves the settings and ends the dialog.
  void OnClose();

  std::u16string m_strLanguageMode;
  int m_bAutoExposure = 0;
  int m_bAutoFocus = 0;
  bool m_bInitialized = false;

  // Controls, for tests.
  QComboBox& LanguageList() { return m_cmbLanguage; }
  QComboBox& ResolutionList() { return m_cmbResolution; }
  QLineEdit& DpiXEdit() { return m_editDpiX; }
  QLineEdit& DpiYEdit() { return m_editDpiY; }
  QLineEdit& PrefixEdit() { return m_editPrefix; }
  QLineEdit& OutputDirEdit() { return m_editOutputDir; }
  QPushButton& BrowseButton() { return m_btnBrowse; }
  QCheckBox& RemoveFingerCheck() { return m_chkRemoveFinger; }
  QCheckBox& RemoveEdgeCheck() { return m_chkRemoveEdge; }
  controls::FButton& CloseButton() { return m_btnClose; }
  controls::FStatic& TitleLabel() { return m_lblTitle; }
  controls::FStatic& NoCameraLabel() { return m_lblNoCamera; }
  QSlider& ExposureSlider() { return m_sldExposure; }
  QGroupBox& CameraArea() { return m_grpCamera; }
  QPushButton& RecordButton() { return m_btnRecord; }  // 1023: the video recording settings
  // The radio buttons 1003, 1014, 1024, 1026, 1025, 1015, 1016, 1018; null
  // for other ids.
  controls::FRadioButton* Radio(int id);

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  SettingsHost& m_host;
  struct RadioChoice {
    controls::FRadioButton* radio;
    int value;
  };
  // The constructor's steps: geometry, looks, signals.
  void PlaceControls();
  void StyleControls();
  void ConnectControls();
  void CheckRadios();
  void OnRadio(int id);
  void OnExposureMoved(int position);
  void OnFocusMoved(int position);
  void OnAutoExposure();
  void OnAutoFocus();
  // An empty or non-positive DPI takes back the value the dialog opened with.
  void RestoreInvalidDpi();
  void ShowCameraArea(bool show);

  // Title band.
  controls::FStatic m_lblTitle;
  controls::FButton m_btnClose;
  // Left areas.
  QGroupBox m_grpLanguage, m_grpResolution, m_grpDpi, m_grpOrder, m_grpQuality, m_grpNaming;
  controls::FStatic m_lblLanguage;
  QComboBox m_cmbLanguage;
  QLabel m_lblResolution;
  QComboBox m_cmbResolution;
  QLabel m_lblDpi, m_lblDpiX, m_lblDpiY;
  QLineEdit m_editDpiX, m_editDpiY;
  QLabel m_lblOrder, m_lblOrderHint;
  controls::FRadioButton m_radLeftFirst, m_radRightFirst;
  QLabel m_lblQuality;
  controls::FRadioButton m_radQualityHigh, m_radQualityMid, m_radQualityLow;
  QLabel m_lblPrefix;
  controls::CNumberEdit m_editPrefix;
  QLabel m_lblSuffix;
  // Books folder.
  controls::FStatic m_lblOutputDir;
  QLineEdit m_editOutputDir;
  QPushButton m_btnBrowse;
  // Right areas.
  QGroupBox m_grpRecord, m_grpFlat, m_grpPdf, m_grpCamera;
  QLabel m_lblRecord;
  QPushButton m_btnRecord;
  controls::FStatic m_lblFlat;
  QCheckBox m_chkRemoveFinger;
  controls::FStatic m_lblRemoveFinger;
  QCheckBox m_chkRemoveEdge;
  controls::FStatic m_lblRemoveEdge;
  QLabel m_lblPdf;
  controls::FRadioButton m_radPdfHigh, m_radPdfMid, m_radPdfLow;
  controls::FStatic m_lblCamera, m_lblExposure, m_lblFocus, m_lblExposureValue, m_lblFocusValue, m_lblAuto,
      m_lblNoCamera;
  QSlider m_sldExposure, m_sldFocus;
  QCheckBox m_chkAutoExposure, m_chkAutoFocus;
  QPushButton m_btnCameraProperty;
  // Never shown: the template's OK, Cancel, logo, format lists, automatic
  // flattening, blank-page check and the support panel outside the window.
  QPushButton m_btnOk, m_btnCancel;
  controls::FPictureCtrl m_picLogo;
  QComboBox m_cmbImageFormat, m_cmbFlatFormat, m_cmbSpare;
  QLabel m_lblImageFormat, m_lblFlatFormat, m_lblCommon, m_lbl1074;
  QCheckBox m_chkAutoFlat;
  controls::FStatic m_lblAutoFlat;
  QCheckBox m_chkBlankPage;
  controls::FStatic m_lblBlankPage;
  QGroupBox m_grpSupport;

  RadioChoice m_orderRadios[2];
  RadioChoice m_qualityRadios[3];
  RadioChoice m_pdfRadios[3];
  std::u16string m_strOpenDpiX, m_strOpenDpiY;
};
