// What the capture panels (the camera view, the scan settings, the capture
// tool bar, the page-scan panel) need of the main window: its window, store
// and log, one another, the UI mode word, and the capture view's layout.
// The main dialog implements it; a window without a part does nothing for
// it.
#pragma once

#include <string>

#include "win/types.h"

class CAppData;
class CDlg_AutoScanPage;
class CDlg_Camera;
class CDlg_CameraScale;
class CDlg_CameraSetting;
class CDlg_ScanOperator;
class QWidget;

class CaptureHost {
 public:
  virtual ~CaptureHost() = default;

  // The window itself, parent of the boxes the panels open.
  virtual QWidget* Window() = 0;
  virtual CAppData& AppData() = 0;
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) {}
  // The UI mode word (dialogbase/UiMode.h).
  virtual int GetUiMode() const { return 0; }
  virtual void SetUiMode(int mode) {}
  // The page preview, not the live camera view, fills the centre.
  virtual bool IsPreviewMode() const { return false; }
  // The capture panels; each may be null.
  virtual CDlg_Camera* CameraPanel() { return nullptr; }
  virtual CDlg_CameraSetting* ScanSettings() { return nullptr; }
  virtual CDlg_ScanOperator* CaptureToolbar() { return nullptr; }
  virtual CDlg_AutoScanPage* AutoScanPanel() { return nullptr; }
  virtual CDlg_CameraScale* CameraScale() { return nullptr; }
  // Places the page-scan panel above the tool bar; lays out the camera
  // view with its zoom slider.
  virtual void LayoutAutoScanPanel() {}
  virtual void LayoutCameraScale() {}
  // The window WM_KEY_SCAN and WM_GRAB_STILL go to; null when there is none.
  virtual HWND MessageWindow() { return nullptr; }
  // 1 once the two-image merge holds its first image.
  virtual int MergeStep() const { return 0; }
  // Some page of the page list is checked (the recognition works on those).
  virtual bool HasCheckedPages() { return false; }
};
