// CScanDeskDlg: the command table, the UI mode word and the commands that
// switch between page preview, camera view and correction mode.
#include "app/ScanDeskDlg.h"
#include "dialogbase/TextRules.h"
#include "book/CDlg_CreateBookNode.h"
#include "settings/CDlg_SetOutputDir.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "controls/QtRect.h"
#include "app/MainLayout.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace {

// Returns the dialog's result code, which ConfirmExit compares with IDCANCEL. The last argument of
// ShowMessage is fixed at false for the callers here.
int ShowBox(QWidget* parent, const std::u16string& title, const std::u16string& message, bool twoButtons) {
  return dialogs::ShowMessage(parent, title, message, twoButtons, false);
}

}  // namespace

// Maps a control id to its handler. Ids 1033 and 1041 share one handler, and the five colour ids
// pass the id on, because OnColorMode tells them apart by it. An id with no case falls through to
// the default and changes nothing.
void CScanDeskDlg::OnCommand(int id) {
  switch (id) {
    case 1002: OnMainMenu(); break;
    case 1003: showMinimized(); break;
    case 1004: OnBack(); break;
    case 1007: OnScan(); break;
    case 1039: OnStartScan(); break;
    case 1009: OnPrevPage(); break;
    case 1010: OnNextPage(); break;
    case 1018: OnFitView(); break;
    case 1019: OnActualSize(); break;
    case 1020: OnToggleTree(); break;
    case 1021: OnRotateLeft(); break;
    case 1022: OnRotateRight(); break;
    case 1023: OnShowSource(m_dlgPreview.GetShowMode()); break;
    case 1024: OnCurveTool(); break;
    case 1025: OnPenTool(); break;
    case 1026: OnCropTool(); break;
    case 1029: OnRotateTool(); break;
    case 1030: OnToggleCameraView(); break;
    case 1031: OnAutoFlat(); break;
    case 1032: OnOcr(); break;
    case 1033:
    case 1041: OnImageProcessing(); break;
    case 1034: OnPrint(); break;
    case 1035: OnAssistMode(); break;
    case 1040: OnCorrectionLabel(); break;
    case 1017:
    case 1079:
    case 1080:
    case 1081:
    case 1082: OnColorMode(id); break;
    case 1061: FlattenCurrentPage(); break;
    case 1064: OnOptions(); break;
    case 1066: OnHelpDocument(); break;
    case 1067: OnAbout(); break;
    case 1072: OnShowAttention(); break;
    default: break;  // 1, 2 (Enter, Esc) and the hidden 1012, 1014, 1027, 1028
  }
}

// Succeeds at once when the tree's selected node is a book. An empty tree, no selection or another
// node type leads to the create dialog, and the result is then whether that dialog ended with
// something other than IDCANCEL.
bool CScanDeskDlg::EnsureBookSelected() {
  if (m_dlgTree.GetItemCount() > 0) {
    const BookNode* node = m_dlgTree.GetSelectedNode();
    if (node && node->type == kBookNodeBook) return true;
  }
  // The result of the folder dialog is not looked at; whether scanning goes on depends on the
  // create dialog alone.
  if (m_bFirstUse) CDlg_SetOutputDir(*this, this).DoModal();
  return CDlg_CreateBookNode(m_appData, m_appData.UiTexts(), m_dlgTree, this).DoModal() != IDCANCEL;
}

void CScanDeskDlg::OnScan() {
  if (m_dlgPreview.TakeToolOpen()) {
    m_dlgPreview.ConfirmSaveView(m_dlgPreview.GetShowMode());
    m_dlgSaturation.hide();
    m_dlgWaterMark.hide();
    m_dlgFillHole.hide();
    m_dlgPreview.ToggleHalfFocus();
    m_dlgPreview.ClearActiveViewModified();
  }
  if (!EnsureBookSelected()) return;
  m_dlgTooltipBK.Acknowledge();
  // On failure ShowCameraView has already told the user, and leaving here keeps the scan button
  // and the mode word as they were.
  if (!ShowCameraView()) return;
  m_btnScan.hide();
  m_lblScan.hide();
  // A non-zero state repaints the background without the operator panel image.
  SetToolbarState(1);
  ShowSideButtons(false);
  // The capture toolbar is positioned from the camera slider's geometry, so this has to follow
  // ShowCameraView, and it comes before show() so that the toolbar appears in its place.
  LayoutCaptureToolbar();
  m_dlgBatch.hide();
  m_dlgScanOperator.show();
  m_dlgFileList.ShowImportSettingsButton(false);
  m_dlgFileList.ShowExportButtons(false);
  m_nUiMode = *uimode::Next(m_nUiMode, uimode::Event::kCaptureStarted);
}

