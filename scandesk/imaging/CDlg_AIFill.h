// The intelligent-fill tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_AIFill : public ChildPanel {
 public:
  CDlg_AIFill();
  ~CDlg_AIFill() override;

  void AddToolTips() {}
};
