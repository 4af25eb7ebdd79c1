/*
 * Takes two locks in a fixed order, an in-object mutex and then flock on a file derived from the
 * name, and gives them back in reverse.
 */
#include "win/namedlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "win/paths.h"

namespace win {

std::string NamedLockPath(const std::string& name) {
  // Letters, digits, '-', '_' and '.' stay; everything else becomes "%XX".
  std::string file = "vellox-lock-";
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (plain) {
      file.push_back(static_cast<char>(c));
    } else {
      file.push_back('%');
      // The unsigned loop variable keeps c >> 4 within 0 to 15. '/' (0x2F) becomes "%2F", and '%'
      // is escaped too, so different names get different files.
      file.push_back(hex[c >> 4]);
      file.push_back(hex[c & 15]);
    }
  }
  return JoinPath(RuntimeFolder(), file);
}

NamedLock::NamedLock(const std::string& name) {
  fd_ = open(NamedLockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

NamedLock::~NamedLock() {
  if (fd_ >= 0) close(fd_);
}

bool NamedLock::Acquire() {
  if (fd_ < 0) return false;
  threads_.lock();
  while (flock(fd_, LOCK_EX) != 0) {
    // A signal may interrupt the wait, so EINTR tries again; other errors give the mutex back
    // first.
    if (errno != EINTR) {
      threads_.unlock();
      return false;
    }
  }
  return true;
}

bool NamedLock::TryAcquire() {
  if (fd_ < 0 || !threads_.try_lock()) return false;
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  // Without this unlock, a file lock held elsewhere would leave the mutex taken.
  threads_.unlock();
  return false;
}

void NamedLock::Release() {
  if (fd_ < 0) return;
  flock(fd_, LOCK_UN);
  threads_.unlock();
}

}  // namespace win
