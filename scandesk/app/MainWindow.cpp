#include "app/MainWindow.h"

#include "book/CDlg_FileList.h"
#include "capture/CDlg_ScanOperator.h"
#include "config/CAppData.h"

namespace {

MainWindow* g_mainWindow = nullptr;

}  // namespace

MainWindow::~MainWindow() {
  if (g_mainWindow == this) g_mainWindow = nullptr;
}

MainWindow* GetMainWindow() { return g_mainWindow; }
void SetMainWindow(MainWindow* window) { g_mainWindow = window; }

HWND MainWindow::CaptureReceiver(int target) {
  if (target >= 0 && target <= 3) return PageList().GetSafeHwnd();
  if (target == 4 || target == 5) {
    CDlg_ScanOperator* toolbar = CaptureToolbar();
    return toolbar ? toolbar->GetSafeHwnd() : nullptr;
  }
  return nullptr;
}

const UiTextTable& MainUiTexts() {
  static const UiTextTable defaults;
  return g_mainWindow ? g_mainWindow->AppData().UiTexts() : defaults;
}

std::u16string MainLanguageMode() {
  return g_mainWindow ? g_mainWindow->AppData().GetLanguageMode() : std::u16string();
}
