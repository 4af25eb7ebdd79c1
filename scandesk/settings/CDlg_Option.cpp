/*
 * Shows the general options and applies changes while the dialog is open: handlers write to the
 * live settings, the book store or the camera, so there is no way to cancel. OnInitDialog fills
 * the controls with m_bInitialized false, which keeps the text handlers from storing half-loaded
 * values. ApplyTexts sets the captions at opening and again after each language change, then lays
 * out the radio rows for the new text widths. Both ways of closing, and a change of the books
 * folder, end in OnClose, which repairs the DPI values, saves the settings and ends the dialog.
 */
#include "settings/CDlg_Option.h"

#include <QDir>
#include <QFontMetrics>
#include <QIntValidator>
#include <algorithm>
#include <iterator>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "capture/CDlg_StartVideo.h"
#include "config/AppSettings.h"
#include "config/StoreBooks.h"
#include "config/LanguageMode.h"
#include "settings/BooksFolder.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "config/xml/XmlDocument.h"
#include "controls/SkinImage.h"
#include "roles/CameraControls.h"
#include "roles/SettingsHost.h"
#include "ui/QtLanguage.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

using dialogs::Q;
using dialogs::Text;
using dialogs::U;

namespace {

// The host may have no camera object, or one without a device; both count as no camera.
bool HasCamera(SettingsHost& host) {
  CameraControls* camera = host.Camera();
  return camera && camera->HasDevice();
}

// The model numbers for which LoadCameraControls hides the focus row.
bool StillGrabModel(int model) { return model == 2 || model == 4 || model == 6 || model == 8 || model == 15; }

// The language file has a document element: it can be read at all.
bool LanguageFileLoads(const std::string& path) {
  if (!win::FileExists(path)) return false;
  XmlDocument doc;
  doc.LoadFile(path);
  doc.ResetPosition();
  return doc.FindNextElement();
}

// Takes dialog units and converts them to pixels, while the gaps in KeepClearOfLabel are plain
// pixels.
void Place(QWidget& w, int x, int y, int width, int height) { w.setGeometry(dlu::Rect(x, y, width, height)); }

// A row's radio buttons start clear of its label's text: a longer text in
// another language or font moves them right, as far as their group allows.
void KeepClearOfLabel(QLabel& label, std::initializer_list<controls::FRadioButton*> radios, const QGroupBox& group) {
  constexpr int kGap = 8;
  // Makes sure the style sheet's font is in effect before the text is measured.
  label.ensurePolished();
  const int textEnd = label.x() + QFontMetrics(label.font()).horizontalAdvance(label.text()) + kGap;
  const int room = group.geometry().right() - 4 - (*std::prev(radios.end()))->geometry().right();
  // The radios move together, so their spacing stays. If the text ends at 190 and the first radio
  // starts at 160, 30 pixels are wanted; with room for 12 the shift is 12 and the text may still
  // touch the radio. Without room, nothing moves. The list of radios must not be empty.
  const int shift = std::min(textEnd - (*radios.begin())->x(), room);
  if (shift <= 0) return;
  for (controls::FRadioButton* r : radios) r->move(r->x() + shift, r->y());
}

}  // namespace

// The three tables at the end of the initialiser list pair each radio with the number its setting
// stores, such as 95 for m_radQualityMid. Radio, CheckRadios and OnRadio all work from these
// tables.
CDlg_Option::CDlg_Option(SettingsHost& host, QWidget* parent)
    : SkinnedDialog(parent, dlu::Size(536, 307)),
      m_host(host),
      m_lblTitle(this, 1005),
      m_btnClose(this, 1004),
      m_grpLanguage(this),
      m_grpResolution(this),
      m_grpDpi(this),
      m_grpOrder(this),
      m_grpQuality(this),
      m_grpNaming(this),
      m_lblLanguage(this, 1027),
      m_cmbLanguage(this),
      m_lblResolution(this),
      m_cmbResolution(this),
      m_lblDpi(this),
      m_lblDpiX(this),
      m_lblDpiY(this),
      m_editDpiX(this),
      m_editDpiY(this),
      m_lblOrder(this),
      m_lblOrderHint(this),
      m_radLeftFirst(this, 1003),
      m_radRightFirst(this, 1014),
      m_lblQuality(this),
      m_radQualityHigh(this, 1024),
      m_radQualityMid(this, 1026),
      m_radQualityLow(this, 1025),
      m_lblPrefix(this),
      m_editPrefix(this),
      m_lblSuffix(this),
      m_lblOutputDir(this, 1029),
      m_editOutputDir(this),
      m_btnBrowse(this),
      m_grpRecord(this),
      m_grpFlat(this),
      m_grpPdf(this),
      m_grpCamera(this),
      m_lblRecord(this),
      m_btnRecord(this),
      m_lblFlat(this, 1032),
      m_chkRemoveFinger(this),
      m_lblRemoveFinger(this, 1033),
      m_chkRemoveEdge(this),
      m_lblRemoveEdge(this, 1049),
      m_lblPdf(this),
      m_radPdfHigh(this, 1015),
      m_radPdfMid(this, 1016),
      m_radPdfLow(this, 1018),
      m_lblCamera(this, 1040),
      m_lblExposure(this, 1044),
      m_lblFocus(this, 1045),
      m_lblExposureValue(this, 1046),
      m_lblFocusValue(this, 1047),
      m_lblAuto(this, 1042),
      m_lblNoCamera(this, 1048),
      m_sldExposure(Qt::Horizontal, this),
      m_sldFocus(Qt::Horizontal, this),
      m_chkAutoExposure(this),
      m_chkAutoFocus(this),
      m_btnCameraProperty(this),
      m_btnOk(this),
      m_btnCancel(this),
      m_picLogo(this, 1008),
      m_cmbImageFormat(this),
      m_cmbFlatFormat(this),
      m_cmbSpare(this),
      m_lblImageFormat(this),
      m_lblFlatFormat(this),
      m_lblCommon(this),
      m_lbl1074(this),
      m_chkAutoFlat(this),
      m_lblAutoFlat(this, 1034),
      m_chkBlankPage(this),
      m_lblBlankPage(this, 1051),
      m_grpSupport(this),
      m_orderRadios{{&m_radLeftFirst, 1}, {&m_radRightFirst, 2}},
      m_qualityRadios{{&m_radQualityHigh, 100}, {&m_radQualityMid, 95}, {&m_radQualityLow, 10}},
      m_pdfRadios{{&m_radPdfHigh, 9}, {&m_radPdfMid, 6}, {&m_radPdfLow, 1}} {
  PlaceControls();
  StyleControls();
  // Connected last, so placing and styling cannot reach a handler.
  ConnectControls();
}