// Switches the centre from preview to camera. With no device it warns and returns false before
// touching a widget or flag, so callers have to undo only what they changed themselves.
bool CScanDeskDlg::ShowCameraView() {
  const UiTextTable& t = m_appData.UiTexts();
  if (!m_dlgCamera.HasDevice()) {
    ShowBox(this, t[UiTextId::MessageBox_Warning], t[UiTextId::MessageBox_CameraDetect], false);
    return false;
  }
  // Comes before LayoutCameraView, which works out the centre from the tree panel's current
  // geometry.
  CollapseTreeForCamera();
  UpdateToolTipText(&m_btnCameraSwitch, t[UiTextId::Tooltip_EntryBrownMode]);
  m_dlgPreview.SetSingleImage(u"");
  m_dlgPreview.SetLeftImage(u"");
  m_dlgPreview.SetRightImage(u"");
  // Has to be cleared before ShowEditButtons below, which reads this flag when it decides on
  // visibility.
  m_bPreviewMode = 0;
  m_dlgPreview.hide();
  m_dlgPreview.ShowCurvePanel(false);
  m_dlgCamera.show();
  m_dlgCameraScale.show();
  m_dlgCameraSetting.show();
  // Counterpart of the HoldRedraw call in ShowPreviewView.
  m_dlgCamera.ReleaseRedraw();
  UpdateToolTipText(&m_btnScan, t[UiTextId::Tooltip_StartScan_AppendFile]);
  LayoutCameraView();
  ShowEditButtons(false);
  m_dlgPreview.HideToolPanels();
  m_dlgPreview.ExitOperatorMode();
  return true;
}

// Counterpart of ShowCameraView. It does not set m_bPreviewMode itself: the caller must have set
// it to 1 first, since ShowEditButtons reads it.
void CScanDeskDlg::ShowPreviewView() {
  RestoreTreeAfterCamera();
  UpdateToolTipText(&m_btnCameraSwitch, m_appData.UiTexts()[UiTextId::Tooltip_EntryScanMode]);
  m_dlgCamera.hide();
  m_dlgCameraScale.hide();
  m_dlgCameraSetting.hide();
  m_dlgPreview.show();
  m_dlgCamera.HoldRedraw();
  LayoutPreviewPanel();
  // Puts the preview's tool panels in place, which LayoutPreviewPanel alone does not do.
  OnMove();
  ShowEditButtons(true);
  SetToolbarState(m_bHalfFocus);
  SetStartScanImages(true);
  if (PageRecord* page = m_dlgFileList.GetCurrentPage()) m_dlgFileList.ShowPage(page);
  // With no pages the toolbar loses its panel background whatever m_bHalfFocus says, and the scan
  // button and label are shown again in case ShowEditButtons has just hidden them.
  if (m_dlgFileList.GetPageCount() == 0) {
    SetToolbarState(1);
    m_dlgPreview.DrawSelFrame(false, false, false);
    m_btnScan.show();
    m_lblScan.show();
  }
}

// Flips the flag first and then brings the view in line with it. From preview, 1 becomes 0; if
// ShowCameraView fails, the flag goes back to 1 and the scan button returns.
void CScanDeskDlg::OnToggleCameraView() {
  const bool wasPreview = m_bPreviewMode != 0;
  m_bPreviewMode = wasPreview ? 0 : 1;
  if (wasPreview) {
    m_btnScan.hide();
    m_lblScan.hide();
    if (!ShowCameraView()) {
      // Without a camera the page preview stays, and so must the flag the
      // hardware keys read.
      m_bPreviewMode = 1;
      m_btnScan.show();
      m_lblScan.show();
    }
  } else {
    m_btnScan.show();
    m_lblScan.show();
    ShowPreviewView();
  }
  // Runs last because the images are chosen from the flag's final value, including one put back
  // after a failure.
  SetCameraSwitchImages();
}

void CScanDeskDlg::ConfirmExit() {
  const UiTextTable& t = m_appData.UiTexts();
  if (ShowBox(nullptr, t[UiTextId::MessageBox_Tooltip], t[UiTextId::MessageBox_Exit], true) != IDCANCEL) OnClose();
}

// The mode word alone selects what Back does; each case that leaves a mode also restores the
// widgets that mode had hidden.
void CScanDeskDlg::OnBack() {
  const UiTextTable& t = m_appData.UiTexts();
  switch (uimode::BackActionFor(m_nUiMode)) {
    case uimode::BackAction::kConfirmExit:
      ConfirmExit();
      break;
    case uimode::BackAction::kLeaveCapture:
      // A merge at step 1 is abandoned first, so the exit handler below runs with the step back at
      // 0.
      if (m_nMergeStep == 1) {
        m_nMergeStep = 0;
        m_dlgCameraSetting.ShowDeskewCropBox();
        m_dlgScanOperator.show();
      }
      m_dlgScanOperator.OnBnClickedExit();
      m_dlgFileList.ShowImportSettingsButton(true);
      m_dlgFileList.UpdateExportButtons();
      // Written after the exit handler, so browsing is the final mode whatever that handler
      // stored.
      m_nUiMode = uimode::kBrowsing;
      m_dlgBatch.show();
      break;
    case uimode::BackAction::kLeaveCorrection:
      ExitAssistMode();
      m_nUiMode = uimode::kBrowsing;
      break;
    case uimode::BackAction::kWarnRecording:
      // The recording runs on; the mode stays until it stops through its
      // own command.
      ShowBox(this, t[UiTextId::MessageBox_Warning], t[UiTextId::MessageBox_VideoRecording], false);
      break;
    case uimode::BackAction::kLeaveAutoScan:
      // This flips the view rather than setting it, so the case relies on the camera view being
      // up.
      OnToggleCameraView();
      m_dlgFileList.ShowImportSettingsButton(true);
      // The argument is true when OrderAdjust parses to 0 or less: 0 gives true, 1 gives false.
      m_dlgFileList.ShowImportExportButtons(win::ParseInt(m_appData.Settings().OrderAdjust) <= 0);
      m_dlgAutoScan.OnBnClickedStop();
      m_dlgScanOperator.hide();
      m_nUiMode = uimode::kBrowsing;
      break;
    case uimode::BackAction::kNothing:
      break;
  }
}

