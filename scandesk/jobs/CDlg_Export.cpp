/*
 * Ties the export choices on screen to the host's settings. Clicks arrive in OnCommand by control
 * id, are looked up in the id tables and, in most cases, are written to the settings at once as a
 * position in the table; OnInitDialog goes the other way and turns stored positions into checked
 * buttons. The recognition kind is the exception and reaches the settings in StoreOcrChoices on
 * confirming. OnInitDialog also takes the copy that Cancel writes back, so it has to run before
 * Cancel. Without a host there are no settings, and the writes are skipped.
 */
#include "jobs/CDlg_Export.h"

#include <QButtonGroup>

#include "dialogbase/MainUiTexts.h"
#include "roles/JobsHost.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/CPathDialog.h"
#include "dialogbase/ExportSkin.h"
#include "win/folders.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

// The position in a table is the value kept in the settings, so reordering one changes the meaning
// of stored choices. The ids are not in numeric order: format 1 is button 1060 and format 2 is
// 1059.
const std::vector<int> kTypes = {1040, 1041, 1056};
const std::vector<int> kImages = {1042, 1050, 1043, 1044, 1066};
const std::vector<int> kFormats = {1058, 1060, 1059, 1064};
const std::vector<int> kKinds = {1028, 1025, 1026, 1027};
const std::vector<int> kLanguages = {1095, 1096, 1097, 1098, 1099};
// Runs parallel to kLanguages, but the name is stored instead of the position: button 1097 sits at
// position 2 and stores "english".
const char16_t* const kLanguageNames[] = {u"chineseprc", u"chinesetaiwan", u"english", u"japanese", u"korean"};

using dialogs::Q;
std::u16string Num(int v) { return win::Utf8ToUtf16(std::to_string(v)); }

using win::Trim;

// Gives the position of an id in its group, or -1 for an id outside it, which OnCommand uses to
// find the group a click belongs to.
int IndexIn(const std::vector<int>& group, int id) {
  for (size_t i = 0; i < group.size(); ++i)
    if (group[i] == id) return static_cast<int>(i);
  return -1;
}

}  // namespace