// Dialog units of the template.
void CDlg_Option::PlaceControls() {
  Place(m_lblTitle, 7, 0, 150, 17);
  Place(m_btnClose, 509, 0, 27, 17);

  // Left column: one area a row, labels at the left of each.
  Place(m_grpLanguage, 8, 24, 228, 30);
  Place(m_lblLanguage, 14, 32, 80, 14);
  Place(m_cmbLanguage, 96, 32, 132, 14);
  Place(m_grpResolution, 8, 58, 228, 30);
  Place(m_lblResolution, 14, 66, 80, 14);
  Place(m_cmbResolution, 96, 66, 132, 14);
  Place(m_grpDpi, 8, 92, 228, 30);
  // The DPI labels take what their English words need; the edits hold
  // five digits.
  Place(m_lblDpi, 14, 100, 72, 14);
  Place(m_lblDpiX, 88, 100, 45, 14);
  Place(m_editDpiX, 133, 100, 28, 14);
  Place(m_lblDpiY, 164, 100, 35, 14);
  Place(m_editDpiY, 199, 100, 29, 14);
  // The radios of this row, the quality row and the PDF row are missing here: PlaceRadioRows
  // places them once the label texts are known.
  Place(m_grpOrder, 8, 126, 228, 50);
  Place(m_lblOrder, 14, 134, 76, 14);
  Place(m_lblOrderHint, 14, 150, 216, 22);
  Place(m_grpQuality, 8, 180, 228, 30);
  Place(m_lblQuality, 14, 188, 76, 14);
  Place(m_grpNaming, 8, 214, 228, 30);
  Place(m_lblPrefix, 14, 222, 76, 14);
  Place(m_editPrefix, 92, 222, 86, 14);
  Place(m_lblSuffix, 182, 222, 46, 14);
  // Books folder along the bottom.
  Place(m_lblOutputDir, 14, 258, 76, 14);
  Place(m_editOutputDir, 92, 258, 310, 14);
  Place(m_btnBrowse, 406, 258, 17, 14);
  // Right column.
  Place(m_grpRecord, 242, 24, 186, 30);
  Place(m_lblRecord, 248, 32, 64, 14);
  Place(m_btnRecord, 314, 31, 70, 16);
  Place(m_grpFlat, 242, 58, 186, 44);
  Place(m_lblFlat, 248, 66, 64, 14);
  Place(m_chkRemoveFinger, 314, 66, 12, 14);
  Place(m_lblRemoveFinger, 328, 66, 96, 14);
  Place(m_chkRemoveEdge, 314, 82, 12, 14);
  Place(m_lblRemoveEdge, 328, 82, 96, 14);
  Place(m_grpPdf, 242, 106, 186, 30);
  Place(m_lblPdf, 248, 114, 50, 14);
  Place(m_grpCamera, 242, 140, 186, 104);
  Place(m_lblCamera, 248, 148, 64, 14);
  Place(m_lblAuto, 384, 148, 40, 14);
  Place(m_lblExposure, 248, 166, 44, 14);
  Place(m_sldExposure, 294, 166, 66, 14);
  Place(m_lblExposureValue, 362, 166, 24, 14);
  Place(m_chkAutoExposure, 398, 166, 14, 14);
  Place(m_lblFocus, 248, 184, 44, 14);
  Place(m_sldFocus, 294, 184, 66, 14);
  Place(m_lblFocusValue, 362, 184, 24, 14);
  Place(m_chkAutoFocus, 398, 184, 14, 14);
  // Covers 174 to 188 and so overlaps the exposure row (166 to 180) and the focus row (184 to
  // 198). LoadCameraControls shows either this notice or the sliders.
  Place(m_lblNoCamera, 248, 174, 174, 14);
  Place(m_btnCameraProperty, 290, 218, 90, 16);
  // Never shown.
  Place(m_btnOk, 150, 284, 50, 14);
  Place(m_btnCancel, 210, 284, 50, 14);
  Place(m_picLogo, 2, 2, 14, 14);
  Place(m_lblImageFormat, 436, 40, 40, 14);
  Place(m_cmbImageFormat, 476, 40, 50, 14);
  Place(m_lblFlatFormat, 436, 56, 40, 14);
  Place(m_cmbFlatFormat, 476, 56, 50, 14);
  Place(m_chkAutoFlat, 436, 72, 12, 14);
  Place(m_lblAutoFlat, 450, 72, 76, 14);
  Place(m_cmbSpare, 436, 88, 50, 14);
  Place(m_lblCommon, 436, 104, 50, 14);
  Place(m_lbl1074, 436, 120, 50, 14);
  Place(m_chkBlankPage, 302, 98, 12, 14);
  Place(m_lblBlankPage, 316, 98, 106, 14);
  // The support panel: the window is narrowed to its left edge.
  Place(m_grpSupport, 436, 24, 94, 214);
  // These controls are still styled and given texts or values later, so that code needs no special
  // case for them.
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnOk, &m_btnCancel, &m_picLogo, &m_cmbImageFormat,
                                                    &m_cmbFlatFormat, &m_cmbSpare, &m_lblImageFormat, &m_lblFlatFormat,
                                                    &m_lblCommon, &m_lbl1074, &m_chkAutoFlat, &m_lblAutoFlat})
    w->hide();
}

