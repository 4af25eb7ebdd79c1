// The capture tool bar (dialog 157) under the camera view: capture, record,
// capture target, exit.
#pragma once

#include "app/ChildPanel.h"

class CDlg_ScanOperator : public ChildPanel {
 public:
  static constexpr int IDD = 157;
  CDlg_ScanOperator();
  ~CDlg_ScanOperator() override;

  void OnBnClickedCapture() {}
  void OnBnClickedRecordStart() {}
  void OnBnClickedRecordStop() {}
  // Leaves the camera view for the page preview.
  void OnBnClickedExit();
  void AddToolTips() {}
  void LoadFlatOptions() {}
  void UpdateTexts() {}
  // The rotate (1007) and refocus (1013) buttons, hidden for still-grab cameras.
  void ShowCameraButtons(bool show) { m_bCameraButtonsShown = show; }
  bool m_bCameraButtonsShown = true;
};
