/*
 * Turns three slider positions into levels and renders them on the active view. A slider move
 * updates the labels and buttons at once through ShowLevels and queues one Render, guarded by
 * m_bRenderPending. Default and a page change go through ApplyToPreview, which renders straight
 * away. Save brings a waiting render forward, commits the view and then resets the sliders, while
 * Cancel drops the waiting render and puts the source picture back. Code that sets the sliders
 * itself uses ResetSliders, which keeps their signals quiet.
 */
#include "imaging/CDlg_SaturationContrastSharpen.h"

#include <QTimer>
#include <string>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/AssistHost.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "imaging/SidePanel.h"
#include "imaging/core/EditToolRules.h"
#include "pageview/view/PageView.h"
#include "win/strings.h"
#include "roles/PagePreview.h"

namespace {

using dialogs::Q;
// Gives the label text for a slider position; the middle position 3 reads "0", the text
// ResetSliders writes directly.
std::u16string Level(int position) { return win::Utf8ToUtf16(std::to_string(edittools::SliderLevel(position))); }

}  // namespace

CDlg_SaturationContrastSharpen::CDlg_SaturationContrastSharpen() : DockedPanel(dlu::Size(120, 300), 0x464646) {
  // Seven positions, 0 to 6, with 3 as neutral. The value is set before the signal is connected,
  // so building the panel starts no render. Tracking makes valueChanged fire during a drag and not
  // just on release.
  for (QSlider* s : {&m_sldSaturation, &m_sldContrast, &m_sldSharpen}) {
    s->setRange(0, 6);
    s->setValue(3);
    s->setPageStep(1);
    s->setTracking(true);
    QObject::connect(s, &QSlider::valueChanged, [this](int) { OnHScroll(); });
  }
  QObject::connect(&m_btnDefault, &QPushButton::clicked, [this] { OnBnClickedDefault(); });
  QObject::connect(&m_btnSave, &QPushButton::clicked, [this] { OnBnClickedSave(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, [this] { Cancel(); });
}
CDlg_SaturationContrastSharpen::~CDlg_SaturationContrastSharpen() = default;

BOOL CDlg_SaturationContrastSharpen::OnInitDialog() {
  for (controls::FStatic* l : {&m_lblSaturation, &m_lblContrast, &m_lblSharpen}) {
    l->SetTextColor(0xFFFFFF);
    l->SetTextFormat(0);
    l->SetParentMemDC(&m_memDC);
  }
  for (controls::FStatic* l : {&m_lblSatLevel, &m_lblConLevel, &m_lblShaLevel}) {
    l->SetTextColor(0xFFFFFF);
    l->SetTextFormat(1);
    l->SetText(u"0");
    l->SetParentMemDC(&m_memDC);
  }
  m_chkKeep.SetImages(controls::SkinPath(u"CheckBox\\normal.png"), controls::SkinPath(u"CheckBox\\Normal_Selected.png"),
                      controls::SkinPath(u"CheckBox\\hover.png"), controls::SkinPath(u"CheckBox\\Down_Selected.png"),
                      controls::SkinPath(u"CheckBox\\normal.png"));
  m_chkKeep.SetParentMemDC(&m_memDC);
  // The setting is text, written as "1" or "0" by OnBnClickedKeepValues; a parsed value above 0
  // ticks the box.
  if (AssistHost* main = m_host)
    m_chkKeep.SetChecked(win::ParseInt(main->Settings().KeepVal_SaturationContrastSharpen) > 0);
  for (QWidget* w : std::initializer_list<QWidget*>{&m_sldSaturation, &m_sldContrast, &m_sldSharpen, &m_btnDefault,
                                                    &m_btnSave, &m_btnCancel, &m_grpFrame})
    w->setStyleSheet(QStringLiteral("background-color:#464646;color:white;"));
  // The frame is the last child declared and would otherwise lie on top of the controls it
  // surrounds.
  m_grpFrame.lower();
  m_btnSave.setEnabled(false);
  m_btnDefault.setEnabled(false);
  UpdateTexts();
  Layout();
  return TRUE;
}

void CDlg_SaturationContrastSharpen::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  Layout();
}

// Stacks the controls from the top and never lets the working width fall below 60. Each slider row
// takes 56 pixels, so the rows start at 16, 72 and 128 and the check box sits at 184. The frame
// then gets a height of 218, and the buttons follow at 230, 266 and 302.
void CDlg_SaturationContrastSharpen::Layout() {
  const int w = std::max(60, width() - 20);
  int y = 16;
  const std::pair<controls::FStatic*, std::pair<QSlider*, controls::FStatic*>> rows[] = {
      {&m_lblSaturation, {&m_sldSaturation, &m_lblSatLevel}},
      {&m_lblContrast, {&m_sldContrast, &m_lblConLevel}},
      {&m_lblSharpen, {&m_sldSharpen, &m_lblShaLevel}}};
  for (const auto& [name, rest] : rows) {
    name->setGeometry(14, y, w - 8, 20);
    y += 22;
    // The slider leaves room for its level label: at a panel width of 200, w is 180, the slider
    // runs from 14 to 150 and the label from 154 to 184.
    rest.first->setGeometry(14, y, w - 44, 22);
    rest.second->setGeometry(14 + w - 40, y, 30, 22);
    y += 34;
  }
  m_chkKeep.setGeometry(14, y, w - 8, 22);
  y += 34;
  m_grpFrame.setGeometry(6, 4, w + 8, y);
  y += 12;
  for (QPushButton* b : {&m_btnDefault, &m_btnSave, &m_btnCancel}) {
    b->setGeometry(10, y, w, 28);
    y += 36;
  }
}

void CDlg_SaturationContrastSharpen::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_lblSaturation.SetText(t[UiTextId::Setting_Saturation]);
  m_lblContrast.SetText(t[UiTextId::Setting_Contrast]);
  m_lblSharpen.SetText(t[UiTextId::Setting_Sharpen]);
  m_chkKeep.SetWindowText(t[UiTextId::Setting_KeepCurValue]);
  m_btnDefault.setText(Q(t[UiTextId::Setting_DefaultValue]));
  m_btnSave.setText(Q(t[UiTextId::Tooltip_Save]));
  m_btnCancel.setText(Q(t[UiTextId::Tooltip_Exit]));
  update();
}

