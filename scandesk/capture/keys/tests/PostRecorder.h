// An owner window for the monitors' threads: records what they post.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "capture/keys/OwnerLink.h"

namespace keytest {

struct Posted {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted&) const = default;
};

// A made-up handle that is only compared, never used as a pointer here.
inline HWND const kOwner = reinterpret_cast<HWND>(0x1234);

class PostRecorder {
 public:
  // One instance serves the process because Link hands out plain function pointers, which cannot
  // carry an object.
  static PostRecorder& Get() {
    static PostRecorder r;
    return r;
  }
  static hwkeys::OwnerLink Link() { return {&IsWindow, &Post}; }
  void Clear() {
    std::lock_guard lock(mutex_);
    posted_.clear();
    // Clearing also revives the owner, undoing an earlier SetOwnerAlive(false).
    ownerAlive_ = true;
  }
  void SetOwnerAlive(bool alive) {
    std::lock_guard lock(mutex_);
    ownerAlive_ = alive;
  }
  std::vector<Posted> Posts() {
    std::lock_guard lock(mutex_);
    return posted_;
  }
  // Waits until `count` messages were posted or the time is up.
  std::vector<Posted> WaitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // A timeout is not reported: the result may hold fewer than count messages, or more if others
    // came in, so the caller has to check it.
    cv_.wait_for(lock, limit, [&] { return posted_.size() >= count; });
    return posted_;
  }

 private:
  static BOOL IsWindow(HWND hwnd) {
    std::lock_guard lock(Get().mutex_);
    return hwnd == kOwner && Get().ownerAlive_;
  }
  static BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PostRecorder& r = Get();
    std::lock_guard lock(r.mutex_);
    r.posted_.push_back({hwnd, message, wParam, lParam});
    // Wakes the waiter on every post; its predicate sends it back to sleep until enough messages
    // are there.
    r.cv_.notify_all();
    return TRUE;
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Posted> posted_;
  bool ownerAlive_ = true;
};

}  // namespace keytest
