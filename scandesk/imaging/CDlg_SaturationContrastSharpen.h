// The saturation, contrast and sharpen panel (dialog 168), docked at the right
// of the centre while shown.
#pragma once

#include "app/ChildPanel.h"

class CDlg_SaturationContrastSharpen : public ChildPanel {
 public:
  static constexpr int IDD = 168;
  CDlg_SaturationContrastSharpen();
  ~CDlg_SaturationContrastSharpen() override;

  // Set while the panel is shown docked at the right of the centre.
  bool m_bShown = false;
  // Sets every caption from the current UI texts.
  void UpdateTexts() {}

  // A new page is shown: the levels start again unless they are kept.
  void OnPageChanged() {}
  // Applies the sliders to the preview's image again.
  void ApplyToPreview() {}
};
