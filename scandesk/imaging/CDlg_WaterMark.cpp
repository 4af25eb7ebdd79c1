/*
 * Edits a watermark style and shows it live over the active view. The settings are the shared
 * state: each control handler writes its value there as decimal or plain text, then calls
 * ApplyWatermark, which reads the style back from the settings to draw. Opening enters the view's
 * watermark mode, and showEvent draws the first overlay. Save burns the overlay in and commits the
 * view; Cancel restores the source and leaves the mode. Since the handlers store as they go,
 * Cancel does not undo changes to the style.
 */
#include "imaging/CDlg_WaterMark.h"

#include <QColorDialog>
#include <QRegularExpressionValidator>
#include <string>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/AssistHost.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "imaging/SidePanel.h"
#include "imaging/core/EditToolRules.h"
#include "pageview/view/PageView.h"
#include "win/strings.h"
#include "roles/PagePreview.h"

namespace {

using dialogs::Q;
using dialogs::U;
std::u16string Dec(long long v) { return win::Utf8ToUtf16(std::to_string(v)); }

// Gives null without a host, so callers test the result before they read or write a setting.
AppSettings* Settings(EditToolHost* main) { return main ? &main->Settings() : nullptr; }

}  // namespace

CDlg_WaterMark::CDlg_WaterMark() : DockedPanel(dlu::Size(120, 300), 0x464646) {
  m_editFontSize.setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &m_editFontSize));
  m_sldAngle.setRange(0, 360);
  m_sldAlpha.setRange(0, 255);
  // `activated` fires only on a choice by the user, so setCurrentIndex in LoadSettings and
  // FillTypeBox does not run the handler. The textChanged signals below do fire on setText, and
  // LoadSettings relies on that.
  QObject::connect(&m_cmbType, QOverload<int>::of(&QComboBox::activated), [this](int) { OnCbnSelchangeType(); });
  QObject::connect(&m_editFontSize, &QLineEdit::textChanged, [this] { OnEnChangeFontSize(); });
  QObject::connect(&m_editText, &QLineEdit::textChanged, [this] { OnEnChangeText(); });
  QObject::connect(&m_sldAngle, &QSlider::valueChanged, [this] { OnHScroll(&m_sldAngle); });
  QObject::connect(&m_sldAlpha, &QSlider::valueChanged, [this] { OnHScroll(&m_sldAlpha); });
  QObject::connect(&m_btnSave, &QPushButton::clicked, [this] { OnBnClickedSave(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, [this] { Cancel(); });
}
CDlg_WaterMark::~CDlg_WaterMark() = default;

BOOL CDlg_WaterMark::OnInitDialog() {
  for (controls::FStatic* l : {&m_lblType, &m_lblFontSize, &m_lblColor, &m_lblText, &m_lblAngle, &m_lblAlpha}) {
    l->SetTextColor(0xFFFFFF);
    l->SetTextFormat(0);
    l->SetParentMemDC(&m_memDC);
  }
  m_btnColor.SetParentMemDC(&m_memDC);
  // A COLORREF holds red in its low byte, so 255 is pure red. It shows until LoadSettings puts the
  // stored colour in.
  m_btnColor.SetColor(255, false);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnCancel, &m_btnSave, &m_cmbType, &m_sldAlpha, &m_sldAngle,
                                                    &m_grpFrame, &m_editFontSize, &m_editText})
    w->setStyleSheet(QStringLiteral("background-color:#464646;color:white;"));
  m_grpFrame.lower();
  // The list has to be filled before LoadSettings, since selecting an index in an empty combo box
  // has no effect.
  FillTypeBox();
  UpdateTexts();
  LoadSettings();
  Layout();
  return TRUE;
}

void CDlg_WaterMark::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  Layout();
}

// Rows keep their place whether or not they are visible, so a change of type needs no new layout.
// A row takes 54 pixels and the colour row 52, which brings y from 14 to 336 for the frame height;
// the buttons follow at 348 and 384.
void CDlg_WaterMark::Layout() {
  const int w = std::max(60, width() - 20);
  int y = 14;
  auto row = [&](controls::FStatic& label, QWidget& control, int h = 22) {
    label.setGeometry(14, y, w - 8, 20);
    y += 22;
    control.setGeometry(14, y, w - 8, h);
    y += h + 10;
  };
  row(m_lblType, m_cmbType);
  row(m_lblFontSize, m_editFontSize);
  row(m_lblColor, m_btnColor, 20);
  row(m_lblText, m_editText);
  row(m_lblAngle, m_sldAngle);
  row(m_lblAlpha, m_sldAlpha);
  m_grpFrame.setGeometry(6, 4, w + 8, y);
  y += 12;
  for (QPushButton* b : {&m_btnSave, &m_btnCancel}) {
    b->setGeometry(10, y, w, 28);
    y += 36;
  }
}