void CDlg_Option::StyleControls() {
  for (QGroupBox* g : {&m_grpLanguage, &m_grpResolution, &m_grpDpi, &m_grpOrder, &m_grpQuality, &m_grpNaming,
                       &m_grpRecord, &m_grpFlat, &m_grpPdf, &m_grpCamera, &m_grpSupport}) {
    g->setStyleSheet(dialogs::kGroupStyle);
    // The group boxes are siblings of the controls they frame, not their parents. A box created
    // after a control would lie above it and take its clicks.
    g->lower();
  }
  for (QLabel* l : {&m_lblResolution, &m_lblDpi, &m_lblDpiX, &m_lblDpiY, &m_lblOrder, &m_lblOrderHint, &m_lblQuality,
                    &m_lblPrefix, &m_lblSuffix, &m_lblRecord, &m_lblPdf, &m_lblImageFormat, &m_lblFlatFormat,
                    &m_lblCommon, &m_lbl1074})
    l->setStyleSheet(dialogs::kStaticStyle);
  // ApplyTexts does not touch this label, so it reads the same in each language.
  m_lblSuffix.setText(QStringLiteral("0001.jpg"));
  m_lblOrderHint.setWordWrap(true);
  for (QComboBox* c : {&m_cmbLanguage, &m_cmbResolution, &m_cmbImageFormat, &m_cmbFlatFormat, &m_cmbSpare})
    c->setStyleSheet(dialogs::kComboStyle);
  for (QLineEdit* e : {&m_editDpiX, &m_editDpiY}) {
    // The validator lets an edit be empty or 0 while the operator types; RestoreInvalidDpi deals
    // with such values at closing. The edit owns its validator.
    e->setValidator(new QIntValidator(0, 99999, e));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  for (QLineEdit* e : {static_cast<QLineEdit*>(&m_editDpiX), static_cast<QLineEdit*>(&m_editDpiY),
                       static_cast<QLineEdit*>(&m_editPrefix), &m_editOutputDir})
    e->setStyleSheet(dialogs::kEditStyle);
  // The folder changes only through OnBrowseOutputDir, which has the books folder changed before
  // it updates this text.
  m_editOutputDir.setReadOnly(true);
  for (QCheckBox* c : {&m_chkRemoveFinger, &m_chkRemoveEdge, &m_chkAutoExposure, &m_chkAutoFocus, &m_chkAutoFlat,
                       &m_chkBlankPage})
    c->setStyleSheet(dialogs::kCheckStyle);
  for (QSlider* s : {&m_sldExposure, &m_sldFocus}) s->setStyleSheet(dialogs::kSliderStyle);
  m_btnBrowse.setText(QStringLiteral("..."));
  for (QPushButton* b : {&m_btnBrowse, &m_btnRecord, &m_btnCameraProperty, &m_btnOk, &m_btnCancel}) {
    b->setStyleSheet(dialogs::kButtonStyle);
    b->setAutoDefault(false);
    // Enter and Esc do nothing: no button holds the focus to take Enter.
    b->setFocusPolicy(Qt::ClickFocus);
  }
}

void CDlg_Option::ConnectControls() {
  // activated fires only when the operator picks an entry, so setCurrentIndex in LoadLanguageCombo
  // and OnLanguageChanged does not call the handler again.
  QObject::connect(&m_cmbLanguage, qOverload<int>(&QComboBox::activated), this, [this](int) { OnLanguageChanged(); });
  QObject::connect(&m_cmbResolution, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { OnResolutionChanged(); });
  // textChanged also fires for setText, which is why these handlers test m_bInitialized.
  QObject::connect(&m_editDpiX, &QLineEdit::textChanged, this, [this] { OnDpiChanged(); });
  QObject::connect(&m_editDpiY, &QLineEdit::textChanged, this, [this] { OnDpiChanged(); });
  QObject::connect(&m_editPrefix, &QLineEdit::textChanged, this, [this] { OnPrefixChanged(); });
  // clicked is not sent for setChecked, so loading the boxes in OnInitDialog stores nothing.
  QObject::connect(&m_chkRemoveFinger, &QCheckBox::clicked, this, [this] {
    m_host.Store().SetRemoveFinger(m_chkRemoveFinger.isChecked() ? 1 : 0);
  });
  QObject::connect(&m_chkRemoveEdge, &QCheckBox::clicked, this, [this] {
    m_host.Settings().RemoveEdge = m_chkRemoveEdge.isChecked() ? u"1" : u"0";
  });
  QObject::connect(&m_sldExposure, &QSlider::valueChanged, this, [this](int v) { OnExposureMoved(v); });
  QObject::connect(&m_sldFocus, &QSlider::valueChanged, this, [this](int v) { OnFocusMoved(v); });
  QObject::connect(&m_chkAutoExposure, &QCheckBox::clicked, this, [this] { OnAutoExposure(); });
  QObject::connect(&m_chkAutoFocus, &QCheckBox::clicked, this, [this] { OnAutoFocus(); });
  QObject::connect(&m_btnCameraProperty, &QPushButton::clicked, this, [this] {
    if (!m_host.IsPreviewMode())
      if (CameraControls* camera = m_host.Camera()) camera->ShowPropertyPage();
  });
  // The dialog is a temporary that lives until DoModal returns, and it works on the same settings
  // object as this one.
  QObject::connect(&m_btnRecord, &QPushButton::clicked, this, [this] { CDlg_StartVideo(this, &m_host.Settings(), m_host.Camera()).DoModal(); });
  QObject::connect(&m_btnBrowse, &QPushButton::clicked, this, [this] { OnBrowseOutputDir(); });
}

CDlg_Option::~CDlg_Option() = default;

controls::FRadioButton* CDlg_Option::Radio(int id) {
  // The group sizes are repeated here, in CheckRadios and in OnRadio; a radio added to a table
  // needs all three changed.
  for (auto* group : {static_cast<RadioChoice*>(m_orderRadios), static_cast<RadioChoice*>(m_qualityRadios),
                      static_cast<RadioChoice*>(m_pdfRadios)})
    for (int i = 0; i < (group == m_orderRadios ? 2 : 3); ++i)
      if (group[i].radio->GetDlgCtrlID() == id) return group[i].radio;
  return nullptr;
}

BOOL CDlg_Option::OnInitDialog() {
  // While this is false, the handlers that setText triggers return at once, and ApplyTexts resets
  // the two camera value labels.
  m_bInitialized = false;
  // The support panel stays outside the window.
  resize(m_grpSupport.geometry().left(), height());
  PaintBackground();
  // The template puts the button at 509, outside the window now that it ends at 436.
  PlaceCloseButtonTopRight(this, &m_btnClose);
  LoadLanguageCombo();
  ApplyTexts();
  CheckRadios();
  const StoreBooks& data = m_host.Store();
  const AppSettings* s = &m_host.Settings();
  m_editOutputDir.setText(Q(s->OutputDir));
  m_chkAutoFlat.setChecked(data.IsAutoFlatOn());
  m_chkRemoveFinger.setChecked(data.IsRemoveFingerOn());
  m_chkRemoveEdge.setChecked(win::ParseInt(s->RemoveEdge) > 0);
  m_chkBlankPage.setChecked(win::ParseInt(s->BlankPaperCheck) != 0);
  // Has to follow ApplyTexts, which writes placeholders into the exposure and focus values that
  // this call replaces with the camera's own.
  LoadCameraControls();
  // Without a device the resolution list stays empty.
  if (HasCamera(m_host)) m_host.Camera()->FillResolutionList(2, &m_cmbResolution);
  // Kept as the values RestoreInvalidDpi falls back to.
  m_strOpenDpiX = s->DPIX;
  m_strOpenDpiY = s->DPIY;
  m_editDpiX.setText(Q(s->DPIX));
  m_editDpiY.setText(Q(s->DPIY));
  m_editPrefix.setText(Q(s->ImageNamePrefix));
  m_chkBlankPage.hide();
  m_lblBlankPage.hide();
  m_bInitialized = true;
  return TRUE;
}

void CDlg_Option::PaintBackground() { PaintBackgroundImage(u"bg_small.png", 1, 33, 1, 31); }

void CDlg_Option::InitSkin() {
  dialogs::SkinCloseButton(m_btnClose, &m_memDC);
  dialogs::SkinTitle(m_lblTitle, dialogs::TextOr(UiTextId::Setting_Caption, u"Setting"), &m_memDC);
  if (!Text(UiTextId::Setting_ButtonConfirm).empty()) m_btnOk.setText(Q(Text(UiTextId::Setting_ButtonConfirm)));
  if (!Text(UiTextId::Wizard_ButtonCancel).empty()) m_btnCancel.setText(Q(Text(UiTextId::Wizard_ButtonCancel)));
  m_picLogo.SetImage(controls::SkinPath(u"logo.ico"));
  m_picLogo.SetParentMemDC(&m_memDC);
}

// Runs at opening and after each language change, so each step must bear being repeated.
void CDlg_Option::ApplyTexts() {
  InitSkin();
  // Colours are COLORREF values with red in the lowest byte: the default is white, and the
  // 0x0000FF of the no-camera notice is red.
  auto label = [this](controls::FStatic& l, const std::u16string& text, UINT format = 0, COLORREF color = 0xFFFFFF) {
    dialogs::SkinLabel(l, text, &m_memDC, color, format);
  };
  label(m_lblLanguage, Text(UiTextId::Setting_LabelLanguage));
  label(m_lblOutputDir, Text(UiTextId::Setting_LabelOutputDir));
  label(m_lblFlat, Text(UiTextId::Setting_LabelFlat));
  label(m_lblRemoveFinger, Text(UiTextId::Setting_LabelRemoveFinger));
  label(m_lblRemoveEdge, Text(UiTextId::Setting_LabelRemoveEdge));
  label(m_lblCamera, Text(UiTextId::CameraSetting_Camera));
  label(m_lblAuto, Text(UiTextId::CameraSetting_Auto));
  label(m_lblExposure, Text(UiTextId::CameraSetting_Exposure));
  label(m_lblFocus, Text(UiTextId::CameraSetting_Focus));
  // The values keep what the camera gave them after a language change.
  if (!m_bInitialized) {
    label(m_lblFocusValue, u"", DT_CENTER);
    label(m_lblExposureValue, u"0", DT_CENTER);
  }
  label(m_lblNoCamera, Text(UiTextId::MessageBox_CameraDetect), DT_CENTER, 0x0000FF);
  label(m_lblAutoFlat, Text(UiTextId::Setting_LabelAutoFlat));
  label(m_lblBlankPage, Text(UiTextId::Setting_AutoRemoveBlankPaper));
  m_btnCameraProperty.setText(Q(Text(UiTextId::CameraSetting_CapDetailSetting)));
  m_lblDpi.setText(Q(Text(UiTextId::Setting_DPISetting)));
  m_lblDpiX.setText(Q(Text(UiTextId::Setting_XDPI)));
  m_lblDpiY.setText(Q(Text(UiTextId::Setting_YDPI)));
  m_lblPrefix.setText(Q(Text(UiTextId::Setting_ImageNamePrefix)));
  m_lblResolution.setText(Q(Text(UiTextId::Setting_Resolution)));
  m_lblOrder.setText(Q(Text(UiTextId::Setting_Lbl_XuLie)));
  m_lblOrderHint.setText(Q(Text(UiTextId::Setting_Lbl_XuLieShuoMing)));
  m_lblQuality.setText(Q(Text(UiTextId::Setting_Lbl_ImageQuality)));
  m_lblPdf.setText(Q(Text(UiTextId::Setting_Lbl_PDFQuality)));
  m_lblRecord.setText(Q(Text(UiTextId::Setting_Lbl_RecordSetting)));
  m_btnRecord.setText(Q(Text(UiTextId::Setting_Caption)));
  m_lblImageFormat.setText(Q(Text(UiTextId::Setting_LabelImageFormat)));
  m_lblFlatFormat.setText(Q(Text(UiTextId::Setting_LabelFlatFormat)));
  m_lblCommon.setText(Q(Text(UiTextId::Setting_LabelCommon)));
  m_grpSupport.setTitle(Q(Text(UiTextId::Setting_TecSupport)));

  // The hidden format lists.
  const std::u16string black = dialogs::TextOr(UiTextId::Setting_ImageFormat_Black, u"Black");
  const std::u16string gray = dialogs::TextOr(UiTextId::Setting_ImageFormat_Gray, u"Gray");
  const std::u16string color = dialogs::TextOr(UiTextId::Setting_ImageFormat_Color, u"Color");
  // Both lists are emptied first, or a language change would add the entries a second time.
  m_cmbImageFormat.clear();
  m_cmbImageFormat.addItem(Q(black), 0);
  m_cmbImageFormat.addItem(Q(gray), 1);
  m_cmbImageFormat.addItem(Q(color), 2);
  m_cmbFlatFormat.clear();
  m_cmbFlatFormat.addItem(Q(black), 0);
  m_cmbFlatFormat.addItem(Q(color), 2);
  // The entries stand in the order of their values 0, 1 and 2, so the stored number serves
  // directly as the index.
  m_cmbImageFormat.setCurrentIndex(win::ParseInt(m_host.Settings().OutputImageFormat));
  // This list has no gray entry, so value and index differ: 2 is at index 1, and any other stored
  // value selects black at index 0.
  m_cmbFlatFormat.setCurrentIndex(win::ParseInt(m_host.Settings().FlatOutputFormat) == 2 ? 1 : 0);

  const UiTextId captions[8] = {UiTextId::Setting_ZX,
                                UiTextId::Setting_NX,
                                UiTextId::Setting_ImageQualityHigh,
                                UiTextId::Setting_ImageQualityMid,
                                UiTextId::Setting_ImageQualityLow,
                                UiTextId::Setting_PDFQualityHigh,
                                UiTextId::Setting_PDFQualityMid,
                                UiTextId::Setting_PDFQualityLow};
  controls::FRadioButton* radios[8] = {&m_radLeftFirst, &m_radRightFirst, &m_radQualityHigh, &m_radQualityMid,
                                       &m_radQualityLow,  &m_radPdfHigh,    &m_radPdfMid,      &m_radPdfLow};
  for (int i = 0; i < 8; ++i) dialogs::SkinRadio(*radios[i], Text(captions[i]), &m_memDC);
  // Comes last because it measures the label texts set above.
  PlaceRadioRows();
}

// The radios go back to their template places first because KeepClearOfLabel only moves them
// right. Without that, a change from a long label to a short one would leave them where the long
// one had pushed them.
void CDlg_Option::PlaceRadioRows() {
  // From their template places, each language afresh.
  Place(m_radLeftFirst, 92, 134, 68, 14);
  Place(m_radRightFirst, 160, 134, 70, 14);
  Place(m_radQualityHigh, 92, 188, 42, 14);
  Place(m_radQualityMid, 136, 188, 52, 14);
  Place(m_radQualityLow, 190, 188, 40, 14);
  Place(m_radPdfHigh, 298, 114, 40, 14);
  Place(m_radPdfMid, 338, 114, 50, 14);
  Place(m_radPdfLow, 388, 114, 38, 14);
  // In the order and quality rows the last radio ends at 230 and the group at 236, which leaves
  // about 6 units less 4 pixels to move. The PDF row has only 2 units, from 426 to 428.
  KeepClearOfLabel(m_lblOrder, {&m_radLeftFirst, &m_radRightFirst}, m_grpOrder);
  KeepClearOfLabel(m_lblQuality, {&m_radQualityHigh, &m_radQualityMid, &m_radQualityLow}, m_grpQuality);
  KeepClearOfLabel(m_lblPdf, {&m_radPdfHigh, &m_radPdfMid, &m_radPdfLow}, m_grpPdf);
}

// Checks the radio whose table value equals the stored number. A quality of 95 checks
// m_radQualityMid; 80 checks none, and the setting stays 80 until the operator clicks a radio.
void CDlg_Option::CheckRadios() {
  const AppSettings& s = m_host.Settings();
  auto check = [](RadioChoice* group, int size, const std::u16string& stored) {
    const int value = win::ParseInt(stored);
    for (int i = 0; i < size; ++i) group[i].radio->SetChecked(group[i].value == value ? TRUE : FALSE);
  };
  check(m_orderRadios, 2, s.ImageXuLie);
  check(m_qualityRadios, 3, s.ImageQuality);
  check(m_pdfRadios, 3, s.PDFQuality);
}

void CDlg_Option::LoadLanguageCombo() {
  m_cmbLanguage.clear();
  const std::string folder = win::ResolveProgramPath("Resource\\Language");
  m_strLanguageMode = m_host.Settings().LanguageMode;
  QStringList titles;
  const QFileInfoList files =
      QDir(QString::fromStdString(folder)).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
  for (const QFileInfo& f : files) {
    if (f.fileName().startsWith(QLatin1Char('.'))) continue;
    // The mode is the file name without its last extension. OnLanguageChanged adds ".xml" again to
    // find the file, so the name must not be altered in between.
    titles << f.completeBaseName();
  }
  // Sorts by character code, so the order does not depend on the system's locale.
  std::sort(titles.begin(), titles.end());
  for (const QString& t : titles) m_cmbLanguage.addItem(t);
  // If no file matches the stored mode exactly, findText gives -1 and the box shows no selection.
  m_cmbLanguage.setCurrentIndex(m_cmbLanguage.findText(Q(m_strLanguageMode), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The new file is tested before anything changes. After that the order matters: the mode, then the
// texts, then the parts of the interface that display them.
void CDlg_Option::OnLanguageChanged() {
  const int index = m_cmbLanguage.currentIndex();
  if (index < 0) return;
  const std::u16string mode = U(m_cmbLanguage.itemText(index));
  if (mode.empty()) return;
  const std::string file = win::ResolveProgramPath("Resource\\Language\\" + win::Utf16ToUtf8(mode) + ".xml");
  // The mode becomes part of a path, so its form is tested before the file is opened. On refusal
  // the settings and loaded texts are untouched and only the box has to be set back.
  if (!IsPlainLanguageMode(mode) || !LanguageFileLoads(file)) {
    // The interface stays in its language rather than mixing two.
    m_cmbLanguage.setCurrentIndex(
        m_cmbLanguage.findText(Q(m_strLanguageMode), Qt::MatchExactly | Qt::MatchCaseSensitive));
    dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning),
                         Text(UiTextId::MessageBox_LanguageFileUnreadable), false, true);
    return;
  }
  m_strLanguageMode = mode;
  m_host.Settings().LanguageMode = mode;
  // Must precede ApplyTexts and the host's title, tooltip and panel updates, or they would be
  // refreshed while the old texts are still loaded.
  m_host.Store().LoadUiTexts(mode);
  // The video booth starts in the scanner's language.
  WriteLanguageModeToRegistry(mode);
  ui::SetQtLanguage(mode == kChineseLanguageMode, QString::fromStdString(win::ProgramFolder()));
  ApplyTexts();
  m_host.ApplyTitleTexts();
  m_host.InitToolTips(true);
  m_host.UpdatePanelTexts();
  // Saved at once rather than at closing. If that fails, the operator is warned and the new
  // language stays in use.
  if (!m_host.Settings().Save())
    dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning),
                         Text(UiTextId::MessageBox_ConfigNotSaved), false, true);
}

