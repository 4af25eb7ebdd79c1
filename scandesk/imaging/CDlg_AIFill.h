// The intelligent-fill tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_AIFill : public ChildPanel {
 public:
  CDlg_AIFill();
  ~CDlg_AIFill() override;

  void AddToolTips() {}
  // Shows the mode button pressed or released.
  void SetModeButtonState(bool pressed) {}
  // The panel's hand tool is selected.
  bool m_bHandTool = false;
};
