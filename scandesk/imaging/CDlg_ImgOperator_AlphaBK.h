// The curve (flatten) tool bar of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_ImgOperator_AlphaBK : public ChildPanel {
 public:
  CDlg_ImgOperator_AlphaBK();
  ~CDlg_ImgOperator_AlphaBK() override;

  void AddToolTips() {}
  void UpdateTexts() {}
};
