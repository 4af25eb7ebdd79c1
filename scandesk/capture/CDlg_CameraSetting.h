// The scan settings panel (dialog 163) at the left of the camera view: the
// colour mode of new pages, where a capture goes in the book, the page mode,
// single- and multi-document deskew, the process mode, and the automatic
// page scan, two-image merge and online recognition buttons.
//
// Every choice is written into the settings record at once as decimal
// text; the panel never saves Config.xml. The capture road reads the
// choices through the getters.
#pragma once

#include <QPushButton>
#include <array>

#include "dialogbase/ChildPanel.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"

#include "config/AppSettings.h"
#include "roles/CaptureChoices.h"
#include "roles/ScanOptions.h"

class CaptureHost;

class CDlg_CameraSetting : public ChildPanel, public ScanOptions, public CaptureChoices {
 public:
  static constexpr int IDD = 163;
  CDlg_CameraSetting();
  ~CDlg_CameraSetting() override;
  // The main window the panel works for; without one it keeps no settings
  // and reaches no other panel.
  void SetHost(CaptureHost* host) { m_host = host; }

  // Applies ClrMode, ScanType, ImageProcessType, DeskewCrop and
  // MultiDeskewCrop to the controls and the state; values out of range
  // keep the choice they concern.
  void LoadScanSettings();
  void LoadScanSettings(const AppSettings& settings);
  // Every caption from the UI texts and the fixed literals.
  void UpdateTexts();

  // Page mode from the visible page-mode buttons (the kept value when none
  // is ticked): 0 double page split into halves, 1 single page, 2 keep the
  // picture as captured.
  int GetImageProcessType() const override;
  int ColorCode() const override { return m_nColorCode; }
  // The ticks of boxes 1083 and 1094 (not the settings).
  bool IsDeskewCropChecked() const override { return m_bDeskewCrop; }
  bool IsMultiDeskewCropChecked() const override { return m_bMultiDeskewCrop; }
  // The flatten option flag the capture road passes on: always off.
  bool GetFlatOptionFlag() const override { return false; }
  // The replace radio (scan type 3) is ticked.
  bool IsReplaceChecked() const override { return m_nScanTypeIndex == 3; }

  // --- Commands ---------------------------------------------------------------
  void OnColorModeColor() { OnColorMode(0); }
  void OnColorModeGray() { OnColorMode(1); }
  void OnColorModeBlackWhite() { OnColorMode(2); }
  void OnColorModeRemoveBackground() { OnColorMode(3); }
  void OnColorModeWhitePaperSeal() { OnColorMode(4); }
  void OnScanTypeAppend() { OnScanType(0); }
  void OnScanTypeInsertBefore() { OnScanType(1); }
  void OnScanTypeInsertAfter() { OnScanType(2); }
  void OnScanTypeReplace() { OnScanType(3); }
  void OnDoublePageButton();
  void OnSinglePageButton();
  void OnKeepSourceButton();
  void OnPageModeDouble();
  void OnPageModeSingle();
  void OnPageModeKeepSource();
  void OnDeskewCrop();
  void OnMultiDeskewCrop();
  // Process modes: 0 book, 1 certificate, 2 card, 3 document, 4 online.
  void OnProcessMode(int mode);
  void OnOcrOption(int job);  // 23..27
  void OnStartRecognition();
  void OnRegisterLogin();
  void OnAutoPageScan();
  void OnImageMerge();
  void OnFlatPreviewCapture();

  // Buttons 1016 and 1017, shown and hidden from the tool bar and the page scan.
  void ShowAutoScanButton(bool show) override { m_btnAutoScan.setVisible(show); }
  void HideScanButtons() override;
  void RestoreScanButtons() override;
  // Box 1083 back on screen once the two-image merge is left.
  void ShowDeskewCropBox() { m_chkDeskewCrop.show(); }

  // --- State the capture road reads -----------------------------------------
  // Capture target 0 to 3: insert before, replace, insert after, append.
  int CaptureTarget() const override { return m_nCaptureTarget; }
  // The page mode last chosen (GetImageProcessType's values), whatever the
  // page-mode buttons show.
  int PageMode() const override { return m_nImageProcessType; }
  // The online recognition job, 23..27.
  int RecognitionJob() const { return m_nRecognitionJob; }

