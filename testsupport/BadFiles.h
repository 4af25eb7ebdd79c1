// Data files that are no readable regular file, for tests of the calls that
// load models and dictionaries: each kind replaces a good file in place.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class BadFile { kFolder, kDevNull, kFifo, kEmpty, kMissing, kUnreadable };

inline const char* BadFileName(BadFile kind) {
  switch (kind) {
    case BadFile::kFolder: return "a folder";
    case BadFile::kDevNull: return "/dev/null";
    case BadFile::kFifo: return "a FIFO";
    case BadFile::kEmpty: return "an empty file";
    case BadFile::kMissing: return "missing";
    case BadFile::kUnreadable: return "unreadable";
  }
  return "?";
}

// Every kind; unreadable only when not run as root (root reads it anyway).
inline std::vector<BadFile> BadFileKinds() {
  std::vector<BadFile> kinds = {BadFile::kFolder, BadFile::kDevNull, BadFile::kFifo,
                                BadFile::kEmpty, BadFile::kMissing};
  if (geteuid() != 0) kinds.push_back(BadFile::kUnreadable);
  return kinds;
}

// Puts the kind in place of the file at `path`; a file that is there is kept
// aside and comes back when this ends. A FIFO has no writer: a reader that
// waits on it for a minute is let go (the FIFO opened and closed for
// writing, so the reader sees it empty) and the test fails.
class BadFileInPlace {
 public:
  BadFileInPlace(std::string path, BadFile kind) : path_(std::move(path)), aside_(path_ + ".aside") {
    namespace fs = std::filesystem;
    std::error_code ec;
    had_ = fs::exists(fs::symlink_status(path_, ec));
    if (had_) fs::rename(path_, aside_);
    switch (kind) {
      case BadFile::kFolder: fs::create_directory(path_); break;
      case BadFile::kDevNull: fs::create_symlink("/dev/null", path_); break;
      case BadFile::kFifo:
        mkfifo(path_.c_str(), 0600);
        watch_ = std::thread([this] { Watch(); });
        break;
      case BadFile::kEmpty: std::ofstream(path_, std::ios::binary | std::ios::trunc).flush(); break;
      case BadFile::kMissing: break;
      case BadFile::kUnreadable:
        if (had_) fs::copy_file(aside_, path_);
        else std::ofstream(path_, std::ios::binary) << "x";
        chmod(path_.c_str(), 0);
        break;
    }
  }
  BadFileInPlace(const BadFileInPlace&) = delete;
  BadFileInPlace& operator=(const BadFileInPlace&) = delete;
  ~BadFileInPlace() {
    if (watch_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
      }
      wake_.notify_all();
      watch_.join();
      if (released_) ADD_FAILURE() << path_ << ": a reader waited on the FIFO for a minute";
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (had_) fs::rename(aside_, path_, ec);
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!ended_) {
      if (wake_.wait_for(lock, std::chrono::seconds(60), [this] { return ended_; })) return;
      // Succeeds only while a reader waits in open.
      const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        released_ = true;
        close(fd);
      }
    }
  }

  std::string path_;
  std::string aside_;
  bool had_ = false;
  std::thread watch_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  bool released_ = false;
};

}  // namespace testsupport