void CDlg_Option::OnResolutionChanged() {
  if (!m_bInitialized) return;
  AppSettings* s = &m_host.Settings();
  // The setting holds a position in the camera's list, not a width and height.
  s->ResolutionIndex = dialogs::Number(m_cmbResolution.currentIndex());
  if (CameraControls* camera = m_host.Camera()) camera->PostRestartPreview();
}

void CDlg_Option::OnDpiChanged() {
  // Without this test, opening would lose a value: setting the X edit fires this handler while the
  // Y edit is still empty, which would store an empty DPIY before OnInitDialog reads it.
  if (!m_bInitialized) return;
  AppSettings& s = m_host.Settings();
  // Both values are stored whichever edit changed, and at each keystroke: typing 300 stores 3, 30
  // and then 300. An emptied edit stores an empty text until RestoreInvalidDpi runs.
  s.DPIX = dialogs::Trimmed(U(m_editDpiX.text()));
  s.DPIY = dialogs::Trimmed(U(m_editDpiY.text()));
}

// Runs at each keystroke and hands the same trimmed prefix to the settings and to the host, so the
// two stay equal. An empty prefix is passed on as well.
void CDlg_Option::OnPrefixChanged() {
  if (!m_bInitialized) return;
  const std::u16string prefix = dialogs::Trimmed(U(m_editPrefix.text()));
  m_host.Settings().ImageNamePrefix = prefix;
  m_host.SetPageNamePrefix(prefix);
}