void CDlg_WaterMark::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_lblType.SetText(t[UiTextId::Setting_WaterMark_Type]);
  m_lblFontSize.SetText(t[UiTextId::Setting_WaterMark_FontSize]);
  m_lblColor.SetText(t[UiTextId::Setting_WaterMark_FontClr]);
  m_lblText.SetText(t[UiTextId::Setting_WaterMark_Text]);
  m_lblAngle.SetText(t[UiTextId::Setting_WaterMark_Angle]);
  m_lblAlpha.SetText(t[UiTextId::Setting_WaterMark_alpha]);
  FillTypeBox();
  m_btnSave.setText(Q(t[UiTextId::Tooltip_Save]));
  m_btnCancel.setText(Q(t[UiTextId::Tooltip_Exit]));
  update();
}

// The position of an entry is the number stored as Type: 0 none, 1 custom text, 2 time. The order
// must therefore match ShowStyleControls and the range in LoadSettings.
void CDlg_WaterMark::FillTypeBox() {
  const UiTextTable& t = MainUiTexts();
  // Read before clear(), which drops the selection, so a refill with new texts keeps the chosen
  // type. With nothing selected the index is -1 and becomes 0.
  const int selected = std::max(0, m_cmbType.currentIndex());
  const QSignalBlocker quiet(&m_cmbType);
  m_cmbType.clear();
  for (UiTextId id : {UiTextId::Setting_WaterMark_Type_None, UiTextId::Setting_WaterMark_Type_CustomText,
                      UiTextId::Setting_WaterMark_Type_Time})
    m_cmbType.addItem(Q(t[id]));
  m_cmbType.setCurrentIndex(selected);
}

// The type box itself is not touched, so the user can always get back from "none". Save goes with
// the style rows, as type 0 leaves nothing to burn in.
void CDlg_WaterMark::ShowStyleControls(int type) {
  const bool rows = type == 1 || type == 2;
  for (QWidget* w : std::initializer_list<QWidget*>{&m_lblFontSize, &m_editFontSize, &m_lblColor, &m_btnColor,
                                                    &m_lblAngle, &m_sldAngle, &m_lblAlpha, &m_sldAlpha})
    w->setVisible(rows);
  m_lblText.setVisible(type == 1);
  m_editText.setVisible(type == 1);
  m_btnSave.setVisible(rows);
}

// ShowStyleControls sets the visibility of these same four widgets, so whichever of the two runs
// last decides.
void CDlg_WaterMark::ShowOptionalControls(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{&m_lblAngle, &m_lblAlpha, &m_sldAngle, &m_sldAlpha})
    w->setVisible(show);
}

void CDlg_WaterMark::LoadSettings() {
  AppSettings* s = Settings(m_host);
  if (!s) return;
  // Keeps the index inside the three entries of the box: a stored 7 selects 2, a negative number
  // 0.
  const int type = std::clamp(win::ParseInt(s->Type), 0, 2);
  ShowStyleControls(type);
  m_cmbType.setCurrentIndex(type);
  m_nFontSize = win::ParseInt(s->FontSize);
  // Filling the edits runs their change rules (nothing is drawn while the
  // panel is closed): a stored size above 200 is written back as 200.
  m_editFontSize.setText(Q(Dec(m_nFontSize)));
  m_btnColor.SetColor(static_cast<COLORREF>(win::ParseInt(s->FontColor)), false);
  m_editText.setText(Q(s->ShowText));
  {
    // Blocked so that filling the sliders does not run OnHScroll and write the settings while they
    // are still being read. The block scope ends the silence before the user can move a thumb.
    const QSignalBlocker a(&m_sldAngle), b(&m_sldAlpha);
    m_sldAngle.setValue(win::ParseInt(s->Angle));
    m_sldAlpha.setValue(win::ParseInt(s->Alpha));
  }
}

// Can be called at any time: it does nothing while the panel is closed, or without a preview or a
// host. Callers must store a changed value first, because the style drawn comes from the settings
// and not from the controls.
void CDlg_WaterMark::ApplyWatermark() {
  PagePreview* p = ActivePreview();
  AppSettings* s = Settings(m_host);
  if (!IsOpen() || !p || !s) return;
  m_btnSave.setEnabled(true);
  std::u16string text = s->ShowText;
  if (m_editText.text().isEmpty()) {
    m_btnSave.setEnabled(false);
    text.clear();
  }
  // The text goes whole: no fixed-size buffer cuts a long one to nothing.
  const std::string utf8 = win::Utf16ToUtf8(text);
  // The view gets a pointer into `utf8`, which lives until this method returns.
  PageView_Watermark_draw(p->GetActiveView(), win::ParseInt(s->Type), win::ParseInt(s->FontSize),
                          static_cast<COLORREF>(win::ParseInt(s->FontColor)), static_cast<float>(win::ParseInt(s->Angle)),
                          win::ParseInt(s->Alpha), utf8.c_str());
}

// Open calls this before show(), so the view is in watermark mode by the time showEvent draws.
void CDlg_WaterMark::EnterTool() {
  if (PagePreview* p = ActivePreview()) PageView_Watermark_Entry(p->GetActiveView());
}

void CDlg_WaterMark::LeaveWatermarkMode() {
  if (PagePreview* p = ActivePreview()) PageView_Watermark_Exit(p->GetActiveView());
}

