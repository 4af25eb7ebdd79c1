// The crop parameter panel (dialog 169) of the batch crop.
#pragma once

#include "app/ChildPanel.h"

class CDlg_CropParamSetting : public ChildPanel {
 public:
  static constexpr int IDD = 169;
  CDlg_CropParamSetting();
  ~CDlg_CropParamSetting() override;
};
