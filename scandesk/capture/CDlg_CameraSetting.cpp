/*
 * Lets the operator choose colour, page placement, page layout and process mode, and keeps three
 * things in step: the buttons, the member values and the settings record. Clicks arrive in
 * OnCommand by control id and go to a handler, which updates the buttons and members and stores
 * the value as decimal text. OnInitDialog runs the other way, from the settings to the buttons,
 * and must finish before LayoutControls does anything. The process mode ranks above the page
 * layout, since some modes force keep-source. Camera, toolbar and window work goes through the
 * host, which may be absent.
 */
#include "capture/CDlg_CameraSetting.h"

#include <QString>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "roles/CaptureCamera.h"
#include "roles/CaptureTools.h"
#include "capture/CaptureBoxes.h"
#include "capture/core/ScanSettingsRules.h"
#include "config/CAppData.h"
#include "config/LanguageMode.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "jobs/CDlg_Waitting.h"
#include "jobs/CTQOnlineOcr.h"
#include "roles/CaptureHost.h"
#include "controls/SkinImage.h"
#include "win/strings.h"

namespace {

// The position in this table is the stored ClrMode value. The ids must stay consecutive, because
// OnCommand gets the index by subtracting 1076.
constexpr int kColorIds[] = {1076, 1077, 1078, 1079, 1080};
// The position is the stored ScanType value; the ids are not consecutive, so OnCommand names each
// one.
constexpr int kScanTypeIds[] = {1007, 1040, 1041, 1042};
// The position is the process mode used to index m_btnMode. The ids are out of numeric order on
// purpose: 1026 comes before 1025.
constexpr int kModeIds[] = {1024, 1026, 1025, 1028, 1012};  // book, certificate, card, document, online
constexpr COLORREF kLabelColor = 0x611F1F;

std::u16string Decimal(int v) { return QString::number(v).toStdU16String(); }

using dialogs::Q;

}  // namespace

CDlg_CameraSetting::CDlg_CameraSetting() : ChildPanel(dlu::Size(163, 300), 0x646464) {
  for (int i = 0; i < 5; ++i) {
    m_rdoColor[i].setParent(this);
    m_rdoColor[i].SetDlgCtrlID(kColorIds[i]);
    m_btnMode[i].setParent(this);
    m_btnMode[i].SetDlgCtrlID(kModeIds[i]);
    m_btnOcr[i].setParent(this);
    // The ids 1101 to 1105 match the recognition jobs 23 to 27 in OnCommand.
    m_btnOcr[i].SetDlgCtrlID(1101 + i);
  }
  for (int i = 0; i < 4; ++i) {
    m_rdoScanType[i].setParent(this);
    m_rdoScanType[i].SetDlgCtrlID(kScanTypeIds[i]);
  }
  const std::pair<QPushButton*, int> buttons[] = {
      {&m_btnStartOcr, 1013}, {&m_btnLogin, 1018},      {&m_btnAutoScan, 1016},    {&m_btnMerge, 1017},
      {&m_rdoHiddenDouble, 1043}, {&m_rdoHiddenSingle, 1044}, {&m_rdoHiddenKeep, 1046}, {&m_btnRotate, 1006},
      {&m_chkSeal, 1008},     {&m_chkCrop, 1009},       {&m_btnStartVideo, 1010},  {&m_btnStopVideo, 1011}};
  for (auto [button, id] : buttons) {
    button->setObjectName(QString::number(id));
    // The init-capture makes a plain copy of id; a structured binding cannot be captured by name
    // before C++20.
    QObject::connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
  }
  // These buttons are connected like the others, so a click raised by the program still reaches
  // OnCommand while they are hidden.
  for (QPushButton* hidden : {&m_rdoHiddenDouble, &m_rdoHiddenSingle, &m_rdoHiddenKeep, &m_btnRotate, &m_chkSeal,
                              &m_chkCrop, &m_btnStartVideo, &m_btnStopVideo})
    hidden->hide();
  m_lblElse.hide();
}

CDlg_CameraSetting::~CDlg_CameraSetting() = default;

// Null without a host, so callers test the result. It is fetched on each use and not kept.
AppSettings* CDlg_CameraSetting::Settings() const {
  CaptureHost* main = m_host;
  return main ? &main->Settings() : nullptr;
}

int CDlg_CameraSetting::UiModeNow() const {
  CaptureHost* main = m_host;
  return main ? main->GetUiMode() : 0;
}

// Changes the record in memory and does not save it to a file; without a host the value is
// dropped. A value of 2 is stored as the text "2".
void CDlg_CameraSetting::SetSetting(std::u16string AppSettings::*key, int value) {
  if (AppSettings* s = Settings()) s->*key = Decimal(value);
}