// Renders without waiting for the event loop. Render clears the pending flag, so a timer queued
// earlier finds nothing left to do.
void CDlg_SaturationContrastSharpen::ApplyToPreview() {
  ShowLevels();
  Render();
}

void CDlg_SaturationContrastSharpen::ShowLevels() {
  const int s = m_sldSaturation.value(), c = m_sldContrast.value(), h = m_sldSharpen.value();
  m_lblSatLevel.SetText(Level(s));
  m_lblConLevel.SetText(Level(c));
  m_lblShaLevel.SetText(Level(h));
  for (controls::FStatic* l : {&m_lblSatLevel, &m_lblConLevel, &m_lblShaLevel}) l->update();
  // With all three in the middle there is nothing to store or to set back. One slider off the
  // middle, as in 3, 3, 4, enables both buttons.
  const bool neutral = s == 3 && c == 3 && h == 3;
  m_btnSave.setEnabled(!neutral);
  m_btnDefault.setEnabled(!neutral);
}

void CDlg_SaturationContrastSharpen::Render() {
  // Cleared first, so the flag is also down when there is no active preview and a later slider
  // move can queue a render again.
  m_bRenderPending = false;
  const int s = m_sldSaturation.value(), c = m_sldContrast.value(), h = m_sldSharpen.value();
  if (PagePreview* p = ActivePreview())
    PageView_SaturaionContrastSharpen(p->GetActiveView(), edittools::SliderLevel(s), edittools::SliderLevel(c),
                                      edittools::SliderLevel(h));
}

// Leaves the picture and the Save and Default buttons alone. Callers either go on to
// ApplyToPreview, which sets both, or handle the buttons themselves.
void CDlg_SaturationContrastSharpen::ResetSliders() {
  for (QSlider* s : {&m_sldSaturation, &m_sldContrast, &m_sldSharpen}) {
    // Without the blocker each setValue could run OnHScroll and queue a render. As that handler is
    // skipped, the level labels are written by hand below.
    const QSignalBlocker quiet(s);
    s->setValue(3);
  }
  for (controls::FStatic* l : {&m_lblSatLevel, &m_lblConLevel, &m_lblShaLevel}) {
    l->SetText(u"0");
    l->update();
  }
}

void CDlg_SaturationContrastSharpen::OnPageChanged() {
  if (!IsOpen()) return;
  // With the box ticked the sliders stay where they are, and the new page is rendered with the
  // levels of the one before.
  if (!m_chkKeep.IsChecked()) ResetSliders();
  ApplyToPreview();
}

void CDlg_SaturationContrastSharpen::OnHScroll() {
  // A full-size render takes longer than a dragged thumb moves: the levels
  // show at once, and the render of the latest levels runs once the queued
  // slider notifications are through.
  ShowLevels();
  // Moves made while a render is queued only refresh the labels. If a thumb passes 4, 5 and 6
  // before the event loop gets to the timer, there is one render, at 6, because Render reads the
  // sliders when it runs.
  if (m_bRenderPending) return;
  m_bRenderPending = true;
  // Passing `this` as context drops the call if the panel is destroyed first. The flag is tested
  // again because Save, Cancel or ApplyToPreview may have cleared it meanwhile.
  QTimer::singleShot(0, this, [this] {
    if (m_bRenderPending) Render();
  });
}

void CDlg_SaturationContrastSharpen::OnBnClickedDefault() {
  ResetSliders();
  ApplyToPreview();
}

void CDlg_SaturationContrastSharpen::OnCommand(int id) {
  if (id == 1008) OnBnClickedKeepValues();
}

void CDlg_SaturationContrastSharpen::OnBnClickedKeepValues() {
  if (AssistHost* main = m_host)
    main->Settings().KeepVal_SaturationContrastSharpen = m_chkKeep.IsChecked() ? u"1" : u"0";
}

void CDlg_SaturationContrastSharpen::OnBnClickedSave() {
  AssistHost* main = m_host;
  if (!main || !sidepanel::ConfirmSave(main->Window())) return;
  // The view is what gets committed, so it must first match the levels shown on the labels.
  if (m_bRenderPending) Render();
  // Only a stored adjustment resets the sliders.
  if (!CommitActiveView()) return;
  // Done with signals blocked, so no neutral render is queued over the view just stored. After a
  // failed commit the sliders keep their levels for another try.
  ResetSliders();
  m_btnSave.setEnabled(false);
  m_btnDefault.setEnabled(false);
}

// Open runs this before the panel is shown, so each opening starts from neutral levels, even with
// the keep box ticked.
void CDlg_SaturationContrastSharpen::EnterTool() { ResetSliders(); }

void CDlg_SaturationContrastSharpen::Cancel() {
  hide();
  MarkClosed();
  // A timer may still be queued; with the flag down it does not render the levels again over the
  // restored source.
  m_bRenderPending = false;
  AssistHost* main = m_host;
  if (!main) return;
  PagePreview* p = ActivePreview();
  if (p) PageView_BackToSrc(p->GetActiveView());
  RestoreMainViewAfterTool();
  // Brings back the batch panel that Open had hidden.
  main->ShowBatchPanel(true);
}
