// The scan settings panel (dialog 163) at the left of the camera view:
// colour mode, capture target, page mode, deskew and crop.
//
// Until its controls are built the panel holds the choices as the
// CameraSetting values of the settings give them (LoadScanSettings), and
// the capture road, the flatten and the camera panel read them through the
// getters below.
#pragma once

#include <QWidget>

#include "app/ChildPanel.h"

class AppSettings;

class CDlg_CameraSetting : public ChildPanel {
 public:
  static constexpr int IDD = 163;
  CDlg_CameraSetting();
  ~CDlg_CameraSetting() override;

  // Sets the panel's choices from the CameraSetting values of the main
  // window's settings; values out of range keep the choice they concern.
  void LoadScanSettings();
  void LoadScanSettings(const AppSettings& settings);
  // Sets every caption from the current UI texts.
  void UpdateTexts() {}

  // Page mode: 0 double page split into halves, 1 single page, 2 keep the
  // picture as captured.
  int GetImageProcessType() const { return m_nImageProcessType; }
  bool IsDeskewCropChecked() const { return m_bDeskewCrop; }
  bool IsMultiDeskewCropChecked() const { return m_bMultiDeskewCrop; }
  // The flatten option flag the capture road passes on: always off.
  bool GetFlatOptionFlag() const { return false; }
  // The replace radio (scan type 3) is ticked.
  bool IsReplaceChecked() const { return m_nScanTypeIndex == 3; }

  // Capture target 0 to 3: insert before, replace, insert after, append.
  int m_nCaptureTarget = 3;
  // Colour code of new pages (1 colour, 2 grey, 3 black and white,
  // 5 white-paper seal, 6 remove background).
  int m_nColorCode = 1;
  int m_nImageProcessType = 0;
  int m_nScanTypeIndex = 0;
  bool m_bDeskewCrop = false;
  bool m_bMultiDeskewCrop = false;

  // The deskew-and-crop check box (control 1083), which the main window
  // shows again after a two-image merge is abandoned.
  QWidget m_chkDeskewCrop;

 protected:
  BOOL OnInitDialog() override {
    LoadScanSettings();
    return TRUE;
  }
};
