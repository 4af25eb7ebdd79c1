// CScanDeskDlg: members, initialisation order and shut-down.
#include "app/ScanDeskDlg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include "settings/CDlg_LoadFilesSetting.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "jobs/CDlg_Export.h"
#include "jobs/WaittingCore.h"
#include "dialogbase/DialogFunctions.h"
#include "app/MainLayout.h"
#include "app/MainWindow.h"
#include "book/FrameForNode.h"
#include "capture/keys/HardwareKeyMessage.h"
#include "dialogbase/PrivateMessages.h"
#include "dialogbase/TextRules.h"
#include "controls/SkinImage.h"
#include "config/LanguageMode.h"
#include "imaging/CDlg_FlatPreview.h"
#include "imaging/CDlg_ImageMerge.h"
#include "ui/QtLanguage.h"
#include "win/messagebox.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

// Shows the application data's notices once the window is up.
constexpr UINT kMsgShowNotices = WM_APP + 1;

}  // namespace

// Base classes are built before members, so BookPanelActions and PagePassActions receive panels
// that are not constructed yet and may only keep the references. The same holds for the address of
// m_appData given to m_dlgTooltipBK, which is declared before it.
CScanDeskDlg::CScanDeskDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint),
      ui::MessageTarget(this),
      BookPanelActions(m_dlgTree, m_dlgFileList),
      PagePassActions(m_dlgPreview),
      m_hIcon(QString::fromStdString(controls::ResolveSkinPath(controls::SkinPath(u"logo.ico")))),
      m_btnClose(this, 1004),
      m_btnMin(this, 1003),
      m_btnMenu(this, 1002),
      m_btnMax(this, 1006),
      m_chkShowLeft(this, 1028),
      m_chkShowRight(this, 1027),
      m_lblTitle(this, 1005),
      m_btnScan(this, 1007),
      m_picLogo(this, 1008),
      m_lblScan(this, 1039),
      m_btnAssistMode(this, 1035),
      m_btnSource(this, 1023),
      m_btnPrev(this, 1009),
      m_btnNext(this, 1010),
      m_btnZoomIn(this, 1013),
      m_btnZoomOut(this, 1011),
      m_btnRedo(this, 1012),
      m_btnUndo(this, 1014),
      m_btnDelete(this, 1015),
      m_btnFit(this, 1018),
      m_btnActualSize(this, 1019),
      m_btnRotateLeft(this, 1021),
      m_btnRotateRight(this, 1022),
      m_btnSaveAs(this, 1016),
      m_btnCurve(this, 1024),
      m_btnCrop(this, 1026),
      m_btnPen(this, 1025),
      m_btnFreeRotate(this, 1029),
      m_btnAutoFlat(this, 1031),
      m_btnImageProcess(this, 1033),
      m_btnOcr(this, 1032),
      m_btnPrint(this, 1034),
      m_btnTreeSwitch(this, 1020),
      m_dlgTooltipBK(this, &m_appData),
      m_btnCameraSwitch(this, 1030),
      m_lblClrColor(this, 1017),
      m_lblClrGray(this, 1079),
      m_lblClrBw(this, 1080),
      m_lblClrRemoveBg(this, 1081),
      m_lblClrSeal(this, 1082),
      m_lblCorrection(this, 1040),
      m_lblImageProcess(this, 1041),
      m_dlgOnlineOcr(this) {
  // Red, green and blue are equal in these values (70, 100 and 255), so the channel order of the
  // colour value makes no difference.
  m_brDark = QBrush(ui::ColorFromRef(0x464646));
  m_brMid = QBrush(ui::ColorFromRef(0x646464));
  m_brWhite = QBrush(ui::ColorFromRef(0xFFFFFF));
  // With these two attributes Qt no longer clears the background, so paintEvent must cover the
  // whole window or old pixels stay visible.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, mouseMoveEvent would arrive only while a button is held.
  setMouseTracking(true);
  resize(mainlayout::kRestoreWidth, mainlayout::kRestoreHeight);
  ConnectSelection();
  // The panels on role interfaces work for this window.
  m_dlgPreview.SetHost(this);
  m_dlgBatch.SetHost(this);
  m_dlgSaturation.SetHost(this, &m_dlgPreview);
  m_dlgWaterMark.SetHost(this, &m_dlgPreview);
  m_dlgFillHole.SetHost(this, &m_dlgPreview);
  m_dlgTree.SetHost(this);
  m_dlgFileList.SetHosts(*this, *this);
  m_dlgCameraSetting.SetHost(this);
  m_dlgAutoScan.SetHost(this);
  m_dlgScanOperator.SetHost(this);
  m_dlgCamera.SetHost(this);
  // The scale panel knows only this callback, not the camera panel. m_dlgCameraScale is declared
  // after m_dlgCamera and so is destroyed first.
  m_dlgCameraScale.SetZoomTarget([this](double zoom) { m_dlgCamera.SetZoomFromSlider(zoom); });

  // The template: hidden controls stay hidden for the whole run.
  for (QWidget* hidden : std::initializer_list<QWidget*>{
           &m_btnMax, &m_chkShowLeft, &m_chkShowRight, &m_btnSource, &m_btnZoomIn, &m_btnZoomOut,
           &m_btnRedo, &m_btnUndo, &m_btnDelete, &m_btnSaveAs, &m_btnAutoFlat, &m_btnCameraSwitch})
    hidden->hide();
  // Template sizes of the controls the layout keeps the size of.
  m_picLogo.setGeometry(12, 10, 24, 24);
  // OnInitDialog later moves the title to the logo's width plus 15; with the 24-pixel logo that is
  // x = 39, and y stays 0.
  m_lblTitle.setGeometry(40, 0, 420, 45);
  for (int i = 0; i < 5; ++i) ColorModeLabel(i)->resize(180, 24);
  m_chkShowLeft.resize(60, 20);
  m_chkShowRight.resize(60, 20);
}

