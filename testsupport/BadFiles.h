// Data files that are no readable regular file, for tests of the calls that
// load models and dictionaries: each kind replaces a good file in place.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

enum class BadFile { kFolder, kDevNull, kEmpty, kMissing, kUnreadable };

inline const char* BadFileName(BadFile kind) {
  switch (kind) {
    case BadFile::kFolder: return "a folder";
    case BadFile::kDevNull: return "/dev/null";
    case BadFile::kEmpty: return "an empty file";
    case BadFile::kMissing: return "missing";
    case BadFile::kUnreadable: return "unreadable";
  }
  return "?";
}

// Every kind; unreadable only when not run as root (root reads it anyway).
inline std::vector<BadFile> BadFileKinds() {
  std::vector<BadFile> kinds = {BadFile::kFolder, BadFile::kDevNull, BadFile::kEmpty,
                                BadFile::kMissing};
  if (geteuid() != 0) kinds.push_back(BadFile::kUnreadable);
  return kinds;
}

// Puts the kind in place of the file at `path`; a file that is there is kept
// aside and comes back when this ends.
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
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::remove_all(path_, ec);
    if (had_) fs::rename(aside_, path_, ec);
  }

 private:
  std::string path_;
  std::string aside_;
  bool had_ = false;
};

}  // namespace testsupport
