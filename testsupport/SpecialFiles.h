// Output targets that are no regular file, for tests of the writers: a FIFO
// with a reader on the other end, and a character device of the test's own.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// A FIFO at `path` and a reader that collects everything written to it. A
// writer that never comes is given up after a minute (the FIFO is opened and
// closed for writing, so the reader ends) and Text() says so.
class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    made_ = mkfifo(path_.c_str(), 0600) == 0;
    if (made_) reader_ = std::thread([this] { Read(); });
  }
  FifoReader(const FifoReader&) = delete;
  FifoReader& operator=(const FifoReader&) = delete;
  ~FifoReader() { Finish(); }

  bool Made() const { return made_; }
  // What the reader got, once a writer closed the FIFO; "(no writer)" when
  // none came within a minute.
  std::string Text() {
    Finish();
    return gaveUp_ ? "(no writer)" : text_;
  }

 private:
  void Read() {
    const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(fd, buf, sizeof buf)) > 0) text_.append(buf, static_cast<size_t>(n));
      close(fd);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    ended_.notify_all();
  }
  void Finish() {
    if (!reader_.joinable()) return;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!ended_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
        gaveUp_ = true;
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) close(fd);
      }
    }
    reader_.join();
  }

  std::string path_;
  bool made_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  bool gaveUp_ = false;
  std::string text_;
};

// A character device like /dev/null made at `path`; false when the test is
// not run as root (the test then skips).
inline bool MakeOwnNullDevice(const std::string& path) {
  return geteuid() == 0 && mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

inline bool IsCharDevice(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace testsupport
