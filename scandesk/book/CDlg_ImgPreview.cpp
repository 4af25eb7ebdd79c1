/*
 * Shows a page in up to three PageView windows, the source image and its left and right halves,
 * and places the editing tool panels over the active one. m_nShowMode is the index 0 to 2 of the
 * active view, or -1 for none; the tool, zoom and placement methods go through it, and messages
 * from the views set it. A page change arrives in OnSelectionChanged, which stores the file paths
 * and loads the views; paths set before the windows exist are loaded in OnInitDialog. Edits raise
 * a flag per view, and ConfirmSaveView has the host store them.
 */
#include "book/CDlg_ImgPreview.h"

#include <QMetaObject>
#include <QResizeEvent>
#include <QThread>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "book/CDlg_FileList.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "pageview/view/PageView.h"
#include "roles/PreviewHost.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

CDlg_ImgPreview::CDlg_ImgPreview() : ChildPanel(dlu::Size(400, 300), 0x323232) {}

CDlg_ImgPreview::~CDlg_ImgPreview() {
  // Workers hand their updates over through queued calls bound to this
  // panel; joining them first means none outlives the request it copied.
  std::vector<Worker> workers;
  {
    // Only the swap holds the lock. Joining under it would deadlock with a worker that still needs
    // m_flattenLock to finish.
    std::lock_guard lock(m_flattenLock);
    workers.swap(m_workers);
  }
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
  for (int& view : m_hView) {
    if (view) PageView_Exit(view);
    view = 0;
  }
  // These come from CreateView and are still open; DestroyView takes a view off this list before
  // closing it, so none is closed twice.
  for (int view : m_ownViews) PageView_Exit(view);
}

BOOL CDlg_ImgPreview::OnInitDialog() {
  // Creates the view windows. Until now the image setters only stored their paths, so those are
  // loaded below, once there is a window to take them.
  LayoutViews(true);
  ShowViews(true);
  if (!m_strSingleImage.empty()) {
    SetSingleImage(m_strSingleImage);
    SetLeftImage(m_strLeftImage);
    SetRightImage(m_strRightImage);
    DrawSelFrame(false, true, false);
  }
  // The assist bar's tool-under-way flag is this panel's m_bToolOpen.
  m_dlgAssist.m_bToolActive.Bind(&m_bToolOpen);
  for (ChildPanel* panel : {static_cast<ChildPanel*>(&m_dlgCurve), static_cast<ChildPanel*>(&m_dlgPenFill),
                            static_cast<ChildPanel*>(&m_dlgRotate), static_cast<ChildPanel*>(&m_dlgCrop),
                            static_cast<ChildPanel*>(&m_dlgAIFill), static_cast<ChildPanel*>(&m_dlgAssist)})
    panel->Create(this);
  PlaceCurvePanel();
  ShowCurvePanel(false);
  PlaceFillPanel();
  PlaceRotatePanel();
  PlaceCropPanel();
  PlaceAIFillPanel();
  PlaceAssistBar();
  return TRUE;
}

// If this runs before OnInitDialog, LayoutViews(false) returns at once and the placing calls skip
// panels that are not created. The panels follow the views because they are placed by the active
// view's rectangle, and the trackers are rebuilt last, at the new size.
void CDlg_ImgPreview::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  LayoutViews(false);
  PlaceCurvePanel();
  PlaceFillPanel();
  PlaceRotatePanel();
  PlaceCropPanel();
  PlaceAssistBar();
  PlaceAIFillPanel();
  RefreshTrackers();
  RefreshAnnotateTracker();
}

// wParam carries the index given to PageView_Init, which is 0 to 2 for the views made in
// LayoutViews. CreateView accepts other numbers, so the handlers that use the index check its
// range.
LRESULT CDlg_ImgPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  switch (message) {
    case WM_PAGEVIEW_ACTIVATE: return OnViewActivate(index);
    case WM_PAGEVIEW_SELECT: return OnViewSelect(index);
    case WM_PAGEVIEW_DBLCLK: return OnViewDblClk(index);
    case WM_PAGEVIEW_PREV_PAGE: return OnViewPrevPage(index);
    case WM_PAGEVIEW_NEXT_PAGE: return OnViewNextPage(index);
    default: return ChildPanel::WindowProc(message, wParam, lParam);
  }
}