// Keep the order of these calls, since it is the order in which the followers are attached. The
// subscriptions are held in members and therefore last as long as the window.
void CScanDeskDlg::ConnectSelection() {
  // The tree chooses the node, with a book's first page. The frame leaves
  // the old node first; the page list follows, then the preview and the
  // tool panels, and the frame shows the new node last.
  m_frameLeavesNode = book::FrameLeavesNode(m_selection, m_dlgPreview, *this);
  m_dlgTree.SetSelection(&m_selection);
  m_dlgFileList.SetSelection(&m_selection);
  m_dlgPreview.ObserveSelection(m_selection);
  // A page shown afresh resets the open colour panel and redraws the watermark.
  m_toolPanelsFollowSelection = m_selection.Observe([this](const book::PageSelection& s, book::SelectionChange change) {
    // Changes that do not show a page afresh leave the tool panels as they are.
    if (!book::ShowsPageAfresh(s, change)) return;
    m_dlgSaturation.OnPageChanged();
    m_dlgWaterMark.ApplyWatermark();
  });
  m_frameShowsNode = book::FrameShowsNode(m_selection, m_dlgPreview, *this, *this);
}

// The text source points into m_appData, which is destroyed right after this body. The comparison
// leaves a source set by someone else in place.
CScanDeskDlg::~CScanDeskDlg() {
  if (UiTextSource() == &m_appData) SetUiTextSource(nullptr);
}

// Initialisation is complete before the modal loop begins. If OnInitDialog was already called on
// its own, the call here returns at once.
int CScanDeskDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CScanDeskDlg::EnsureSingleInstance() { m_instanceGuard.Check(this); }

void CScanDeskDlg::RemoveInstanceMark() { m_instanceGuard.Remove(); }

// Appends the slash only where it is missing: "/opt/scan" becomes "/opt/scan/", while "/opt/scan/"
// is kept. An empty folder becomes "/".
void CScanDeskDlg::StoreProgramFolder() {
  m_strProgramFolder = win::Utf8ToUtf16(win::ProgramFolder());
  if (m_strProgramFolder.empty() || m_strProgramFolder.back() != u'/') m_strProgramFolder.push_back(u'/');
}

// The configuration has to be opened first, because the product title and Qt's own language are
// both chosen from the language mode it holds.
void CScanDeskDlg::LoadConfig() {
  m_appData.Open(win::ResolveWritableProgramPath("Config.xml"));
  m_appData.UiTexts().Set(UiTextId::MainDialog_Caption, text::ProductTitle(m_appData.GetLanguageMode()));
  ui::SetQtLanguage(m_appData.GetLanguageMode() == kChineseLanguageMode,
                    QString::fromStdString(win::ProgramFolder()));
}

// Needs LoadConfig to have run, as the log switch comes from the settings: a value that parses to
// 0 turns the log off, another number turns it on.
void CScanDeskDlg::OpenLog() {
  m_log.SetEnabled(win::ParseInt(m_appData.Settings().Log) != 0);
  m_log.SetPath(u"vellox.log");
}

