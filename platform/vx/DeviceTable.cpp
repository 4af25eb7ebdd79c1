/*
 * Maps integer handles to shared devices under one mutex; Find and Take hand out shared ownership,
 * so a device stays alive while a caller still uses it.
 */
#include "vx/DeviceTable.h"

namespace vx {

DeviceTable& DeviceTable::Get() {
  static DeviceTable* table = new DeviceTable;  // outlives every preview thread
  return *table;
}

int DeviceTable::Add(std::shared_ptr<Device> device) {
  std::lock_guard lock(mutex_);
  const int handle = next_++;
  devices_.emplace(handle, std::move(device));
  return handle;
}

std::shared_ptr<Device> DeviceTable::Find(int handle) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(handle);
  return it == devices_.end() ? nullptr : it->second;
}

std::shared_ptr<Device> DeviceTable::Take(int handle) {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(handle);
  if (it == devices_.end()) return nullptr;
  // Moved out before the erase, so that dropping the last reference happens in the caller, outside
  // the lock.
  auto device = std::move(it->second);
  devices_.erase(it);
  return device;
}

void DeviceTable::MarkGone(int index) {
  std::lock_guard lock(mutex_);
  for (auto& [handle, device] : devices_)
    if (device->index() == index) device->source().MarkGone();
}

}  // namespace vx