CDlg_Export::CDlg_Export(JobsHost* host, QWidget* parent)
    : SkinnedDialog(parent, QSize(480, 330)),
      host_(host),
      m_lblTitle(this),
      m_btnClose(this, 1004),
      m_editFolder(this),
      m_btnConfirm(this),
      m_btnCancel(this),
      m_btnBrowse(this) {
  const UiTextTable& texts = MainUiTexts();
  // Places a button, files it under its id and sends its clicks to OnCommand. Qt emits clicked for
  // user clicks but not for setChecked, so checking buttons from code does not come back through
  // OnCommand.
  auto add = [&](int id, QAbstractButton* b, const QString& text, int x, int y, int w) {
    b->setText(text);
    b->setGeometry(x, y, w, 20);
    b->setStyleSheet(QStringLiteral("color: white; background: #464646;"));
    m_controls[id] = b;
    QObject::connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  };
  // A caption missing from the language table falls back to the built-in English one.
  auto text = [&](UiTextId id, const char* fallback) {
    const std::u16string t = texts[id];
    return t.empty() ? QString::fromUtf8(fallback) : Q(t);
  };
  // Radio buttons are checked by the handlers only, so no group is exclusive.
  const char* types[] = {"Image", "PDF", "OCR"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QRadioButton(this);
    b->setAutoExclusive(false);
    add(kTypes[i], b, i == 0 ? text(UiTextId::ExportSetting_Image, types[0]) : QString(types[i]), 20 + 100 * i, 50, 95);
  }
  const char* images[] = {"JPG", "PNG", "BMP", "TIFF", "Multi TIFF"};
  for (int i = 0; i < 5; ++i) {
    auto* b = new QRadioButton(this);
    b->setAutoExclusive(false);
    add(kImages[i], b, images[i], 20 + 85 * i, 90, 84);
  }
  const char* formats[] = {"rtf", "xls", "txt", "Searchable PDF"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(this);
    b->setAutoExclusive(false);
    add(kFormats[i], b, i == 3 ? text(UiTextId::ExportSetting_SearchablePDF, formats[3]) : QString(formats[i]),
        20 + 100 * i, 190, 130);
  }
  const UiTextId kinds[] = {UiTextId::MainDialog_TQOcrOptions_normal, UiTextId::MainDialog_TQOcrOptions_document,
                            UiTextId::MainDialog_TQOcrOptions_businessCard, UiTextId::MainDialog_TQOcrOptions_idCard};
  const char* kindNames[] = {"Document", "Official document", "Business card", "ID card"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(this);
    b->setAutoExclusive(false);
    // The kinds lie on the same row as the image formats, at y 90. ShowForExportType keeps the two
    // from showing together: one belongs to type 0, the other to type 2.
    add(kKinds[i], b, text(kinds[i], kindNames[i]), 20 + 110 * i, 90, 108);
  }
  const UiTextId languages[] = {UiTextId::Setting_radioSimpleCn, UiTextId::Setting_chkComplexCn,
                                UiTextId::Setting_radioEn, UiTextId::Setting_chkJapanese, UiTextId::Setting_chkCorean};
  const char* languageNames[] = {"Simplified Chinese", "Traditional Chinese", "English", "Japanese", "Korean"};
  for (int i = 0; i < 5; ++i) {
    auto* b = new QRadioButton(this);
    b->setAutoExclusive(false);
    add(kLanguages[i], b, text(languages[i], languageNames[i]), 20 + 90 * i, 140, 88);
  }
  add(1039, new QCheckBox(this), text(UiTextId::ExportSetting_SplitCheck, "processed image"), 20, 240, 220);
  add(1038, new QCheckBox(this), text(UiTextId::ExportSetting_ImageType_SourceCheck, "source"), 240, 240, 100);
  add(1035, new QCheckBox(this), text(UiTextId::ExportSetting_ImageType_ProcessedCheck, "processed"), 350, 240, 100);
  // Hidden, but still in use: the boxes hold the stored values, and the source box can keep
  // Confirm enabled.
  m_controls[1038]->hide();
  m_controls[1035]->hide();
  // The field stays hidden, yet OnConfirm reads the export folder from it.
  m_editFolder.hide();
  m_btnBrowse.hide();
  m_btnConfirm.setText(text(UiTextId::Setting_ButtonConfirm, "Confirm"));
  m_btnCancel.setText(text(UiTextId::Wizard_ButtonCancel, "Cancel"));
  m_btnConfirm.setGeometry(width() - 200, height() - 34, 90, 24);
  m_btnCancel.setGeometry(width() - 100, height() - 34, 90, 24);
  QObject::connect(&m_btnConfirm, &QPushButton::clicked, this, [this] { OnCommand(1006); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, this, [this] { OnCommand(1007); });
  QObject::connect(&m_btnBrowse, &QPushButton::clicked, this, [this] { OnCommand(1002); });
}

CDlg_Export::~CDlg_Export() = default;

// Searches with find because operator[] would add a null entry for an unknown id; such an id gives
// null instead.
QAbstractButton* CDlg_Export::Control(int id) {
  auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// Checks one button and clears the rest of its group, which Qt does not do here since the buttons
// are not exclusive. The ids in the group must have been registered by the constructor, as the
// lookup does not test for null.
void CDlg_Export::CheckOnly(const std::vector<int>& group, int id) {
  for (int g : group) m_controls[g]->setChecked(g == id);
}

BOOL CDlg_Export::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);
  exportskin::SetupCloseButton(m_btnClose, *this);
  m_lblTitle.SetText(MainUiTexts()[UiTextId::ExportSetting_Caption]);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);
  m_lblTitle.setGeometry(10, 8, 300, 20);
  m_controls[1058]->setText(QStringLiteral("rtf"));

  AppSettings* s = Settings();
  if (!s) return TRUE;
  // Copied before the calls below, because ShowForExportType and OnKind already write to the
  // settings while the dialog opens, and Cancel has to undo that too.
  m_saved = *s;
  const std::u16string folder = Trim(s->ExportDirectory);
  // With no stored folder the program folder is offered; it goes into the settings only when
  // confirmed.
  m_editFolder.setText(Q(folder.empty() ? win::Utf8ToUtf16(win::ProgramFolder()) : folder));
  m_controls[1038]->setChecked(win::ParseInt(s->ImageType_SourceCheck) != 0);
  m_controls[1035]->setChecked(win::ParseInt(s->ImageType_ProcessedCheck) != 0);
  m_controls[1039]->setChecked(win::ParseInt(s->SplitCheck) != 0);
  const int type = win::ParseInt(s->ExportType);
  // A stored type outside 0 to 2, say 7, falls back to the first button, since the rest of the
  // dialog depends on a checked type. Image, format and kind have no such fallback and leave their
  // group unchecked.
  CheckOnly(kTypes, kTypes[type >= 0 && type <= 2 ? type : 0]);
  const int image = win::ParseInt(s->Image);
  if (image >= 0 && image <= 4) CheckOnly(kImages, kImages[image]);
  const int format = win::ParseInt(s->OcrSaveType);
  if (format >= 0 && format <= 3) CheckOnly(kFormats, kFormats[format]);
  // An unknown language name keeps position 0, "chineseprc".
  int language = 0;
  for (int i = 0; i < 5; ++i)
    if (s->ExporOcrLanguage == kLanguageNames[i]) language = i;
  CheckOnly(kLanguages, kLanguages[language]);
  const int kind = win::ParseInt(s->TQOCROptions);
  if (kind >= 0 && kind <= 3) CheckOnly(kKinds, kKinds[kind]);
  // Has to follow the checks above, because it reads the checked type and kind. For OCR it can
  // also replace the stored format: kind 1 with format 2 opens with format 0, as that kind offers
  // nothing else.
  ShowForExportType();
  UpdateConfirm();
  return TRUE;
}