BOOL CDlg_CameraSetting::OnInitDialog() {
  PaintBackground();
  for (controls::FStatic* l : {&m_lblColor, &m_lblScanType, &m_lblScanMode}) {
    l->SetFont(u"tahoma", 11, FALSE, 0, 0);
    l->SetTextColor(kLabelColor);
  }
  for (controls::FStatic* l : {&m_lblElse, &m_lblFlatNote}) l->SetTextColor(RGB(255, 255, 255));
  // These captions are placeholders: UpdateTexts below replaces them with the texts of the chosen
  // language.
  m_lblScanType.SetText(u"扫描方式:");
  m_lblScanMode.SetText(u"扫描模式:");
  m_lblColor.SetText(u"色彩模式:");
  m_lblElse.SetText(u"其它:");
  m_lblFlatNote.SetText(u"黑白模式参数调整:");
  const std::u16string flat = controls::SkinPath(u"FlatPreview\\");
  m_btnFlatPreview.SetImages(flat + u"normal.png", flat + u"hover.png", flat + u"down.png", flat + u"disabled.png");
  m_btnFlatPreview.hide();
  m_lblFlatNote.hide();
  UpdateTexts();
  LoadScanSettings();
  const std::u16string radio = controls::SkinPath(u"RadioButton\\"), check = controls::SkinPath(u"CheckBox\\");
  auto skinRadio = [](controls::FRadioButton& r, const std::u16string& folder) {
    r.SetImages(folder + u"normal.png", folder + u"Normal_Selected.png", folder + u"hover.png",
                folder + u"Down_Selected.png", folder + u"normal.png");
  };
  for (auto& r : m_rdoColor) skinRadio(r, radio);
  for (auto& r : m_rdoScanType) skinRadio(r, radio);
  skinRadio(m_chkDeskewCrop, check);
  skinRadio(m_chkMultiDeskewCrop, check);
  skinRadio(m_btnSingle, controls::SkinPath(u"ProcessMode\\Single\\"));
  skinRadio(m_btnDouble, controls::SkinPath(u"ProcessMode\\Double\\"));
  skinRadio(m_btnKeepSrc, controls::SkinPath(u"ProcessMode\\KeepSrc\\"));
  for (auto& b : m_btnOcr) skinRadio(b, controls::SkinPath(u"ProcessMode\\KeepSrc\\"));
  for (controls::FRadioButton_WithTextAlign* b : {&m_btnSingle, &m_btnDouble, &m_btnKeepSrc}) {
    b->SetFontName(u"tahoma");
    b->SetFontSize(10);
    b->SetTextColor(RGB(255, 255, 255));
    b->SetTextAlign(b == &m_btnKeepSrc ? 1 : 4);
  }
  for (auto& b : m_btnOcr) {
    b.SetFontName(u"tahoma");
    b.SetFontSize(10);
    b.SetTextColor(RGB(255, 255, 255));
    b.SetTextAlign(4);
  }
  m_btnDouble.m_nLeftMargin = 13, m_btnDouble.m_nTopMargin = 8;
  m_btnSingle.m_nLeftMargin = 15, m_btnSingle.m_nTopMargin = 8;
  m_btnKeepSrc.m_nLeftMargin = -7, m_btnKeepSrc.m_nRightMargin = -30;
  const std::u16string option = controls::SkinPath(u"OptionButton\\");
  for (auto& b : m_btnMode) {
    b.SetImages(option + u"normal.png", option + u"hover.png", option + u"down.png", option + u"normal.png");
    b.SetFontName(u"tahoma");
    b.SetFontSize(11);
    b.SetTextColor(RGB(255, 255, 255));
  }
  m_picVLine.SetImage(controls::SkinPath(u"OptionButton\\vline.png"));
  for (controls::FPictureCtrl* sep : {&m_sep1090, &m_sep1091, &m_sep1092}) sep->SetImage(controls::SkinPath(u"splitLineH.png"));
  // All mode buttons are cleared first, since the restore below checks just one.
  for (auto& b : m_btnMode) b.SetChecked(FALSE);
  ShowRecognitionControls(false);
  m_btnLogin.hide();
  // Restore the process mode.
  AppSettings* s = Settings();
  const int stored = s ? win::ParseInt(s->TQProcessMode) : 0;
  // The stored number indexes m_btnMode, so it is normalised before use. Without settings the
  // value passed in is 0.
  const int mode = capture::NormalizeProcessMode(stored);
  m_nProcessMode = mode;
  m_btnMode[mode].SetChecked(TRUE);
  ApplyExposure(mode, true);
  if (mode == capture::kCertificate || mode == capture::kCard) {
    m_btnDouble.SetChecked(FALSE);
    m_btnSingle.SetChecked(FALSE);
  } else if (mode == capture::kOnline) {
    // The recognition buttons share a column with the page layout buttons, so one group has to be
    // hidden before the other is shown.
    ShowPageModeControls(false);
    for (auto& b : m_btnOcr) b.SetChecked(FALSE);
    ShowRecognitionControls(s && s->TQOnlineOcrRegister != u"0");
    m_btnLogin.show();
    m_btnOcr[0].SetChecked(TRUE);
  }
  // LayoutControls returns at once until this is set, so the flag has to come before the call.
  m_bInitialised = true;
  LayoutControls();
  return TRUE;
}

