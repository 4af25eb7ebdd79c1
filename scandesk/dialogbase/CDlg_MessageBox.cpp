/*
 * The constructor places the controls from dialog units and gives the two push buttons English
 * captions. OnInitDialog then reads the public members, so they must be set before it runs; it
 * skins the controls against the shared m_memDC, replaces the captions and adapts the layout to
 * one or two buttons. The push buttons end the dialog through their clicked signals, while the
 * skinned close button does so through OnCommand.
 */
#include "dialogbase/CDlg_MessageBox.h"

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/TextRules.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "config/LanguageMode.h"
#include "ui/gdi.h"
#include "win/messagebox.h"
#include "win/reasons.h"
#include "win/strings.h"

namespace {

using dialogs::kButtonStyle;
using dialogs::Q;

}  // namespace

CDlg_MessageBox::CDlg_MessageBox(QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(262, 130)),
      m_btnClose(this, 1004),
      m_lblTitle(this, 1005),
      m_picLogo(this, 1008),
      m_picIcon(this, 1009),
      m_lblMessage(this, 1010),
      m_btnOk(this),
      m_btnCancel(this) {
  m_btnClose.setGeometry(dlu::Rect(232, 0, 27, 17));
  m_lblTitle.setGeometry(dlu::Rect(9, 0, 81, 17));
  m_picLogo.setGeometry(dlu::Rect(132, 0, 21, 17));
  m_picLogo.hide();
  m_btnCancel.setGeometry(dlu::Rect(157, 94, 60, 17));
  m_picIcon.setGeometry(dlu::Rect(3, 25, 37, 36));
  m_lblMessage.setGeometry(dlu::Rect(47, 27, 203, 65));
  m_btnOk.setGeometry(dlu::Rect(41, 94, 60, 17));
  m_btnOk.setText(QStringLiteral("OK"));
  m_btnCancel.setText(QStringLiteral("Cancel"));
  for (QPushButton* b : {&m_btnOk, &m_btnCancel}) {
    b->setStyleSheet(kButtonStyle);
    // Without this, Qt's default-button handling in a dialog could let Enter press a button that
    // has no focus.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  QObject::connect(&m_btnOk, &QPushButton::clicked, this, [this] { EndDialog(IDOK); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
}

CDlg_MessageBox::~CDlg_MessageBox() = default;

BOOL CDlg_MessageBox::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);

  dialogs::SkinCloseButton(m_btnClose, &m_memDC);

  m_lblTitle.SetText(m_strTitle);
  m_lblTitle.SetTextFormat(DT_LEFT);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);

  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);

  // Any other kind names the folder itself, which loads nothing.
  const std::u16string icon = m_nIconKind == 0 ? u"light.png" : m_nIconKind == 1 ? u"warning.png" : u"";
  m_picIcon.SetImage(controls::SkinPath(u"tooltip\\" + icon));
  m_picIcon.SetFitMode(1);
  m_picIcon.SetParentMemDC(&m_memDC);

  // The member itself is overwritten, so the label, the accessible name and any later reader of
  // m_strMessage get the converted text, not the caller's.
  m_strMessage = text::ExpandLineBreaks(m_strMessage);
  // The system's reasons in the message speak the interface's language.
  if (MainLanguageMode() == kChineseLanguageMode)
    m_strMessage = win::Utf8ToUtf16(win::ReasonsInChinese(win::Utf16ToUtf8(m_strMessage)));
  m_lblMessage.SetText(m_strMessage);
  m_lblMessage.SetTextFormat(DT_LEFT);
  m_lblMessage.SetTextColor(0xFFFFFF);
  m_lblMessage.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblMessage.SetParentMemDC(&m_memDC);
  m_lblMessage.SetMultiLine();
  // The labels paint their own text; screen readers and tests read it here.
  setWindowTitle(Q(m_strTitle));
  m_lblMessage.setAccessibleName(Q(m_strMessage));

  const UiTextTable& texts = MainUiTexts();
  // Table texts replace the constructor's captions unconditionally.
  m_btnOk.setText(Q(texts[UiTextId::MessageBox_MBConfirm]));
  m_btnCancel.setText(Q(texts[UiTextId::MessageBox_MBCancel]));

  // The right edge is worked out from the button's current width, overriding the template
  // position.
  m_btnClose.move(width() - m_btnClose.width(), 0);
  m_btnClose.update();
  if (!m_bTwoButtons) {
    m_btnCancel.hide();
    // Centres the only button and keeps its row. At the template sizes, 262 units give 393 pixels
    // and 60 give 90, so x becomes (393 - 90) / 2 = 151.
    m_btnOk.move((width() - m_btnOk.width()) / 2, m_btnOk.y());
  }
  m_btnOk.setFocus();
  // By the Win32 convention, FALSE says that the focus has already been set here.
  return FALSE;
}

// Id 1004 is the close button; other ids are ignored, and closing gives the same result as Cancel.
void CDlg_MessageBox::OnCommand(int id) {
  if (id == 1004) EndDialog(IDCANCEL);
}
