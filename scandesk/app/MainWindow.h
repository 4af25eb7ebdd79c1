// How the windows not yet on role interfaces (roles/) reach the main window:
// the abstract MainWindow below, the union of those roles and the calls not
// yet split into one, which the main dialog implements and tests replace
// with a fake; a few still take the main dialog itself from GetMainDlg().
#pragma once

#include <string>

#include "dialogbase/MainUiTexts.h"
#include "roles/BookTreeHost.h"
#include "roles/CaptureIntakeHost.h"
#include "roles/JobsHost.h"
#include "roles/PageListHost.h"
#include "roles/PreviewHost.h"
#include "roles/SettingsHost.h"
#include "win/types.h"

class CAppData;
class CDlg_AutoScanPage;
class CDlg_CameraScale;
class CDlg_CameraSetting;
class CDlg_ScanOperator;
class CScanDeskDlg;
class VxocrClient;

class MainWindow : public SettingsHost,
                   public PreviewHost,
                   public BookTreeHost,
                   public PageListHost,
                   public CaptureIntakeHost,
                   public JobsHost {
 public:
  ~MainWindow() override;

  // The roles all name the store.
  CAppData& AppData() override = 0;

  // Calls more than one role names, taken once.
  QWidget* Window() override = 0;
  CDlg_ImgPreview& Preview() override = 0;
  CDlg_tree& BookTree() override = 0;
  CDlg_FileList& PageList() override = 0;
  bool IsPreviewMode() const override { return false; }
  void HighlightColorMode(int colorCode) override {}
  void AddToolTip(QWidget* control, const std::u16string& text) override {}
  void UpdateToolTipText(QWidget* control, const std::u16string& text) override {}
  int GetUiMode() const override { return 0; }
  void SetUiMode(int mode) override {}
  CDlg_Camera* CameraPanel() override { return nullptr; }
  CDlg_CameraSetting* ScanSettings() override { return nullptr; }
  void OnShowAttention() override {}
  void WriteLog(const std::u16string& line) override {}
  void SetToolbarState(int state) override {}
  void ShowEditButtons(bool show) override {}
  void ShowScanButtons(bool show) override {}
  // The deskew animation works for this window.
  BatchHost* DeskewAnimationHost() override { return this; }

  // --- What the camera panel reaches ------------------------------------------
  // The window a capture of `target` is
  // posted to: the page list for 0..3, the capture tool bar for 4 and 5
  // (null when there is none).
  virtual HWND CaptureReceiver(int target);
  virtual CDlg_ScanOperator* CaptureToolbar() { return nullptr; }
  // 1 once the two-image merge holds its first image.
  virtual int MergeStep() const { return 0; }
  // The camera button's busy flag, set while a still grab's capture is on
  // its way to the page list.
  void SetCameraButtonBusy(bool busy) override {}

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
