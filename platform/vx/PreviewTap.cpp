/*
 * Gives taps process-wide ids by mapping each to its device and the device's own tap id; the
 * shared pointer kept here holds the device alive until removal.
 */
#include "vx/PreviewTap.h"

#include <map>
#include <memory>
#include <mutex>

#include "vx/DeviceTable.h"

namespace vx {
namespace {

struct Tapped {
  std::shared_ptr<Device> device;
  int id = 0;  // the device's own
};

std::mutex gMutex;
std::map<int, Tapped> gTaps;
int gNext = 1;

}  // namespace

int AddPreviewTap(int device, PreviewTap tap) {
  auto d = DeviceTable::Get().Find(device);
  if (!d) return 0;
  const int own = d->AddTap(std::move(tap));
  std::lock_guard lock(gMutex);
  const int id = gNext++;
  gTaps.emplace(id, Tapped{std::move(d), own});
  return id;
}

void RemovePreviewTap(int tap) {
  Tapped t;
  {
    std::lock_guard lock(gMutex);
    const auto it = gTaps.find(tap);
    if (it == gTaps.end()) return;
    t = std::move(it->second);
    gTaps.erase(it);
  }
  // Called outside gMutex, since RemoveTap waits for a running tap and would hold up other
  // callers.
  t.device->RemoveTap(t.id);
}

}  // namespace vx
