/*
 * Asks for the recognition language and the kind of document, and turns the answer into a code and
 * a list of language names. Opening copies three stored settings into the radios and boxes; clicks
 * arrive through OnCommand and change only the controls and the two public result members.
 * OnConfirm reads the controls back, writes the settings and saves them. OcrElseOption decides how
 * the stored code is read: as one row of the preset table, or as a sum of box bits. A checked
 * control counts even while it is hidden, so a stored choice without a visible radio survives an
 * unchanged Confirm.
 */
#include "settings/CDlg_OcrSetting.h"

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "roles/SettingsHost.h"
#include "win/messagebox.h"
#include "win/strings.h"

using dialogs::Q;
using dialogs::Text;

namespace {

// A language radio with the code that goes into OcrLanguage and the comma-separated names for
// m_strLanguageList. Codes are matched as whole numbers, not bit by bit: Korean is 8192 here but
// 0x80 among the boxes.
struct Preset {
  int id;
  UiTextId caption;
  int code;
  const char16_t* list;
};
// In the order Confirm looks for the checked one; 1009 (manual) last.
constexpr Preset kPresets[] = {
    {1003, UiTextId::Setting_radioSimpleCn, 2, u"ChinesePRC"},
    {1002, UiTextId::Setting_radioSimpleCnAndEng, 3, u"ChinesePRC,English"},
    {1008, UiTextId::Setting_radioComplexCnAndEng, 5, u"ChineseTaiwan,English"},
    {1024, UiTextId::Setting_chkComplexCn, 4, u"ChineseTaiwan"},
    {1007, UiTextId::Setting_radioEn, 1, u"English"},
    {1022, UiTextId::Setting_chkCorean, 8192, u"Korean"},
    {1023, UiTextId::Setting_chkJapanese, 4096, u"Japanese"},
};
constexpr int kManual = 1009;

// A box of the manual choice. Its bit must be unique, since OnConfirm adds the bits up and
// LoadLanguageChoice tests them one by one. Its place in kBoxes is also its place in
// m_chkLanguage.
struct Box {
  UiTextId caption;
  int bit;
  const char16_t* name;
};
constexpr Box kBoxes[12] = {
    {UiTextId::Setting_chkEng, 0x1, u"English"},          {UiTextId::Setting_chkSimpleCn, 0x2, u"ChinesePRC"},
    {UiTextId::Setting_chkComplexCn, 0x4, u"ChineseTaiwan"}, {UiTextId::Setting_chkTai, 0x8, u"Thai"},
    {UiTextId::Setting_chkGerman, 0x10, u"German"},       {UiTextId::Setting_chkRussian, 0x20, u"Russian"},
    {UiTextId::Setting_chkGreese, 0x40, u"Greek"},        {UiTextId::Setting_chkCorean, 0x80, u"Korean"},
    {UiTextId::Setting_chkXibanya, 0x100, u"Spanish"},    {UiTextId::Setting_chkPutaya, 0x200, u"PortugueseStandard"},
    {UiTextId::Setting_chkYidali, 0x400, u"Italian"},     {UiTextId::Setting_chkRuishi, 0x800, u"Swedish"},
};

// Kind radios 1028, 1025, 1026, 1027 and the TQOCROptions value of each.
constexpr int kKindIds[4] = {1028, 1025, 1026, 1027};
// Parallel to kKindIds and m_radKind, as are the captions below: index 2 is radio 1026 and stores
// 2.
constexpr int kKindValues[4] = {0, 1, 2, 3};
constexpr UiTextId kKindCaptions[4] = {UiTextId::MainDialog_TQOcrOptions_normal, UiTextId::MainDialog_TQOcrOptions_document,
                                       UiTextId::MainDialog_TQOcrOptions_businessCard,
                                       UiTextId::MainDialog_TQOcrOptions_idCard};

// Sets the order of m_radLanguage and must agree with kRow in the constructor.
constexpr int kLanguageIds[8] = {1003, 1002, 1008, 1024, 1007, 1022, 1023, 1009};

// Null for a code without a preset, such as 7, which only the boxes can produce (1 + 2 + 4).
const Preset* PresetByCode(int code) {
  for (const Preset& p : kPresets)
    if (p.code == code) return &p;
  return nullptr;
}

const Preset* PresetById(int id) {
  for (const Preset& p : kPresets)
    if (p.id == id) return &p;
  return nullptr;
}

int Stored(SettingsHost& host, std::u16string AppSettings::*key) {
  return win::ParseInt(host.Settings().*key);
}

}  // namespace

