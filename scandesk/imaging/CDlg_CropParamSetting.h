// The crop parameter dialog (dialog 169): an empty pop-up the main window
// keeps hidden; its OK and Cancel do nothing.
#pragma once

#include "dialogbase/ChildPanel.h"

class CDlg_CropParamSetting : public ChildPanel {
 public:
  static constexpr int IDD = 169;
  CDlg_CropParamSetting();
  ~CDlg_CropParamSetting() override;
};
