// How the windows not yet on role interfaces (roles/) reach the main window:
// the abstract MainWindow below, the union of those roles and the calls not
// yet split into one, which the main dialog implements and tests replace
// with a fake; a few still take the main dialog itself from GetMainDlg().
#pragma once

#include <string>

#include "dialogbase/MainUiTexts.h"
#include "roles/CameraHost.h"
#include "roles/CaptureToolbarHost.h"
#include "roles/PreviewHost.h"
#include "roles/SettingsHost.h"
#include "win/types.h"

class CAppData;
class CScanDeskDlg;
class VxocrClient;

class MainWindow : public SettingsHost, public PreviewHost, public CameraHost, public CaptureToolbarHost {
 public:
  ~MainWindow() override;

  // Calls more than one role names: one implementation serves them all.
  QWidget* Window() override = 0;
  CAppData& AppData() override = 0;
  CDlg_ImgPreview& Preview() override = 0;
  CDlg_FileList& PageList() override = 0;
  void WriteLog(const std::u16string& line) override {}
  void AddToolTip(QWidget* control, const std::u16string& text) override {}
  void UpdateToolTipText(QWidget* control, const std::u16string& text) override {}
  int GetUiMode() const override { return 0; }
  void SetUiMode(int mode) override {}
  bool IsPreviewMode() const override { return false; }
  void HighlightColorMode(int colorCode) override {}
  CDlg_Camera* CameraPanel() override { return nullptr; }
  CDlg_CameraSetting* ScanSettings() override { return nullptr; }
  CDlg_WaterMark* WaterMarkPanel() override { return nullptr; }
  // The page list for 0..3, the capture tool bar for 4 and 5.
  HWND CaptureReceiver(int target) override;

  // A window without the frame's controls below does nothing for them.
  // Page buttons (they stay hidden while no page is listed), the side tool
  // buttons, the tool bar state (1 while no page is shown), the scan buttons
  // 1007 and 1039, and the camera view's panels.
  virtual void ShowEditButtons(bool show) {}
  virtual void ShowSideButtons(bool show) {}
  virtual void SetToolbarState(int state) {}
  virtual void ShowScanButtons(bool show) {}
  virtual void ShowCapturePanels(bool show) {}

  // Layout of the centre and the left panel.
  virtual void LayoutPageListPanel() {}
  virtual void LayoutPreviewPanel() {}
  virtual void SetSwitchButtonImages(bool treeShown) {}
  // The left panel's width, kept while it is wider than 200 pixels.
  virtual void SetTreeWidth(int width) {}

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
};

// The main window while it runs, else null.
MainWindow* GetMainWindow();
void SetMainWindow(MainWindow* window);

// The main dialog while it runs, else null (panels not yet on MainWindow).
CScanDeskDlg* GetMainDlg();
void SetMainDlg(CScanDeskDlg* dialog);
