// How the windows not yet on role interfaces (roles/) reach the main window:
// the abstract MainWindow below, the union of those roles and the calls not
// yet split into one, which the main dialog implements and tests replace
// with a fake; a few still take the main dialog itself from GetMainDlg().
#pragma once

#include <string>

#include "dialogbase/MainUiTexts.h"
#include "roles/AssistHost.h"
#include "roles/BatchHost.h"
#include "roles/JobsHost.h"
#include "roles/SettingsHost.h"
#include "win/types.h"

class CAppData;
class CDlg_AutoScanPage;
class CDlg_CameraScale;
class CDlg_CameraSetting;
class CDlg_ScanOperator;
class CScanDeskDlg;
class LogWriter;
class VxocrClient;

class MainWindow : public SettingsHost, public AssistHost, public BatchHost, public JobsHost {
 public:
  ~MainWindow() override;

  // The roles all name the store.
  CAppData& AppData() override = 0;
  // Names the jobs' role shares with the others.
  CDlg_tree& BookTree() override = 0;
  CDlg_FileList& PageList() override = 0;
  CDlg_ImgPreview& Preview() override = 0;
  CDlg_Camera* CameraPanel() override { return nullptr; }
  void WriteLog(const std::u16string& line) override {}

  // A window without the frame's controls below does nothing for them.
  // Page buttons (they stay hidden while no page is listed), the side tool
  // buttons, the tool bar state (1 while no page is shown), the scan buttons
  // 1007 and 1039, and the camera view's panels.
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
  virtual void SetSwitchButtonImages(bool treeShown) {}
  // The left panel's width, kept while it is wider than 200 pixels.
  virtual void SetTreeWidth(int width) {}

  // --- What the page preview uses ---------------------------------------------
  // Setting the UI mode word (app/UiMode.h) and the half-focus flag.
  virtual void SetUiMode(int mode) {}
  virtual void SetHalfFocus(bool on) {}
  // The active view's remembered file exists.
  virtual bool GetCurrentPagePath() const { return false; }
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

  // --- What the page list's capture intake uses ---
  // Shows the live camera view, or, while it is shown, asks the camera for
  // a capture with the target (0 before, 1 replace, 2 after the page).
  virtual void OnCameraSwitch(int target) {}
  // Set while a two-image merge owns the captures (no deskew then).
  virtual bool ImageMergeFlag() const { return false; }
  // Switches from the camera view to the page preview.
  virtual void ShowPagePreview() {}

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
