// The pen-fill and annotation tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_PenFill : public ChildPanel {
 public:
  CDlg_PenFill();
  ~CDlg_PenFill() override;

  void AddToolTips() {}
  // Enables or disables the Save and Reset buttons.
  void EnableApplyButtons(bool enable) {}
  // The panel's hand tool is selected.
  bool m_bHandTool = false;
};