void CDlg_WaterMark::OnCommand(int id) {
  if (id == 1006) OnBnClickedColor();
}

void CDlg_WaterMark::showEvent(QShowEvent* e) {
  ChildPanel::showEvent(e);
  ApplyWatermark();
}

// The type is stored before ApplyWatermark, which would otherwise draw the previous one.
void CDlg_WaterMark::OnCbnSelchangeType() {
  const int type = m_cmbType.currentIndex();
  if (type < 0) return;
  if (AppSettings* s = Settings(m_host)) s->Type = Dec(type);
  ShowStyleControls(type);
  ApplyWatermark();
}

void CDlg_WaterMark::OnEnChangeFontSize() {
  // The setText below fires textChanged and enters this method again; the flag ends that inner
  // call at once.
  if (m_bWritingBack) return;
  const QString text = m_editFontSize.text();
  if (text.isEmpty()) {
    // Refused: the size stays as it was until a whole number is typed.
    return;
  }
  const int size = edittools::ClampFontSize(win::ParseInt(U(text)));
  m_nFontSize = size;
  // Compares text, not numbers, so the box ends up showing exactly what is stored. A typed 500 is
  // clamped and rewritten as 200, and 012 is rewritten too because of its leading zero.
  if (text != QString::number(size)) {
    m_bWritingBack = true;
    m_editFontSize.setText(QString::number(size));
    m_bWritingBack = false;
  }
  if (AppSettings* s = Settings(m_host)) s->FontSize = Dec(size);
  m_btnSave.setEnabled(true);
  // Size 0 is stored but not drawn: the method returns with Save off, and the overlay stays as
  // last drawn.
  if (size == 0) {
    m_btnSave.setEnabled(false);
    return;
  }
  ApplyWatermark();
}

void CDlg_WaterMark::OnBnClickedColor() {
  const COLORREF c = m_btnColor.GetColor();
  // Takes the COLORREF apart from the low byte up: red, green, blue. The stored value 255 opens
  // the picker on red 255, green 0, blue 0.
  const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), window());
  // The picker returns an invalid colour when the user cancels; the swatch and the setting then
  // stay as they were.
  if (!chosen.isValid()) return;
  // Packs the bytes back in the same order. Red 255, green 128, blue 0 gives 255 + 32768 = 33023,
  // which is stored as decimal text.
  const COLORREF colour = static_cast<COLORREF>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
  m_btnColor.SetColor(colour, false);
  if (AppSettings* s = Settings(m_host)) s->FontColor = Dec(colour);
  ApplyWatermark();
}

void CDlg_WaterMark::OnEnChangeText() {
  // Stored ahead of the empty test, so clearing the box also clears the saved text.
  if (AppSettings* s = Settings(m_host)) s->ShowText = U(m_editText.text());
  m_btnSave.setEnabled(true);
  if (m_editText.text().isEmpty()) {
    m_btnSave.setEnabled(false);
    return;
  }
  ApplyWatermark();
}

// Serves both sliders: the angle slider writes Angle, and another one passed in writes Alpha. The
// slider ranges set in the constructor bound what is stored, 0 to 360 and 0 to 255.
void CDlg_WaterMark::OnHScroll(QSlider* slider) {
  AppSettings* s = Settings(m_host);
  if (!s) return;
  (slider == &m_sldAngle ? s->Angle : s->Alpha) = Dec(slider->value());
  ApplyWatermark();
}

void CDlg_WaterMark::OnBnClickedSave() {
  AssistHost* main = m_host;
  if (!main || !sidepanel::ConfirmSave(main->Window())) return;
  PagePreview* p = ActivePreview();
  if (!p) return;
  // The overlay has to be burnt into the view before the commit, which stores the view's picture
  // into the page.
  PageView_Watermark_DoDraw(p->GetActiveView());
  if (!CommitActiveView()) {
    // Drop the burnt-in copy and show the overlay again, so that a retry
    // burns it in once.
    PageView_BackToSrc(p->GetActiveView());
    ApplyWatermark();
    return;
  }
  m_btnSave.setEnabled(false);
  {
    // Only the angle goes back to 0 after a save; size, colour, text and transparency stay for the
    // next one. With the signal blocked OnHScroll does not run, so the setting is written by hand
    // below and the overlay is drawn once.
    const QSignalBlocker quiet(&m_sldAngle);
    m_sldAngle.setValue(0);
  }
  if (AppSettings* s = Settings(m_host)) s->Angle = u"0";
  ApplyWatermark();
}

void CDlg_WaterMark::Cancel() {
  hide();
  MarkClosed();
  AssistHost* main = m_host;
  if (!main) return;
  PagePreview* p = ActivePreview();
  // The source comes back first, so neither the overlay nor an unsaved change is left when the
  // main view is laid out again.
  if (p) PageView_BackToSrc(p->GetActiveView());
  RestoreMainViewAfterTool();
  // The mode is left last, after the view has been restored. LeaveWatermarkMode looks the active
  // preview up again, so it acts on the view that is active after the new layout.
  if (p) LeaveWatermarkMode();
  main->ShowBatchPanel(true);
}
