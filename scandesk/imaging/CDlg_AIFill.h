// The intelligent-fill tool panel (dialog 160): Fill over the area marked in
// the active view, then Save, Reset or Cancel.
#pragma once

#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "imaging/ToolPanel.h"

class CDlg_AIFill : public ToolPanel {
 public:
  static constexpr int IDD = 160;
  CDlg_AIFill();
  ~CDlg_AIFill() override;

  void RegisterToolTips();
  void AddToolTips();
  // The check state of the (never shown) hand radio 1021.
  void SetModeButtonState(bool pressed);
  void EnableApplyButtons(bool enable) override;

  bool m_bHandTool = false;

  controls::FButton m_btnFill{this, 1002}, m_btnReset{this, 1005}, m_btnSave{this, 1004}, m_btnCancel{this, 1003};
  controls::FPictureCtrl m_picSplit{this, 1006};
  controls::FRadioButton m_radHand{this, 1021};
  controls::FButton m_btnFrame{this, 1007};

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
};