  // The choices a capture is filed with, set as the commands set them but
  // without writing the settings record (which may then say otherwise):
  // the page mode and its button, the ticks of boxes 1083 and 1094, the
  // scan type's radio and the capture target.
  void SetPageMode(int type);
  void SetDeskewCrop(bool on) { CheckDeskew(on); }
  void SetMultiDeskewCrop(bool on) { CheckMultiDeskew(on); }
  void SetScanType(int index);

  // The controls whose state the operator sees: boxes 1083 and 1094, and
  // the page-scan, merge, login and start-recognition buttons.
  controls::FCheckBox& DeskewCropBox() { return m_chkDeskewCrop; }
  controls::FCheckBox& MultiDeskewCropBox() { return m_chkMultiDeskewCrop; }
  const QPushButton& AutoScanButton() const { return m_btnAutoScan; }
  const QPushButton& MergeButton() const { return m_btnMerge; }
  const QPushButton& LoginButton() const { return m_btnLogin; }
  const QPushButton& StartRecognitionButton() const { return m_btnStartOcr; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // --- State -----------------------------------------------------------------
  // Capture target 0 to 3: insert before, replace, insert after, append.
  int m_nCaptureTarget = 3;
  // Colour code of new pages (1 colour, 2 grey, 3 black and white,
  // 5 white-paper seal, 6 remove background).
  int m_nColorCode = 1;
  int m_nImageProcessType = 0;
  int m_nScanTypeIndex = 0;
  int m_nColorIndex = 0;
  int m_nRecognitionJob = 23;
  int m_nProcessMode = 0;
  // What boxes 1083 and 1094 show; kept with them by every change.
  bool m_bDeskewCrop = false;
  bool m_bMultiDeskewCrop = false;

  // --- Controls -----------------------------------------------------------------
  controls::FStatic m_lblColor{this, 1075}, m_lblScanType{this, 1058}, m_lblScanMode{this, 1059},
      m_lblElse{this, 1060}, m_lblFlatNote{this, 1015};
  std::array<controls::FRadioButton, 5> m_rdoColor;       // 1076..1080
  std::array<controls::FRadioButton, 4> m_rdoScanType;    // 1007, 1040, 1041, 1042
  std::array<controls::FButton_WithCheckState, 5> m_btnMode;  // 1024, 1026, 1025, 1028, 1012
  controls::FRadioButton_WithTextAlign m_btnSingle{this, 1019}, m_btnDouble{this, 1020}, m_btnKeepSrc{this, 1021};
  controls::FCheckBox m_chkDeskewCrop{this, 1083}, m_chkMultiDeskewCrop{this, 1094};
  std::array<controls::FRadioButton_WithTextAlign, 5> m_btnOcr;  // 1101..1105
  controls::FPictureCtrl m_sep1090{this}, m_sep1091{this}, m_sep1092{this}, m_picVLine{this};
  controls::FButton m_btnFlatPreview{this, 1014};
  QPushButton m_btnStartOcr{this}, m_btnLogin{this}, m_btnAutoScan{this}, m_btnMerge{this};
  // Never shown: the hidden page-mode radios and the forwarding buttons.
  QPushButton m_rdoHiddenDouble{this}, m_rdoHiddenSingle{this}, m_rdoHiddenKeep{this}, m_btnRotate{this},
      m_chkSeal{this}, m_chkCrop{this}, m_btnStartVideo{this}, m_btnStopVideo{this};

  void LayoutControls();
  // Any page of the page list is ticked.
  bool HasCheckedPages() const;
  // Reads the radio groups into the state, then the capture target.
  void UpdateCaptureTarget();
  void OnColorMode(int index);
  void CheckDeskew(bool on);
  void CheckMultiDeskew(bool on);
  void OnScanType(int index);
  void ShowRecognitionControls(bool show);
  void ShowPageModeControls(bool show);
  void ApplyExposure(int mode, bool atStartUp);
  void SetSetting(std::u16string AppSettings::*key, int value);
  AppSettings* Settings() const;
  int UiModeNow() const;
  CaptureHost* m_host = nullptr;
  bool m_bInitialised = false;
};