// On the panel's own thread the task has run when this returns; from another thread it is only
// queued. Qt drops a queued call when its context object, here this panel, is destroyed first.
void CDlg_ImgPreview::OnGuiThread(std::function<void()> task) {
  if (QThread::currentThread() == thread()) {
    task();
    return;
  }
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

// --- Views and layout ---------------------------------------------------------------

void CDlg_ImgPreview::LayoutViews(bool create) {
  if (!m_hView[0] && !create) return;
  ShowViews(false);
  const RECT client{0, 0, width(), height()};
  // The views start with the whole client area and are narrowed only when they share it, so a view
  // shown alone fills the panel.
  for (RECT& r : m_rcView) r = client;
  const int w = client.right - client.left;
  RECT& single = m_rcView[0];
  RECT& left = m_rcView[1];
  RECT& right = m_rcView[2];
  if (m_bShowSingle) {
    if (m_bShowLeft && m_bShowRight) {
      // At a width of 1000 the single view gets 0 to 400, the left half 400 to 700 and the right
      // half 700 to 1000. Fractions are cut off, so an odd pixel goes to the right half.
      single.right = static_cast<int>(client.left + w * 4.0 / 10.0);
      const float half = static_cast<float>((w - single.right) / 2.0);
      left.left = single.right;
      left.right = static_cast<int>(left.left + half);
      right.left = left.right;
    }
  } else if (m_bShowLeft && m_bShowRight) {
    const float half = static_cast<float>(w / 2.0);
    left.right = static_cast<int>(client.left + half);
    right.left = left.right;
  }
  auto place = [](int view, const RECT& r) {
    PageView_Move(view, r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  if (create) {
    for (int i = 0; i < 3; ++i) {
      m_hView[i] = PageView_Init(GetSafeHwnd(), 0, 0, 1, 1, i);
      place(m_hView[i], m_rcView[i]);
    }
  } else {
    // A hidden single view is not moved, so a relayout does not undo the 1 by 1 size set in
    // ResetSingleViewPosition.
    if (m_bShowSingle) place(m_hView[0], single);
    place(m_hView[1], left);
    place(m_hView[2], right);
  }
  PageView_ShowWindow(m_hView[0], m_bShowSingle);
  PageView_ShowWindow(m_hView[1], m_bShowLeft);
  PageView_ShowWindow(m_hView[2], m_bShowRight);
}

namespace {

// An empty path goes down as null, which is what the calls with an empty string end up as when a
// view is to be cleared.
void LoadView(int view, const std::u16string& path) {
  PageView_SetImage(view, path.empty() ? nullptr : path.c_str());
}

}  // namespace

void CDlg_ImgPreview::SetSingleImage(const std::u16string& path) {
  // The three image setters touch fields and views on the panel's thread only: a call from another
  // thread queues itself again with its own copy of the path and takes effect later.
  if (QThread::currentThread() != thread()) return OnGuiThread([this, path] { SetSingleImage(path); });
  m_strSingleImage = path;
  if (!m_hView[0]) return;
  LoadView(m_hView[0], path);
  RefreshTrackers();
}

void CDlg_ImgPreview::SetLeftImage(const std::u16string& path) {
  if (QThread::currentThread() != thread()) return OnGuiThread([this, path] { SetLeftImage(path); });
  m_strLeftImage = path;
  if (!m_hView[1]) return;
  LoadView(m_hView[1], path);
  RefreshTrackers();
}

// Takes any index other than 0 or 1 as the right half, so callers must pass 0 to 2; there is no
// empty answer for -1 as in GetActiveImagePath.
const std::u16string& CDlg_ImgPreview::ViewImage(int view) const {
  return view == 0 ? m_strSingleImage : view == 1 ? m_strLeftImage : m_strRightImage;
}

// Sets the flags and loads the source, but moves no window; that waits for the next LayoutViews.
// Since m_bShowSingle is now set, a following SetViewLayout sees no newly revealed view and does
// not load the image a second time.
void CDlg_ImgPreview::ShowSingleViewOnly() {
  m_bShowSingle = true;
  m_bShowLeft = false;
  m_bShowRight = false;
  m_nShowMode = 0;
  SetSingleImage(m_strSingleImage);
}

void CDlg_ImgPreview::SetRightImage(const std::u16string& path) {
  if (QThread::currentThread() != thread()) return OnGuiThread([this, path] { SetRightImage(path); });
  m_strRightImage = path;
  if (!m_hView[2]) return;
  LoadView(m_hView[2], path);
  RefreshTrackers();
}

void CDlg_ImgPreview::SetHost(PreviewHost* host) {
  m_host = host;
  for (ToolPanel* panel : {static_cast<ToolPanel*>(&m_dlgPenFill), static_cast<ToolPanel*>(&m_dlgRotate),
                           static_cast<ToolPanel*>(&m_dlgCrop), static_cast<ToolPanel*>(&m_dlgAIFill)})
    panel->SetHost(host, this);
  m_dlgAssist.SetHost(host, this);
  m_dlgCurve.SetHost(host, this);
}

void CDlg_ImgPreview::ObserveSelection(book::PageSelection& selection) {
  m_selection = selection.Observe(
      [this](const book::PageSelection& s, book::SelectionChange change) { OnSelectionChanged(s, change); });
}

void CDlg_ImgPreview::ShowSelectedPage(const book::PageFilePaths& files) {
  m_strSingleImage = files.source;  // the flatten works on this path even while hidden
  // A hidden single view is not loaded; SetViewLayout does that from m_strSingleImage when the
  // view is revealed.
  if (m_bShowSingle) SetSingleImage(files.source);
  SetLeftImage(files.left);
  SetRightImage(files.right);
}

void CDlg_ImgPreview::OnSelectionChanged(const book::PageSelection& selection, book::SelectionChange change) {
  using book::SelectionChange;
  const book::PageFilePaths& files = selection.Files();
  switch (change) {
    case SelectionChange::kChosen:
    case SelectionChange::kBook:
      // A chosen book shows its first page; a book bound with pages shows one
      // next; otherwise nothing is shown.
      if (selection.Page()) return ShowSelectedPage(files);
      if (CAppData::GetNodeItemCount(selection.Book()) > 0) return;
      SetSingleImage(u"");
      SetLeftImage(u"");
      SetRightImage(u"");
      return;
    case SelectionChange::kPage: return ShowSelectedPage(files);
    case SelectionChange::kCaptured:
      SetSingleImage(u"");
      // SetSingleImage(u"") also empties m_strSingleImage, so the source path has to be stored
      // after it. The view stays blank while the path already names the captured page.
      m_strSingleImage = files.source;
      SetLeftImage(u"");
      SetRightImage(u"");
      return;
    case SelectionChange::kDeleted:
    case SelectionChange::kMoved:
      // Cleared first because ShowSelectedPage leaves a hidden single view alone, which would
      // otherwise keep the old page's picture. Without a remaining page the views just stay empty.
      SetSingleImage(u"");
      SetLeftImage(u"");
      SetRightImage(u"");
      if (selection.Page()) ShowSelectedPage(files);
      return;
  }
}

void CDlg_ImgPreview::DrawSelFrame(bool single, bool left, bool right) {
  PageView_DrawSelFrame(m_hView[0], single);
  PageView_DrawSelFrame(m_hView[1], left);
  PageView_DrawSelFrame(m_hView[2], right);
}

void CDlg_ImgPreview::ShowViews(bool show) {
  for (int view : m_hView) PageView_ShowWindow(view, show);
}

void CDlg_ImgPreview::PlaceIn(const RECT& area) {
  setGeometry(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// revealsSingle must be worked out while m_bShowSingle still has its old value. The trackers are
// rebuilt last because LayoutViews changes the size of the views they belong to.
void CDlg_ImgPreview::SetViewLayout(bool single, bool left, bool right) {
  // A shown page's Source is loaded only while the single view is shown.
  const bool revealsSingle = single && !m_bShowSingle;
  m_bShowSingle = single;
  m_bShowLeft = left;
  m_bShowRight = right;
  if (revealsSingle) SetSingleImage(m_strSingleImage);
  LayoutViews(false);
  RefreshTrackers();
  RefreshAnnotateTracker();
}

void CDlg_ImgPreview::ResetSingleViewPosition() {
  if (m_hView[0] && !m_bShowSingle) PageView_Move(m_hView[0], 0, 0, 1, 1);
}

// Switches between both halves and the active one alone. In browsing with m_nShowMode 2, only
// m_bShowRight stays set and LayoutViews gives that view the whole area; the next call, in
// kHalfShown, brings both back. In browsing with view 0 or no view active, the mode stays.
void CDlg_ImgPreview::ToggleHalfFocus() {
  PreviewHost* main = m_host;
  if (!main) return;
  const int mode = main->GetUiMode();
  if (mode == uimode::kBrowsing && (m_nShowMode == 1 || m_nShowMode == 2)) {
    m_bShowLeft = m_nShowMode == 1;
    m_bShowRight = m_nShowMode == 2;
    main->SetUiMode(uimode::kHalfShown);
    main->SetHalfFocus(true);
    main->ExitCaptureView();
  } else if (mode == uimode::kHalfShown) {
    m_bShowLeft = m_bShowRight = true;
    main->SetUiMode(uimode::kBrowsing);
    main->SetHalfFocus(false);
    main->EnterCaptureView();
  }
  // Runs for other modes too, so the single view is off after this call whatever the mode.
  SetViewLayout(false, m_bShowLeft, m_bShowRight);
}

// With no active view this still returns view 0, so a caller that must not touch that view has to
// check HasActive first.
int CDlg_ImgPreview::GetActiveView() const {
  switch (m_nShowMode) {
    case 1: return m_hView[1];
    case 2: return m_hView[2];
    default: return m_hView[0];
  }
}

const std::u16string& CDlg_ImgPreview::GetActiveImagePath() const {
  static const std::u16string none;
  switch (m_nShowMode) {
    case 0: return m_strSingleImage;
    case 1: return m_strLeftImage;
    case 2: return m_strRightImage;
    default: return none;
  }
}

QImage CDlg_ImgPreview::GetActiveBitmap() const {
  if (m_nShowMode < 0 || m_nShowMode > 2) return QImage();
  return PageView_GetCurBitmap(GetActiveView());
}

QImage CDlg_ImgPreview::GetViewBitmap(int view) const {
  if (view < 0 || view > 2 || !m_hView[view]) return QImage();
  return PageView_GetCurBitmap(m_hView[view]);
}

RECT CDlg_ImgPreview::GetActiveViewRect() const {
  switch (m_nShowMode) {
    case 1: return m_rcView[1];
    case 2: return m_rcView[2];
    default: return m_rcView[0];
  }
}

// --- Zoom and display -------------------------------------------------------------------

int CDlg_ImgPreview::FitActiveView() { return PageView_FitableShow(GetActiveView()); }
int CDlg_ImgPreview::ShowActiveViewActualSize() { return PageView_SrcSizeShow(GetActiveView()); }
int CDlg_ImgPreview::ZoomInActiveView() { return PageView_ZoomIn(GetActiveView()); }
int CDlg_ImgPreview::ZoomOutActiveView() { return PageView_ZoomOut(GetActiveView()); }
void CDlg_ImgPreview::ShowActiveViewSource() { PageView_ShowSrcImage(GetActiveView()); }

int CDlg_ImgPreview::SaveActiveViewAs(const std::u16string& path) {
  if (m_nShowMode == -1 || path.empty()) return -1;
  return PageView_SaveAs(GetActiveView(), win::Utf16ToUtf8(path).c_str());
}

// --- Edit modes ---------------------------------------------------------------------------

namespace {

bool HasActive(const CDlg_ImgPreview& p) { return p.GetShowMode() != -1; }

}  // namespace

// The mode toggles share one pattern. The mode is read once, before ExitOperatorMode can change
// it; only on entering is the view's current tool ended and the tool panels hidden, so two tools
// do not show side by side. Leaving skips that and hides just the tool's own panel.
void CDlg_ImgPreview::ToggleCurveMode() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  const bool m = PageView_IsCurving(view);
  if (!m) {
    ExitOperatorMode();
    HideToolPanels();
    m_dlgCurve.OnBnClickedAddDot();
  }
  PageView_StartCurve(view, !m);
  ShowCurvePanel(!m);
  PlaceCurvePanel();
}

void CDlg_ImgPreview::PrepareCurvesBar() {
  m_dlgCurve.FillPageTypeBox();
  m_dlgCurve.LoadRemoveFinger();
}

void CDlg_ImgPreview::StartAutoCurve() {
  m_dlgCurve.OnBnClickedAuto();
  m_dlgCurve.OnBnClickedHand();
}

void CDlg_ImgPreview::ExitCurveMode() { PageView_ExitCurve(GetActiveView()); }
void CDlg_ImgPreview::AddCurveDot() { PageView_addCurveDot(GetActiveView()); }
void CDlg_ImgPreview::RemoveCurveDot() { PageView_removeCurveDot(GetActiveView()); }
void CDlg_ImgPreview::RemoveCurve() { PageView_removeCurve(GetActiveView()); }
void CDlg_ImgPreview::MoveCurveDot() { PageView_moveCurveDot(GetActiveView()); }

void CDlg_ImgPreview::ToggleAnnotateMode() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  const bool m = PageView_IsAnnotating(view);
  if (!m) {
    ExitOperatorMode();
    HideToolPanels();
  }
  ShowFillPanel(!m);
  // Off both on entering and on leaving. OnViewActivate switches them on once the view reports a
  // finished fill.
  m_dlgPenFill.EnableApplyButtons(false);
  PlaceFillPanel();
  if (m)
    PageView_EndDrawAnnotate(view);
  else
    PageView_StartDrawAnnotate(view);
}

void CDlg_ImgPreview::EndAnnotate() {
  if (HasActive(*this)) PageView_EndDrawAnnotate(GetActiveView());
}

int CDlg_ImgPreview::DrawAnnotate(int size, COLORREF colour, int shapeType) {
  // The argument order differs: PageView_DrawAnnotate takes the shape type before the size and
  // colour.
  PageView_DrawAnnotate(GetActiveView(), shapeType, size, colour);
  return 0;
}

void CDlg_ImgPreview::EnterCropMode() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  const bool m = PageView_IsCroping(view);
  if (!m) {
    ExitOperatorMode();
    HideToolPanels();
  }
  // The same call is made for entering and leaving; m decides only about the clean-up and the
  // panel.
  PageView_EntryCropMode(view);
  ShowCropPanel(!m);
  PlaceCropPanel();
}

void CDlg_ImgPreview::ApplyCrop() {
  if (!HasActive(*this) || !PageView_IsCroping(GetActiveView())) return;
  PageView_DoCrop(GetActiveView());
  SetActiveViewModified();
}

void CDlg_ImgPreview::ToggleRotateMode() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  const bool m = PageView_IsRotating(view);
  if (!m) {
    ExitOperatorMode();
    HideToolPanels();
  }
  // The flag is 1 while the panel changes and gets its final value afterwards: 1 on entering, 0 on
  // leaving.
  PageView_SetRotateExFlag(view, 1);
  ShowRotatePanel(!m);
  PlaceRotatePanel();
  PageView_SetRotateExFlag(view, !m);
}

void CDlg_ImgPreview::RotateActiveView(float angle) {
  if (!HasActive(*this) || !PageView_IsRotating(GetActiveView())) return;
  PageView_Rotate(GetActiveView(), angle);
  SetActiveViewModified();
}

void CDlg_ImgPreview::EnterAIFillMode() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  const bool m = PageView_IsAIFilling(view);
  if (!m) {
    ExitOperatorMode();
    HideToolPanels();
  }
  PageView_EntryAIFillMode(view);
  ShowAIFillPanel(!m);
  PlaceAIFillPanel();
  m_dlgAIFill.SetModeButtonState(false);
}

