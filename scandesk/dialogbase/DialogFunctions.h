// Small routines several windows share: the close button into the top-right
// corner, rounded window corners, and the secondary monitor's rectangle.
#pragma once

#include <vector>

#include "dialogbase/Monitors.h"
#include "win/types.h"

class QWidget;

// Moves `closeButton` so that its right edge lies on the dialog's client
// right and its top on the client top, keeping its size, and repaints it.
void PlaceCloseButtonTopRight(QWidget* dialog, QWidget* closeButton);

// Clips the window to a rounded rectangle over its client area with a 3 x 3
// corner ellipse.
void ApplyRoundCorners(QWidget* window);

class MonitorList {
 public:
  MonitorList() = default;
  // Refills the list from the screens attached to the desktop and returns
  // the first non-primary one's rectangle, or the empty rectangle.
  RECT GetSecondMonitorRect();
  const std::vector<monitors::Display>& Displays() const { return displays_; }

 private:
  std::vector<monitors::Display> displays_;
};