void CDlg_Option::OnRadio(int id) {
  AppSettings* s = &m_host.Settings();
  auto pick = [id](RadioChoice* group, int size, std::u16string* stored) {
    bool found = false;
    for (int i = 0; i < size; ++i) found = found || group[i].radio->GetDlgCtrlID() == id;
    // Leaves the groups that do not contain the radio alone; going on would uncheck them. For 1026
    // the order and PDF groups return here, while the quality group checks that radio and stores
    // 95.
    if (!found) return;
    for (int i = 0; i < size; ++i) {
      const bool on = group[i].radio->GetDlgCtrlID() == id;
      group[i].radio->SetChecked(on ? TRUE : FALSE);
      if (on && stored) *stored = dialogs::Number(group[i].value);
    }
  };
  pick(m_orderRadios, 2, &s->ImageXuLie);
  pick(m_qualityRadios, 3, &s->ImageQuality);
  pick(m_pdfRadios, 3, &s->PDFQuality);
}

// Switches the whole area at once, the no-camera notice included; LoadCameraControls uses it to
// hide everything in preview mode.
void CDlg_Option::ShowCameraArea(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{&m_grpCamera, &m_lblCamera, &m_lblAuto, &m_lblExposure, &m_lblFocus,
                                                    &m_lblExposureValue, &m_lblFocusValue, &m_lblNoCamera,
                                                    &m_sldExposure, &m_sldFocus, &m_chkAutoExposure, &m_chkAutoFocus,
                                                    &m_btnCameraProperty})
    w->setVisible(show);
}

