// The scan settings panel (dialog 163) at the left of the camera view:
// colour mode, capture target, page mode, deskew and crop.
#pragma once

#include <QWidget>

#include "app/ChildPanel.h"

class CDlg_CameraSetting : public ChildPanel {
 public:
  static constexpr int IDD = 163;
  CDlg_CameraSetting();
  ~CDlg_CameraSetting() override;

  // Sets the panel's choices from the CameraSetting values of the settings.
  void LoadScanSettings() {}
  // Sets every caption from the current UI texts.
  void UpdateTexts() {}

  // The deskew-and-crop check box (control 1083), which the main window
  // shows again after a two-image merge is abandoned.
  QWidget m_chkDeskewCrop;
};
