// The program's own modal message box (dialog 147): a small title, a hint or
// warning picture, a word-wrapped message and one or two buttons captioned
// from the UI texts, all in the program's skin. Set the four public members,
// then DoModal: IDOK for OK, IDCANCEL for Cancel or the close button.
// Enter presses the focused OK button; Esc, Enter with no button focused and
// the window's close request do nothing.
#pragma once

#include <QPushButton>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"

class CDlg_MessageBox : public SkinnedDialog {
 public:
  static constexpr int IDD = 147;
  explicit CDlg_MessageBox(QWidget* parent = nullptr);
  ~CDlg_MessageBox() override;

  std::u16string m_strMessage;
  std::u16string m_strTitle;
  bool m_bTwoButtons = true;
  int m_nIconKind = 0;  // 0 hint, 1 warning

  // For tests and the message-box hook.
  QPushButton& OkButton() { return m_btnOk; }
  QPushButton& CancelButton() { return m_btnCancel; }
  controls::FButton& CloseButton() { return m_btnClose; }
  controls::FStatic& MessageLabel() { return m_lblMessage; }
  controls::FPictureCtrl& IconPicture() { return m_picIcon; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;

 private:
  controls::FButton m_btnClose;
  controls::FStatic m_lblTitle;
  controls::FPictureCtrl m_picLogo;
  controls::FPictureCtrl m_picIcon;
  controls::FStatic m_lblMessage;
  QPushButton m_btnOk;
  QPushButton m_btnCancel;
};
