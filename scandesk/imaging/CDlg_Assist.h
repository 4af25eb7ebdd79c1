// The preview's assist tool bar: the edit tools of the active view (curve, pen, fill, crop, free rotation).
#pragma once

#include "app/ChildPanel.h"

class CDlg_Assist : public ChildPanel {
 public:
  CDlg_Assist();
  ~CDlg_Assist() override;

  // Resets and opens the curve tool bar, hiding this bar.
  void OnBnClickedCurve() {}
  void AddToolTips() {}
  // Shows or hides the curve button and the saturation/contrast/sharpen
  // button (control 1008).
  void ShowCurveButton(bool show) {}
  void ShowSaturationButton(bool show) {}
  // One of the bar's tools is open.
  bool m_bToolActive = false;
  // The fill-hole button (1010), shown for the cameras that offer it.
  void ShowFillHoleButton(bool show) { m_bFillHoleShown = show; }
  bool m_bFillHoleShown = false;
};
