#include "win/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "win/claimablejobs.h"

namespace win {
namespace {

AtomicWriteResult Fail(const char* step) {
  AtomicWriteResult r;
  r.error = errno;
  r.message = std::string(step) + ": " + std::strerror(r.error);
  return r;
}

AtomicWriteResult Succeeded() {
  AtomicWriteResult r;
  r.ok = true;
  return r;
}

bool WrittenInPlace(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// A target that is neither a file nor written in place.
AtomicWriteResult Refusal(const std::string& target, mode_t mode) {
  AtomicWriteResult r;
  const char* what = "no regular file";
  r.error = EINVAL;
  if (S_ISDIR(mode)) {
    what = "a folder";
    r.error = EISDIR;
  } else if (S_ISBLK(mode)) {
    what = "a block device";
  } else if (S_ISSOCK(mode)) {
    what = "a socket";
  }
  r.message = target + " is " + what + ", not a file to write";
  return r;
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes to a character device or a FIFO as it stands. A FIFO whose reader
// went away gives EPIPE, not a SIGPIPE that would end the process.
AtomicWriteResult WriteInPlace(const std::string& target, const void* data, size_t size) {
  int fd;
  do {
    fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Fail("open");
  struct stat st;
  const bool looked = fstat(fd, &st) == 0;
  if (!looked || !WrittenInPlace(st.st_mode)) {
    // Replaced by something else since it was looked at: not written.
    const int err = looked ? EINVAL : errno;
    close(fd);
    errno = err;
    return Fail("open");
  }
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const bool written = WriteAll(fd, data, size);
  const int err = errno;
  if (!written && err == EPIPE) {
    // Take the SIGPIPE this write raised; one the thread had blocked
    // already is its caller's.
    if (!sigismember(&old, SIGPIPE)) {
      const timespec none{0, 0};
      while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
      }
    }
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (!written) {
    close(fd);
    errno = err;
    return Fail("write");
  }
  if (close(fd) != 0) return Fail("close");
  return Succeeded();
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

std::atomic<DurableStepObserver> g_observer{nullptr};

void Observe(DurableStep step, const std::string& path) {
  if (const DurableStepObserver o = g_observer.load(std::memory_order_acquire)) o(step, path);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  Observe(DurableStep::kFolderSynced, folder);
}

// The folders this thread's open DeferredFolderSyncs scopes still owe a sync.
struct Deferred {
  int scopes = 0;
  std::vector<std::string> folders;
};
thread_local Deferred t_deferred;

// The folder's sync after a rename: now, or owed by this thread's scope.
void SyncFolderAfterRename(const std::string& folder) {
  Deferred& d = t_deferred;
  if (d.scopes == 0) return SyncFolder(folder);
  if (std::find(d.folders.begin(), d.folders.end(), folder) == d.folders.end()) d.folders.push_back(folder);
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

std::string NameOf(const std::string& p) {
  const auto slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

constexpr size_t kNameMax = 255;  // bytes of one file name
constexpr size_t kSuffix = 6;     // the letters or digits mkostemp puts in place of XXXXXX

bool IsSuffixChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool HasSuffix(std::string_view entry) {
  if (entry.size() < kSuffix + 1 || entry[entry.size() - kSuffix - 1] != '.') return false;
  for (char c : entry.substr(entry.size() - kSuffix))
    if (!IsSuffixChar(c)) return false;
  return true;
}

// The temporary name's stem: "<name>", or "~" and a hash of the name when
// ".<name>.XXXXXX" would pass the file system's limit for one name.
std::string TemporaryStem(const std::string& name) {
  if (name.size() + 2 + kSuffix <= kNameMax) return name;
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string("~") + hex;
}

// ".<stem>." and the six suffix characters.
bool IsTemporaryOf(std::string_view entry, const std::string& name) {
  const std::string stem = TemporaryStem(name);
  return entry.size() == stem.size() + 2 + kSuffix && entry[0] == '.' &&
         entry.substr(1, stem.size()) == stem && HasSuffix(entry);
}

// A temporary file of any target: ".<stem>.XXXXXX" with a stem.
bool IsAnyTemporary(std::string_view entry) {
  return entry.size() > kSuffix + 2 && entry[0] == '.' && HasSuffix(entry);
}

// Removes the regular files the test picks in the folder. The caller holds
// the folder's exclusive lock.
template <class Pick>
int SweepTemporaries(int folder, Pick picks) {
  const int listing = dup(folder);
  if (listing < 0) return 0;
  DIR* dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return 0;
  }
  int removed = 0;
  while (const dirent* e = readdir(dir)) {
    if (!picks(std::string_view(e->d_name))) continue;
    struct stat st;
    if (fstatat(folder, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(folder, e->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

int SweepTemporariesOf(int folder, const std::string& name) {
  return SweepTemporaries(folder, [&](std::string_view e) { return IsTemporaryOf(e, name); });
}

int OpenFolder(const std::string& target) {
  return open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder itself, never through a symlink.
int OpenOwnFolder(const std::string& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
}

int LockRetrying(int fd, int operation) {
  int r;
  do {
    r = flock(fd, operation);
  } while (r != 0 && errno == EINTR);
  return r;
}

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& path) {
  const std::string target = FinalTarget(path);
  const int folder = OpenFolder(target);
  if (folder < 0) return 0;
  int removed = 0;
  if (LockRetrying(folder, LOCK_EX | LOCK_NB) == 0) removed = SweepTemporariesOf(folder, NameOf(target));
  close(folder);  // releases the lock
  return removed;
}

int RemoveStaleTemporaryFilesIn(const std::string& folderPath) {
  const int folder = OpenOwnFolder(folderPath);
  if (folder < 0) return 0;
  int removed = 0;
  if (LockRetrying(folder, LOCK_EX | LOCK_NB) == 0) removed = SweepTemporaries(folder, IsAnyTemporary);
  close(folder);
  return removed;
}

namespace {

// Gives the temporary file its mode and flushes it to disk.
AtomicWriteResult FlushTemporary(const std::string& temp, int mode) {
  const int fd = open(temp.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Fail("reopen temporary file");
  if (mode >= 0) {
    fchmod(fd, static_cast<mode_t>(mode));
  } else {
    fchmod(fd, 0666 & ~CurrentUmask());
  }
  if (fsync(fd) != 0) {
    AtomicWriteResult r = Fail("flush");
    close(fd);
    return r;
  }
  close(fd);
  Observe(DurableStep::kFlushed, temp);
  return Succeeded();
}

}  // namespace

// The flush StartFlush() began: on a kept worker, or on the thread that
// commits when no worker took it first.
struct AtomicFileReplacer::Flush {
  AtomicWriteResult result;
  std::shared_ptr<ClaimableJob> job;
};

AtomicFileReplacer::AtomicFileReplacer(const std::string& path) : target_(FinalTarget(path)) {
  struct stat st;
  if (stat(target_.c_str(), &st) == 0) {
    if (WrittenInPlace(st.st_mode)) {
      inPlace_ = true;
      temp_ = target_;
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      refusal_ = Refusal(target_, st.st_mode);
      return;
    }
    mode_ = static_cast<int>(st.st_mode & 07777);
  }
  const auto slash = target_.find_last_of('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string tmpl = (FolderOf(target_) == "." && slash == std::string::npos)
                         ? std::string()
                         : FolderOf(target_) + "/";
  tmpl += "." + TemporaryStem(name) + ".XXXXXX";
  // Alone in the folder: sweep the stale temporaries of this target first.
  // Then hold the shared lock until the temporary file is gone. A folder
  // that cannot be locked (some network file systems) is written unswept.
  folderLock_ = OpenFolder(target_);
  if (folderLock_ >= 0) {
    if (LockRetrying(folderLock_, LOCK_EX | LOCK_NB) == 0) SweepTemporariesOf(folderLock_, name);
    if (LockRetrying(folderLock_, LOCK_SH) != 0) {
      close(folderLock_);
      folderLock_ = -1;
    }
  }
  std::string buf = tmpl;
  const int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return;
  close(fd);
  temp_ = buf;
}

AtomicFileReplacer::~AtomicFileReplacer() {
  if (flush_) flush_->job->Drop();  // waits for a flush still running
  if (!committed_ && !inPlace_ && !temp_.empty()) unlink(temp_.c_str());
  if (folderLock_ >= 0) close(folderLock_);
}

void AtomicFileReplacer::StartFlush() {
  if (inPlace_ || temp_.empty() || !refusal_.message.empty() || flush_) return;
  auto flush = std::make_unique<Flush>();
  flush->job = std::make_shared<ClaimableJob>(
      [f = flush.get(), temp = temp_, mode = mode_] { f->result = FlushTemporary(temp, mode); });
  flush_ = std::move(flush);
  PostToWorkers(flush_->job);
}

AtomicWriteResult AtomicFileReplacer::Commit() {
  if (inPlace_) {
    committed_ = true;
    return Succeeded();
  }
  if (!refusal_.message.empty()) return refusal_;
  if (temp_.empty()) return Fail("create temporary file");
  if (flush_) {
    flush_->job->Finish();
    const AtomicWriteResult flushed = std::exchange(flush_, nullptr)->result;
    if (!flushed.ok) return flushed;
  } else if (AtomicWriteResult flushed = FlushTemporary(temp_, mode_); !flushed.ok) {
    return flushed;
  }
  if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail("rename");
  committed_ = true;
  Observe(DurableStep::kRenamed, target_);
  if (folderLock_ >= 0) {
    close(folderLock_);
    folderLock_ = -1;
  }
  SyncFolderAfterRename(FolderOf(target_));
  return Succeeded();
}

namespace {

// The atomic write; `beforeRename` runs between the temporary file's
// completion and its rename (a device or FIFO: before it is written).
template <class BeforeRename>
AtomicWriteResult WriteAtomically(const std::string& path, const void* data, size_t size, BeforeRename beforeRename) {
  AtomicFileReplacer replacer(path);
  if (replacer.InPlace()) {
    beforeRename(replacer);
    return WriteInPlace(replacer.TempPath(), data, size);
  }
  if (replacer.TempPath().empty()) return replacer.Commit();  // says why
  const int fd = open(replacer.TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return Fail("open temporary file");
  if (!WriteAll(fd, data, size)) {
    AtomicWriteResult r = Fail("write");
    close(fd);
    return r;
  }
  if (close(fd) != 0) return Fail("close");
  beforeRename(replacer);
  return replacer.Commit();
}

}  // namespace

AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data, size_t size) {
  return WriteAtomically(path, data, size, [](AtomicFileReplacer&) {});
}

AtomicWriteResult WriteListingAtomically(const std::string& path, std::string_view data) {
  if (t_deferred.folders.empty()) return WriteFileAtomically(path, data);
  return WriteAtomically(path, data.data(), data.size(), [](AtomicFileReplacer& file) {
    file.StartFlush();
    SyncDeferredFolders();
  });
}

DeferredFolderSyncs::DeferredFolderSyncs() { ++t_deferred.scopes; }

DeferredFolderSyncs::~DeferredFolderSyncs() {
  if (--t_deferred.scopes == 0) SyncDeferredFolders();
}

void SyncDeferredFolders() {
  // Taken first: what the syncs below do is never owed again.
  std::vector<std::string> folders;
  folders.swap(t_deferred.folders);
  if (folders.empty()) return;
  // One flush of the disk can serve several syncs that wait at once: the
  // workers take some, this thread the ones none has begun, and it waits
  // only for those a worker is still on.
  std::vector<std::shared_ptr<ClaimableJob>> syncs;
  struct Finished {
    std::vector<std::shared_ptr<ClaimableJob>>& syncs;
    ~Finished() {
      for (const std::shared_ptr<ClaimableJob>& s : syncs) s->Finish();
    }
  } const finished{syncs};
  syncs.reserve(folders.size());
  for (size_t i = 1; i < folders.size(); ++i) {
    syncs.push_back(std::make_shared<ClaimableJob>([&f = folders[i]] { SyncFolder(f); }));
    PostToWorkers(syncs.back());
  }
  SyncFolder(folders[0]);
  for (const std::shared_ptr<ClaimableJob>& s : syncs) s->Claim();
}

void StartWriteback(int fd) {
  if (fd >= 0) sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

DurableStepObserver ObserveDurableSteps(DurableStepObserver observer) {
  return g_observer.exchange(observer, std::memory_order_acq_rel);
}

}  // namespace win
