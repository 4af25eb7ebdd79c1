/*
 * Collects a phone number and an SMS code and runs the two login requests as jobs in a modal busy
 * dialog. The edits are copied into the OnlineLogin members before each job, because the job reads
 * those members and not the widgets. Job 28 leaves the dialog open for the code; job 29 reports
 * through m_nLoginResult, which decides between OK and Cancel. The members outlive a run of the
 * dialog, so the next opening shows the last phone and code again.
 */
#include "jobs/CTQOnlineOcr.h"

#include <QKeyEvent>

#include "config/LanguageMode.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "jobs/CDlg_Waitting.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

namespace {

// White text on the dialog's own background.
using dialogs::kButtonStyle;
constexpr char kEditStyle[] =
    "QLineEdit { background: #3a3a3a; color: white; border: 1px solid #8a8a8a; font-family: tahoma;"
    " font-size: 9pt; padding: 1px 3px; }";

using dialogs::Q;
using dialogs::U;

// The dialog's texts: the service's own Chinese, and English for an
// interface in any other language.
struct LoginTexts {
  const char16_t *title, *phone, *code, *hint, *getCode, *login, *cancel, *loggedIn, *failed;
};
// The initialisers match the members of LoginTexts by position, so both tables must keep the same
// order as the struct.
constexpr LoginTexts kChinese = {u"Zendrik云OCR登录",
                                 u"手机号：",
                                 u"验证码：",
                                 u"温馨提示：验证码有期限为五分钟,且每天验证码有效发送次数为5次",
                                 u"获取验证码",
                                 u"登录",
                                 u"取消",
                                 u"登录成功！\n",
                                 u"登录失败！\n"};
constexpr LoginTexts kEnglish = {u"Zendrik Cloud OCR Login",
                                 u"Phone:",
                                 u"Code:",
                                 u"Note: a code is valid for five minutes, and at most 5 codes are sent a day.",
                                 u"Get code",
                                 u"Log in",
                                 u"Cancel",
                                 u"Logged in.\n",
                                 u"The login failed.\n"};

// Looked up at each call: button captions follow the language at construction, labels the one at
// opening, and messages the one when they appear.
const LoginTexts& Texts() { return IsChineseLanguageMode(MainLanguageMode()) ? kChinese : kEnglish; }

}  // namespace