// One label serves two purposes: depending on the mode, a click enters correction or runs the
// automatic flattening.
void CScanDeskDlg::OnCorrectionLabel() {
  switch (uimode::CorrectionLabelActionFor(m_nUiMode)) {
    case uimode::CorrectionLabelAction::kEnterCorrection:
      OnAssistMode();
      break;
    case uimode::CorrectionLabelAction::kAutoFlat:
      OnAutoFlat();
      break;
    case uimode::CorrectionLabelAction::kNothing:
      break;
  }
}

// Clears the window down to one wide preview with the assist bar. Without a current page it
// returns before changing anything.
void CScanDeskDlg::EnterAssistMode() {
  PageRecord* page = m_dlgFileList.GetCurrentPage();
  if (!page) return;
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnAssistMode, &m_lblCorrection, &m_dlgBatch, &m_btnScan,
                                                    &m_lblScan, &m_btnTreeSwitch, &m_btnImageProcess,
                                                    &m_lblImageProcess})
    w->hide();
  UpdateAssistTitle();
  m_dlgTree.hide();
  m_dlgFileList.hide();
  m_dlgPreview.ExitOperatorMode();
  m_dlgPreview.ShowSingleViewOnly();
  // The two side panels are hidden by now, but hidden widgets keep their geometry, so the wide
  // area can still be measured from them.
  m_dlgPreview.setGeometry(controls::ToQRect(
      mainlayout::WideCenterRect(controls::ToRECT(m_dlgTree.geometry()), controls::ToRECT(m_dlgFileList.geometry()))));
  m_dlgPreview.DrawSelFrame(true, false, false);
  SetManualFlatButtonImages();
  m_dlgPreview.ShowAssistBar(true);
  // State 0 belongs to the manual images set above; InitToolTips picks the matching hover text
  // from it.
  m_dlgPreview.SetAssistState(0);
  m_dlgPreview.PlaceAssistBar();
  m_dlgPreview.OpenCurveTool();
  // If the table has no transition from the present mode, the mode is still forced to kCorrection.
  // LayoutAll and OnMove depend on it to keep the preview wide.
  m_nUiMode = uimode::Next(m_nUiMode, uimode::Event::kCorrectionEnter).value_or(uimode::kCorrection);
}

void CScanDeskDlg::UpdateAssistTitle() {
  const UiTextTable& t = m_appData.UiTexts();
  const PageRecord* page = m_dlgFileList.GetCurrentPage();
  m_lblTitle.SetText(text::CorrectionTitle(t[UiTextId::MainDialog_Caption], t[UiTextId::Tooltip_ShiXiaoXiuZheng],
                                           page != nullptr, m_dlgFileList.GetCaptionPrefix(),
                                           m_dlgFileList.GetPageIndex(page)));
  m_lblTitle.update();
}

// Undoes EnterAssistMode: brings the hidden widgets back, narrows the preview and ends in browsing
// mode.
void CScanDeskDlg::ExitAssistMode() {
  const UiTextTable& t = m_appData.UiTexts();
  m_btnAssistMode.show();
  m_dlgBatch.show();
  m_lblCorrection.SetText(t[UiTextId::Tooltip_ShiXiaoXiuZheng]);
  m_lblCorrection.show();
  m_lblCorrection.update();
  for (QWidget* w : std::initializer_list<QWidget*>{&m_btnScan, &m_lblScan, &m_btnTreeSwitch, &m_btnImageProcess,
                                                    &m_lblImageProcess})
    w->show();
  m_lblTitle.SetText(text::StripBrandWords(t[UiTextId::MainDialog_Caption]));
  m_lblTitle.update();
  m_dlgTree.show();
  m_dlgFileList.show();
  m_dlgPreview.ResetSingleViewPosition();
  // Returns the preview to the normal centre. The mode is still kCorrection here, and OnMove would
  // widen the preview again, while this call ignores the mode.
  LayoutPreviewPanel();
  m_dlgPreview.DrawSelFrame(false, true, true);
  SetAdjustAfterFlatButtonImages();
  m_dlgPreview.ShowAssistBar(false);
  m_dlgPreview.HideCorrectionPanels();
  // State 1 pairs with the images set by SetAdjustAfterFlatButtonImages, as InitToolTips expects.
  m_dlgPreview.SetAssistState(1);
  m_dlgPreview.ExitOperatorMode();
  m_nUiMode = uimode::kBrowsing;
}
