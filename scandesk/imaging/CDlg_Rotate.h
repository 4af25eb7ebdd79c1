// The free-rotation tool panel of the preview.
#pragma once

#include "app/ChildPanel.h"

class CDlg_Rotate : public ChildPanel {
 public:
  CDlg_Rotate();
  ~CDlg_Rotate() override;

  void AddToolTips() {}
  // The accumulated angle goes back to 0.
  void ResetAngle() { m_nAngle = 0; }
  int m_nAngle = 0;
};