CDlg_OcrSetting::CDlg_OcrSetting(SettingsHost& host, QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(338, 321)),
      m_host(host),
      m_lblTitle(this, 1005),
      m_btnClose(this, 1004),
      m_lblPrompt(this),
      m_lblHint(this),
      m_frame(this),
      m_btnConfirm(this) {
  m_bDraggable = false;
  m_lblTitle.setGeometry(dlu::Rect(7, 0, 150, 17));
  m_btnClose.setGeometry(dlu::Rect(311, 0, 27, 17));
  m_lblPrompt.setGeometry(dlu::Rect(14, 26, 310, 12));
  m_frame.setGeometry(dlu::Rect(10, 42, 318, 200));
  m_frame.setObjectName(QStringLiteral("frame"));
  m_frame.setStyleSheet(QStringLiteral("#frame { border: 1px solid #6e6e6e; background: transparent; }"));
  // The frame is decoration around the choices and must not take their clicks.
  m_frame.setAttribute(Qt::WA_TransparentForMouseEvents);
  for (size_t i = 0; i < m_radLanguage.size(); ++i) {
    m_radLanguage[i].setParent(this);
    m_radLanguage[i].SetDlgCtrlID(kLanguageIds[i]);
    // The shown presets one under another; the hidden ones below them.
    constexpr int kRow[8] = {0, 5, 6, 1, 2, 3, 4, 7};
    // Index 3 (radio 1024) has row 1, so y = 52 + 18 = 70. Rows 5 to 7 belong to the radios that
    // LayoutChoices hides.
    m_radLanguage[i].setGeometry(dlu::Rect(22, 52 + 18 * kRow[i], 110, 14));
  }
  for (size_t i = 0; i < m_chkLanguage.size(); ++i) {
    m_chkLanguage[i].setParent(this);
    m_chkLanguage[i].SetDlgCtrlID(1010 + static_cast<int>(i));
    // Two columns filled row by row: index 5 (box 1015) gets x = 150 + 88 = 238 and y = 52 + 16 *
    // 2 = 84.
    m_chkLanguage[i].setGeometry(dlu::Rect(150 + 88 * static_cast<int>(i % 2), 52 + 16 * static_cast<int>(i / 2), 84, 14));
  }
  // The kind radios get no place yet; LayoutChoices derives it from the first language radio.
  for (size_t i = 0; i < m_radKind.size(); ++i) {
    m_radKind[i].setParent(this);
    m_radKind[i].SetDlgCtrlID(kKindIds[i]);
  }
  m_lblHint.setGeometry(dlu::Rect(14, 250, 310, 36));
  m_lblHint.setWordWrap(true);
  m_lblHint.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QLabel* l : {&m_lblPrompt, &m_lblHint}) l->setStyleSheet(dialogs::kStaticStyle);
  m_btnConfirm.setGeometry(dlu::Rect(133, 294, 72, 19));
  m_btnConfirm.setText(QStringLiteral("Confirm"));
  m_btnConfirm.setStyleSheet(dialogs::kButtonStyle);
  m_btnConfirm.setAutoDefault(false);
  // Enter and Esc do nothing: the button never holds the focus to take Enter.
  m_btnConfirm.setFocusPolicy(Qt::ClickFocus);
  QObject::connect(&m_btnConfirm, &QPushButton::clicked, this, [this] { OnConfirm(); });
  m_frame.lower();
}

// The controls are members and also Qt children of the dialog. Members are destroyed before the
// QWidget base and take themselves off its child list, so Qt does not delete them a second time.
CDlg_OcrSetting::~CDlg_OcrSetting() = default;

// ApplyTexts uses the result without a null test, so each id in kPresets must also stand in
// kLanguageIds.
controls::FRadioButton* CDlg_OcrSetting::Choice(int id) {
  for (size_t i = 0; i < 8; ++i)
    if (kLanguageIds[i] == id) return &m_radLanguage[i];
  if (id >= 1010 && id <= 1021) return &m_chkLanguage[static_cast<size_t>(id - 1010)];
  for (size_t i = 0; i < 4; ++i)
    if (kKindIds[i] == id) return &m_radKind[i];
  return nullptr;
}

