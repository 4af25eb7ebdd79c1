// Records what the atomic writes of a test make durable, in order, from any
// thread, while it lives (one recorder at a time).
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "win/atomicfile.h"

namespace testsupport {

class DurableSteps {
 public:
  using Step = std::pair<win::DurableStep, std::string>;
  DurableSteps() { Set(this); }
  ~DurableSteps() { Set(nullptr); }
  DurableSteps(const DurableSteps&) = delete;
  DurableSteps& operator=(const DurableSteps&) = delete;

  // The steps so far, which are forgotten.
  std::vector<Step> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(steps_, {});
  }
  // How often the step came for the path.
  int Count(win::DurableStep step, const std::string& path) {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [s, p] : steps_) n += s == step && p == path;
    return n;
  }

 private:
  static void Set(DurableSteps* steps) {
    if (!steps) win::ObserveDurableSteps(nullptr);
    current_ = steps;
    if (steps) win::ObserveDurableSteps(&Record);
  }
  static void Record(win::DurableStep step, const std::string& path) {
    std::lock_guard lock(current_->mutex_);
    current_->steps_.emplace_back(step, path);
  }
  static inline DurableSteps* current_ = nullptr;
  std::mutex mutex_;
  std::vector<Step> steps_;
};

}  // namespace testsupport