bool CDlg_ImgPreview::IsAIFilling() const { return HasActive(*this) && PageView_IsAIFilling(GetActiveView()); }

void CDlg_ImgPreview::StartAIFill() {
  if (HasActive(*this)) PageView_EntryAIFillMode(GetActiveView());
}

void CDlg_ImgPreview::EndAIFill() {
  if (HasActive(*this)) PageView_EndAIFill(GetActiveView());
}

int CDlg_ImgPreview::ApplyAIFill() {
  // Returns -1 without an active view, 0 when the view is not filling, and otherwise the result of
  // PageView_DoAIFill. The view is marked modified whatever that result is.
  if (!HasActive(*this)) return -1;
  if (!PageView_IsAIFilling(GetActiveView())) return 0;
  SetActiveViewModified();
  return PageView_DoAIFill(GetActiveView());
}

void CDlg_ImgPreview::ExitOperatorMode() {
  if (HasActive(*this)) PageView_ExitOperatorMode(GetActiveView());
}

// --- Tool panels ---------------------------------------------------------------------------

void CDlg_ImgPreview::HideToolPanels() {
  m_dlgPenFill.hide();
  m_dlgRotate.hide();
  m_dlgCurve.hide();
  m_dlgCrop.hide();
  m_dlgAIFill.hide();
}

