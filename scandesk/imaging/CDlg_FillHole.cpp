/*
 * Lets the operator pick a detection type and a radius and run hole filling on the active view.
 * The radio buttons arrive through OnCommand by id, while Fill, Save and Cancel are connected to
 * their handlers in the constructor. The page work is done by PageView_FillHole functions on the
 * view that ActivePreview() gives at that moment, so without a preview those steps are skipped.
 * EnterTool and LeaveFillHoleMode bracket the tool's time on the view.
 */
#include "imaging/CDlg_FillHole.h"

#include <QRegularExpressionValidator>

#include "dialogbase/TextRules.h"
#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "roles/AssistHost.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "controls/SkinImage.h"
#include "imaging/SidePanel.h"
#include "pageview/view/PageView.h"
#include "roles/PagePreview.h"

namespace {

using dialogs::Q;

void Dark(QWidget& w) { w.setStyleSheet(QStringLiteral("background-color:#464646;color:white;")); }

}  // namespace

CDlg_FillHole::CDlg_FillHole() : DockedPanel(dlu::Size(120, 300), 0x464646) {
  // The validator admits digits or an empty field. It filters typing only; setText from code
  // bypasses it.
  m_editRadius.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &m_editRadius));
  m_spinRadius.setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // The link runs one way: a step of the spin box rewrites the text, and the text is what Fill
  // reads.
  QObject::connect(&m_spinRadius, QOverload<int>::of(&QSpinBox::valueChanged),
                   [this](int v) { m_editRadius.setText(QString::number(v)); });
  QObject::connect(&m_btnFill, &QPushButton::clicked, [this] { OnBnClickedFill(); });
  QObject::connect(&m_btnSave, &QPushButton::clicked, [this] { OnBnClickedSave(); });
  QObject::connect(&m_btnCancel, &QPushButton::clicked, [this] { Cancel(); });
}
CDlg_FillHole::~CDlg_FillHole() = default;

BOOL CDlg_FillHole::OnInitDialog() {
  for (controls::FRadioButton* r : {&m_radDefault, &m_radManual}) {
    r->SetImages(controls::SkinPath(u"RadioButton\\normal.png"), controls::SkinPath(u"RadioButton\\Normal_Selected.png"),
                 controls::SkinPath(u"RadioButton\\hover.png"), controls::SkinPath(u"RadioButton\\Down_Selected.png"),
                 controls::SkinPath(u"RadioButton\\normal.png"));
    r->SetParentMemDC(&m_memDC);
  }
  m_radDefault.SetChecked(TRUE);
  m_radManual.SetChecked(FALSE);
  // Puts the view in type 0 so that it agrees with the default radio button checked above.
  if (PagePreview* p = ActivePreview()) PageView_FillHole_ProcessType(p->GetActiveView(), 0);
  m_lblRadius.SetTextColor(0xFFFFFF);
  m_lblRadius.SetTextFormat(0);
  m_lblRadius.SetParentMemDC(&m_memDC);
  m_spinRadius.setRange(5, 100);
  m_spinRadius.setValue(13);
  // setValue emits only when the value changes, so the text is also written directly in case the
  // spin box already stood at 13.
  m_editRadius.setText(QStringLiteral("13"));
  for (QWidget* w : std::initializer_list<QWidget*>{&m_editRadius, &m_spinRadius, &m_btnSet, &m_btnFill, &m_btnSave,
                                                    &m_btnCancel})
    Dark(*w);
  ShowRadiusControls(false);
  UpdateTexts();
  Layout();
  return TRUE;
}

void CDlg_FillHole::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  Layout();
}

// At a panel width of 200, w is 180: the label starts at 10, the edit at 100 with width 68, and
// the spin box at 170, ending level with the buttons at 190. Hidden radius controls keep their
// rows, so the buttons below do not move when the type changes. The lower limit of 60 keeps the
// widths positive in a very narrow panel.
void CDlg_FillHole::Layout() {
  const int w = std::max(60, width() - 20);
  int y = 12;
  for (controls::FRadioButton* r : {&m_radDefault, &m_radManual}) {
    r->setGeometry(10, y, w, 22);
    y += 28;
  }
  m_lblRadius.setGeometry(10, y, w / 2, 22);
  m_editRadius.setGeometry(10 + w / 2, y, w / 2 - 22, 22);
  m_spinRadius.setGeometry(10 + w - 20, y, 20, 22);
  y += 28;
  m_btnSet.setGeometry(10, y, w, 26);
  y += 40;
  for (QPushButton* b : {&m_btnFill, &m_btnSave, &m_btnCancel}) {
    b->setGeometry(10, y, w, 28);
    y += 36;
  }
}

