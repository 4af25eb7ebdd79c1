// The free-rotate tool panel (dialog 156): turns the active view by an
// accumulated angle in steps typed into the step box, then Save, Reset or
// Cancel.
#pragma once

#include <QLineEdit>
#include <QPushButton>

#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "imaging/ToolPanel.h"

class CDlg_Rotate : public ToolPanel {
 public:
  static constexpr int IDD = 156;
  CDlg_Rotate();
  ~CDlg_Rotate() override;

  void RegisterToolTips();
  void AddToolTips();
  void EnableApplyButtons(bool enable) override;
  // The accumulated angle goes back to 0.
  void ResetAngle() { m_fAngle = 0.0f; }

  // Degrees, kept across hides, saves and pages until ResetAngle.
  float m_fAngle = 0.0f;

  QPushButton m_btnLeft{QStringLiteral("<"), this};
  QLineEdit m_editStep{this};
  QPushButton m_btnRight{QStringLiteral(">"), this};
  controls::FPictureCtrl m_picSplit{this, 1007};
  controls::FButton m_btnReset{this, 1006}, m_btnSave{this, 1004}, m_btnCancel{this, 1005};

  void OnCommand(int id) override;

 protected:
  BOOL OnInitDialog() override;
};
