// What the capture panels (the camera view, the scan settings, the capture
// tool bar, the page-scan panel) need of the main window: its window, store
// and log, one another's actions, the UI mode word, and the capture view's
// layout. The main dialog implements every call.
#pragma once

#include <string>

#include "roles/StoreSettings.h"
#include "win/types.h"

class CaptureCamera;
class CaptureChoices;
class CaptureTools;
class QWidget;
class StoreBooks;

class CaptureHost : public virtual StoreSettings {
 public:
  virtual ~CaptureHost() = default;

  // The window itself, parent of the boxes the panels open.
  virtual QWidget* Window() = 0;
  // The book store: saving it, the book tree, page files, the capture
  // flags. Settings() and UiTexts() for reading the settings.
  virtual StoreBooks& Store() = 0;
  // One line of the diagnostic log.
  virtual void WriteLog(const std::u16string& line) = 0;
  // The UI mode word (dialogbase/UiMode.h).
  virtual int GetUiMode() const = 0;
  virtual void SetUiMode(int mode) = 0;
  // The page preview, not the live camera view, fills the centre.
  virtual bool IsPreviewMode() const = 0;
  // The camera, the scan settings and the tool bar as the other capture
  // panels reach them; each may be null.
  virtual CaptureCamera* CapturingCamera() = 0;
  virtual CaptureChoices* CaptureSettings() = 0;
  virtual CaptureTools* CaptureToolbar() = 0;
  // Places the page-scan panel above the tool bar; places and shows it;
  // lays out the camera view with its zoom slider.
  virtual void LayoutAutoScanPanel() = 0;
  virtual void ShowAutoScanPanel() = 0;
  virtual void LayoutCameraScale() = 0;
  // The window WM_KEY_SCAN and WM_GRAB_STILL go to; null when there is none.
  virtual HWND MessageWindow() = 0;
  // 1 once the two-image merge holds its first image.
  virtual int MergeStep() const = 0;
  // Some page of the page list is checked (the recognition works on those).
  virtual bool HasCheckedPages() = 0;
};