// Runs after OpenLog, so that problems found in the key settings reach the log. They do not stop
// the start: each is logged and the monitors are started with the settings as loaded.
void CScanDeskDlg::StartDeviceMonitors() {
  std::vector<std::string> problems;
  m_keySettings = hwkeys::LoadHardwareKeySettings(hwkeys::HardwareKeySettingsPath(), &problems);
  for (const std::string& problem : problems) m_log.Printf(L"%s", win::Utf8ToUtf16(problem));
  m_hidKeys.Start(GetSafeHwnd(), m_keySettings.keyProductId, m_keySettings.keyVendorId);
  // The camera list and the unit GUID are set before Start.
  m_cameraButton.SetCameraList(m_keySettings.buttonCameras);
  m_cameraButton.SetUnitGuid(m_keySettings.buttonUnitGuid);
  m_cameraButton.Start(GetSafeHwnd());
  m_btnSense.Open(GetSafeHwnd());
}

void CScanDeskDlg::StopDeviceMonitors() {
  m_hidKeys.Stop();
  m_cameraButton.Stop();
  m_btnSense.Close();
}

// Brings the window up in dependent steps: configuration, log, device monitors, then skin, panels
// and their layout. Each panel is created before the layout call that places it. A repeated call
// does nothing and returns TRUE.
BOOL CScanDeskDlg::OnInitDialog() {
  if (initialised_) return TRUE;
  // Set before the work begins, so a call arriving during initialisation also returns early.
  initialised_ = true;
  setWindowIcon(m_hIcon);
  // The instance check comes before the configuration is opened and the devices are started.
  EnsureSingleInstance();
  StoreProgramFolder();
  LoadConfig();
  OpenLog();
  InitToolTips();
  StartDeviceMonitors();

  InitWindowPlacement();
  LayoutTitleButtons();
  ApplyRoundCorners(this);
  PaintBackground();
  ApplySkin();

  m_dlgFileList.Create(this);
  m_dlgFileList.show();
  m_dlgTree.Create(this);
  m_dlgTree.show();
  m_dlgPreview.Create(this);
  m_dlgPreview.show();
  LayoutTreePanel();
  LayoutPageListPanel();
  LayoutPreviewPanel();

  m_dlgCamera.Create(this);
  m_dlgCameraSetting.Create(this);
  m_dlgCameraScale.Create(this);
  LayoutCameraView();

  m_dlgTooltipBK.Create();
  LayoutStartScanTip();

  ApplyTitleTexts();
  PlaceCameraSwitch();

  m_dlgScanOperator.Create(this);
  m_dlgSaturation.Create(this);
  m_dlgWaterMark.Create(this);
  m_dlgFillHole.Create(this);

  m_dlgBatch.Create(this);
  LayoutBatchPanel();
  m_dlgBatch.show();
  m_dlgCropParam.Create(this);
  m_dlgAutoScan.Create(this);
  PlaceAutoScanPanel();

  ShowSideButtons(false);

  // The logo keeps its size; the title follows it.
  m_lblTitle.move(m_picLogo.width() + 15, m_lblTitle.y());
  LayoutBatchPanel();

  // Posted rather than called, because the notices and the busy job are modal and would hold up
  // this method before exec() starts the window's loop.
  PostMessage(kMsgShowNotices);
  return TRUE;
}

void CScanDeskDlg::ShowNotices() {
  for (const std::u16string& notice : m_appData.TakeNotices()) {
    // Logged before the box opens, so the text is on record while the operator has yet to answer.
    m_log.Printf(L"%s", notice);
    dialogs::ShowMessage(this, m_appData.UiTexts()[UiTextId::MessageBox_Warning], notice, false, true);
  }
}

// Returns without opening the busy dialog when the output folder holds no unfinished pages.
// Otherwise the selected node is shown again after the job, since its pages may have changed.
void CScanDeskDlg::ReprocessUnfinishedPages() {
  if (!WaittingCore::HasUnfinishedPages(m_appData, m_appData.GetOutputDir())) return;
  RunBusyJob({12, 1, 1, 0, 0, 0});
  m_dlgTree.ShowSelectedNode();
}

// Shared end of the WM_CLOSE message and Qt's close event; closing_ makes a second arrival return
// at once. The monitors stop first, so hardware keys no longer feed a window that is shutting
// down.
void CScanDeskDlg::OnClose() {
  if (closing_) return;
  closing_ = true;
  StopDeviceMonitors();
  RemoveInstanceMark();
  m_dlgCamera.StopAutoTurn();
  m_dlgTooltipBK.ShowWithTip(false);
  // Uses done() because reject() and accept() are overridden to do nothing and would leave the
  // modal loop running.
  done(IDCANCEL);
}

