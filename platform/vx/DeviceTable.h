// Open device handles. Every export looks its device up here, so a stale
// or foreign handle fails instead of reaching freed memory.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "vx/Device.h"

namespace vx {

class DeviceTable {
 public:
  static DeviceTable& Get();
  int Add(std::shared_ptr<Device> device);
  std::shared_ptr<Device> Find(int handle);
  std::shared_ptr<Device> Take(int handle);
  // The camera behind `index` was unplugged: its open devices stop reading.
  void MarkGone(int index);

 private:
  std::mutex mutex_;
  std::map<int, std::shared_ptr<Device>> devices_;
  int next_ = 1;
};

}  // namespace vx