// There are three outcomes: the area is hidden in preview mode, filled from the camera when a
// device is there, or reduced to the notice and the property button.
void CDlg_Option::LoadCameraControls() {
  if (m_host.IsPreviewMode()) {
    ShowCameraArea(false);
    return;
  }
  m_lblNoCamera.hide();
  CameraControls* camera = m_host.Camera();
  if (camera && camera->HasDevice()) {
    auto load = [](bool read, int min, int max, int value, QSlider& slider, controls::FStatic& label) {
      if (!read) return;
      // setRange and setValue emit valueChanged; blocking it keeps values read from the camera
      // from being sent back to it.
      const QSignalBlocker block(slider);
      slider.setRange(min, max);
      // std::clamp is undefined when the upper bound is below the lower one, so a reversed range
      // is treated as the single value min. In a range of -13 to -1, a reading of 0 becomes -1.
      const int v = std::clamp(value, min, std::max(min, max));
      slider.setValue(v);
      label.SetText(dialogs::Number(v));
      label.update();
    };
    int min = 0, max = 0;
    bool read = camera->GetExposureRange(min, max);
    load(read, min, max, read ? camera->GetExposure() : 0, m_sldExposure, m_lblExposureValue);
    // If this read fails, min and max may still hold the exposure range; load returns before it
    // uses them.
    read = camera->GetFocusRange(min, max);
    load(read, min, max, read ? camera->GetFocus() : 0, m_sldFocus, m_lblFocusValue);
    if (StillGrabModel(camera->GetCameraModel()))
      for (QWidget* w : std::initializer_list<QWidget*>{&m_lblFocus, &m_sldFocus, &m_lblFocusValue, &m_chkAutoFocus})
        w->hide();
    const AppSettings* s = &m_host.Settings();
    // The automatic modes come from the settings, not from the camera. While one is on, its slider
    // is disabled.
    m_bAutoExposure = win::ParseInt(s->CameraExposure) > 0;
    m_bAutoFocus = win::ParseInt(s->CameraFocus) > 0;
    m_sldExposure.setEnabled(!m_bAutoExposure);
    m_sldFocus.setEnabled(!m_bAutoFocus);
    m_chkAutoExposure.setChecked(m_bAutoExposure != 0);
    m_chkAutoFocus.setChecked(m_bAutoFocus != 0);
    return;
  }
  m_lblNoCamera.show();
  for (QWidget* w : std::initializer_list<QWidget*>{&m_sldExposure, &m_sldFocus, &m_chkAutoExposure, &m_chkAutoFocus,
                                                    &m_lblAuto, &m_lblExposure, &m_lblFocus, &m_lblExposureValue,
                                                    &m_lblFocusValue})
    w->hide();
}

