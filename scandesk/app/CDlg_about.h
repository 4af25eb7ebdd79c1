// The about box (dialog 130): logo, product title, version and copyright.
// Only its close button ends it.
#pragma once

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"

class CDlg_about : public SkinnedDialog {
 public:
  static constexpr int IDD = 130;
  explicit CDlg_about(QWidget* parent);
  ~CDlg_about() override;

  controls::FStatic& AboutText() { return m_lblText; }
  controls::FButton& CloseButton() { return m_btnClose; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  controls::FButton m_btnClose;
  controls::FPictureCtrl m_picLogo;
  controls::FStatic m_lblText;
};