// Does nothing without a host or a capturing camera. The flag lets the camera tell a restored mode
// from one the operator has just chosen.
void CDlg_CameraSetting::ApplyExposure(int mode, bool atStartUp) {
  CaptureHost* main = m_host;
  if (CaptureCamera* camera = main ? main->CapturingCamera() : nullptr) camera->ExposeForProcessMode(mode, atStartUp);
}

void CDlg_CameraSetting::LoadScanSettings() {
  if (AppSettings* s = Settings()) LoadScanSettings(*s);
}

// Fills the buttons and members from a settings record and writes nothing back. A number the rules
// do not know leaves the member as it was and its group with no button checked.
void CDlg_CameraSetting::LoadScanSettings(const AppSettings& s) {
  const int clr = win::ParseInt(s.ClrMode), scanType = win::ParseInt(s.ScanType),
            type = win::ParseInt(s.ImageProcessType);
  for (auto& r : m_rdoColor) r.SetChecked(FALSE);
  // The empty result also guards the array: clr indexes m_rdoColor only after it has been accepted
  // as a colour mode.
  if (const std::optional<int> code = capture::ColorCodeOfClrMode(clr)) {
    m_nColorCode = *code;
    m_rdoColor[clr].SetChecked(TRUE);
    m_nColorIndex = clr;
  }
  for (auto& r : m_rdoScanType) r.SetChecked(FALSE);
  if (const std::optional<int> target = capture::CaptureTargetOfScanType(scanType)) {
    m_nCaptureTarget = *target;
    m_rdoScanType[scanType].SetChecked(TRUE);
    m_nScanTypeIndex = scanType;
  }
  m_btnKeepSrc.SetChecked(FALSE);
  m_btnDouble.SetChecked(FALSE);
  m_btnSingle.SetChecked(FALSE);
  // Types 0 and 1 have no use for the deskew boxes or the merge button, so these are hidden; type
  // 2 shows them.
  if (type == 0 || type == 1) {
    m_nImageProcessType = type;
    m_chkDeskewCrop.hide();
    m_chkMultiDeskewCrop.hide();
    m_btnMerge.hide();
    (type == 0 ? m_btnDouble : m_btnSingle).SetChecked(TRUE);
  } else if (type == 2) {
    m_nImageProcessType = 2;
    m_chkDeskewCrop.show();
    m_chkMultiDeskewCrop.show();
    m_btnMerge.show();
    m_btnKeepSrc.SetChecked(TRUE);
  }
  CheckDeskew(win::ParseInt(s.DeskewCrop) != 0);
  CheckMultiDeskew(win::ParseInt(s.MultiDeskewCrop) != 0);
  // This must follow the type branch, which may just have shown the boxes; online mode does not
  // offer them.
  if (win::ParseInt(s.TQProcessMode) == capture::kOnline) {
    m_chkDeskewCrop.hide();
    m_chkMultiDeskewCrop.hide();
  }
  for (auto& b : m_btnOcr) b.SetChecked(FALSE);
}

