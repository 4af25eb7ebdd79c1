// The automatic page-scan panel (dialog 171): progress and status of the
// page-turn detection under the camera picture.
#pragma once

#include "app/ChildPanel.h"

class CDlg_AutoScanPage : public ChildPanel {
 public:
  static constexpr int IDD = 171;
  CDlg_AutoScanPage();
  ~CDlg_AutoScanPage() override;

  // Stops the automatic scan: hides the panel, back to the capture mode.
  void OnBnClickedStop();
  void UpdateTexts() {}
};
