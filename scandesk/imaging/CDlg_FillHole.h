// The fill-hole panel (dialog 173), docked at the right of the centre while
// shown.
#pragma once

#include "app/ChildPanel.h"

class CDlg_FillHole : public ChildPanel {
 public:
  static constexpr int IDD = 173;
  CDlg_FillHole();
  ~CDlg_FillHole() override;

  // Set while the panel is shown docked at the right of the centre.
  bool m_bShown = false;
  // Sets every caption from the current UI texts.
  void UpdateTexts() {}
};