// Sets captions only and leaves selections alone, so it can run again after a change of language.
// Each local table is in the order of the button array it fills.
void CDlg_CameraSetting::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_lblColor.SetText(t[UiTextId::ScanOperator_ClrMode]);
  m_lblScanType.SetText(t[UiTextId::ScanOperator_ScanType]);
  m_lblScanMode.SetText(t[UiTextId::ScanOperator_ScanMode]);
  m_lblElse.SetText(t[UiTextId::ScanOperator_ElseSetting]);
  m_lblFlatNote.SetText(t[UiTextId::ScanOperator_LblFlatpreviewShuoming]);
  const UiTextId colors[] = {UiTextId::ScanOperator_ClrMode_clr, UiTextId::ScanOperator_ClrMode_gray,
                             UiTextId::ScanOperator_ClrMode_bw, UiTextId::ScanOperator_ClrMode_RemoveBG,
                             UiTextId::ScanOperator_ClrMode_WhitePaperSeal};
  for (int i = 0; i < 5; ++i) m_rdoColor[i].SetWindowText(t[colors[i]]);
  const UiTextId types[] = {UiTextId::ScanOperator_Append, UiTextId::ScanOperator_InsertFront,
                            UiTextId::ScanOperator_InsertAfter, UiTextId::ScanOperator_Replace};
  for (int i = 0; i < 4; ++i) m_rdoScanType[i].SetWindowText(t[types[i]]);
  const UiTextId modes[] = {UiTextId::ScanOperator_ScanModeCatelog_book, UiTextId::ScanOperator_ScanModeCatelog_zhengjian,
                            UiTextId::ScanOperator_ScanModeCatelog_card, UiTextId::ScanOperator_ScanModeCatelog_document};
  // Stops at four because the fifth mode has no entry in the text table and is named separately
  // below.
  for (int i = 0; i < 4; ++i) m_btnMode[i].SetCaption(t[modes[i]]);
  // The online modes are named in the service's Chinese, or in English.
  const bool chinese = IsChineseLanguageMode(MainLanguageMode());
  m_btnMode[4].SetCaption(chinese ? u"云OCR" : u"Cloud OCR");
  m_btnSingle.SetCaption(t[UiTextId::ScanOperator_SinglePage]);
  m_btnDouble.SetCaption(t[UiTextId::ScanOperator_DoublePage]);
  m_btnKeepSrc.SetCaption(t[UiTextId::ScanOperator_KeepSrc]);
  m_chkDeskewCrop.SetWindowText(t[UiTextId::CameraSetting_DeskewAndCrop]);
  m_chkMultiDeskewCrop.SetWindowText(t[UiTextId::CameraSetting_MultiDeskewAndCrop]);
  const char16_t* kinds[] = {u"全文识别", u"发票识别", u"火车票识别", u"证件识别", u"公式识别"};
  const char16_t* english[] = {u"Full text", u"Invoice", u"Train ticket", u"ID document", u"Formula"};
  for (int i = 0; i < 5; ++i) m_btnOcr[i].SetCaption(chinese ? kinds[i] : english[i]);
  m_btnStartOcr.setText(Q(u"开始识别"));
  m_btnLogin.setText(Q(u"注册/登录"));
  m_btnAutoScan.setText(Q(t[UiTextId::CameraSetting_StartAutoScan]));
  m_btnMerge.setText(Q(t[UiTextId::CameraSetting_ImageMerge]));
  m_rdoHiddenDouble.setText(Q(t[UiTextId::ScanOperator_DoublePage]));
  m_rdoHiddenSingle.setText(Q(t[UiTextId::ScanOperator_SinglePage]));
  m_rdoHiddenKeep.setText(Q(t[UiTextId::ScanOperator_KeepSrc]));
  m_btnRotate.setText(Q(t[UiTextId::ScanOperator_RotateVideo]));
  m_chkSeal.setText(Q(t[UiTextId::ScanOperator_Seal]));
  m_chkCrop.setText(Q(t[UiTextId::ScanOperator_CropVideo]));
  m_btnStartVideo.setText(Q(t[UiTextId::ScanOperator_StartVideo]));
  m_btnStopVideo.setText(Q(t[UiTextId::ScanOperator_StopVideo]));
  for (QWidget* w : std::initializer_list<QWidget*>{&m_chkDeskewCrop, &m_chkMultiDeskewCrop}) w->update();
  for (auto& r : m_rdoColor) r.update();
  for (auto& r : m_rdoScanType) r.update();
}

// The checked button decides. The stored member answers only when none of the three is checked, as
// after a load with an unknown type.
int CDlg_CameraSetting::GetImageProcessType() const {
  if (m_btnDouble.IsChecked()) return 0;
  if (m_btnSingle.IsChecked()) return 1;
  if (m_btnKeepSrc.IsChecked()) return 2;
  return m_nImageProcessType;
}

bool CDlg_CameraSetting::HasCheckedPages() const {
  return m_host && m_host->HasCheckedPages();
}

// Reads the radio buttons back into the members. If none is checked in a group, the earlier index
// stays, and the capture target is worked out from it.
void CDlg_CameraSetting::UpdateCaptureTarget() {
  for (int i = 0; i < 4; ++i)
    if (m_rdoScanType[i].IsChecked()) m_nScanTypeIndex = i;
  for (int i = 0; i < 5; ++i)
    if (m_rdoColor[i].IsChecked()) m_nColorIndex = i;
  if (const std::optional<int> target = capture::CaptureTargetOfScanType(m_nScanTypeIndex)) m_nCaptureTarget = *target;
}

void CDlg_CameraSetting::OnColorMode(int index) {
  for (int i = 0; i < 5; ++i) m_rdoColor[i].SetChecked(i == index);
  m_nColorIndex = index;
  // The result is used without a test, so index must be a known colour mode; OnCommand passes 0 to
  // 4.
  m_nColorCode = *capture::ColorCodeOfClrMode(index);
  m_btnFlatPreview.hide();
  m_lblFlatNote.hide();
  SetSetting(&AppSettings::ClrMode, index);
}

// Changes the selection and the capture target for this session. OnScanType calls it and then also
// stores the choice.
void CDlg_CameraSetting::SetScanType(int index) {
  for (int i = 0; i < 4; ++i) m_rdoScanType[i].SetChecked(i == index);
  UpdateCaptureTarget();
}

