// How the windows not yet on role interfaces (roles/) reach the main window:
// the abstract MainWindow below, the union of those roles and the calls not
// yet split into one, which the main dialog implements and tests replace
// with a fake; a few still take the main dialog itself from GetMainDlg().
#pragma once

#include <string>

#include "roles/SettingsHost.h"
#include "win/types.h"

class CAppData;
class CDlg_AutoScanPage;
class CDlg_CameraScale;
class CDlg_CameraSetting;
class CDlg_ScanOperator;
class CDlg_Camera;
class CDlg_FileList;
class CDlg_FillHole;
class CDlg_ImgPreview;
class CDlg_SaturationContrastSharpen;
class CDlg_WaterMark;
class CDlg_tree;
class CScanDeskDlg;
class LogWriter;
class QWidget;
class UiTextTable;
class VxocrClient;

class MainWindow : public SettingsHost {
 public:
  ~MainWindow() override;

  // The window itself, parent of the boxes panels open.
  virtual QWidget* Window() = 0;
  // Panels of the main window; the two edit tool panels may be missing.
  virtual CDlg_tree& BookTree() = 0;
  virtual CDlg_FileList& PageList() = 0;
  virtual CDlg_ImgPreview& Preview() = 0;
  virtual CDlg_SaturationContrastSharpen* SaturationPanel() { return nullptr; }
  virtual CDlg_WaterMark* WaterMarkPanel() { return nullptr; }

  // A window without the frame's controls below does nothing for them.
  // Page buttons and colour-mode labels (they stay hidden while no page is
  // listed), the side tool buttons, the tool bar state (1 while no page is
  // shown), the scan buttons 1007 and 1039, and the camera view's panels.
  virtual void HighlightColorMode(int colorCode) {}
  virtual void UpdateCorrectionButton(int scanPaperType) {}
  virtual void ShowEditButtons(bool show) {}
  virtual void ShowSideButtons(bool show) {}
  virtual void SetToolbarState(int state) {}
  virtual void ShowScanButtons(bool show) {}
  virtual void ShowCapturePanels(bool show) {}
  virtual void OnPrevPage() {}
  virtual void OnNextPage() {}

  // Layout of the centre and the left panel.
  virtual void LayoutPageListPanel() {}
  virtual void LayoutPreviewPanel() {}
  virtual RECT CalcCenterRect() const { return {}; }
  virtual void SetSwitchButtonImages(bool treeShown) {}
  // The left panel's width, kept while it is wider than 200 pixels.
  virtual void SetTreeWidth(int width) {}

  // Hover texts of controls on panels.
  virtual void AddToolTip(QWidget* control, const std::u16string& text) {}
  virtual void UpdateToolTipText(QWidget* control, const std::u16string& text) {}

