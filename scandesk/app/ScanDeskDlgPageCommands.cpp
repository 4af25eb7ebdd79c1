// CScanDeskDlg: the commands that act on the page the preview shows, and
// the operations the edit panels save or discard their result with.
#include "app/ColorModes.h"
#include "app/ScanDeskDlg.h"
#include "pageview/view/PageView.h"
#include "settings/CDlg_OcrSetting.h"
#include "jobs/CDlg_Print.h"
#include "jobs/CDlg_Waitting.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

// Needs both a path and a file on the disk, so a page whose file has been deleted counts as no
// page for the commands that ask here first.
bool CScanDeskDlg::HasCurrentPageFile() const {
  const std::u16string& path = m_dlgPreview.GetActiveImagePath();
  return !path.empty() && win::FileExists(win::Utf16ToUtf8(path));
}

void CScanDeskDlg::EmptyPageViews() { bookpanels::EmptyViews(m_dlgPreview, true, true, true); }

// Targets 0 to 3 go to the page list, 4 and 5 to the scan panel's capture window. Any other
// number, such as -1 or 6, gives null, which the caller has to expect.
HWND CScanDeskDlg::CaptureReceiver(int target) {
  if (target >= 0 && target <= 3) return m_dlgFileList.GetSafeHwnd();
  if (target == 4 || target == 5) return m_dlgScanOperator.CaptureWindow();
  return nullptr;
}

// Puts the colour label and the correction button back to what the current page records. Without a
// current page both keep their last state.
void CScanDeskDlg::ReturnToCurrentPage() {
  m_dlgFileList.UpdateExportButtons();
  m_dlgPreview.DrawSelFrame(false, true, false);
  if (const PageRecord* page = m_dlgFileList.GetCurrentPage()) {
    HighlightColorMode(page->ColorMode);
    UpdateCorrectionButton(page->ScanPaperType);
  }
  // An empty list has nothing to frame, so the flag set above is taken back.
  if (m_dlgFileList.GetPageCount() == 0) m_dlgPreview.DrawSelFrame(false, false, false);
}

void CScanDeskDlg::OnFitView() {
  if (HasCurrentPageFile()) m_dlgPreview.FitActiveView();
}

void CScanDeskDlg::OnActualSize() {
  if (HasCurrentPageFile()) m_dlgPreview.ShowActiveViewActualSize();
}

void CScanDeskDlg::OnCurveTool() {
  if (m_bPreviewMode) m_dlgPreview.ToggleCurveMode();
}

void CScanDeskDlg::OnPenTool() { m_dlgPreview.ToggleAnnotateMode(); }
void CScanDeskDlg::OnCropTool() { m_dlgPreview.EnterCropMode(); }
void CScanDeskDlg::OnRotateTool() { m_dlgPreview.ToggleRotateMode(); }

namespace {

// Does nothing outside correction mode. In it the running operation is left first and the curve
// tool opened last, so each page starts from assist state 0 instead of carrying on with the tool
// of the page before.
void AfterPageChange(CScanDeskDlg& d) {
  if (d.m_nUiMode != uimode::kCorrection) return;
  d.m_dlgPreview.ExitOperatorMode();
  d.m_dlgPreview.DrawSelFrame(true, false, false);
  d.m_dlgPreview.SetAssistState(0);
  d.UpdateAssistTitle();
  d.m_dlgPreview.OpenCurveTool();
}

}  // namespace

void CScanDeskDlg::OnPrevPage() {
  // Views 0, 1 and 2 are the source, the left half and the right half. They are settled before the
  // list moves, because CommitPreviewEdit names no page when it saves: the list must still stand
  // on the edited one.
  for (int view = 0; view < 3; ++view) m_dlgPreview.ConfirmSaveView(view);
  m_dlgFileList.ShowPreviousPage();
  AfterPageChange(*this);
}

void CScanDeskDlg::OnNextPage() {
  for (int view = 0; view < 3; ++view) m_dlgPreview.ConfirmSaveView(view);
  m_dlgFileList.ShowNextPage();
  AfterPageChange(*this);
}

namespace {

// Filter 1 turns left and 2 turns right. The half views are reset before the filter runs and the
// page is shown again at the end, so that the preview follows the turned page.
void RotatePage(CScanDeskDlg& d, int filter) {
  PageRecord* page = d.m_dlgFileList.GetCurrentPage();
  // The file test asks the preview and the pointer comes from the list. Either can fail without
  // the other, so both are checked.
  if (!d.HasCurrentPageFile() || !page) return;
  d.m_dlgPreview.SetLeftImage(u"");
  d.m_dlgPreview.SetRightImage(u"");
  d.m_dlgPreview.ApplyFilterToPage(page, filter);
  d.m_dlgFileList.ShowPage(page);
}

}  // namespace

void CScanDeskDlg::OnRotateLeft() { RotatePage(*this, 1); }
void CScanDeskDlg::OnRotateRight() { RotatePage(*this, 2); }

// Works as a switch: the first call shows the assist bar, the next hides it and also leaves the
// operator mode. The tool panels are hidden in both directions.
void CScanDeskDlg::OnImageProcessing() {
  if (!HasCurrentPageFile() || m_dlgPreview.GetShowMode() == -1) return;
  m_bSideToolsShown = m_bSideToolsShown ? 0 : 1;
  m_dlgPreview.HideToolPanels();
  m_dlgPreview.ShowAssistBar(m_bSideToolsShown != 0);
  if (!m_bSideToolsShown) m_dlgPreview.ExitOperatorMode();
  m_dlgPreview.PlaceAssistBar();
}