void CDlg_CameraSetting::OnScanType(int index) {
  SetScanType(index);
  SetSetting(&AppSettings::ScanType, index);
  // The page list keeps no queue of replacement targets to empty here.
}

void CDlg_CameraSetting::OnDoublePageButton() {
  // In a mode that holds keep-source the click is undone: the checks go back to keep-source, and
  // the return skips OnPageModeDouble, so neither the type nor the settings change.
  if (capture::HoldsKeepSource(m_nProcessMode)) {
    m_btnDouble.SetChecked(FALSE);
    m_btnSingle.SetChecked(FALSE);
    m_btnKeepSrc.SetChecked(TRUE);
    return;
  }
  m_btnDouble.SetChecked(TRUE);
  m_btnSingle.SetChecked(FALSE);
  m_btnKeepSrc.SetChecked(FALSE);
  OnPageModeDouble();
}

void CDlg_CameraSetting::OnSinglePageButton() {
  // The same refusal as for the double-page button, again before anything is stored.
  if (capture::HoldsKeepSource(m_nProcessMode)) {
    m_btnDouble.SetChecked(FALSE);
    m_btnSingle.SetChecked(FALSE);
    m_btnKeepSrc.SetChecked(TRUE);
    return;
  }
  m_btnSingle.SetChecked(TRUE);
  m_btnDouble.SetChecked(FALSE);
  m_btnKeepSrc.SetChecked(FALSE);
  OnPageModeSingle();
}

// Needs no test of the mode, since keep-source is also what the restricted modes hold.
// OnProcessMode calls it to force that layout.
void CDlg_CameraSetting::OnKeepSourceButton() {
  m_btnDouble.SetChecked(FALSE);
  m_btnSingle.SetChecked(FALSE);
  m_btnKeepSrc.SetChecked(TRUE);
  OnPageModeKeepSource();
}

// Sets the buttons and the member only. Unlike the OnPageMode handlers it stores nothing and does
// not show or hide the deskew boxes and the merge button.
void CDlg_CameraSetting::SetPageMode(int type) {
  m_btnDouble.SetChecked(type == 0 ? TRUE : FALSE);
  m_btnSingle.SetChecked(type == 1 ? TRUE : FALSE);
  m_btnKeepSrc.SetChecked(type == 2 ? TRUE : FALSE);
  m_nImageProcessType = type;
}

// The type-specific part, separate from the visible button's handler. The hidden button 1043 comes
// straight here and so skips the test of the process mode.
void CDlg_CameraSetting::OnPageModeDouble() {
  m_nImageProcessType = 0;
  m_chkDeskewCrop.hide();
  m_chkMultiDeskewCrop.hide();
  m_btnMerge.hide();
  CheckDeskew(FALSE);
  CheckMultiDeskew(FALSE);
  SetSetting(&AppSettings::ImageProcessType, 0);
}

void CDlg_CameraSetting::OnPageModeSingle() {
  m_nImageProcessType = 1;
  m_chkDeskewCrop.hide();
  m_chkMultiDeskewCrop.hide();
  m_btnMerge.hide();
  CheckDeskew(FALSE);
  CheckMultiDeskew(FALSE);
  SetSetting(&AppSettings::ImageProcessType, 1);
}

void CDlg_CameraSetting::OnPageModeKeepSource() {
  m_nImageProcessType = 2;
  m_chkDeskewCrop.show();
  m_chkMultiDeskewCrop.show();
  m_btnMerge.show();
  // Choosing keep-source starts with single deskew ticked and multiple deskew clear, whatever was
  // ticked before.
  CheckDeskew(TRUE);
  CheckMultiDeskew(FALSE);
  const int mode = UiModeNow();
  // Has to follow the show() above: merging is not offered during auto-scan or recording, even if
  // the layout is changed meanwhile.
  if (mode == uimode::kAutoScan || mode == uimode::kRecording) m_btnMerge.hide();
  SetSetting(&AppSettings::ImageProcessType, 2);
}

// Keeps the box and its member equal. It does not touch the settings; the click handlers below
// store the value.
void CDlg_CameraSetting::CheckDeskew(bool on) {
  m_chkDeskewCrop.SetChecked(on ? TRUE : FALSE);
  m_bDeskewCrop = on;
}

void CDlg_CameraSetting::CheckMultiDeskew(bool on) {
  m_chkMultiDeskewCrop.SetChecked(on ? TRUE : FALSE);
  m_bMultiDeskewCrop = on;
}

// Runs after the box has changed its own state, so it reads the state and does not flip it.
// Ticking this box clears the other one, in the settings too; unticking it leaves the other alone.
void CDlg_CameraSetting::OnDeskewCrop() {
  m_bDeskewCrop = m_chkDeskewCrop.IsChecked();
  if (m_bDeskewCrop) {
    CheckMultiDeskew(FALSE);
    SetSetting(&AppSettings::DeskewCrop, 1);
    SetSetting(&AppSettings::MultiDeskewCrop, 0);
  } else {
    SetSetting(&AppSettings::DeskewCrop, 0);
  }
}

