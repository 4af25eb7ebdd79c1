// CScanDeskDlg: the main window of the scanner program and the owner of
// everything that lives for the whole run: every panel, the application
// data (settings, UI texts, book tree), the log, the hardware-key monitors,
// the hover texts and the shared brushes. The panels reach it through the
// role interfaces (roles/) it implements, which it hands them.
//
// Its concerns lie in one file each: members, start-up and shut-down
// (ScanDeskDlg.cpp), layout and skin (ScanDeskDlgLayout.cpp), commands and
// UI modes (ScanDeskDlgCommands.cpp), messages, main menu and help
// (ScanDeskDlgMessages.cpp), and the page commands
// (ScanDeskDlgPageCommands.cpp).
#pragma once

#include <QBrush>
#include <QDialog>
#include <QIcon>
#include <string>

#include "app/CDlg_Tooltip.h"
#include "dialogbase/LogWriter.h"
#include "app/MainWindow.h"
#include "app/SingleInstanceGuard.h"
#include "app/ToolTipCtrl.h"
#include "dialogbase/UiMode.h"
#include "book/BookPanelActions.h"
#include "book/BookPanels.h"
#include "book/CDlg_FileList.h"
#include "book/CDlg_ImgPreview.h"
#include "book/CDlg_tree.h"
#include "book/PagePassActions.h"
#include "book/PageSelection.h"
#include "capture/BtnSenseClient.h"
#include "capture/CDlg_AutoScanPage.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraScale.h"
#include "capture/CDlg_CameraSetting.h"
#include "capture/CDlg_ScanOperator.h"
#include "capture/CameraButtonMonitor.h"
#include "capture/HidKeyMonitor.h"
#include "config/CAppData.h"
#include "controls/FButton.h"
#include "controls/FMemDC.h"
#include "controls/FPictureCtrl.h"
#include "controls/FRadioButton.h"
#include "controls/FStatic.h"
#include "imaging/CDlg_BatchProcess.h"
#include "imaging/CDlg_CropParamSetting.h"
#include "imaging/CDlg_FillHole.h"
#include "imaging/CDlg_SaturationContrastSharpen.h"
#include "imaging/CDlg_WaterMark.h"
#include "jobs/CTQOnlineOcr.h"
#include "jobs/VxocrClient.h"
#include "ui/message.h"

