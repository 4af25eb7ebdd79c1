// The online OCR login dialog (dialog 199): the operator's phone number, a
// code sent by SMS (job 28) and the quick registration (job 29) that gives
// the client id and secret. A member of the main window, run modally as
// often as needed; it ends with OK only after a registration succeeded.
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "dialogbase/SkinnedDialog.h"
#include "controls/FButton.h"
#include "controls/FPictureCtrl.h"
#include "controls/FStatic.h"
#include "jobs/online/OnlineLogin.h"

class CTQOnlineOcr : public SkinnedDialog, public OnlineLogin {
 public:
  static constexpr int IDD = 199;
  explicit CTQOnlineOcr(QWidget* parent = nullptr);
  ~CTQOnlineOcr() override;
  CTQOnlineOcr(const CTQOnlineOcr&) = delete;
  CTQOnlineOcr& operator=(const CTQOnlineOcr&) = delete;

  // Command 1006: job 28 with the typed phone number; the dialog stays open.
  void OnGetCode();
  // Command 1002: job 29; OK after a registration, else Cancel.
  void OnLogin();

  // Runs a job through a busy dialog owned by the main window. Tests and
  // callers without one replace it.
  std::function<void(int job)> m_runJob;

  // The last request started (28 or 29); the jobs' fields are OnlineLogin's.
  int m_nJob = 0;

  // For tests.
  QLineEdit& PhoneEdit() { return m_editPhone; }
  QLineEdit& CodeEdit() { return m_editCode; }
  QPushButton& GetCodeButton() { return m_btnGetCode; }
  QPushButton& LoginButton() { return m_btnLogin; }
  QPushButton& CancelButton() { return m_btnCancel; }

 protected:
  BOOL OnInitDialog() override;
  void OnCommand(int id) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  // Takes the edits' texts into the members.
  void UpdateData();
  void RunJob(int job);

  controls::FButton m_btnClose;       // 1005
  controls::FPictureCtrl m_picLogo;   // 1004
  controls::FStatic m_lblTitle;       // 1106
  controls::FStatic m_lblPhone;       // 1107
  controls::FStatic m_lblCode;        // 1108
  controls::FStatic m_lblHint;        // 1111
  QLineEdit m_editPhone;              // 1109
  QLineEdit m_editCode;               // 1110
  QPushButton m_btnGetCode;           // 1006
  QPushButton m_btnLogin;             // 1002
  QPushButton m_btnCancel;            // 1003
};
