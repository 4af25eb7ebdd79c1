#include "win/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace win {
namespace {

AtomicWriteResult Fail(const char* step) {
  AtomicWriteResult r;
  r.error = errno;
  r.message = std::string(step) + ": " + std::strerror(r.error);
  return r;
}

// Follows symlinks to the file that is really written; a dangling link names
// the file to create.
std::string FinalTarget(const std::string& path) {
  std::string p = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char buf[4096];
    const ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return p;
    std::string link(buf, static_cast<size_t>(n));
    if (link[0] == '/') {
      p = link;
    } else {
      const auto slash = p.find_last_of('/');
      p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + link;
    }
  }
  return p;
}

std::string FolderOf(const std::string& p) {
  const auto slash = p.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// Read without changing it: umask() itself would race with other threads.
mode_t CurrentUmask() {
  FILE* f = std::fopen("/proc/self/status", "re");
  if (f == nullptr) return 022;
  char line[256];
  mode_t mask = 022;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "Umask:", 6) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
      break;
    }
  }
  std::fclose(f);
  return mask;
}

}  // namespace

AtomicFileReplacer::AtomicFileReplacer(const std::string& path) : target_(FinalTarget(path)) {
  struct stat st;
  if (stat(target_.c_str(), &st) == 0) mode_ = static_cast<int>(st.st_mode & 07777);
  const auto slash = target_.find_last_of('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string tmpl = (FolderOf(target_) == "." && slash == std::string::npos)
                         ? std::string()
                         : FolderOf(target_) + "/";
  tmpl += "." + name + ".XXXXXX";
  std::string buf = tmpl;
  const int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return;
  close(fd);
  temp_ = buf;
}

AtomicFileReplacer::~AtomicFileReplacer() {
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

AtomicWriteResult AtomicFileReplacer::Commit() {
  if (temp_.empty()) return Fail("create temporary file");
  const int fd = open(temp_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("reopen temporary file");
  if (mode_ >= 0) {
    fchmod(fd, static_cast<mode_t>(mode_));
  } else {
    fchmod(fd, 0666 & ~CurrentUmask());
  }
  if (fsync(fd) != 0) {
    AtomicWriteResult r = Fail("flush");
    close(fd);
    return r;
  }
  close(fd);
  if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail("rename");
  committed_ = true;
  SyncFolder(FolderOf(target_));
  AtomicWriteResult r;
  r.ok = true;
  return r;
}

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  AtomicFileReplacer replacer(path);
  if (replacer.TempPath().empty()) return Fail("create temporary file");
  const int fd = open(replacer.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Fail("open temporary file");
  const char* p = static_cast<const char*>(data);
  size_t left = size;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      AtomicWriteResult r = Fail("write");
      close(fd);
      return r;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (close(fd) != 0) return Fail("close");
  return replacer.Commit();
}

}  // namespace win