void CDlg_Export::ShowForExportType() {
  int type = 0;
  for (int i = 0; i < 3; ++i)
    if (m_controls[kTypes[i]]->isChecked()) type = i;
  if (AppSettings* s = Settings()) s->ExportType = Num(type);
  for (int id : kImages) m_controls[id]->setVisible(type == 0);
  for (int id : kKinds) m_controls[id]->setVisible(type == 2);
  for (int id : kLanguages) m_controls[id]->setVisible(type == 2);
  for (int id : kFormats) m_controls[id]->setVisible(type == 2);
  if (type != 2) return;
  // The loops above have just shown the full set of languages and formats; OnKind narrows it to
  // what the checked kind allows. With no kind checked, 1028 is taken.
  if (m_controls[1027]->isChecked()) OnKind(1027);
  else if (m_controls[1026]->isChecked()) OnKind(1026);
  else if (m_controls[1025]->isChecked()) OnKind(1025);
  else OnKind(1028);
}

void CDlg_Export::SelectFormat(int index) {
  CheckOnly(kFormats, kFormats[index]);
  if (AppSettings* s = Settings()) s->OcrSaveType = Num(index);
}

// Ordinary documents (1028) offer the languages and formats in full. The other kinds hide them and
// bring back a single format, which is also selected and stored, so that no hidden choice stays in
// force: 1025 gets rtf, position 0, while 1026 and 1027 get xls, position 1.
void CDlg_Export::OnKind(int id) {
  CheckOnly(kKinds, id);
  const bool text = id == 1028;
  for (int l : kLanguages) m_controls[l]->setVisible(text);
  for (int f : kFormats) m_controls[f]->setVisible(text);
  if (id == 1025) {
    m_controls[1058]->setVisible(true);
    SelectFormat(0);
  } else if (id == 1026 || id == 1027) {
    m_controls[1060]->setVisible(true);
    SelectFormat(1);
  }
}

// Confirm needs the source or the split box; the processed box 1035 has no say.
void CDlg_Export::UpdateConfirm() {
  m_btnConfirm.setEnabled(m_controls[1038]->isChecked() || m_controls[1039]->isChecked());
}