// The counterpart of OnDeskewCrop. Together they ensure that a click never leaves both boxes
// ticked.
void CDlg_CameraSetting::OnMultiDeskewCrop() {
  m_bMultiDeskewCrop = m_chkMultiDeskewCrop.IsChecked();
  if (m_bMultiDeskewCrop) {
    CheckDeskew(FALSE);
    SetSetting(&AppSettings::MultiDeskewCrop, 1);
    SetSetting(&AppSettings::DeskewCrop, 0);
  } else {
    SetSetting(&AppSettings::MultiDeskewCrop, 0);
  }
}

void CDlg_CameraSetting::ShowRecognitionControls(bool show) {
  for (auto& b : m_btnOcr) b.setVisible(show);
  m_btnStartOcr.setVisible(show);
}

void CDlg_CameraSetting::ShowPageModeControls(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnSingle, &m_btnDouble, &m_btnKeepSrc, &m_chkDeskewCrop,
                                                    &m_chkMultiDeskewCrop})
    w->setVisible(show);
}

// Applies a mode the operator chose: buttons, member, settings and exposure first, then the
// controls that belong to it. Choosing card while double page is active ends with ImageProcessType
// "2", DeskewCrop "1" and MultiDeskewCrop "0" in the settings.
void CDlg_CameraSetting::OnProcessMode(int mode) {
  mode = capture::NormalizeProcessMode(mode);
  for (int i = 0; i < 5; ++i) m_btnMode[i].SetChecked(i == mode);
  m_nProcessMode = mode;
  SetSetting(&AppSettings::TQProcessMode, mode);
  ApplyExposure(mode, false);
  if (mode == capture::kOnline) {
    ShowPageModeControls(false);
    AppSettings* s = Settings();
    ShowRecognitionControls(s && s->TQOnlineOcrRegister != u"0");
    m_btnLogin.show();
  } else {
    ShowRecognitionControls(false);
    m_btnLogin.hide();
    // Shown before the keep-source handling below, which has the last word on the deskew boxes and
    // the merge button.
    ShowPageModeControls(true);
    if (capture::HoldsKeepSource(mode)) {
      OnKeepSourceButton();
      // OnDeskewCrop stores whatever the box shows, so the box must be ticked first.
      // OnKeepSourceButton alone ticks it without storing DeskewCrop.
      CheckDeskew(TRUE);
      OnDeskewCrop();
      // The flag is set each time this mode is chosen, even if it was already active.
      if (mode == capture::kCertificate)
        if (AppSettings* s = Settings()) s->cardSideFlag = true;
    }
  }
  LayoutControls();
}

void CDlg_CameraSetting::OnOcrOption(int job) {
  // The valid jobs are 23 to 27, and job - 23 is the button index: 25 checks the third button.
  // Other numbers leave the selection as it was.
  if (job < 23 || job > 27) return;
  for (int i = 0; i < 5; ++i) m_btnOcr[i].SetChecked(i == job - 23);
  m_nRecognitionJob = job;
}

void CDlg_CameraSetting::OnStartRecognition() {
  CaptureHost* main = m_host;
  if (!main) return;
  const UiTextTable& t = main->UiTexts();
  // The pages are checked before the job, so the operator is told about a missing selection first.
  // An invalid job ends silently below.
  if (!HasCheckedPages()) {
    capture::ShowCaptureBox(main->Window(), t[UiTextId::MessageBox_Tooltip], t[UiTextId::MessageBox_NoImageSelected],
                            false);
    return;
  }
  const int job = m_nRecognitionJob;
  if (job < 23 || job > 27) return;
  CDlg_Waitting busy(main->Window());
  // The job has to be set before DoModal, which does not return until the dialog closes.
  busy.SetJob(job, 1, 1, 0, 0, 0);
  busy.DoModal();
}

void CDlg_CameraSetting::OnRegisterLogin() {
  CaptureHost* main = m_host;
  if (!main) return;
  // Only a reported success, stored as "1", counts as logged in.
  CTQOnlineOcr login(main->Window());
  login.DoModal();
  // The result of the dialog is not looked at; the setting is read after it closes, so a cancelled
  // login leaves an earlier registration valid.
  const bool registered = main->Settings().TQOnlineOcrRegister == u"1";
  ShowRecognitionControls(registered);
  m_btnLogin.show();
}