CTQOnlineOcr::CTQOnlineOcr(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(327, 208)),
      m_btnClose(this, 1005),
      m_picLogo(this, 1004),
      m_lblTitle(this, 1106),
      m_lblPhone(this, 1107),
      m_lblCode(this, 1108),
      m_lblHint(this, 1111),
      m_editPhone(this),
      m_editCode(this),
      m_btnGetCode(this),
      m_btnLogin(this),
      m_btnCancel(this) {
  m_picLogo.setGeometry(dlu::Rect(6, 3, 14, 12));
  m_lblTitle.setGeometry(dlu::Rect(24, 0, 150, 17));
  m_btnClose.setGeometry(dlu::Rect(297, 0, 27, 17));
  m_lblPhone.setGeometry(dlu::Rect(40, 45, 50, 14));
  m_editPhone.setGeometry(dlu::Rect(92, 43, 190, 16));
  m_lblCode.setGeometry(dlu::Rect(40, 73, 50, 14));
  m_editCode.setGeometry(dlu::Rect(92, 71, 120, 16));
  m_btnGetCode.setGeometry(dlu::Rect(218, 71, 64, 16));
  m_lblHint.setGeometry(dlu::Rect(40, 100, 250, 30));
  m_btnLogin.setGeometry(dlu::Rect(92, 180, 60, 17));
  m_btnCancel.setGeometry(dlu::Rect(175, 180, 60, 17));

  m_btnGetCode.setText(Q(Texts().getCode));
  m_btnLogin.setText(Q(Texts().login));
  m_btnCancel.setText(Q(Texts().cancel));
  // No button may act as the default one, so that Enter in an edit does not trigger a request;
  // keyPressEvent swallows the key as well.
  for (QPushButton* b : {&m_btnGetCode, &m_btnLogin, &m_btnCancel}) {
    b->setStyleSheet(kButtonStyle);
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  for (QLineEdit* e : {&m_editPhone, &m_editCode}) e->setStyleSheet(kEditStyle);
  // The limit also cuts longer texts set by the program, such as a remembered phone number.
  m_editPhone.setMaxLength(32);
  m_editCode.setMaxLength(32);
  QObject::connect(&m_btnGetCode, &QPushButton::clicked, this, [this] { OnGetCode(); });
  QObject::connect(&m_btnLogin, &QPushButton::clicked, this, [this] { OnLogin(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });

  // DoModal blocks until the busy dialog closes, so the result fields can be read as soon as this
  // returns. The busy dialog opens over this dialog's parent, where it looks for the panels; it
  // borrows `this` for the duration of the job.
  m_runJob = [this](int job) {
    CDlg_Waitting busy(parentWidget());
    busy.SetJob(job, 1, 1, 0, 0, 0);
    busy.onlineLogin = this;
    busy.DoModal();
  };
}

CTQOnlineOcr::~CTQOnlineOcr() = default;

BOOL CTQOnlineOcr::OnInitDialog() {
  PaintBackgroundImage(u"bg_small_bigToolbar.png", 1, 33, 1, 61);

  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  m_btnClose.move(width() - m_btnClose.width(), 0);
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);

  const struct {
    controls::FStatic* label;
    const char16_t* text;
  } labels[] = {
      {&m_lblTitle, Texts().title},
      {&m_lblPhone, Texts().phone},
      {&m_lblCode, Texts().code},
      {&m_lblHint, Texts().hint},
  };
  for (const auto& l : labels) {
    l.label->SetText(l.text);
    l.label->SetTextFormat(DT_LEFT);
    l.label->SetTextColor(0xFFFFFF);
    l.label->SetFont(u"Tahoma", 10, FALSE, 0, 0);
    l.label->SetParentMemDC(&m_memDC);
  }
  // The hint is the one long text, so it wraps within its taller label.
  m_lblHint.SetMultiLine();

  // The phone and code typed last time stay.
  m_editPhone.setText(Q(m_strPhone));
  m_editCode.setText(Q(m_strCode));
  m_editPhone.setFocus();
  // FALSE tells the dialog code that the focus was already set here, on the phone edit.
  return FALSE;
}

// Surrounding spaces are trimmed, so a pasted number or code reaches the jobs without them.
void CTQOnlineOcr::UpdateData() {
  m_strPhone = U(m_editPhone.text().trimmed());
  m_strCode = U(m_editCode.text().trimmed());
}

void CTQOnlineOcr::RunJob(int job) {
  m_nJob = job;
  // With no runner set nothing happens, and OnLogin then takes its failure path because the result
  // is still 0.
  if (m_runJob) m_runJob(job);
}

void CTQOnlineOcr::OnGetCode() {
  UpdateData();
  RunJob(28);
}

void CTQOnlineOcr::OnLogin() {
  UpdateData();
  // Cleared first, so that a success from an earlier run is not taken for this one when the job is
  // cancelled or fails before writing a result.
  m_nLoginResult = 0;
  RunJob(29);
  if (m_nLoginResult == 1) {
    MessageBoxW(nullptr, Texts().loggedIn, nullptr, MB_OK);
    UpdateData();
    EndDialog(IDOK);
  } else {
    MessageBoxW(nullptr, Texts().failed, nullptr, MB_OK);
    // A failed login ends the dialog too; the typed texts stay in the members for another try.
    EndDialog(IDCANCEL);
  }
}

void CTQOnlineOcr::OnCommand(int id) {
  // Only the skinned close button arrives as a command; the other three are connected to their
  // clicked signals in the constructor.
  if (id == 1005) EndDialog(IDCANCEL);
}

LRESULT CTQOnlineOcr::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    // Closing the window counts as Cancel, so OK is left to a successful registration.
    EndDialog(IDCANCEL);
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}

void CTQOnlineOcr::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter neither logs in nor ends the dialog: OK means a registration.
      e->accept();
      return;
    case Qt::Key_Escape:
      // Accepted here, so the key does not travel on to the parent widget.
      e->accept();
      EndDialog(IDCANCEL);
      return;
    default:
      SkinnedDialog::keyPressEvent(e);
  }
}
