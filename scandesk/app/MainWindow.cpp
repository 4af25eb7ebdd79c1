#include "app/MainWindow.h"

#include "book/CDlg_FileList.h"
#include "capture/CDlg_ScanOperator.h"
#include "config/CAppData.h"

namespace {

MainWindow* g_mainWindow = nullptr;

}  // namespace

MainWindow::~MainWindow() {
  if (g_mainWindow == this) SetMainWindow(nullptr);
}

MainWindow* GetMainWindow() { return g_mainWindow; }
void SetMainWindow(MainWindow* window) {
  g_mainWindow = window;
  SetUiTextSource(window ? &window->AppData() : nullptr);
}

HWND MainWindow::CaptureReceiver(int target) {
  if (target >= 0 && target <= 3) return PageList().GetSafeHwnd();
  if (target == 4 || target == 5) {
    CDlg_ScanOperator* toolbar = CaptureToolbar();
    return toolbar ? toolbar->GetSafeHwnd() : nullptr;
  }
  return nullptr;
}