void CDlg_ImgPreview::HideCorrectionPanels() {
  m_dlgAIFill.hide();
  m_dlgCrop.hide();
  ShowCurvePanel(false);
  m_dlgRotate.hide();
}

void CDlg_ImgPreview::ShowFillHoleTool(bool show) {
  if (m_dlgAssist.IsCreated()) m_dlgAssist.ShowFillHoleButton(show);
}

void CDlg_ImgPreview::AddPanelToolTips() {
  m_dlgCurve.AddToolTips();
  m_dlgPenFill.AddToolTips();
  m_dlgRotate.AddToolTips();
  m_dlgAssist.AddToolTips();
  m_dlgCrop.AddToolTips();
  m_dlgAIFill.AddToolTips();
}

void CDlg_ImgPreview::ShowCurvePanel(bool show) {
  if (m_dlgCurve.IsCreated()) m_dlgCurve.ShowPanel(show);
}
void CDlg_ImgPreview::ShowFillPanel(bool show) {
  if (m_dlgPenFill.IsCreated()) m_dlgPenFill.setVisible(show);
}
void CDlg_ImgPreview::ShowRotatePanel(bool show) {
  if (m_dlgRotate.IsCreated()) m_dlgRotate.setVisible(show);
}
void CDlg_ImgPreview::ShowCropPanel(bool show) {
  if (m_dlgCrop.IsCreated()) m_dlgCrop.setVisible(show);
}
void CDlg_ImgPreview::ShowAIFillPanel(bool show) {
  if (m_dlgAIFill.IsCreated()) m_dlgAIFill.setVisible(show);
}

