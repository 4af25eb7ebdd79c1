// The pen-fill and annotation tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_PenFill : public ChildPanel {
 public:
  CDlg_PenFill();
  ~CDlg_PenFill() override;

  void AddToolTips() {}
};