void CDlg_CameraSetting::OnAutoPageScan() {
  CaptureHost* main = m_host;
  if (!main) return;
  m_btnAutoScan.hide();
  // The mode is set early because OnPageModeKeepSource reads it to decide whether the merge button
  // may appear.
  main->SetUiMode(uimode::kAutoScan);
  if (CaptureTools* toolbar = main->CaptureToolbar()) toolbar->ShowToolbar(false);
  main->LayoutCameraScale();
  m_btnMerge.hide();
  main->ShowAutoScanPanel();
  // Paging starts last, when the panel and layout are in place. Without a capturing camera the
  // screen still changes over.
  if (CaptureCamera* camera = main->CapturingCamera()) camera->StartAutoPage();
}

void CDlg_CameraSetting::HideScanButtons() {
  m_btnMerge.hide();
  m_btnAutoScan.hide();
}

// Undoes HideScanButtons, but merging belongs to keep-source, so its button returns only for type
// 2.
void CDlg_CameraSetting::RestoreScanButtons() {
  m_btnMerge.setVisible(m_nImageProcessType == 2);
  m_btnAutoScan.show();
}

void CDlg_CameraSetting::OnImageMerge() {
  CaptureHost* main = m_host;
  if (!main) return;
  CaptureTools* toolbar = main->CaptureToolbar();
  // The capture is requested before the toolbar is hidden. Without a toolbar both steps are
  // skipped, yet the auto-scan button still goes.
  if (toolbar) toolbar->CaptureToTarget(5);
  m_btnAutoScan.hide();
  if (toolbar) toolbar->ShowToolbar(false);
}

void CDlg_CameraSetting::OnFlatPreviewCapture() {
  if (m_host)
    if (CaptureTools* toolbar = m_host->CaptureToolbar()) toolbar->CaptureToTarget(4);
}

// The one entry point for the ids of this panel. The toolbar is looked up for each command and may
// be null, so the cases that use it test it; unknown ids are ignored.
void CDlg_CameraSetting::OnCommand(int id) {
  CaptureHost* main = m_host;
  CaptureTools* toolbar = main ? main->CaptureToolbar() : nullptr;
  switch (id) {
    // The id gives the index directly: 1078 becomes colour mode 2.
    case 1076: case 1077: case 1078: case 1079: case 1080: OnColorMode(id - 1076); break;
    case 1007: OnScanTypeAppend(); break;
    case 1040: OnScanTypeInsertBefore(); break;
    case 1041: OnScanTypeInsertAfter(); break;
    case 1042: OnScanTypeReplace(); break;
    case 1020: OnDoublePageButton(); break;
    case 1019: OnSinglePageButton(); break;
    case 1021: OnKeepSourceButton(); break;
    case 1043: OnPageModeDouble(); break;
    case 1044: OnPageModeSingle(); break;
    case 1046: OnPageModeKeepSource(); break;
    case 1083: OnDeskewCrop(); break;  // the box flipped itself
    case 1094: OnMultiDeskewCrop(); break;
    case 1024: OnProcessMode(capture::kBook); break;
    case 1026: OnProcessMode(capture::kCertificate); break;
    case 1025: OnProcessMode(capture::kCard); break;
    case 1028: OnProcessMode(capture::kDocument); break;
    case 1012: OnProcessMode(capture::kOnline); break;
    // Maps the button ids to job numbers: 1103 gives 23 + 1103 - 1101 = 25.
    case 1101: case 1102: case 1103: case 1104: case 1105: OnOcrOption(23 + id - 1101); break;
    case 1013: OnStartRecognition(); break;
    case 1018: OnRegisterLogin(); break;
    case 1016: OnAutoPageScan(); break;
    case 1017: OnImageMerge(); break;
    case 1014: OnFlatPreviewCapture(); break;
    case 1006: if (toolbar) toolbar->OnRotateVideo(); break;
    case 1009: if (toolbar) toolbar->OnToggleCropFrame(); break;
    case 1010: if (toolbar) toolbar->OnBnClickedRecordStart(); break;
    case 1011: if (toolbar) toolbar->OnBnClickedRecordStop(); break;
    default: break;
  }
}

void CDlg_CameraSetting::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  LayoutControls();
}

