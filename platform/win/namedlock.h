// Cross-process named locks. They stand in for the named events and mutexes
// of the original platform: an flock on a file in the user's runtime folder,
// released by the kernel when its holder dies, so a crashed process never
// leaves the lock taken.
#pragma once

#include <mutex>
#include <string>

#include "win/types.h"

namespace win {

class VX_EXPORT NamedLock {
 public:
  // The name is any text; it is mapped onto a safe file name.
  explicit NamedLock(const std::string& name);
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;
  ~NamedLock();

  // False when the lock file cannot be opened (the caller then goes on
  // unserialised, as a failed wait did).
  bool IsOpen() const { return fd_ >= 0; }
  // Blocks until held, against other processes and against other threads
  // using this object or another NamedLock of the same name. Not recursive.
  // Release on the thread that acquired.
  bool Acquire();
  // Returns at once; true when now held.
  bool TryAcquire();
  void Release();

 private:
  int fd_ = -1;
  std::mutex threads_;  // an flock is shared by every thread of one open file
};

class NamedLockGuard {
 public:
  explicit NamedLockGuard(NamedLock& lock) : lock_(lock), held_(lock.Acquire()) {}
  NamedLockGuard(const NamedLockGuard&) = delete;
  NamedLockGuard& operator=(const NamedLockGuard&) = delete;
  ~NamedLockGuard() {
    if (held_) lock_.Release();
  }

 private:
  NamedLock& lock_;
  bool held_;
};

// The lock file a name maps to (in the runtime folder).
VX_EXPORT std::string NamedLockPath(const std::string& name);

}  // namespace win
