/*
 * List order decides: with two attached secondary displays, the earlier one wins.
 */
#include "dialogbase/Monitors.h"

namespace monitors {

RECT SecondMonitorRect(const std::vector<Display>& displays) {
  for (const Display& d : displays)
    if (d.attached && !d.primary) return d.rect;
  return RECT{0, 0, 0, 0};
}

}  // namespace monitors
