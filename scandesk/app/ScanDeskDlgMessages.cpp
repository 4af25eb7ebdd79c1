// CScanDeskDlg: the private messages of the key monitors and the camera
// side, keyboard pre-translation, the main menu, the help documents and the
// title texts.
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "app/CDlg_about.h"
#include "app/HelpDocuments.h"
#include "dialogbase/PrivateMessages.h"
#include "app/ScanDeskDlg.h"
#include "dialogbase/TextRules.h"
#include "book/BookPanels.h"
#include "settings/CDlg_Option.h"
#include "dialogbase/DialogSkin.h"
#include "win/paths.h"
#include "win/shell.h"
#include "win/strings.h"

namespace {

using dialogs::Q;

// OnMainMenu sets this sheet on its own QMenu object, so the colours reach that menu and not the
// rest of the window.
constexpr char kMenuStyle[] =
    "QMenu { background: #464646; color: white; border: 1px solid #646464; padding: 4px 0;"
    " font-family: tahoma; font-size: 10pt; }"
    "QMenu::item { padding: 6px 28px 6px 20px; }"
    "QMenu::item:selected { background: #646464; }"
    "QMenu::separator { height: 1px; background: #646464; margin: 4px 8px; }";

}  // namespace

// The handlers of the key messages ask uimode::AcceptsKeyMessage first, with their own message
// number, the preview flag and the UI mode. A refused message is dropped, and the answer is 0
// either way, so the sender cannot tell the two apart. An accepted scan key calls the panel's
// button handler, which keeps key and button on one path.
LRESULT CScanDeskDlg::OnKeyScan(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_KEY_SCAN, m_bPreviewMode, m_nUiMode)) m_dlgScanOperator.OnBnClickedCapture();
  return 0;
}

// Goes straight to the camera panel and not through OnBnClickedCapture, so a change to the capture
// button's handler does not reach this message.
LRESULT CScanDeskDlg::OnGrabStill(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_GRAB_STILL, m_bPreviewMode, m_nUiMode)) m_dlgCamera.GrabStillImage();
  return 0;
}

LRESULT CScanDeskDlg::OnKeyRecordStart(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_KEY_RECORD_START, m_bPreviewMode, m_nUiMode))
    m_dlgScanOperator.OnBnClickedRecordStart();
  return 0;
}

LRESULT CScanDeskDlg::OnKeyRecordStop(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_KEY_RECORD_STOP, m_bPreviewMode, m_nUiMode))
    m_dlgScanOperator.OnBnClickedRecordStop();
  return 0;
}

LRESULT CScanDeskDlg::OnKeyZoomIn(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_KEY_ZOOM_IN, m_bPreviewMode, m_nUiMode)) m_dlgCamera.ZoomInAtCursor();
  return 0;
}

LRESULT CScanDeskDlg::OnKeyZoomOut(WPARAM, LPARAM) {
  if (uimode::AcceptsKeyMessage(WM_KEY_ZOOM_OUT, m_bPreviewMode, m_nUiMode)) m_dlgCamera.ZoomOutAtCursor();
  return 0;
}

// True swallows the key, false lets it go on to its receiver. Left and Up turn back a page, Right
// and Down turn forward, through the same handlers as the page commands, so edits are dealt with
// before the page changes.
bool CScanDeskDlg::PreTranslateMessage(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // Only keys for this window and its panels, not for a dialog over it.
  auto* widget = qobject_cast<QWidget*>(receiver);
  // A receiver that is not a widget gives null from the cast and is passed on. window() yields the
  // top-level widget, so a child panel passes this test while a separate dialog fails it, even
  // when this window is its parent.
  if (!widget || widget->window() != this) return false;
  // A text being edited (a tree label) keeps its arrow keys.
  if (qobject_cast<QLineEdit*>(widget)) return false;
  // Modifiers and auto-repeat are not looked at: Ctrl+Left also turns back, and a held arrow key
  // turns one page for each repeated press.
  switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      OnPrevPage();
      return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
      OnNextPage();
      return true;
    default:
      return false;
  }
}

// Each entry carries a command number as its data, and the chosen one is sent to this window as
// WM_COMMAND. A new entry therefore needs a number that the window's command handling knows. exec
// blocks until the menu closes and returns null when it is dismissed, in which case nothing is
// sent.
void CScanDeskDlg::OnMainMenu() {
  const UiTextTable& t = m_appData.UiTexts();
  // Read before the menu is built, so that it opens where the pointer was when the command came.
  const QPoint at = QCursor::pos();
  QMenu menu(this);
  menu.setStyleSheet(kMenuStyle);
  menu.addAction(Q(t[UiTextId::TreeMenu_OptionSetting]))->setData(1064);
  menu.addSeparator();
  menu.addAction(Q(t[UiTextId::TreeMenu_ScanRequirement]))->setData(1072);
  menu.addAction(Q(t[UiTextId::TreeMenu_OperatorDetail]))->setData(1066);
  menu.addSeparator();
  menu.addAction(Q(t[UiTextId::TreeMenu_VelloxAbout]))->setData(1067);
  if (QAction* chosen = menu.exec(at)) SendMessage(WM_COMMAND, static_cast<WPARAM>(chosen->data().toInt()));
}