// Fills in the texts from the current table and can be called again to replace them. Save's label
// is joined from two entries.
void CDlg_FillHole::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_radDefault.SetWindowText(t[UiTextId::Setting_FillHole_def]);
  m_radManual.SetWindowText(t[UiTextId::Setting_FillHole_other]);
  m_lblRadius.SetText(t[UiTextId::Setting_FillHole_banjing]);
  m_btnFill.setText(Q(t[UiTextId::Setting_FillHole_fill]));
  m_btnSave.setText(Q(text::JoinWords(t[UiTextId::Tooltip_Save], t[UiTextId::Tooltip_Image])));
  m_btnSet.setText(Q(t[UiTextId::Setting_ButtonConfirm]));
  m_btnCancel.setText(Q(t[UiTextId::Tooltip_Exit]));
  update();
}

void CDlg_FillHole::ShowRadiusControls(bool show) {
  for (QWidget* w : std::initializer_list<QWidget*>{&m_lblRadius, &m_editRadius, &m_spinRadius, &m_btnSet})
    w->setVisible(show);
}

void CDlg_FillHole::EnterTool() {
  if (PagePreview* p = ActivePreview()) PageView_FillHole_Entry(p->GetActiveView());
}

void CDlg_FillHole::LeaveFillHoleMode() {
  if (PagePreview* p = ActivePreview()) PageView_FillHole_Exit(p->GetActiveView());
}

void CDlg_FillHole::OnCommand(int id) {
  switch (id) {
    case 1008: OnBnClickedDefault(); break;
    case 1010: OnBnClickedManual(); break;
    default: break;
  }
}

// The two radio buttons are switched by hand here and in OnBnClickedManual; each handler must set
// both, show or hide the radius row and send its type (0 or 1) to the view.
void CDlg_FillHole::OnBnClickedDefault() {
  m_radDefault.SetChecked(TRUE);
  m_radManual.SetChecked(FALSE);
  ShowRadiusControls(false);
  if (PagePreview* p = ActivePreview()) PageView_FillHole_ProcessType(p->GetActiveView(), 0);
}

void CDlg_FillHole::OnBnClickedManual() {
  m_radDefault.SetChecked(FALSE);
  m_radManual.SetChecked(TRUE);
  ShowRadiusControls(true);
  if (PagePreview* p = ActivePreview()) PageView_FillHole_ProcessType(p->GetActiveView(), 1);
}

// Each fill marks the view modified and enables Save again, which a successful save had disabled.
void CDlg_FillHole::OnBnClickedFill() {
  PagePreview* p = ActivePreview();
  if (!p) return;
  // The radius goes in both detection types; text that is no number is 0.
  const int radius = m_editRadius.text().toInt();
  PageView_FillHole_Fill(p->GetActiveView(), radius);
  p->SetActiveViewModified();
  m_btnSave.setEnabled(true);
}

// A missing host, a refused confirmation or a failed commit returns early and leaves Save enabled,
// so the operator can try again.
void CDlg_FillHole::OnBnClickedSave() {
  AssistHost* main = m_host;
  if (!main || !sidepanel::ConfirmSave(main->Window())) return;
  if (!CommitActiveView()) return;
  m_btnSave.setEnabled(false);
}

// Hiding and marking closed come first, so they happen even without a host. The view is set back
// to its source before it leaves the fill-hole mode, and the batch panel is shown last.
void CDlg_FillHole::Cancel() {
  hide();
  MarkClosed();
  AssistHost* main = m_host;
  if (!main) return;
  PagePreview* p = ActivePreview();
  if (p) PageView_BackToSrc(p->GetActiveView());
  // The main window comes back whether or not a view is active.
  RestoreMainViewAfterTool();
  if (p) LeaveFillHoleMode();
  main->ShowBatchPanel(true);
}
