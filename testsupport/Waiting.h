// Waiting in tests for what a program does, never for how fast it does it:
// one limit, long enough that only a hang reaches it on a loaded machine.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace testsupport {

inline constexpr std::chrono::seconds kHangLimit{60};
inline constexpr int kHangLimitMs = 60000;

// Polls `done` until it holds or the limit passes; true when it holds.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Whether process `pid` holds an flock on the file at `path` (as the kernel
// lists it in /proc/locks).
inline bool HoldsFlock(long pid, const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, inode;
    long holder = 0;
    if (!(fields >> number >> kind)) continue;
    if (kind == "->") fields >> kind;  // a waiter: not a holder
    else if ((fields >> mode >> access >> holder >> inode) && kind == "FLOCK" && holder == pid && inode == id)
      return true;
  }
  return false;
}

}  // namespace testsupport
