// The pen fill and annotation tool panel (dialog 152): shape, size and
// colour of the rectangles and ellipses drawn into the active view, a screen
// colour picker, a hand button, then Save, Reset or Cancel.
#pragma once

#include <QComboBox>

#include "controls/FButton.h"
#include "controls/FColorSwatch.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "imaging/ToolPanel.h"

class CDlg_PenFill : public ToolPanel {
 public:
  static constexpr int IDD = 152;
  CDlg_PenFill();
  ~CDlg_PenFill() override;

  void RegisterToolTips();
  void AddToolTips();
  void EnableApplyButtons(bool enable) override;
  // Sends the current colour and selected size with `shape` (5 rectangle,
  // 6 ellipse) to the active view; nothing without a selected size.
  void ApplyDrawSettings(int shape);

  int m_nShape = 5;
  bool m_bHandTool = false;

  controls::FXinZhuang m_btnRect{this, 1014}, m_btnEllipse{this, 1013};
  controls::FPictureCtrl m_picSplit1{this, 1018};
  QComboBox m_cmbSize{this};
  controls::FClr m_clr[8];
  controls::FButton m_btnPicker{this, 1012};
  controls::FPictureCtrl m_picSplit2{this, 1022};
  controls::FRadioButton m_radHand{this, 1021};
  controls::FButton m_btnReset{this, 1020}, m_btnSave{this, 1016}, m_btnCancel{this, 1019};
  controls::FButton m_btnBrush{this, 1015};

  void OnCommand(int id) override;

 protected:
  BOOL OnInitDialog() override;

 private:
  void SetShapeColour(COLORREF colour);
  void OnSizeChanged();
};
