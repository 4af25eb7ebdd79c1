/*
 * Loads the video recording settings into the dialog's controls and writes each operator change
 * straight back into the settings record. The constructor only places and styles the controls;
 * OnInitDialog then sets the texts, fills in the stored values and connects the signals last. From
 * there each change handler updates its own field of the record, and OnFormatChanged and OnBrowse
 * also keep the shown path and SavePath in step. Both ways of closing end in OnClose, which saves
 * the record before ending the dialog. Null settings are allowed throughout: the handlers then
 * skip the record.
 */
#include "capture/CDlg_StartVideo.h"

#include <QFileDialog>
#include <ctime>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "capture/video/VideoRecordChoices.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "controls/CPathDialog.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace {

using dialogs::Q;
using dialogs::U;

// Frame rate and compression are kept as text in the settings record, so positions pass through
// here on the way in and win::ParseInt on the way out.
std::u16string Decimal(int v) { return win::WideToUtf16(win::Format(L"%d", v)); }

// Applied to each input control separately in the constructor. The disabled rule matters for the
// path field, which is kept disabled and would otherwise lose its readable colour.
constexpr char kControlStyle[] =
    "QComboBox, QLineEdit, QPushButton { background: #464646; color: white; border: 1px solid #646464;"
    " font-family: tahoma; font-size: 9pt; padding: 1px 4px; }"
    "QComboBox QAbstractItemView { background: #464646; color: white; selection-background-color: #646464; }"
    "QLineEdit:disabled { color: #c8c8c8; }"
    "QSlider::groove:horizontal { height: 4px; background: #646464; }"
    "QSlider::handle:horizontal { width: 10px; margin: -5px 0; background: white; }";

}  // namespace

// Settings and camera are borrowed: the dialog never deletes them, so both must outlive it.
CDlg_StartVideo::CDlg_StartVideo(QWidget* parent, AppSettings* settings, const VideoCameraInfo* camera)
    : SkinnedDialog(parent, dlu::Size(230, 168)),
      m_btnClose(this, 1004),
      m_lblTitle(this, 1005),
      m_lblFormat(this, 1066),
      m_lblSize(this, 1065),
      m_lblFrameRate(this, 1068),
      m_lblFrameRateValue(this, 1071),
      m_lblCompress(this, 1062),
      m_lblCompressDesc(this, 1064),
      m_lblSavePath(this, 1063),
      m_cmbFormat(this),
      m_cmbSize(this),
      m_sldFrameRate(Qt::Horizontal, this),
      m_sldCompress(Qt::Horizontal, this),
      m_edtPath(this),
      m_btnBrowse(QStringLiteral("..."), this),
      m_btnStart(this),
      m_btnStop(this),
      settings_(settings),
      camera_(camera) {
  m_btnClose.setGeometry(dlu::Rect(203, 1, 27, 17));
  m_lblTitle.setGeometry(dlu::Rect(7, 3, 150, 14));
  // Fields span 70 to 218 of the 230 unit width. Controls sharing a row split that span: the frame
  // rate slider ends at 194 and its number takes 198 to 218, while the path ends at 196 and the
  // browse button takes 200 to 218. Keep the right edge common when changing a width.
  const int labelX = 10, fieldX = 70, fieldW = 148;
  m_lblFormat.setGeometry(dlu::Rect(labelX, 30, 58, 12));
  m_cmbFormat.setGeometry(dlu::Rect(fieldX, 28, fieldW, 14));
  m_lblSize.setGeometry(dlu::Rect(labelX, 50, 58, 12));
  m_cmbSize.setGeometry(dlu::Rect(fieldX, 48, fieldW, 14));
  m_lblFrameRate.setGeometry(dlu::Rect(labelX, 70, 58, 12));
  m_sldFrameRate.setGeometry(dlu::Rect(fieldX, 68, fieldW - 24, 14));
  m_lblFrameRateValue.setGeometry(dlu::Rect(fieldX + fieldW - 20, 70, 20, 12));
  m_lblCompress.setGeometry(dlu::Rect(labelX, 90, 58, 12));
  m_sldCompress.setGeometry(dlu::Rect(fieldX, 88, fieldW, 14));
  m_lblCompressDesc.setGeometry(dlu::Rect(fieldX, 104, fieldW, 12));
  m_lblSavePath.setGeometry(dlu::Rect(labelX, 122, 58, 12));
  m_edtPath.setGeometry(dlu::Rect(fieldX, 120, fieldW - 22, 14));
  m_btnBrowse.setGeometry(dlu::Rect(fieldX + fieldW - 18, 120, 18, 14));
  m_btnStart.hide();
  m_btnStop.hide();
  // The path cannot be typed. After loading it changes only through OnBrowse or OnFormatChanged,
  // so the extension follows the chosen format.
  m_edtPath.setReadOnly(true);
  m_edtPath.setEnabled(false);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_cmbFormat, &m_cmbSize, &m_sldFrameRate, &m_sldCompress,
                                                     &m_edtPath, &m_btnBrowse})
    w->setStyleSheet(kControlStyle);
}