  // --- What the page preview uses ---------------------------------------------
  // The UI mode word (app/UiMode.h), the half-focus flag and the assist
  // bar's shown state.
  virtual int GetUiMode() const { return 0; }
  virtual void SetUiMode(int mode) {}
  virtual void SetHalfFocus(bool on) {}
  virtual void SetSideToolsShown(bool shown) {}
  // Leaving and coming back from one half shown alone.
  virtual void EnterCaptureView() {}
  virtual void ExitCaptureView() {}
  // The active view's remembered file exists.
  virtual bool GetCurrentPagePath() const { return false; }
  // Stores the view's edited image into the current page; true only when it
  // was saved (the view's unsaved flag is cleared then, and only then).
  virtual bool CommitPreviewEdit(int view) { return false; }
  // The view shows its source image again, its edits dropped.
  virtual void OnShowSource(int view) {}
  virtual void OnShowAttention() {}
  virtual void SetManualFlatButtonImages() {}
  virtual void SetAdjustAfterFlatButtonImages() {}
  // The scan settings panel; may be null.
  virtual CDlg_CameraSetting* ScanSettings() { return nullptr; }
  // The diagnostic log; may be null.
  virtual LogWriter* Log() { return nullptr; }
  // What the camera panel reaches. The window a capture of `target` is
  // posted to: the page list for 0..3, the capture tool bar for 4 and 5
  // (null when there is none).
  virtual HWND CaptureReceiver(int target);
  virtual CDlg_ScanOperator* CaptureToolbar() { return nullptr; }
  // 1 once the two-image merge holds its first image.
  virtual int MergeStep() const { return 0; }
  // The camera button's busy flag, set while a still grab's capture is on
  // its way to the page list.
  virtual void SetCameraButtonBusy(bool busy) {}
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) {}
  // The camera panel; null when there is none.
  virtual CDlg_Camera* CameraPanel();

  // --- What the edit tool panels use (CDlg_Assist, CDlg_AIFill, CDlg_Crop,
  // CDlg_Rotate, CDlg_PenFill, CDlg_FillHole, CDlg_SaturationContrastSharpen,
  // CDlg_WaterMark); a window without them does nothing ---
  // The tool commands 1024 (curve), 1025 (pen), 1026 (crop), 1029 (rotate).
  virtual void OnCurveTool() {}
  virtual void OnPenTool() {}
  virtual void OnCropTool() {}
  virtual void OnRotateTool() {}
  // The batch menu panel shown or hidden.
  virtual void ShowBatchPanel(bool show) {}
  // Buttons 1007, 1033, 1035 and labels 1039, 1040, 1041 (scan, image
  // processing, assist mode, start scan, correction mode), which a side
  // panel hides while it is open.
  virtual void ShowToolControls(bool show) {}
  // The page list window in the main window's client coordinates.
  virtual RECT PageListRect() const { return {}; }
  // The fill-hole panel; may be null.
  virtual CDlg_FillHole* FillHolePanel() { return nullptr; }

  // --- What the batch menu, the curves bar, the flatten preview and the
  // image merge use (CDlg_BatchProcess, CDlg_ImgOperator_AlphaBK,
  // CDlg_FlatPreview, CDlg_ImageMerge); a window without them does nothing ---
  // Back to the capture controls: the normal layout, the preview's tool
  // panels hidden, UI mode 0.
  virtual void ShowCaptureControls() {}
  // The model number of the active camera; 0 without one.
  virtual int CameraModelNumber() const { return 0; }
  // While set, the page list neither deskews nor crops new captures.
  virtual void SetImageMergeFlag(bool on) {}
  // The capture tool bar's merge is busy filing the joined image.
  virtual void SetMergeBusy(bool busy) {}

  // --- What the page list's capture intake uses ---
  // Shows the live camera view, or, while it is shown, asks the camera for
  // a capture with the target (0 before, 1 replace, 2 after the page).
  virtual void OnCameraSwitch(int target) {}
  // Set while a two-image merge owns the captures (no deskew then).
  virtual bool ImageMergeFlag() const { return false; }
  // Switches from the camera view to the page preview.
  virtual void ShowPagePreview() {}

  // --- What the busy dialog uses -----------------------------------------------
  // The OCR add-on client its close button stops; null when there is none.
  virtual VxocrClient* OcrAddOn() { return nullptr; }

  // --- What the capture panels use (scan settings, capture tool bar, page
  // scan, zoom slider); a window without them does nothing ---------------
  // The window WM_KEY_SCAN and WM_GRAB_STILL go to; null when there is none.
  virtual HWND MessageWindow() { return nullptr; }
  virtual CDlg_AutoScanPage* AutoScanPanel() { return nullptr; }
  virtual CDlg_CameraScale* CameraScale() { return nullptr; }
  // The two-image merge's capture count (MergeStep reads it).
  virtual void SetMergeCaptureCount(int count) {}
  // Places the page-scan panel above the tool bar; lays out the camera
  // view with its zoom slider.
  virtual void LayoutAutoScanPanel() {}
  virtual void LayoutCameraScale() {}
  // Switches between the camera view and the page preview.
  virtual void OnToggleEditMode() {}
  // Whether the camera button's record code next starts or stops.
  virtual void SetRecordToggle(bool recording) {}
  // Deskews and crops an image file in place (the page list's rule); false
  // when nothing was done.
  virtual bool DeskewAndCropFile(const std::u16string& path) { return false; }
  // The flatten preview of a capture's halves and the two-image merge.
  virtual void OpenFlatPreview(const std::u16string& source, const std::u16string& left,
                               const std::u16string& right) {}
  virtual void OpenImageMerge(const std::u16string& left, const std::u16string& right) {}
};

// The main window while it runs, else null.
MainWindow* GetMainWindow();
void SetMainWindow(MainWindow* window);

// The main dialog while it runs, else null (panels not yet on MainWindow).
CScanDeskDlg* GetMainDlg();
void SetMainDlg(CScanDeskDlg* dialog);

// The main window's UI texts; the built-in defaults while it does not exist.
const UiTextTable& MainUiTexts();
// The main window's language mode; empty while it does not exist.
std::u16string MainLanguageMode();