QRect CDlg_ImgPreview::PanelPlacement(QSize panel) const {
  // The tool panels are child windows of this panel, so the rule's screen
  // rectangle of the panel is its own client rectangle here.
  const RECT a = GetActiveViewRect();
  // In a window 600 high, a 200 by 40 panel under a view from 400 to 700 gets x = 400 + 50 + 1 =
  // 451 and y = 598 - 40 = 558. A panel wider than the view makes the offset negative and sticks
  // out on both sides.
  const int x = a.left + ((a.right - a.left) - panel.width()) / 2 + 1;
  const int bottom = height() - 2;
  return QRect(x, bottom - panel.height(), panel.width(), panel.height());
}

void CDlg_ImgPreview::PlacePanel(QWidget& panel) {
  panel.setGeometry(PanelPlacement(panel.size()));
  panel.update();
}

void CDlg_ImgPreview::PlaceCurvePanel() {
  if (m_dlgCurve.IsCreated()) PlacePanel(m_dlgCurve);
}
void CDlg_ImgPreview::PlaceFillPanel() {
  if (m_dlgPenFill.IsCreated()) PlacePanel(m_dlgPenFill);
}
void CDlg_ImgPreview::PlaceRotatePanel() {
  if (m_dlgRotate.IsCreated()) PlacePanel(m_dlgRotate);
}
void CDlg_ImgPreview::PlaceCropPanel() {
  if (m_dlgCrop.IsCreated()) PlacePanel(m_dlgCrop);
}
void CDlg_ImgPreview::PlaceAIFillPanel() {
  if (m_dlgAIFill.IsCreated()) PlacePanel(m_dlgAIFill);
}

