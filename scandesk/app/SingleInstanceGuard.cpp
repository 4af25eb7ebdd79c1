/*
 * Keeps one mark for the whole process and picks the window to bring forward. The mark is a
 * QPointer, so it becomes null by itself when the window is destroyed.
 */
#include "app/SingleInstanceGuard.h"

#include <QApplication>

namespace {

QPointer<QWidget> g_marked;

}  // namespace

void SingleInstanceGuard::Check(QWidget* window) {
  window_ = window;
  g_marked = window;
}

void SingleInstanceGuard::Remove() {
  // A later guard may have moved the mark; only one's own is cleared.
  if (window_ && g_marked == window_) g_marked = nullptr;
  window_ = nullptr;
}

bool BringInstanceForward() {
  QWidget* w = g_marked;
  if (!w || !w->isVisible()) w = QApplication::activeModalWidget();
  if (!w) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->isVisible()) {
        w = top;
        break;
      }
  }
  if (!w) return false;
  // Clears only the minimised bit, so a maximised window stays maximised.
  if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  w->show();
  w->raise();
  w->activateWindow();
  return true;
}
