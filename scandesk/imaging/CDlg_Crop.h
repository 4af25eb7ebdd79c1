// The crop tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_Crop : public ChildPanel {
 public:
  CDlg_Crop();
  ~CDlg_Crop() override;

  void AddToolTips() {}
};
