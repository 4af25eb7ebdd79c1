// The display devices attached to the desktop, in the system's order, and
// the choice of the secondary monitor for the camera's second-screen view.
#pragma once

#include <vector>

#include "win/types.h"

namespace monitors {

struct Display {
  RECT rect;  // virtual-screen coordinates
  bool primary;
  bool attached;
};

// The rectangle of the first attached display that is not the primary one,
// or the empty rectangle (all 0) when there is none.
RECT SecondMonitorRect(const std::vector<Display>& displays);

}  // namespace monitors
