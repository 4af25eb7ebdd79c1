// The watermark panel (dialog 170), docked at the right of the centre while
// shown.
#pragma once

#include "app/ChildPanel.h"

class CDlg_WaterMark : public ChildPanel {
 public:
  static constexpr int IDD = 170;
  CDlg_WaterMark();
  ~CDlg_WaterMark() override;

  // Set while the panel is shown docked at the right of the centre.
  bool m_bShown = false;
  // Sets every caption from the current UI texts.
  void UpdateTexts() {}
  // Draws the watermark over the page just selected; nothing is drawn yet.
  void ApplyWatermark() {}
  // The angle and transparency rows, which some cameras do without.
  void ShowOptionalControls(bool show) { m_bOptionalControlsShown = show; }
  bool m_bOptionalControlsShown = true;
};