void CDlg_ImgPreview::PlaceAssistBar() {
  if (!m_dlgAssist.IsCreated() || m_nShowMode == -1) return;
  auto missing = [](const std::u16string& path) {
    return path.empty() || !win::FileExists(win::Utf16ToUtf8(path));
  };
  // Only the single view has the curve button. For a half whose file is missing the bar is hidden,
  // which also tells the host, and placing is skipped. This method never shows the bar itself.
  switch (m_nShowMode) {
    case 0: m_dlgAssist.ShowCurveButton(true); break;
    case 1:
    case 2:
      m_dlgAssist.ShowCurveButton(false);
      if (missing(m_nShowMode == 1 ? m_strLeftImage : m_strRightImage)) {
        ShowAssistBar(false);
        return;
      }
      break;
    default: return;
  }
  PlacePanel(m_dlgAssist);
}

void CDlg_ImgPreview::ShowAssistBar(bool show) {
  if (!m_dlgAssist.IsCreated() || m_nShowMode == -1) return;
  m_dlgAssist.setVisible(show);
  if (m_host) m_host->SetSideToolsShown(show);
}

// m_bToolActive was bound to m_bToolOpen in OnInitDialog, so this clears the panel's own flag as
// well.
void CDlg_ImgPreview::EndToolUse() { m_dlgAssist.m_bToolActive = false; }