// Reads kind and format back from the buttons. The kind numbers match the positions in kKinds, so
// 1028 gives 0 and 1025 gives 1; a group with nothing checked is stored as an empty string.
void CDlg_Export::StoreOcrChoices() {
  AppSettings* s = Settings();
  if (!s) return;
  s->TQOCROptions = m_controls[1025]->isChecked()   ? u"1"
                    : m_controls[1026]->isChecked() ? u"2"
                    : m_controls[1027]->isChecked() ? u"3"
                    : m_controls[1028]->isChecked() ? u"0"
                                                    : u"";
  s->OcrSaveType.clear();
  for (int i = 0; i < 4; ++i)
    if (m_controls[kFormats[i]]->isChecked()) s->OcrSaveType = Num(i);
}

// Puts back the whole settings object, which also undoes the type, format and folder written while
// the dialog was open.
void CDlg_Export::Cancel() {
  if (AppSettings* s = Settings()) *s = m_saved;
  EndDialog(IDCANCEL);
}

AppSettings* CDlg_Export::Settings() const { return host_ ? &host_->Settings() : nullptr; }

void CDlg_Export::OnConfirm() {
  JobsHost* main = host_;
  std::u16string folder = Trim(m_editFolder.text().toStdU16String());
  // Without a folder or a host nothing can be exported, so after the message the dialog closes as
  // if cancelled.
  if (folder.empty() || !main) {
    dialogs::ShowMessage(this, u"Error", u"Output dir must not null.", false, false);
    Cancel();
    return;
  }
  StoreOcrChoices();
  AppSettings& s = main->Settings();
  // The export buttons stay usable while either kind of image is chosen.
  main->DisableExportButtons(win::ParseInt(s.SplitCheck) == 0 &&
                             win::ParseInt(s.ImageType_SourceCheck) == 0);
  // The stored folder ends in one slash, so "/a/b" becomes "/a/b/". Calling back() needs text,
  // which the empty check above ensures.
  if (folder.back() != u'/') folder += u'/';
  if (std::string reason; !win::MakeDirectories(win::Utf16ToUtf8(folder), reason)) {
    dialogs::ShowMessage(this, u"Error", u"The folder " + folder + u" cannot be created.\n" + win::Utf8ToUtf16(reason),
                         false, false);
    // The dialog stays open for another try; the folder is not stored and SaveAll has not run.
    return;
  }
  s.ExportDirectory = folder;
  main->Store().SaveAll();
  EndDialog(IDOK);
}

void CDlg_Export::OnCommand(int id) {
  AppSettings* s = Settings();
  if (IndexIn(kTypes, id) >= 0) {
    CheckOnly(kTypes, id);
    ShowForExportType();
  } else if (int i = IndexIn(kImages, id); i >= 0) {
    CheckOnly(kImages, id);
    if (s) s->Image = Num(i);
  } else if (int f = IndexIn(kFormats, id); f >= 0) {
    SelectFormat(f);
  } else if (IndexIn(kKinds, id) >= 0) {
    OnKind(id);
  } else if (int l = IndexIn(kLanguages, id); l >= 0) {
    CheckOnly(kLanguages, id);
    if (s) s->ExporOcrLanguage = kLanguageNames[l];
  } else if (id == 1039 || id == 1038 || id == 1035) {
    // Qt switches a check box before it emits clicked, so this reads the new state.
    const std::u16string value = m_controls[id]->isChecked() ? u"1" : u"0";
    // The nested choice yields a reference to one of three settings fields, and the value is
    // assigned to that field.
    if (s) (id == 1039 ? s->SplitCheck : id == 1038 ? s->ImageType_SourceCheck : s->ImageType_ProcessedCheck) = value;
    UpdateConfirm();
  } else if (id == 1006) {
    OnConfirm();
  } else if (id == 1007 || id == 1004) {
    Cancel();
  } else if (id == 1002) {
    controls::CPathDialog chooser(this, nullptr, MainUiTexts()[UiTextId::Tooltip_ChooseDstDir],
                                  Trim(m_editFolder.text().toStdU16String()), 0x0001 | 0x0008);
    // A chosen folder goes to the field, which OnConfirm reads, and to the settings, where Cancel
    // can still undo it. Leaving the chooser any other way changes nothing.
    if (chooser.DoModal() == 1) {
      const std::u16string chosen = Trim(chooser.GetPathName());
      m_editFolder.setText(Q(chosen));
      if (s) s->ExportDirectory = chosen;
    }
  }
}