// Divides the height into 25 units: 6 for colour, 5 for placement, 5 at the bottom and the rest
// for the modes. At a height of 750 a unit is 30, and the groups start at 0, 180, 330 and 600. The
// unit is rounded down, and the mode group takes up the leftover pixels because its end is
// measured from the bottom.
void CDlg_CameraSetting::LayoutControls() {
  if (!m_bInitialised) return;
  const int W = width(), H = height();
  const int u = static_cast<int>(H / 25.0);
  const int sepH = 2, indent = 15;
  // Colour group: label and five radios in six rows, the separator below.
  {
    // Six rows share the height left above the separator: with a unit of 30, (180 - 2) / 6 gives
    // rows of 29.
    const int top = 0, h = 6 * u, row = (h - sepH) / 6;
    m_lblColor.setGeometry(indent, top, W - 2 * indent, row);
    for (int i = 0; i < 5; ++i) m_rdoColor[i].setGeometry(indent, top + row * (i + 1), W - 2 * indent, row);
    m_sep1090.setGeometry(indent, top + h - sepH, W - 2 * indent, sepH);
  }
  {
    // Here the division is rounded up by one: (150 - 2) / 5 + 1 gives rows of 30.
    const int top = 6 * u, h = 5 * u, row = (h - sepH) / 5 + 1;
    m_lblScanType.setGeometry(indent, top, W - 2 * indent, row);
    for (int i = 0; i < 4; ++i) m_rdoScanType[i].setGeometry(indent, top + row * (i + 1), W - 2 * indent, row);
    m_sep1091.setGeometry(indent, top + h - sepH, W - 2 * indent, sepH);
  }
  {
    const int top = 11 * u, bottom = H - 5 * u, h = bottom - top;
    m_lblScanMode.setGeometry(indent, top, W - 2 * indent, u);
    const int labelBottom = top + u;
    // Centres the mode buttons in the space below the label. With a unit of 30 and h at 270 the
    // offset is (270 - 127 - 30) / 2 = 56, so y is 360 + 56 = 416. On a short panel the result
    // would be negative, and max keeps the buttons below the label.
    int y = labelBottom + std::max(0, (h - 127 - u) / 2);
    // A narrow panel shrinks the left column so that the right one keeps its room: 200 wide gives
    // 90, while 300 wide reaches the limit of 96.
    const int colW = std::min(96, W / 2 - 10);
    const int columnTop = y;
    for (auto& b : m_btnMode) {
      b.setGeometry(0, y, colW, u);
      y += u + 5;
    }
    // After the loop y is one step past the fifth button, so the login button takes a sixth place:
    // 416 + 5 * 35 = 591.
    m_btnLogin.setGeometry(0, y, colW, u);
    const int lineX = colW + 2;
    m_picVLine.setGeometry(lineX, labelBottom, 2, std::max(1, bottom + 25 - labelBottom));
    // The right column starts 10 past the line and the boxes 20 past it. At a width of 300 these
    // are 108 and 118, and the buttons are 187 wide; max keeps at least 20 on a narrow panel.
    const int bx = lineX + 10, boxX = lineX + 20, bw = std::max(20, W - bx - 5);
    m_chkDeskewCrop.setGeometry(boxX, bottom - u, std::max(20, W - boxX - 2), u);
    m_chkMultiDeskewCrop.setGeometry(boxX, bottom + 3, std::max(20, W - boxX - 2), u);
    const int keepH = u + 6;
    // Placed upwards from the deskew box, which begins at bottom - u: with bottom at 600 and a
    // unit of 30 this button covers 534 to 570.
    m_btnKeepSrc.setGeometry(bx, bottom - u - keepH, bw, keepH);
    // What remains between the label and the keep-source button is halved for single and double:
    // 600 - 30 - 36 - 360 = 174, or 87 each.
    const int space = std::max(2, bottom - u - keepH - labelBottom);
    m_btnSingle.setGeometry(bx, labelBottom, bw, space / 2);
    m_btnDouble.setGeometry(bx, labelBottom + space / 2, bw, space / 2);
    // These start level with the mode buttons but use a fixed step of 40 whatever the unit is:
    // 416, 456 and so on to 576, with the start button at 616.
    for (int i = 0; i < 5; ++i) m_btnOcr[i].setGeometry(bx, columnTop + 40 * i, bw, u);
    m_btnStartOcr.setGeometry(bx, columnTop + 40 * 5, std::max(20, W - 40 - bx), u);
    m_sep1092.setGeometry(indent, bottom + 3 + u + 35, W - 2 * indent, sepH);
  }
  {
    // The multiplication comes first so that less is lost in rounding: 5 * 30 / 4 is 37, while 30
    // / 4 * 5 would give 35.
    const int top = H - 5 * u, row = 5 * u / 4;
    // If the skin image did not load, a size of 40 by 40 keeps the button from collapsing to
    // nothing.
    const QSize fp = m_btnFlatPreview.NormalImage().isNull() ? QSize(40, 40) : m_btnFlatPreview.NormalImage().size();
    m_btnFlatPreview.setGeometry((W - fp.width()) / 2, top + 5, fp.width(), fp.height());
    m_lblFlatNote.setGeometry(0, top + row, W, row);
    const int bw = std::min(W - 10, 140);
    m_btnAutoScan.setGeometry((W - bw) / 2, top + 2 * row, bw, std::max(row - 4, 20));
    // Takes the height that is left, less a margin of 4: 750 - 600 - 111 - 4 = 35. It never gets
    // lower than 20, even if that runs past the panel's edge.
    m_btnMerge.setGeometry((W - bw) / 2, top + 3 * row, bw, std::max(H - top - 3 * row - 4, 20));
  }
}