void CDlg_ImgPreview::UpdateAssistFunctionButton(int index) {
  PreviewHost* main = m_host;
  if (!main) return;
  if (index == 0)
    main->SetManualFlatButtonImages();
  else if (index == 1 || index == 2)
    main->SetAdjustAfterFlatButtonImages();
}

void CDlg_ImgPreview::RefreshTrackers() {
  if (!HasActive(*this)) return;
  const int view = GetActiveView();
  if (PageView_IsCroping(view) || PageView_FillHole_IsFillingHole(view)) PageView_ReInitRectTracker(view);
}

void CDlg_ImgPreview::RefreshAnnotateTracker() {
  if (HasActive(*this) && PageView_IsAnnotating(GetActiveView()))
    PageView_ReInitRectTracker_AIFill(GetActiveView());
}

// --- Unsaved edits ----------------------------------------------------------------------------

void CDlg_ImgPreview::SetActiveViewModified() {
  if (m_nShowMode >= 0 && m_nShowMode < 3) m_bModified[m_nShowMode] = true;
}

void CDlg_ImgPreview::ClearActiveViewModified() {
  if (m_nShowMode < 0 || m_nShowMode > 2) return;
  m_bModified[m_nShowMode] = false;
  // If the fill state stayed set, the next OnViewActivate on this annotating view would mark it
  // modified again.
  if (PageView_IsAnnotating(GetActiveView())) PageView_SetHasDoneFillState(GetActiveView(), false);
}

void CDlg_ImgPreview::ClearViewModified(int view) {
  if (view < 0 || view > 2) return;
  m_bModified[view] = false;
  if (PageView_IsAnnotating(m_hView[view])) PageView_SetHasDoneFillState(m_hView[view], false);
}

// True means nothing is left to store: the view was unchanged or the commit worked. False covers
// both a failed commit, which includes having no host, and a refusal, where the edit is given up.
// Only IDCANCEL refuses; any other answer saves.
bool CDlg_ImgPreview::ConfirmSaveView(int view) {
  if (view < 0 || view > 2 || !m_bModified[view]) return true;
  PreviewHost* main = m_host;
  const UiTextTable& t = MainUiTexts();
  if (dialogs::ShowMessage(
          this, t[UiTextId::MessageBox_Warning],
          t[view == 0 ? UiTextId::MessageBox_SourceSave_Tooltip : UiTextId::MessageBox_ProcessedSave_Tooltip], true,
          false) != IDCANCEL) {
    // The flag clears only once the edit is stored (the commit clears it).
    const bool saved = main && main->CommitPreviewEdit(view);
    if (!saved) {
      dialogs::ShowMessage(this, t[UiTextId::MessageBox_Error], t[UiTextId::MessageBox_FailToSave], false, false);
    }
    return saved;
  }
  // The flag is cleared before OnShowSource, so a check made from there finds nothing left to ask
  // about, and a later ConfirmSaveView returns true.
  m_bModified[view] = false;
  if (main) main->OnShowSource(view);
  return false;
}

// --- View windows of other dialogs ----------------------------------------------------------

int CDlg_ImgPreview::CreateView(QWidget* parent, int x, int y, int w, int h, int index) {
  // A null parent, or one that is not a MessageTarget, gives null here, and the view is then
  // created in this panel.
  auto* target = dynamic_cast<ui::MessageTarget*>(parent);
  const int view = PageView_Init(target ? target->GetSafeHwnd() : GetSafeHwnd(), x, y, w, h, index);
  if (view) m_ownViews.push_back(view);
  return view;
}

