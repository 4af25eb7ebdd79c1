/*
 * These helpers work on a window's current size, so placement and mask must be applied again after
 * a resize. The monitor query rebuilds its list on each call.
 */
#include "dialogbase/DialogFunctions.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWidget>

void PlaceCloseButtonTopRight(QWidget* dialog, QWidget* closeButton) {
  if (!dialog || !closeButton) return;
  closeButton->move(dialog->width() - closeButton->width(), 0);
  closeButton->update();
}

void ApplyRoundCorners(QWidget* window) {
  if (!window) return;
  const int w = window->width(), h = window->height();
  // Smaller windows keep their mask unchanged, as the corner pixels would take up whole edges.
  if (w <= 2 || h <= 2) return;
  // A 3 x 3 corner ellipse leaves out the outermost pixel of each corner.
  QRegion region(0, 0, w, h);
  region -= QRegion(0, 0, 1, 1);
  region -= QRegion(w - 1, 0, 1, 1);
  region -= QRegion(0, h - 1, 1, 1);
  region -= QRegion(w - 1, h - 1, 1, 1);
  window->setMask(region);
  window->update();
}

RECT MonitorList::GetSecondMonitorRect() {
  displays_.clear();
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* s : QGuiApplication::screens()) {
    // QRect::right() is one less than left + width, so the sums are used: a 1920-pixel screen at 0
    // gets right 1920.
    const QRect g = s->geometry();
    displays_.push_back(monitors::Display{
        RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, s == primary, true});
  }
  return monitors::SecondMonitorRect(displays_);
}
