/*
 * Lets the operator pick a books folder and puts the pick into the settings only on Confirm.
 * Opening loads the host's current folder into m_strOutputDir; browsing replaces it with a path
 * worked out from the pick and keeps the raw pick in m_strChosen. Confirm compares that raw pick
 * with the host's folder, then switches a filled tree, sets OutputDir directly or leaves the
 * folder alone, and saves. Closing ends with IDCANCEL and drops the pick.
 */
#include "settings/CDlg_SetOutputDir.h"

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/TextRules.h"
#include "config/CAppData.h"
#include "settings/BooksFolder.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/SkinImage.h"
#include "roles/SettingsHost.h"
#include "win/messagebox.h"
#include "win/strings.h"

using dialogs::Q;
using dialogs::Text;

namespace {

// A null root counts as an empty tree, so OnConfirm then asks no question.
bool TreeHoldsBooks(const StoreBooks& data) {
  const BookNode* root = data.GetRootNode();
  return root && !root->children.IsEmpty();
}

void TellSaveFailed(QWidget* owner, const std::u16string& languageMode) {
  dialogs::ShowMessage(owner, Text(UiTextId::MessageBox_Warning),
                       languageMode == u"中文" ? u"无法保存 Config.xml。" : u"Config.xml could not be saved.",
                       false, true);
}

}  // namespace

CDlg_SetOutputDir::CDlg_SetOutputDir(SettingsHost& host, QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(309, 177)),
      m_host(host),
      m_btnClose(this, 1004),
      m_lblTitle(this, 1005),
      m_btnConfirm(this),
      m_editFolder(this),
      m_picHint(this, 1009),
      m_lblHint(this, 1012),
      m_btnBrowse(this) {
  m_btnClose.setGeometry(dlu::Rect(282, 0, 27, 17));
  m_lblTitle.setGeometry(dlu::Rect(7, 0, 99, 17));
  m_editFolder.setGeometry(dlu::Rect(8, 35, 269, 12));
  m_btnBrowse.setGeometry(dlu::Rect(284, 34, 17, 14));
  m_btnConfirm.setGeometry(dlu::Rect(118, 66, 72, 19));
  m_picHint.setGeometry(dlu::Rect(10, 106, 21, 17));
  m_lblHint.setGeometry(dlu::Rect(36, 106, 267, 62));
  m_editFolder.setReadOnly(true);
  m_editFolder.setStyleSheet(dialogs::kEditStyle);
  m_btnBrowse.setText(QStringLiteral("..."));
  m_btnConfirm.setText(QStringLiteral("Confirm"));
  for (QPushButton* b : {&m_btnConfirm, &m_btnBrowse}) {
    b->setStyleSheet(dialogs::kButtonStyle);
    b->setAutoDefault(false);
    // Enter and Esc do nothing: no button holds the focus to take Enter.
    b->setFocusPolicy(Qt::ClickFocus);
  }
  QObject::connect(&m_btnConfirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
  QObject::connect(&m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CDlg_SetOutputDir::~CDlg_SetOutputDir() = default;

// One pass that looks one character ahead: in a, backslash, n, b the backslash at index 1 gives a
// line feed and the extra step skips the n, so four characters become three. A backslash at the
// very end has no successor and is copied as it is.
std::u16string CDlg_SetOutputDir::ExpandLineBreaks(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
      out += u'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Works on a copy and stops at one character, so "/books//" is tested as "/books" while the root
// "/" stays whole.
bool CDlg_SetOutputDir::IsExistingFolder(const std::u16string& path) {
  std::u16string p = path;
  while (p.size() > 1 && p.back() == u'/') p.pop_back();
  return FolderExists(p);
}

BOOL CDlg_SetOutputDir::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  dialogs::SkinTitle(m_lblTitle, dialogs::TextOr(UiTextId::Wizard_Caption_SetOutputDir, u"Create wizard"), &m_memDC);
  m_picHint.SetImage(controls::SkinPath(u"tooltip\\light.png"));
  m_picHint.SetFitMode(1);
  m_picHint.SetParentMemDC(&m_memDC);
  dialogs::SkinTitle(m_lblHint,
                     text::StripBrandWords(ExpandLineBreaks(Text(UiTextId::Wizard_WizardTooltip_SetOutputDir))),
                     &m_memDC);
  m_lblHint.SetMultiLine();
  m_btnConfirm.setText(Q(Text(UiTextId::Setting_ButtonConfirm)));
  ShowCurrentFolder();
  PlaceCloseButtonTopRight(this, &m_btnClose);
  return TRUE;
}

void CDlg_SetOutputDir::ShowCurrentFolder() {
  m_strOutputDir = m_host.BooksFolder();
  m_editFolder.setText(Q(m_strOutputDir));
}

void CDlg_SetOutputDir::OnBrowse() {
  const std::optional<std::u16string> chosen = booksfolder::ChooseFolder(this, m_strOutputDir);
  if (!chosen) return;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // The raw pick is kept beside the derived path because MakeOutputDir may append a dated
  // sub-folder, which would spoil the comparison in OnConfirm.
  m_strChosen = *chosen;
  m_strOutputDir = booksfolder::MakeOutputDir(*chosen, m_host.Settings().LanguageMode, tm);
  m_editFolder.setText(Q(m_strOutputDir));
}

void CDlg_SetOutputDir::OnConfirm() {
  StoreBooks& data = m_host.Store();
  // Compares the raw pick, not m_strOutputDir: picking the current folder again could yield a new
  // dated path that looks like a change. With nothing picked, m_strChosen is empty and Confirm
  // only saves.
  const bool changed = !m_strChosen.empty() && !booksfolder::SameFolder(m_strChosen, m_host.BooksFolder());
  if (changed && TreeHoldsBooks(data)) {
    // The books stay where they are; the tree starts empty in the new folder.
    if (dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning), Text(UiTextId::MessageBox_SetOutputDir), true,
                             true) != IDOK)
      return;
    // When the switch returns false the dialog stays open with the pick intact, and nothing is
    // saved here.
    if (!booksfolder::ChangeBooksFolder(m_host, m_strOutputDir, this)) return;
  } else if (changed) {
    m_host.Settings().OutputDir = m_strOutputDir;
  }
  if (!data.SaveAll()) TellSaveFailed(this, m_host.Settings().LanguageMode);
  EndDialog(IDOK);
}

void CDlg_SetOutputDir::OnCommand(int id) {
  if (id == 1004) EndDialog(IDCANCEL);
}

LRESULT CDlg_SetOutputDir::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled here without the base class, so closing the window gives the same result as button
  // 1004.
  if (message == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