// Receives the window's messages and passes each to its handler. For WM_COMMAND the control's ID
// is in the low word of wParam. Messages without a case are ignored and give 0.
LRESULT CScanDeskDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      OnClose();
      return 0;
    case WM_KEY_SCAN:
      return OnKeyScan(wParam, lParam);
    case WM_GRAB_STILL:
      return OnGrabStill(wParam, lParam);
    case WM_KEY_RECORD_START:
      return OnKeyRecordStart(wParam, lParam);
    case WM_KEY_RECORD_STOP:
      return OnKeyRecordStop(wParam, lParam);
    case WM_KEY_ZOOM_IN:
      return OnKeyZoomIn(wParam, lParam);
    case WM_KEY_ZOOM_OUT:
      return OnKeyZoomOut(wParam, lParam);
    case hwkeys::WM_HARDWARE_KEY:
      return OnHardwareKey(wParam, lParam);
    case kMsgShowNotices:
      // The notices come first, so the operator has answered them before the busy dialog for
      // unfinished pages opens.
      ShowNotices();
      ReprocessUnfinishedPages();
      return 0;
    default:
      return 0;
  }
}

void CScanDeskDlg::keyPressEvent(QKeyEvent* e) {
  // Enter and Esc have empty handlers: they never end the window.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    // Accepted here instead of passed on, since QDialog would treat Enter as a click on the
    // default button and Esc as reject().
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void CScanDeskDlg::closeEvent(QCloseEvent* e) {
  // The system menu and Alt+F4 close at once, through OnClose.
  e->ignore();
  // The event is ignored so that Qt does not close the window itself; OnClose ends the modal run
  // through done(). QDialog's own handler would call reject(), which is empty here.
  OnClose();
}

void CScanDeskDlg::OnCameraSwitch(int target) {
  // Zero means the camera view is showing, so a picture is requested for the target. In preview
  // mode the call only switches the view and takes no picture.
  if (m_bPreviewMode == 0) {
    m_dlgCamera.RequestCapture(target);
    return;
  }
  // The view switch clears the preview, or tells that no camera is present.
  OnToggleCameraView();
}

DockedTool* CScanDeskDlg::SidePanel(SideTool tool) {
  switch (tool) {
    case SideTool::kSaturation: return &m_dlgSaturation;
    case SideTool::kWaterMark: return &m_dlgWaterMark;
    case SideTool::kFillHole: return &m_dlgFillHole;
  }
  // Reached only for a value outside the enumeration, so callers working with cast values must
  // expect null.
  return nullptr;
}

// The page list's closing of the open side panels (through their cancel
// commands) and its import and export settings.
void CScanDeskDlg::CloseSidePanels() {
  // Closed panels are skipped, so their cancel commands do not run without an edit being open.
  for (DockedTool* panel : std::initializer_list<DockedTool*>{&m_dlgWaterMark, &m_dlgSaturation, &m_dlgFillHole})
    if (panel->IsOpen()) panel->Cancel();
}

void CScanDeskDlg::ShowImportSettings() {
  CDlg_LoadFilesSetting dialog(*this);
  dialog.DoModal();
}

void CScanDeskDlg::ShowExportSettings() {
  CDlg_Export dialog(this);
  dialog.DoModal();
}

// The capture tool bar's flatten preview and two-image merge.
void CScanDeskDlg::OpenFlatPreview(const std::u16string& source, const std::u16string& left,
                                   const std::u16string& right) {
  // The paths must be set before DoModal, which returns only once the dialog has closed. The
  // dialog lives on the stack, so nothing may keep a pointer to it afterwards.
  CDlg_FlatPreview preview(this, &m_dlgPreview, this);
  preview.m_strSourcePath = source;
  preview.m_strLeftPath = left;
  preview.m_strRightPath = right;
  preview.DoModal();
}

void CScanDeskDlg::OpenImageMerge(const std::u16string& left, const std::u16string& right) {
  CDlg_ImageMerge merge(this, nullptr);
  // The left image becomes the first and the right image the second, so swapping the arguments
  // swaps their roles in the merge.
  merge.m_strFirstImage = left;
  merge.m_strSecondImage = right;
  merge.DoModal();
}