void CScanDeskDlg::OnOptions() { CDlg_Option(*this, this).DoModal(); }

namespace {

// Opens a help document with the desktop's program; a missing one is only
// noted in the log.
void OpenHelp(LogWriter& log, const std::string& relative) {
  const std::string path = win::ResolveProgramPath(relative);
  const win::LaunchResult r = win::ShellOpen(path);
  if (!r.ok) log.Printf(L"open help %s: %s", path, r.error);
}

}  // namespace

// Both help commands ask for the language mode at each call, so a language change needs no refresh
// here.
void CScanDeskDlg::OnShowAttention() { OpenHelp(m_log, help::ScanRequirementPath(m_appData.GetLanguageMode())); }

void CScanDeskDlg::OnHelpDocument() { OpenHelp(m_log, help::OperatorGuidePath(m_appData.GetLanguageMode())); }

void CScanDeskDlg::OnAbout() { CDlg_about(this).DoModal(); }

// The texts depend on the language and on m_nUiMode, so this has to run again after either
// changes.
void CScanDeskDlg::ApplyTitleTexts() {
  UiTextTable& t = m_appData.UiTexts();
  // Must come before the title is built, which reads the caption back from the table. The table
  // keeps the full product title; StripBrandWords works only on the text shown.
  t.Set(UiTextId::MainDialog_Caption, text::ProductTitle(m_appData.GetLanguageMode()));
  const std::u16string title = text::StripBrandWords(text::MainTitle(
      t[UiTextId::MainDialog_Caption], m_nUiMode == uimode::kCorrection, t[UiTextId::Tooltip_EntryAssistProcessMode]));
  m_lblTitle.SetText(title);
  setWindowTitle(Q(title));
  m_lblTitle.update();

  m_lblScan.SetText(t[UiTextId::Tooltip_StartScanEx]);
  m_lblImageProcess.SetText(t[UiTextId::Tooltip_ImageProcess]);
  m_lblCorrection.SetText(
      t[m_nUiMode == uimode::kCorrection ? UiTextId::Tooltip_AutoFlat : UiTextId::Tooltip_ShiXiaoXiuZheng]);
  // The order is that of ColorModeLabel's index: entry 2, the bw text, goes to label 2.
  // HighlightColorMode pairs the same index with colormode::kEntries, so the three orders must
  // change together.
  const UiTextId colourTexts[5] = {UiTextId::ScanOperator_ClrMode_clr, UiTextId::ScanOperator_ClrMode_gray,
                                   UiTextId::ScanOperator_ClrMode_bw, UiTextId::ScanOperator_ClrMode_RemoveBG,
                                   UiTextId::ScanOperator_ClrMode_WhitePaperSeal};
  for (int i = 0; i < 5; ++i) {
    ColorModeLabel(i)->SetText(t[colourTexts[i]]);
    ColorModeLabel(i)->update();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{&m_lblScan, &m_lblImageProcess, &m_lblCorrection}) w->update();
}

// Covers the panels only. The window's own title and tool labels are set by ApplyTitleTexts, so a
// language change needs both.
void CScanDeskDlg::UpdatePanelTexts() {
  m_dlgTree.SetRootItemText();
  m_dlgTooltipBK.ApplyTexts();
  m_dlgScanOperator.UpdateTexts();
  m_dlgCameraSetting.UpdateTexts();
  m_dlgPreview.UpdateCurvesBarTexts();
  m_dlgSaturation.UpdateTexts();
  m_dlgWaterMark.UpdateTexts();
  m_dlgAutoScan.UpdateTexts();
  m_dlgFillHole.UpdateTexts();
  m_dlgBatch.UpdateTexts();
  // The file list is given no texts here, it is only painted again.
  m_dlgFileList.update();
  m_dlgFileList.RedrawList();
}

void CScanDeskDlg::SetPageNamePrefix(const std::u16string& prefix) {
  m_dlgFileList.List().SetNamePrefix(prefix);
  m_dlgFileList.RedrawList();
}

void CScanDeskDlg::ReleaseBookTree() { bookpanels::ReleaseBookTree(m_dlgTree, m_dlgFileList, m_dlgPreview); }
void CScanDeskDlg::ReloadBookTree() { bookpanels::ReloadBookTree(m_dlgTree); }
