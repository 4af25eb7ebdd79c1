// The batch menu (dialog 174) in the title band of the main window: colour
// mode, rotation, printing and cropping of the ticked pages. It offers no
// commands yet and shows only the title band under it.
#pragma once

#include "app/ChildPanel.h"

class CDlg_BatchProcess : public ChildPanel {
 public:
  static constexpr int IDD = 174;
  CDlg_BatchProcess();
  ~CDlg_BatchProcess() override;

  void UpdateTexts() {}
};