CDlg_StartVideo::~CDlg_StartVideo() = default;

BOOL CDlg_StartVideo::OnInitDialog() {
  PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31);
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);

  const UiTextTable& t = MainUiTexts();
  const std::u16string caption = t[UiTextId::Setting_Caption];
  m_lblTitle.SetText(caption.empty() ? u"Setting" : caption);
  m_lblTitle.SetTextColor(0xFFFFFF);
  m_lblTitle.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblTitle.SetParentMemDC(&m_memDC);
  // In the dialogs' text font, as their combos and fields.
  const std::pair<controls::FStatic*, UiTextId> labels[] = {
      {&m_lblFormat, UiTextId::Setting_VideoFormat},  {&m_lblSize, UiTextId::Setting_VideoSize},
      {&m_lblFrameRate, UiTextId::Setting_FrameRate}, {&m_lblCompress, UiTextId::Setting_CompressRatio},
      {&m_lblSavePath, UiTextId::Setting_SavePath}};
  for (auto [label, id] : labels) dialogs::SkinLabel(*label, t[id], &m_memDC, 0xFFFFFF, DT_LEFT | DT_VCENTER);
  dialogs::SkinLabel(m_lblCompressDesc, t[UiTextId::Setting_CompressRatioDesc_low], &m_memDC, 0xFFFFFF, DT_CENTER);
  dialogs::SkinLabel(m_lblFrameRateValue, u"", &m_memDC, 0xFFFFFF, DT_CENTER);
  m_btnStart.setText(Q(t[UiTextId::Setting_StartVideo]));
  m_btnStop.setText(Q(t[UiTextId::Setting_StopVideo]));

  AppSettings* s = Settings();
  const std::u16string none;
  for (std::u16string_view f : videorec::kFormats) m_cmbFormat.addItem(Q(f));
  m_cmbFormat.setCurrentIndex(videorec::FormatIndex(s ? s->Format : none));
  // Without an active camera the size list stays empty and its index is -1, which leaves the
  // stored Size untouched.
  if (camera_ && camera_->GetActiveDevice() != 0) {
    for (std::u16string_view z : videorec::kSizes) m_cmbSize.addItem(Q(z));
    m_cmbSize.setCurrentIndex(videorec::SizeIndex(s ? s->Size : none));
  }
  const int frameRate = s ? win::ParseInt(s->FrameRate) : 0;
  // The range has to come before the value, because the slider clamps to whatever range it has at
  // that moment. With a camera rate of 30, a stored 45 puts the slider at 30. Without a camera the
  // upper bound 0 lies below 1, and Qt then allows only position 1.
  m_sldFrameRate.setRange(1, camera_ ? camera_->GetFrameRate() : 0);
  m_sldFrameRate.setValue(frameRate);
  m_lblFrameRateValue.SetText(Decimal(frameRate));
  m_sldCompress.setRange(0, 4);
  m_sldCompress.setValue(s ? win::ParseInt(s->CompressionRatio) : 0);
  m_edtPath.setText(Q(s ? s->SavePath : none));

  // Connected after the controls hold the stored values: loading them
  // changes nothing.
  QObject::connect(&m_cmbFormat, qOverload<int>(&QComboBox::activated), this, [this](int) { OnFormatChanged(); });
  QObject::connect(&m_cmbSize, qOverload<int>(&QComboBox::activated), this, [this](int) { OnSizeChanged(); });
  // Unlike the combos' activated signal, which only a user's choice sends, valueChanged also fires
  // for setValue from code. The sliders are therefore the controls that depend on being connected
  // after loading.
  QObject::connect(&m_sldFrameRate, &QSlider::valueChanged, this, [this](int v) { OnFrameRateMoved(v); });
  QObject::connect(&m_sldCompress, &QSlider::valueChanged, this, [this](int v) { OnCompressMoved(v); });
  QObject::connect(&m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  return TRUE;
}