// The position goes to the camera and the label but not into the settings. The label follows the
// slider even without a camera.
void CDlg_Option::OnExposureMoved(int position) {
  if (!m_bInitialized || m_host.IsPreviewMode()) return;
  if (CameraControls* camera = m_host.Camera()) camera->SetExposure(position);
  m_lblExposureValue.SetText(dialogs::Number(position));
  m_lblExposureValue.update();
}

void CDlg_Option::OnFocusMoved(int position) {
  if (!m_bInitialized || m_host.IsPreviewMode()) return;
  if (CameraControls* camera = m_host.Camera()) camera->SetFocus(position);
  m_lblFocusValue.SetText(dialogs::Number(position));
  m_lblFocusValue.update();
}

// The slider is usable only while the automatic mode is off. In preview mode neither the camera
// nor the setting changes; otherwise the setting is written even without a camera.
void CDlg_Option::OnAutoExposure() {
  m_bAutoExposure = m_chkAutoExposure.isChecked();
  m_bAutoFocus = m_chkAutoFocus.isChecked();
  m_sldExposure.setEnabled(!m_bAutoExposure);
  if (m_host.IsPreviewMode()) return;
  if (CameraControls* camera = m_host.Camera()) camera->SetExposureAuto(m_bAutoExposure != 0);
  m_host.Settings().CameraExposure = m_bAutoExposure ? u"1" : u"0";
}

