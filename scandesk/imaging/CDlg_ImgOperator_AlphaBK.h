// The curve (flatten) tool bar of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_ImgOperator_AlphaBK : public ChildPanel {
 public:
  CDlg_ImgOperator_AlphaBK();
  ~CDlg_ImgOperator_AlphaBK() override;

  void AddToolTips() {}
  // Shows or hides the bar.
  void ShowPanel(bool show) { setVisible(show); }
  // Makes adding dots the curve tool's next action.
  void OnBnClickedAddDot() {}
  // The bar's hand tool is selected.
  bool m_bHandTool = false;
  void UpdateTexts() {}
  // The bar's mode list and remove-finger box refreshed from the settings,
  // and its mode (1008) and hand (1009) commands; the bar itself comes later.
  void FillPageTypeBox() {}
  void LoadRemoveFinger() {}
  void OnBnClickedAuto() {}
  void OnBnClickedHand() {}
};