// Returns before touching the path when there are no settings or no selection, so the field and
// the record cannot drift apart here.
void CDlg_StartVideo::OnFormatChanged() {
  AppSettings* s = Settings();
  if (!s || m_cmbFormat.currentIndex() < 0) return;
  const std::u16string format = U(m_cmbFormat.currentText());
  s->Format = format;
  const std::u16string path = U(m_edtPath.text());
  const std::u16string changed = videorec::ReplaceExtension(path, format);
  if (changed != path) {
    m_edtPath.setText(Q(changed));
    s->SavePath = changed;
  }
}

void CDlg_StartVideo::OnSizeChanged() {
  // The index check keeps an empty list from overwriting the stored size with an empty text.
  if (AppSettings* s = Settings(); s && m_cmbSize.currentIndex() >= 0) s->Size = U(m_cmbSize.currentText());
}

void CDlg_StartVideo::OnFrameRateMoved(int position) {
  m_lblFrameRateValue.SetText(Decimal(position));
  m_lblFrameRateValue.update();
  if (AppSettings* s = Settings()) s->FrameRate = Decimal(position);
}

void CDlg_StartVideo::OnCompressMoved(int position) {
  UiTextId id{};
  // The id is looked up only after CompressionText has returned true and filled it in; a position
  // without a text clears the label.
  m_lblCompressDesc.SetText(videorec::CompressionText(position, &id) ? MainUiTexts()[id] : std::u16string());
  m_lblCompressDesc.update();
  if (AppSettings* s = Settings()) s->CompressionRatio = Decimal(position);
}

// Proposes a file name made from the local time: eight date digits, an underscore and six time
// digits, 15 characters that fit the buffer with their terminator. The extension is left to
// ChooseSavePath.
void CDlg_StartVideo::OnBrowse() {
  if (m_cmbFormat.currentIndex() < 0) return;
  const std::u16string format = U(m_cmbFormat.currentText());
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
  const std::optional<std::u16string> chosen = ChooseSavePath(format, win::Utf8ToUtf16(stamp));
  // Cancelling leaves both the shown path and the record as they were.
  if (!chosen) return;
  m_edtPath.setText(Q(*chosen));
  if (AppSettings* s = Settings()) s->SavePath = *chosen;
}

// Runs the modal save dialog. It is virtual, so a derived class can supply a path without opening
// a window.
std::optional<std::u16string> CDlg_StartVideo::ChooseSavePath(const std::u16string& format,
                                                              const std::u16string& proposedName) {
  QFileDialog dialog(nullptr);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  const QString fmt = Q(format);
  dialog.setNameFilter(QStringLiteral("File(*.%1)").arg(fmt));
  // A name typed without an extension gets this one, so with format "avi" the entry "clip" comes
  // back as "clip.avi".
  dialog.setDefaultSuffix(fmt);
  // Where the last recording went, else Documents.
  const AppSettings* s = Settings();
  const std::u16string last = s ? s->SavePath : std::u16string();
  // Cuts the file name off the stored path: "D:/rec/a.avi" gives "D:/rec". A path without a slash,
  // or no path at all, passes an empty folder to StartFolder.
  const size_t slash = last.find_last_of(u'/');
  dialog.setDirectory(Q(controls::StartFolder(slash == std::u16string::npos ? std::u16string() : last.substr(0, slash))));
  dialog.selectFile(Q(proposedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return U(dialog.selectedFiles().front());
}

void CDlg_StartVideo::OnClose() {
  // A failed write is reported by the settings' own writer; the dialog
  // closes regardless.
  if (AppSettings* s = Settings()) s->Save();
  EndDialog(IDOK);
}

// Other command ids are dropped here and not handed to the base class, so a default OK or Cancel
// command does not end the dialog.
void CDlg_StartVideo::OnCommand(int id) {
  if (id == 1004) OnClose();
}

LRESULT CDlg_StartVideo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Handled ahead of the base class so that a close request also goes through the save in OnClose.
  if (message == WM_CLOSE) {
    OnClose();
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
