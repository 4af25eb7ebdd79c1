#include "app/MainWindow.h"

#include "config/CAppData.h"

namespace {

MainWindow* g_mainWindow = nullptr;

}  // namespace

MainWindow::~MainWindow() {
  if (g_mainWindow == this) g_mainWindow = nullptr;
}

MainWindow* GetMainWindow() { return g_mainWindow; }
void SetMainWindow(MainWindow* window) { g_mainWindow = window; }

const UiTextTable& MainUiTexts() {
  static const UiTextTable defaults;
  return g_mainWindow ? g_mainWindow->AppData().UiTexts() : defaults;
}

std::u16string MainLanguageMode() {
  return g_mainWindow ? g_mainWindow->AppData().GetLanguageMode() : std::u16string();
}