void CDlg_ImgPreview::ShowView(int view, bool show) { PageView_ShowWindow(view, show); }

int CDlg_ImgPreview::SetViewImage(int view, const std::u16string& path) {
  return PageView_SetImage(view, path.empty() ? nullptr : path.c_str());
}

void CDlg_ImgPreview::DestroyView(int view) {
  std::erase(m_ownViews, view);
  PageView_Exit(view);
}

void CDlg_ImgPreview::DrawViewSelFrame(int view, bool draw) { PageView_DrawSelFrame(view, draw); }
int CDlg_ImgPreview::ViewThresholdDelBack(int view, int threshold) { return PageView_Threshold_DelBack(view, threshold); }

// --- Messages of the view windows -------------------------------------------------------------

int CDlg_ImgPreview::PageCount() const { return m_host ? m_host->GetPageCount() : 0; }

LRESULT CDlg_ImgPreview::OnViewActivate(int index) {
  if (PageCount() <= 0 || index < 0 || index > 2) return 0;
  // Set first, because GetActiveView and the placing calls below work from it.
  m_nShowMode = index;
  DrawSelFrame(index == 0, index == 1, index == 2);
  UpdateAssistFunctionButton(index);
  const int view = GetActiveView();

  // The curve panel belongs to view 0 only. m_bHandTool can keep it open although the view is not
  // curving; the fill and AI fill panels follow the same rule with their own flags.
  const bool curve = index == 0 && (PageView_IsCurving(view) || m_dlgCurve.m_bHandTool);
  ShowCurvePanel(curve);
  if (curve) PlaceCurvePanel();

  const bool annotating = PageView_IsAnnotating(view);
  // A finished fill is picked up here, on activation: the view counts as modified from now on and
  // the apply buttons become usable.
  if (annotating && PageView_GetHasDoneFillState(view)) {
    SetActiveViewModified();
    m_dlgPenFill.EnableApplyButtons(true);
  }
  const bool fill = annotating || m_dlgPenFill.m_bHandTool;
  ShowFillPanel(fill);
  if (fill) PlaceFillPanel();

  const bool rotate = PageView_IsRotating(view);
  ShowRotatePanel(rotate);
  if (rotate) PlaceRotatePanel();
  const bool crop = PageView_IsCroping(view);
  ShowCropPanel(crop);
  if (crop) PlaceCropPanel();
  const bool aiFill = PageView_IsAIFilling(view) || m_dlgAIFill.m_bHandTool;
  ShowAIFillPanel(aiFill);
  if (aiFill) PlaceAIFillPanel();

  PlaceAssistBar();
  // PlacePanel puts the tool panels and the assist bar at the bottom of the same view, so the bar
  // gives way when any tool panel is shown. It is not brought back here.
  if (curve || fill || rotate || crop || aiFill) ShowAssistBar(false);
  PreviewHost* main = m_host;
  m_dlgAssist.ShowSaturationButton(!(main && main->GetUiMode() == uimode::kCorrection));
  return 0;
}

LRESULT CDlg_ImgPreview::OnViewSelect(int index) {
  if (index < 0 || index > 2) return 0;
  m_nShowMode = index;
  DrawSelFrame(index == 0, index == 1, index == 2);
  if (PageView_IsCurving(GetActiveView())) ShowCurvePanel(false);
  return 0;
}

LRESULT CDlg_ImgPreview::OnViewDblClk(int index) {
  PreviewHost* main = m_host;
  if (!main || index < 0 || index > 2) return 0;
  if (!main->GetCurrentPagePath() || m_dlgAssist.m_bToolActive || main->GetUiMode() == uimode::kCorrection ||
      PageView_IsCurving(GetActiveView()) || PageCount() <= 0)
    return 0;
  // ToggleHalfFocus reads m_nShowMode to decide which half stays, so it has to be set before that
  // call.
  m_nShowMode = index;
  UpdateAssistFunctionButton(index);
  ToggleHalfFocus();
  return 0;
}

LRESULT CDlg_ImgPreview::OnViewPrevPage(int) {
  if (m_host) m_host->OnPrevPage();
  return 0;
}

LRESULT CDlg_ImgPreview::OnViewNextPage(int) {
  if (m_host) m_host->OnNextPage();
  return 0;
}