void CScanDeskDlg::OnAutoFlat() { FlattenCurrentPage(); }

// Blocks until the busy dialog closes. The result is read from the dialog object afterwards, while
// it is still in scope.
int CScanDeskDlg::RunBusyJob(const BusyJob& job) {
  CDlg_Waitting busy(this);
  busy.SetJob(job.code, job.p1, job.p2, job.p3, job.p4, job.p5);
  busy.DoModal();
  return busy.jobResult;
}

void CScanDeskDlg::FlattenCurrentPage() {
  const PageRecord* page = m_dlgFileList.GetCurrentPage();
  // Paper type 2 is not flattened; UpdateCorrectionButton disables the assist button for the same
  // value.
  if (!page || page->ScanPaperType == 2) return;
  // PaperType and Seal are reduced to 0 or 1 for the job. A page with PaperType set and Seal clear
  // gives 0, 1, 1, 0, 0, 0.
  RunBusyJob({0, static_cast<BYTE>(page->PaperType ? 1 : 0), 1, 0, static_cast<BYTE>(page->Seal ? 1 : 0), 0});
}

// The language choice is copied from the closed settings dialog into the busy dialog before that
// one runs. Only IDCANCEL stops the job.
void CScanDeskDlg::OnOcr() {
  if (!HasCurrentPageFile()) return;
  CDlg_OcrSetting settings(*this, this);
  if (settings.DoModal() == IDCANCEL) return;
  CDlg_Waitting busy(this);
  busy.ocrLanguageCode = settings.m_nLanguageCode;
  busy.ocrLanguageText = settings.m_strLanguageList;
  busy.SetJob(13, 0, 0, 0, 0, 0);
  busy.DoModal();
}

void CScanDeskDlg::OnPrint() {
  if (!HasCurrentPageFile()) return;
  CDlg_Print print(this);
  print.SetImagePath(m_dlgPreview.GetActiveImagePath());
  print.DoModal();
}

void CScanDeskDlg::ClearColorModeHighlight() {
  for (int i = 0; i < 5; ++i) {
    ColorModeLabel(i)->SetChecked(FALSE);
  }
}

// Once the control is known, every way out calls HighlightColorMode, because the click has already
// changed the labels. A control without an entry returns with the labels untouched.
void CScanDeskDlg::OnColorMode(int control) {
  const colormode::Entry* entry = colormode::ForControl(control);
  PageRecord* page = m_dlgFileList.GetCurrentPage();
  if (!entry) return;
  if (!page || page->ColorMode == entry->code) {
    // The click checked the label; the page's own colour stays lit.
    HighlightColorMode(page ? page->ColorMode : 0);
    return;
  }
  if (!m_dlgPreview.ConfirmColorModeRebuild(page)) {
    HighlightColorMode(page->ColorMode);
    return;
  }
  CDlg_Waitting busy(nullptr, this);
  busy.jobCode = 17;
  busy.colorMode = entry->code;
  // The page takes the mode, and its label lights, only when the job
  // turned the page's files into it.
  if (busy.DoModal() == IDOK && busy.resultCode == 0) {
    m_log.Printf(L"%s", entry->logLine);
    page->ColorMode = entry->code;
  }
  HighlightColorMode(page->ColorMode);
}

// Clears all five labels first, so at most the labels matching the code are lit. A code that is
// not in the table leaves them all dark.
void CScanDeskDlg::HighlightColorMode(int colorCode) {
  ClearColorModeHighlight();
  for (int i = 0; i < 5; ++i)
    if (colormode::kEntries[i].code == colorCode) ColorModeLabel(i)->SetChecked(TRUE);
}

void CScanDeskDlg::UpdateCorrectionButton(int scanPaperType) {
  m_btnAssistMode.SetDisabled(scanPaperType == 2);
  m_btnAssistMode.update();
}

// Saves the edited picture of view 0 (source), 1 (left half) or 2 (right half). A view without a
// picture, or another number, writes nothing and returns false.
bool CScanDeskDlg::CommitPreviewEdit(int view) {
  const QImage image = m_dlgPreview.GetViewBitmap(view);
  if (image.isNull()) return false;
  bool saved = false;
  switch (view) {
    case 0: saved = m_dlgFileList.SaveEditedSourceImage(image); break;
    case 1: saved = m_dlgFileList.SaveEditedSplitImage(image, true); break;
    case 2: saved = m_dlgFileList.SaveEditedSplitImage(image, false); break;
    default: break;
  }
  // A failed save keeps the edit in the view and its unsaved flag.
  if (!saved) return false;
  // The flag goes only after a successful save and before the page is shown again, since the file
  // now holds the edit.
  m_dlgPreview.ClearViewModified(view);
  if (PageRecord* page = m_dlgFileList.GetCurrentPage()) m_dlgFileList.ShowPage(page);
  return true;
}

// The counterpart of CommitPreviewEdit: the view goes back to its source picture and the edit is
// no longer marked as unsaved.
void CScanDeskDlg::OnShowSource(int view) {
  PageView_ShowSrcImage(m_dlgPreview.ViewHandle(view));
  m_dlgPreview.ResetRotation();
  m_dlgPreview.ClearViewModified(view);
}

// Half focus: one half fills the preview without the capture switch and
// tool bar, and comes back to the browsing layout with them.
void CScanDeskDlg::ExitCaptureView() {
  m_dlgScanOperator.hide();
  m_btnCameraSwitch.hide();
}

void CScanDeskDlg::EnterCaptureView() {
  m_btnCameraSwitch.show();
  LayoutPreviewPanel();
}