// Works like OnAutoExposure for the focus slider, the camera's automatic focus and CameraFocus.
void CDlg_Option::OnAutoFocus() {
  m_bAutoExposure = m_chkAutoExposure.isChecked();
  m_bAutoFocus = m_chkAutoFocus.isChecked();
  m_sldFocus.setEnabled(!m_bAutoFocus);
  if (m_host.IsPreviewMode()) return;
  if (CameraControls* camera = m_host.Camera()) camera->SetFocusAuto(m_bAutoFocus != 0);
  m_host.Settings().CameraFocus = m_bAutoFocus ? u"1" : u"0";
}

// Each value is judged on its own: if the dialog opened with 300 and the X edit was emptied or set
// to 0, DPIX becomes 300 again while a valid DPIY stays. The pointers lead into the settings, so
// the assignment writes there and the edits keep their text.
void CDlg_Option::RestoreInvalidDpi() {
  AppSettings* s = &m_host.Settings();
  for (auto [value, opened] : {std::pair{&s->DPIX, &m_strOpenDpiX}, std::pair{&s->DPIY, &m_strOpenDpiY}})
    if (dialogs::Trimmed(*value).empty() || win::ParseInt(*value) <= 0) *value = *opened;
}

// Each early return, from the declined warning to a failed change, leaves the dialog open with the
// folder text as it was.
void CDlg_Option::OnBrowseOutputDir() {
  if (dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning), Text(UiTextId::MessageBox_SetOutputDir), true,
                           true) != IDOK)
    return;
  const std::optional<std::u16string> chosen = booksfolder::ChooseFolder(this, m_host.BooksFolder());
  if (!chosen) return;
  // The same folder again keeps the tree: its books are still there.
  if (booksfolder::SameFolder(*chosen, m_host.BooksFolder())) return;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Fills the local tm with local time instead of using the buffer shared by localtime calls.
  localtime_r(&now, &tm);
  const std::u16string path = booksfolder::MakeOutputDir(*chosen, m_host.Settings().LanguageMode, tm);
  // Done before the change, so that ChangeBooksFolder works with usable DPI values in the
  // settings; OnClose does it again without effect.
  RestoreInvalidDpi();
  if (!booksfolder::ChangeBooksFolder(m_host, path, this)) return;
  m_editOutputDir.setText(Q(path));
  // A changed folder ends the dialog just as the close button does. Afterwards the host goes back
  // unless its UiMode is 0.
  OnClose();
  if (m_host.UiMode() != 0) m_host.OnBack();
}

// The DPI repair must come before the save, or an empty or zero value could reach the stored
// settings. A failed save only brings a warning: the dialog closes all the same, and the result is
// IDOK in each case.
void CDlg_Option::OnClose() {
  m_host.LoadFlatOptions();
  RestoreInvalidDpi();
  if (!m_host.Settings().Save())
    dialogs::ShowMessage(this, Text(UiTextId::MessageBox_Warning), Text(UiTextId::MessageBox_ConfigNotSaved), false,
                         true);
  EndDialog(IDOK);
}

void CDlg_Option::OnCommand(int id) {
  switch (id) {
    case 1004:
      m_bAutoExposure = m_chkAutoExposure.isChecked();
      m_bAutoFocus = m_chkAutoFocus.isChecked();
      OnClose();
      break;
    // A new radio needs its id here as well as a row in its table, or a click on it does nothing.
    case 1003:
    case 1014:
    case 1024:
    case 1026:
    case 1025:
    case 1015:
    case 1016:
    case 1018:
      OnRadio(id);
      break;
    default:
      break;  // Enter, Esc and 1022 do nothing
  }
}

// Closing the window takes the same path as the close button, so the settings are saved here too.
// The message is not passed on, since OnClose has already ended the dialog.
LRESULT CDlg_Option::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    OnClose();
    return 0;
  }
  return SkinnedDialog::WindowProc(message, wParam, lParam);
}
