#include "app/MainWindow.h"

#include "book/CDlg_FileList.h"
#include "roles/CaptureTools.h"
#include "config/CAppData.h"

MainWindow::~MainWindow() = default;

HWND MainWindow::CaptureReceiver(int target) {
  if (target >= 0 && target <= 3) return PageList().GetSafeHwnd();
  if (target == 4 || target == 5) {
    CaptureTools* toolbar = CaptureToolbar();
    return toolbar ? toolbar->CaptureWindow() : nullptr;
  }
  return nullptr;
}