BOOL CDlg_OcrSetting::OnInitDialog() {
  // Opens at the top-left corner of its owner's client area.
  if (QWidget* owner = parentWidget()) move(owner->mapToGlobal(QPoint(0, 0)));
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);
  InitSkin();
  PlaceCloseButtonTopRight(this, &m_btnClose);
  ApplyTexts();
  for (controls::FRadioButton& r : m_radKind) r.hide();
  // The stored preset is what Confirm returns unless the operator changes it.
  if (const Preset* p = PresetByCode(Stored(m_host, &AppSettings::OcrLanguage))) {
    m_nLanguageCode = p->code;
    m_strLanguageList = p->list;
  }
  // LayoutChoices has to follow LoadLanguageChoice: the first shows the boxes for a stored manual
  // choice, the second hides them again while their check marks stay.
  LoadLanguageChoice();
  LayoutChoices();
  LoadDocKind();
  ApplyDocKindVisibility();
  return TRUE;
}

void CDlg_OcrSetting::InitSkin() {
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  dialogs::SkinTitle(m_lblTitle, dialogs::TextOr(UiTextId::Setting_Caption, u"Setting"), &m_memDC);
  if (!Text(UiTextId::Setting_ButtonConfirm).empty()) m_btnConfirm.setText(Q(Text(UiTextId::Setting_ButtonConfirm)));
  for (controls::FRadioButton& r : m_radLanguage) dialogs::SkinRadio(r, {}, &m_memDC);
  for (controls::FRadioButton& r : m_radKind) dialogs::SkinRadio(r, {}, &m_memDC);
  for (controls::FCheckBox& b : m_chkLanguage) dialogs::SkinCheckBox(b, {}, &m_memDC);
}

void CDlg_OcrSetting::ApplyTexts() {
  for (const Preset& p : kPresets) Choice(p.id)->SetWindowText(Text(p.caption));
  Choice(kManual)->SetWindowText(Text(UiTextId::Setting_radioOther));
  for (size_t i = 0; i < 12; ++i) m_chkLanguage[i].SetWindowText(Text(kBoxes[i].caption));
  for (size_t i = 0; i < 4; ++i) m_radKind[i].SetWindowText(Text(kKindCaptions[i]));
  m_lblPrompt.setText(Q(Text(UiTextId::Setting_ChooseOcrLan)));
  m_lblHint.setText(Q(Text(UiTextId::Setting_OcrAttention)));
}

void CDlg_OcrSetting::ShowBoxes(bool show) {
  for (controls::FCheckBox& b : m_chkLanguage) b.setVisible(show);
}

void CDlg_OcrSetting::ShowSpecialKinds(bool show) {
  for (size_t i = 1; i < 4; ++i) m_radKind[i].setVisible(show);
}

// With a manual choice stored, the code is a sum of bits: 21 checks English (1), ChineseTaiwan (4)
// and German (16). Otherwise it must equal the code of a preset, and an unknown code leaves the
// language radios clear.
void CDlg_OcrSetting::LoadLanguageChoice() {
  const bool manual = Stored(m_host, &AppSettings::OcrElseOption) != 0;
  const int code = Stored(m_host, &AppSettings::OcrLanguage);
  ShowBoxes(manual);
  for (controls::FRadioButton& r : m_radLanguage) r.SetChecked(FALSE);
  Choice(kManual)->SetChecked(manual);
  if (manual) {
    for (size_t i = 0; i < 12; ++i) m_chkLanguage[i].SetChecked((code & kBoxes[i].bit) != 0);
  } else if (const Preset* p = PresetByCode(code)) {
    Choice(p->id)->SetChecked(TRUE);
  }
}

void CDlg_OcrSetting::LayoutChoices() {
  for (int id : {1002, 1008, kManual}) Choice(id)->hide();
  ShowBoxes(false);
  const QRect first = Choice(1003)->geometry();
  // QRect::right() is the last column inside the rectangle, hence the + 1 before the gap of 40
  // pixels. The bottom() below works the same way.
  QRect r(first.right() + 1 + 40, first.top(), first.width(), first.height());
  for (controls::FRadioButton& kind : m_radKind) {
    kind.setGeometry(r);
    r.moveTop(r.bottom() + 1 + 5);
  }
}

// A stored value outside 0 to 3 leaves all four clear.
void CDlg_OcrSetting::LoadDocKind() {
  const int stored = Stored(m_host, &AppSettings::TQOCROptions);
  for (size_t i = 0; i < 4; ++i) m_radKind[i].SetChecked(stored == kKindValues[i] ? TRUE : FALSE);
}

