/*
 * Finds devices by a linear search on their index; when Remove erases the front entry, the next
 * one in arrival order becomes the active camera.
 */
#include "capture/core/DeviceList.h"

namespace capture {

bool DeviceList::Contains(int index) const {
  for (const Entry& e : entries_)
    if (e.index == index) return true;
  return false;
}

std::optional<int> DeviceList::Remove(int index) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it)
    if (it->index == index) {
      const int handle = it->handle;
      entries_.erase(it);
      return handle;
    }
  return std::nullopt;
}

}  // namespace capture