class CScanDeskDlg : public QDialog,
                     public ui::MessageTarget,
                     public MainWindow,
                     public BookPanelActions,
                     public PagePassActions {
 public:
  static constexpr int IDD = 102;
  explicit CScanDeskDlg(QWidget* parent = nullptr);
  ~CScanDeskDlg() override;

  // Initialises the window and runs it modally until it closes.
  int DoModal();
  // The initialisation on its own (tests drive the window without a loop).
  BOOL OnInitDialog();
  // Closes the program: monitors stopped, instance mark removed, the
  // automatic page turn told to stop, the modal run ended.
  void OnClose();

  // --- Start-up steps (members, start-up and shut-down) ----------------------
  void EnsureSingleInstance();
  void RemoveInstanceMark();
  // Hands the shared page selection to the panels that change or follow it.
  void ConnectSelection();
  void StoreProgramFolder();
  void LoadConfig() override;
  void OpenLog();
  void StartDeviceMonitors();
  void StopDeviceMonitors();

  // --- Layout and skin ------------------------------------------------------
  void InitWindowPlacement();
  void UpdateResizeGrip(QPoint cursor);
  void PaintBackground();
  RECT GetOperatorPanelRect() const;
  void SetToolbarState(int noPanelBackground) override;
  void ApplySkin();
  void SetStartScanImages(bool scanImage);
  void SetManualFlatButtonImages() override;
  void SetAdjustAfterFlatButtonImages() override;
  // The switch's images for a shown (expanded) or hidden (collapsed) tree.
  void SetSwitchButtonImages(bool treeShown) override;
  // The camera/browse switch's images for the view now shown.
  void SetCameraSwitchImages();
  void InitColorModeLabels();
  // Creating form: the hover texts of every button; updating form: the
  // texts again, then the panels register theirs anew.
  void InitToolTips(bool updating = false) override;
  void AddToolTip(QWidget* control, const std::u16string& text) override;
  void UpdateToolTipText(QWidget* control, const std::u16string& text) override;
  void LayoutTitleButtons();
  void LayoutToolbar();
  void LayoutSideButtons();
  void LayoutColorModeLabels();
  void LayoutTreePanel();
  void LayoutPageListPanel() override;
  RECT CalcCenterRect() const override;
  void LayoutPreviewPanel() override;
  void LayoutCameraView();
  void LayoutCaptureToolbar();
  void PlaceAutoScanPanel();
  void LayoutStartScanTip();
  void LayoutBatchPanel();
  void PlaceCameraSwitch();
  void OnMove();
  void OnToggleTree();
  void ShowEditButtons(bool show) override;
  void ShowSideButtons(bool show) override;
  void CollapseTreeForCamera();
  void RestoreTreeAfterCamera();

  // --- Commands and UI modes -------------------------------------------------
  void OnCommand(int id);
  void OnMainMenu();
  void OnBack() override;
  void ConfirmExit();
  void OnScan();
  void OnStartScan() { OnScan(); }
  bool EnsureBookSelected();
  bool ShowCameraView();
  void ShowPreviewView();
  void OnToggleCameraView();
  void OnAssistMode() { EnterAssistMode(); }
  void OnCorrectionLabel();
  void EnterAssistMode();
  void ExitAssistMode();
  void UpdateAssistTitle();

  // --- Messages, main menu and help documents -------------------------------
  LRESULT OnKeyScan(WPARAM, LPARAM);
  LRESULT OnGrabStill(WPARAM, LPARAM);
  LRESULT OnKeyRecordStart(WPARAM, LPARAM);
  LRESULT OnKeyRecordStop(WPARAM, LPARAM);
  LRESULT OnKeyZoomIn(WPARAM, LPARAM);
  LRESULT OnKeyZoomOut(WPARAM, LPARAM);
  // A key of the hardware key table, run through the frame's key target.
  LRESULT OnHardwareKey(WPARAM, LPARAM);
  // True when the event (an arrow key for this window) was consumed.
  bool PreTranslateMessage(QObject* receiver, QEvent* event);
  void OnOptions();
  void OnShowAttention() override;
  void OnHelpDocument();
  void OnAbout();
  void ApplyTitleTexts() override;

  // --- Page commands --------------------------------------------------------
  bool HasCurrentPageFile() const;
  void OnPrevPage() override;
  void OnNextPage() override;
  void OnFitView();
  void OnActualSize();
  void OnRotateLeft();
  void OnRotateRight();
  void OnCurveTool() override;
  void OnPenTool() override;
  void OnCropTool() override;
  void OnRotateTool() override;
  void OnAutoFlat();
  void OnOcr();
  void OnImageProcessing();
  void OnPrint();
  void OnColorMode(int control);
  void FlattenCurrentPage();
  void ClearColorModeHighlight();
  void HighlightColorMode(int colorCode) override;
  void UpdateCorrectionButton(int scanPaperType) override;
  bool CommitPreviewEdit(int view) override;
  void OnShowSource(int view) override;
  bool GetCurrentPagePath() const override { return HasCurrentPageFile(); }
  void EnterCaptureView() override;
  void ExitCaptureView() override;
  int GetUiMode() const override { return m_nUiMode; }
  void SetUiMode(int mode) override { m_nUiMode = mode; }
  void SetHalfFocus(bool on) override { m_bHalfFocus = on ? 1 : 0; }
  void SetSideToolsShown(bool shown) override { m_bSideToolsShown = shown ? 1 : 0; }
  const ScanOptions* ScanChoices() override { return &m_dlgCameraSetting; }
  LogWriter* Log() override { return &m_log; }
  // The busy dialog, modal over the window, for the panels' jobs.
  int RunBusyJob(const BusyJob& job) override;

  // --- MainWindow ------------------------------------------------------------
  QWidget* Window() override { return this; }
  CAppData& AppData() { return m_appData; }
  StoreBooks& Store() override { return m_appData; }
  AppSettings& Settings() override { return m_appData.Settings(); }
  const UiTextTable& UiTexts() override { return m_appData.UiTexts(); }
  std::u16string BooksFolder() override { return m_appData.GetOutputDir(); }
  DockedTool* SidePanel(SideTool tool) override;
  void ApplySaturationToPreview() override { m_dlgSaturation.ApplyToPreview(); }
  bool IsPreviewMode() const override { return m_bPreviewMode != 0; }
  void ShowScanButtons(bool show) override;
  void ShowCapturePanels(bool show) override;
  void SetTreeWidth(int width) override { m_nTreeWidth = width; }
  void FrameFirstPage() override { bookpanels::FrameFirstPage(m_dlgPreview); }
  void ConfirmSaveViews() override { bookpanels::ConfirmSaveViews(m_dlgPreview); }
  void EmptyViews(bool single, bool left, bool right) override {
    bookpanels::EmptyViews(m_dlgPreview, single, left, right);
  }
  void ClearViewFrames() override { bookpanels::ClearViewFrames(m_dlgPreview); }
  bool ReleaseShownHalves() override { return bookpanels::ReleaseShownHalves(m_dlgPreview); }
  // The page list for 0..3, the capture tool bar for 4 and 5.
  HWND CaptureReceiver(int target) override;
  // The busy dialog's jobs and the export dialogs.
  int FilePicture(const QImage& image, BookNode* node, const std::u16string& folder,
                  const std::u16string& bookName) override {
    return bookpanels::FilePicture(m_dlgFileList, image, node, folder, bookName);
  }
  void RefreshPageList() override { bookpanels::RefreshPageList(m_dlgFileList); }
  void SelectListItem(int index) override { bookpanels::SelectListItem(m_dlgFileList, index); }
  void DisableExportButtons(bool disable) override { bookpanels::DisableExportButtons(m_dlgFileList, disable); }
  void ShowHalves(const std::u16string& left, const std::u16string& right) override {
    bookpanels::ShowHalves(m_dlgPreview, left, right);
  }
  void ShowPageViews() override { bookpanels::ShowPageViews(m_dlgPreview); }
  int ActiveView(std::u16string* path) override { return bookpanels::ActiveView(m_dlgPreview, path); }
  void FrameSingleView() override { bookpanels::FrameSingleView(m_dlgPreview); }
  CaptureTools* CaptureToolbar() override { return &m_dlgScanOperator; }
  int MergeStep() const override { return m_nMergeStep; }
  void SetCameraButtonBusy(bool busy) override { m_cameraButton.SetBusy(busy); }
  void WriteLog(const std::u16string& line) override { m_log.Printf(L"%s", line); }
  CameraControls* Camera() override { return &m_dlgCamera; }
  CaptureCamera* CapturingCamera() override { return &m_dlgCamera; }
  CaptureChoices* CaptureSettings() override { return &m_dlgCameraSetting; }
  // The camera for the page list's intake, the page jobs and the deskew
  // animation.
  QImage TakeCapture(WPARAM token) override { return m_dlgCamera.TakeCapture(token); }
  void EndCapture() override { m_dlgCamera.EndCapture(); }
  void SetSecondScreenBusy(bool busy) override { m_dlgCamera.SetSecondScreenBusy(busy); }
  void SetCameraFocusAuto(bool on) override { m_dlgCamera.SetFocusAuto(on); }
  QWidget* CameraView() override { return &m_dlgCamera; }
  RECT CameraPictureRect() const override { return m_dlgCamera.DisplayRect(); }
  void SetPageNamePrefix(const std::u16string& prefix) override;
  void ReleaseBookTree() override;
  void ReloadBookTree() override;
  void LoadScanSettings() override { m_dlgCameraSetting.LoadScanSettings(); }
  void LoadFlatOptions() override { m_dlgScanOperator.LoadFlatOptions(); }
  void ImportFiles() override { m_dlgFileList.ImportFiles(); }
  // --- Edit tool panels (assist bar, fill hole, adjustments, watermark) -----
  void ShowBatchPanel(bool show) override { m_dlgBatch.setVisible(show); }
  void ShowToolControls(bool show) override {
    for (QWidget* w : std::initializer_list<QWidget*>{&m_btnScan, &m_lblScan, &m_btnAssistMode, &m_btnImageProcess,
                                                      &m_lblImageProcess, &m_lblCorrection})
      w->setVisible(show);
  }
  RECT PageListRect() const override {
    const QRect r = m_dlgFileList.geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  }
  // The busy dialog's close button stops the OCR add-on through it.
  VxocrClient* OcrAddOn() override { return &m_vxocr; }
  int UiMode() const override { return m_nUiMode; }
  void UpdatePanelTexts() override;
  void SetFirstUse(bool firstUse) override { m_bFirstUse = firstUse ? 1 : 0; }
  // The curves bar, the flatten preview and the image merge.
  void ShowCaptureControls() override { ExitAssistMode(); }
  int CameraModelNumber() const override { return m_dlgCamera.GetCameraModel(); }
  void SetImageMergeFlag(bool on) override { m_bImageMergeFlag = on ? 1 : 0; }
  void SetMergeBusy(bool busy) override { m_bMergeBusy = busy ? 1 : 0; }
  bool ImageMergeFlag() const override { return m_bImageMergeFlag != 0; }
  BYTE m_bImageMergeFlag = 0;
  // The page list's capture intake.
  void OnCameraSwitch(int target) override;
  void ShowPagePreview() override { ShowPreviewView(); }
  void CloseSidePanels() override;
  void ShowImportSettings() override;
  void ShowExportSettings() override;
  // The capture panels' calls.
  HWND MessageWindow() override { return GetSafeHwnd(); }
  HWND AutoScanWindow() override { return m_dlgAutoScan.GetSafeHwnd(); }
  void FollowCameraZoom(double zoom) override { m_dlgCameraScale.SetZoom(zoom); }
  void ShowCameraModelControls(bool watermarkOptional, bool fillHole) override;
  bool HasCheckedPages() override { return !m_dlgFileList.List().NoItemChecked(); }
  void SetMergeCaptureCount(int count) override { m_nMergeStep = count; }
  void LayoutAutoScanPanel() override { PlaceAutoScanPanel(); }
  void ShowAutoScanPanel() override {
    PlaceAutoScanPanel();
    m_dlgAutoScan.show();
  }
  void LayoutCameraScale() override { LayoutCameraView(); }
  void OnToggleEditMode() override { OnToggleCameraView(); }
  void EmptyPageViews() override;
  void ReturnToCurrentPage() override;
  void SetRecordToggle(bool recording) override { m_cameraButton.SetRecordToggle(recording ? 1 : 0); }
  bool DeskewAndCropFile(const std::u16string& path) override {
    m_dlgFileList.DeskewAndCrop(path);
    return true;
  }
  void OpenFlatPreview(const std::u16string& source, const std::u16string& left,
                       const std::u16string& right) override;
  void OpenImageMerge(const std::u16string& left, const std::u16string& right) override;

  // The program folder with a trailing '/'.
  const std::u16string& ProgramFolder() const { return m_strProgramFolder; }

  // --- Members, in construction order ----------------------------------------
  QIcon m_hIcon;
  SingleInstanceGuard m_instanceGuard;
  controls::FMemDC m_memDC{false};
  std::u16string m_strProgramFolder;
  controls::FButton m_btnClose, m_btnMin, m_btnMenu, m_btnMax;
  controls::FCheckBox m_chkShowLeft, m_chkShowRight;
  BYTE m_bMaximised = 0;
  RECT m_rcRestore{};
  int m_nGripHit = 0;
  controls::FStatic m_lblTitle;
  controls::FButton m_btnScan;
  // The chosen node, book and page: the tree and the page list change it,
  // the preview, the tool panels and the frame follow it (declared before
  // them, so it outlives them).
  book::PageSelection m_selection;
  CDlg_tree m_dlgTree;
  CDlg_FileList m_dlgFileList;
  controls::FPictureCtrl m_picLogo;
  controls::FStatic m_lblScan;
  controls::FButton m_btnAssistMode, m_btnSource, m_btnPrev, m_btnNext, m_btnZoomIn, m_btnZoomOut,
      m_btnRedo, m_btnUndo, m_btnDelete, m_btnFit, m_btnActualSize, m_btnRotateLeft,
      m_btnRotateRight, m_btnSaveAs, m_btnCurve, m_btnCrop, m_btnPen, m_btnFreeRotate,
      m_btnAutoFlat, m_btnImageProcess, m_btnOcr, m_btnPrint, m_btnTreeSwitch;
  int m_bTreeCollapsed = 0;
  int m_nTreeWidth = 270;
  int m_bPreviewMode = 1;
  CDlg_ImgPreview m_dlgPreview;
  CDlg_Camera m_dlgCamera;
  CDlg_CameraSetting m_dlgCameraSetting;
  CDlg_SaturationContrastSharpen m_dlgSaturation;
  CDlg_WaterMark m_dlgWaterMark;
  book::PageSelection::Subscription m_toolPanelsFollowSelection;
  // The frame leaves the old node before the panels take a new one and
  // shows the new one after them.
  book::PageSelection::Subscription m_frameLeavesNode, m_frameShowsNode;
  CDlg_FillHole m_dlgFillHole;
  CDlg_BatchProcess m_dlgBatch;
  CDlg_CropParamSetting m_dlgCropParam;
  CDlg_TooltipBK m_dlgTooltipBK;
  CAppData m_appData;
  BYTE m_bNoPanelBackground = 0;
  ToolTipCtrl m_toolTip;
  HidKeyMonitor m_hidKeys;
  CameraButtonMonitor m_cameraButton;
  controls::FButton m_btnCameraSwitch;
  CDlg_ScanOperator m_dlgScanOperator;
  CDlg_AutoScanPage m_dlgAutoScan;
  BYTE m_bSideToolsShown = 0;
  QBrush m_brDark, m_brMid, m_brWhite;  // 0x464646, 0x646464, 0xFFFFFF
  LogWriter m_log;
  VxocrClient m_vxocr{&m_log};
  BYTE m_bHalfFocus = 0;
  controls::FStatic_ColorMode m_lblClrColor, m_lblClrGray, m_lblClrBw, m_lblClrRemoveBg, m_lblClrSeal;
  int m_nUiMode = uimode::kBrowsing;
  controls::FStatic m_lblCorrection, m_lblImageProcess;
  BYTE m_bMergeBusy = 0;
  int m_nMergeStep = 0;
  CDlg_CameraScale m_dlgCameraScale;
  BYTE m_bFirstUse = 1;
  BtnSenseClient m_btnSense;
  // The hardware keys' settings, read when the monitors start.
  hwkeys::HardwareKeySettings m_keySettings;
  CTQOnlineOcr m_dlgOnlineOcr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override {}
  void accept() override {}

 private:
  // The five colour-mode labels in label order.
  controls::FStatic_ColorMode* ColorModeLabel(int index);
  // Re-lays everything out at the window's current size.
  void LayoutAll();
  void ShowNotices();
  // At start: pages a kill left in processing are processed again.
  void ReprocessUnfinishedPages();
  bool initialised_ = false;
  bool closing_ = false;
};

