/*
 * Lets the operator pick file type, colour and page processing for an import, then starts it.
 * OnInitDialog checks the radio buttons from the settings, OnCommand moves the checks as buttons
 * are clicked, and OnOK writes the choices back before it asks the host to import. Each choice is
 * stored as the button's position in its group array, so the order of those arrays is part of the
 * settings format. The import-mode group is filled from ScanType like the others, but it stays
 * hidden and OnOK does not store it.
 */
#include "settings/CDlg_LoadFilesSetting.h"

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "config/CAppData.h"
#include "dialogbase/DialogSkin.h"
#include "roles/SettingsHost.h"
#include "win/messagebox.h"
#include "win/strings.h"

using dialogs::Q;
using dialogs::Text;

// The order inside the four group arrays fixes the stored numbers: in m_colourGroup colour is 0,
// grey 1, black and white 2, remove background 3 and seal 4. Reordering an array changes what
// existing settings mean, and the caption arrays in OnInitDialog have to follow. The arrays hold
// pointers to the dialog's own members and own nothing.
CDlg_LoadFilesSetting::CDlg_LoadFilesSetting(SettingsHost& host, QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(347, 150)),
      m_host(host),
      m_btnClose(this, 1004),
      m_lblTitle(this, 1005),
      m_btnOk(this),
      m_lblColour(this, 1003),
      m_radColour(this, 1006),
      m_radGrey(this, 1008),
      m_radBw(this, 1009),
      m_radRemoveBg(this, 1019),
      m_radSeal(this, 1020),
      m_lblImportMode(this, 1010),
      m_radAppend(this, 1011),
      m_radInsertBefore(this, 1012),
      m_radInsertAfter(this, 1013),
      m_radReplace(this, 1014),
      m_lblProcessing(this, 1015),
      m_radDouble(this, 1016),
      m_radSingle(this, 1017),
      m_radKeep(this, 1018),
      m_btnCancel(this),
      m_lblFileType(this, 1022),
      m_radBook(this, 1023),
      m_radIdCard(this, 1024),
      m_radCard(this, 1025),
      m_radDocument(this, 1026),
      m_line(this),
      m_colourGroup{&m_radColour, &m_radGrey, &m_radBw, &m_radRemoveBg, &m_radSeal},
      m_importGroup{&m_radAppend, &m_radInsertBefore, &m_radInsertAfter, &m_radReplace},
      m_processGroup{&m_radDouble, &m_radSingle, &m_radKeep},
      m_fileTypeGroup{&m_radBook, &m_radIdCard, &m_radCard, &m_radDocument} {
  m_lblTitle.setGeometry(dlu::Rect(9, 0, 81, 17));
  m_btnClose.setGeometry(dlu::Rect(194, 0, 27, 17));
  // For OK and Cancel the size and the vertical place set here last; OnInitDialog works out their
  // horizontal place again once the dialog has its final width.
  m_btnOk.setGeometry(dlu::Rect(40, 129, 55, 16));
  m_btnCancel.setGeometry(dlu::Rect(128, 129, 55, 16));
  m_lblColour.setGeometry(dlu::Rect(17, 29, 95, 14));
  // Rows are 14 dialog units apart, so the five colour buttons start at 43, 57, 71, 85 and 99. The
  // other two visible columns use the same steps and line up with them.
  for (int i = 0; i < 5; ++i) m_colourGroup[static_cast<size_t>(i)]->setGeometry(dlu::Rect(17, 43 + 14 * i, 110, 14));
  // The columns are widened from the template so long captions fit.
  m_lblProcessing.setGeometry(dlu::Rect(130, 29, 95, 14));
  for (int i = 0; i < 3; ++i) m_processGroup[static_cast<size_t>(i)]->setGeometry(dlu::Rect(130, 43 + 14 * i, 100, 14));
  m_lblFileType.setGeometry(dlu::Rect(236, 29, 95, 14));
  for (int i = 0; i < 4; ++i) m_fileTypeGroup[static_cast<size_t>(i)]->setGeometry(dlu::Rect(236, 43 + 14 * i, 92, 14));
  // The import-mode group lies out of sight; nothing shows it.
  m_lblImportMode.setGeometry(dlu::Rect(0, 138, 14, 12));
  m_radAppend.setGeometry(dlu::Rect(1, 137, 9, 13));
  m_radInsertBefore.setGeometry(dlu::Rect(0, 134, 6, 11));
  m_radInsertAfter.setGeometry(dlu::Rect(5, 139, 6, 8));
  m_radReplace.setGeometry(dlu::Rect(1, 138, 6, 8));
  m_lblImportMode.hide();
  for (controls::FRadioButton* r : m_importGroup) r->hide();
  m_line.setGeometry(dlu::Rect(0, 123, 347, 1));
  m_line.setStyleSheet(QStringLiteral("background: #7a7a7a;"));
  for (QPushButton* b : {&m_btnOk, &m_btnCancel}) {
    b->setStyleSheet(dialogs::kButtonStyle);
    b->setAutoDefault(false);
    // Enter and Esc do nothing: no button holds the focus to take Enter.
    b->setFocusPolicy(Qt::ClickFocus);
  }
  // These two buttons are created without a control id, so their clicks arrive through signals and
  // not through OnCommand.
  QObject::connect(&m_btnOk, &QPushButton::clicked, this, [this] { OnOK(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CDlg_LoadFilesSetting::~CDlg_LoadFilesSetting() = default;

// The groups differ in length, so their arrays are different types; a pointer with a count lets
// one loop walk them all. The counts must match the arrays, and the pointers are valid only while
// the dialog lives.
std::array<std::pair<controls::FRadioButton* const*, int>, 4> CDlg_LoadFilesSetting::Groups() const {
  return {{{m_colourGroup.data(), 5}, {m_importGroup.data(), 4}, {m_processGroup.data(), 3}, {m_fileTypeGroup.data(), 4}}};
}

// Searches the groups for the control id and gives null for an id that is no radio button, such as
// 1004.
controls::FRadioButton* CDlg_LoadFilesSetting::Radio(int id) {
  for (auto [group, size] : Groups())
    for (int i = 0; i < size; ++i)
      if (group[i]->GetDlgCtrlID() == id) return group[i];
  return nullptr;
}

// Sets every button of the group, which is what keeps the choice exclusive. A value outside the
// group, such as 7 among five buttons, leaves all of them unchecked.
void CDlg_LoadFilesSetting::CheckValue(controls::FRadioButton* const* group, int size, int value) {
  for (int i = 0; i < size; ++i) group[i]->SetChecked(i == value ? TRUE : FALSE);
}

// The reverse of CheckValue: the position of the first checked button, or -1 when none is.
int CDlg_LoadFilesSetting::CheckedIndex(controls::FRadioButton* const* group, int size) {
  for (int i = 0; i < size; ++i)
    if (group[i]->IsChecked()) return i;
  return -1;
}

BOOL CDlg_LoadFilesSetting::OnInitDialog() {
  resize(500, height());
  PaintBackgroundImage(u"bg_small_NoToolBar.png", 1, 33, 1, 31);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  dialogs::SkinTitle(m_lblTitle, dialogs::TextOr(UiTextId::Setting_Caption, u"Setting"), &m_memDC);
  PlaceCloseButtonTopRight(this, &m_btnClose);
  const int w = m_btnOk.width();
  // Centres two buttons with a gap of one button width between them. In a dialog 500 wide with
  // buttons of 110, OK starts at (500 - 330) / 2 = 85 and Cancel at 85 + 220 = 305, which leaves
  // 85 free on both sides.
  const int left = (width() - 3 * w) / 2;
  m_btnOk.move(left, m_btnOk.y());
  m_btnCancel.move(left + 2 * w, m_btnOk.y());

  dialogs::SkinLabel(m_lblFileType, Text(UiTextId::MainDialog_TQLoadFileType), &m_memDC);
  const UiTextId fileTypes[4] = {UiTextId::MainDialog_TQOcrOptions_normal, UiTextId::MainDialog_TQOcrOptions_idCard,
                                 UiTextId::MainDialog_TQOcrOptions_businessCard,
                                 UiTextId::MainDialog_TQOcrOptions_document};
  for (size_t i = 0; i < 4; ++i) dialogs::SkinRadio(*m_fileTypeGroup[i], Text(fileTypes[i]), &m_memDC);

  // Captions are matched to buttons by position, so these lists must keep the order of the group
  // arrays.
  const UiTextId colours[5] = {UiTextId::ScanOperator_ClrMode_clr, UiTextId::ScanOperator_ClrMode_gray,
                               UiTextId::ScanOperator_ClrMode_bw, UiTextId::ScanOperator_ClrMode_RemoveBG,
                               UiTextId::ScanOperator_ClrMode_WhitePaperSeal};
  const UiTextId imports[4] = {UiTextId::ScanOperator_Append, UiTextId::ScanOperator_InsertFront,
                               UiTextId::ScanOperator_InsertAfter, UiTextId::ScanOperator_Replace};
  const UiTextId processes[3] = {UiTextId::ScanOperator_DoublePage, UiTextId::ScanOperator_SinglePage,
                                 UiTextId::ScanOperator_KeepSrc};
  for (size_t i = 0; i < 5; ++i) dialogs::SkinRadio(*m_colourGroup[i], Text(colours[i]), &m_memDC);
  for (size_t i = 0; i < 4; ++i) dialogs::SkinRadio(*m_importGroup[i], Text(imports[i]), &m_memDC);
  for (size_t i = 0; i < 3; ++i) dialogs::SkinRadio(*m_processGroup[i], Text(processes[i]), &m_memDC);
  dialogs::SkinLabel(m_lblColour, Text(UiTextId::ScanOperator_ClrMode), &m_memDC);
  dialogs::SkinLabel(m_lblImportMode, Text(UiTextId::ScanOperator_ScanType_ForLoad), &m_memDC);
  dialogs::SkinLabel(m_lblProcessing, Text(UiTextId::ScanOperator_ScanMode), &m_memDC);
  m_btnOk.setText(Q(Text(UiTextId::Setting_Load)));
  m_btnCancel.setText(Q(Text(UiTextId::Wizard_ButtonCancel)));

  const AppSettings& s = m_host.Settings();
  CheckValue(m_fileTypeGroup.data(), 4, win::ParseInt(s.TQProcessMode));
  // ClrMode holds the position in the group, not the colour code that ScanOptions uses for pages:
  // remove background is 3 here and 6 there.
  CheckValue(m_colourGroup.data(), 5, win::ParseInt(s.ClrMode));
  CheckValue(m_importGroup.data(), 4, win::ParseInt(s.ScanType));
  CheckValue(m_processGroup.data(), 3, win::ParseInt(s.ImageProcessType));
  return TRUE;
}

// The digits equal the positions in m_fileTypeGroup, so OnInitDialog checks the same button the
// next time.
std::u16string CDlg_LoadFilesSetting::StoreFileType() const {
  if (m_radDocument.IsChecked()) return u"3";
  if (m_radCard.IsChecked()) return u"2";
  if (m_radIdCard.IsChecked()) return u"1";
  if (m_radBook.IsChecked()) return u"0";
  return {};
}

// Shared by OK, Cancel and WM_CLOSE. It ends nothing itself; it has the scan settings panel read
// the settings again.
void CDlg_LoadFilesSetting::OnClose() {
  m_host.LoadScanSettings();
}

void CDlg_LoadFilesSetting::OnOK() {
  AppSettings& s = m_host.Settings();
  // A group left unchecked (a stored value outside it) keeps its value.
  if (const int i = CheckedIndex(m_colourGroup.data(), 5); i >= 0) s.ClrMode = dialogs::Number(i);
  if (const int i = CheckedIndex(m_processGroup.data(), 3); i >= 0) s.ImageProcessType = dialogs::Number(i);
  s.TQProcessMode = StoreFileType();
  // Must follow the assignments above, or the scan settings panel would reload the old choices.
  // The import comes last, after the dialog has been ended with IDOK.
  OnClose();
  EndDialog(IDOK);
  m_host.ImportFiles();
}

// The operator's clicks changed only the radio buttons, so leaving here keeps the stored choices
// as they were.
void CDlg_LoadFilesSetting::OnCancel() {
  OnClose();
  EndDialog(IDCANCEL);
}

void CDlg_LoadFilesSetting::OnCommand(int id) {
  for (auto [group, size] : Groups()) {
    for (int i = 0; i < size; ++i) {
      if (group[i]->GetDlgCtrlID() != id) continue;
      // Checks the clicked button and clears the rest of its own group, leaving the other groups
      // alone. Id 1009, for example, is position 2 of the colour group.
      CheckValue(group, size, i);
      return;
    }
  }
  if (id == 1004) OnCancel();
  // Enter, Esc, 1003 and 1021 do nothing.
}

LRESULT CDlg_LoadFilesSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Answered here without reaching the base class, whose own handling of the message therefore
  // does not run.
  if (message == WM_CLOSE) {
    // The closing steps only: the dialog stays open.
    OnClose();
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
