// The crop tool panel (dialog 158): crops the active view to the frame the
// operator drags in it, then Save, Reset or Cancel.
#pragma once

#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "imaging/ToolPanel.h"

class CDlg_Crop : public ToolPanel {
 public:
  static constexpr int IDD = 158;
  CDlg_Crop();
  ~CDlg_Crop() override;

  void RegisterToolTips();
  void AddToolTips();
  void EnableApplyButtons(bool enable) override;

  controls::FButton m_btnCrop{this, 1002};
  controls::FPictureCtrl m_picSplit{this, 1006};
  controls::FButton m_btnReset{this, 1005}, m_btnSave{this, 1004}, m_btnCancel{this, 1003};

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
};