// For a manual choice the kinds stay hidden, as OnInitDialog left them. Only the codes 2 and 4,
// Chinese alone, offer the special kinds; 3, ChinesePRC with English, does not.
void CDlg_OcrSetting::ApplyDocKindVisibility() {
  if (Stored(m_host, &AppSettings::OcrElseOption) != 0) return;
  for (controls::FRadioButton& r : m_radKind) r.show();
  const int code = Stored(m_host, &AppSettings::OcrLanguage);
  if (code != 2 && code != 4) {
    ShowSpecialKinds(false);
    m_radKind[0].SetChecked(TRUE);
  }
}

void CDlg_OcrSetting::CheckKind(int id) {
  for (size_t i = 0; i < 4; ++i) m_radKind[i].SetChecked(kKindIds[i] == id ? TRUE : FALSE);
}

// The manual radio has no preset, so the code and list keep their earlier values until OnConfirm
// builds them from the boxes.
void CDlg_OcrSetting::OnLanguageRadio(int id) {
  for (controls::FRadioButton& r : m_radLanguage) r.SetChecked(FALSE);
  Choice(id)->SetChecked(TRUE);
  if (const Preset* p = PresetById(id)) {
    m_nLanguageCode = p->code;
    m_strLanguageList = p->list;
  }
  ShowBoxes(id == kManual);
  ShowSpecialKinds(Choice(1003)->IsChecked() || Choice(1024)->IsChecked());
}

void CDlg_OcrSetting::OnConfirm() {
  const bool manual = Choice(kManual)->IsChecked();
  if (manual) {
    m_nLanguageCode = 0;
    std::u16string list;
    // English, ChineseTaiwan and German give 1 + 4 + 16 = 21 and "English,ChineseTaiwan,German,".
    // With no box checked the code is 0 and the list empty.
    for (size_t i = 0; i < 12; ++i) {
      if (!m_chkLanguage[i].IsChecked()) continue;
      m_nLanguageCode += kBoxes[i].bit;
      list += kBoxes[i].name;
      list += u',';
    }
    list = dialogs::Trimmed(list);
    // Drops the comma after the last name; pop_back on an empty string would be undefined.
    if (!list.empty()) list.pop_back();
    m_strLanguageList = list;
  } else {
    // If no preset is checked, the code and list found by OnInitDialog stand.
    for (const Preset& p : kPresets) {
      if (!Choice(p.id)->IsChecked()) continue;
      m_nLanguageCode = p.code;
      m_strLanguageList = p.list;
      break;
    }
  }
  AppSettings& s = m_host.Settings();
  s.OcrElseOption = manual ? u"1" : u"0";
  s.OcrLanguage = dialogs::Number(m_nLanguageCode);
  s.TQOCROptions.clear();
  // The special kinds are looked at before the normal one, and the first checked wins. With none
  // checked the setting stays empty from the clear() above.
  for (int i : {1, 2, 3, 0}) {
    if (m_radKind[static_cast<size_t>(i)].IsChecked()) {
      s.TQOCROptions = dialogs::Number(kKindValues[i]);
      break;
    }
  }
  // A failed save is reported but does not keep the dialog open: the settings in memory have
  // changed already and the caller still gets IDOK.
  if (!m_host.Store().SaveAll())
    dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning),
                         m_host.Settings().LanguageMode == u"中文" ? u"无法保存 Config.xml。"
                                                                      : u"Config.xml could not be saved.",
                         false, true);
  EndDialog(IDOK);
}

void CDlg_OcrSetting::OnCommand(int id) {
  switch (id) {
    case 1002:
    case 1003:
    case 1008:
    case 1009:
    case 1024:
      OnLanguageRadio(id);
      break;
    // These languages hide the special kinds. The kind goes back to normal, since OnConfirm would
    // otherwise store a checked kind the operator can no longer see.
    case 1007:
    case 1022:
    case 1023:
      OnLanguageRadio(id);
      CheckKind(1028);
      break;
    case 1025:
    case 1026:
    case 1027:
    case 1028:
      CheckKind(id);
      break;
    case 1004:
      EndDialog(IDCANCEL);
      break;
    default:
      break;  // the boxes flip themselves; Enter and Esc do nothing
  }
}

// Closing the window counts as the close button. The result members may have changed through
// OnLanguageRadio by then, so they are valid only after IDOK.
LRESULT CDlg_OcrSetting::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    EndDialog(IDCANCEL);
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
