// Writing files that hold the operator's work: the new content goes to a
// temporary file in the same folder, is flushed to disk and then renamed over
// the old file, so a failed write never destroys what was there.
//
// Only a regular file (or a missing one) is replaced that way. A target that
// is a character device or a FIFO (also through a symlink) is opened and
// written in place, with no temporary file; a folder, a block device or a
// socket is refused.
//
// The temporary file is ".<name>.XXXXXX" beside the target, or ".~<hash of
// the name>.XXXXXX" when the long form would pass 255 bytes. A writer killed
// between creating and renaming it leaves it behind; such stale files are
// removed before the next write of the same target. Writers hold a shared
// flock on the folder while their temporary file exists and a sweep needs
// the exclusive one, so a file another live writer (in any process) is
// filling is never taken for stale.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "win/types.h"

namespace win {

struct AtomicWriteResult {
  bool ok = false;
  int error = 0;        // errno of the failing step
  std::string message;  // short description of the failing step
};

// Writes `data` to `path` atomically. A symlinked target is resolved first
// (the link stays, its target is replaced); the old file's mode is kept
// (new files get 0666 less the umask). A device or FIFO target is written in
// place; opening a FIFO waits for its reader.
VX_EXPORT AtomicWriteResult WriteFileAtomically(const std::string& path, const void* data,
                                                size_t size);
inline AtomicWriteResult WriteFileAtomically(const std::string& path, std::string_view data) {
  return WriteFileAtomically(path, data.data(), data.size());
}

// Removes the stale temporary files of the target's own pattern (regular
// files only) when no writer is active in its folder; returns how many were
// removed. Programs call it once at start-up for the files they keep.
VX_EXPORT int RemoveStaleTemporaryFiles(const std::string& path);
// The same for every target in one folder (not below it): removes the
// regular files of the temporary pattern when no writer is active there.
// A symlinked folder is not swept.
VX_EXPORT int RemoveStaleTemporaryFilesIn(const std::string& folder);

// The same, for writers that produce a file themselves (libraries that take
// a path): they write into TempPath(), then Commit() renames it over the
// target. Without Commit() the temporary file is removed. For a device or
// FIFO target TempPath() is the target itself, written in place, and
// Commit() only reports success; for a refused target TempPath() is empty
// and Commit() says why.
class VX_EXPORT AtomicFileReplacer {
 public:
  explicit AtomicFileReplacer(const std::string& path);
  AtomicFileReplacer(const AtomicFileReplacer&) = delete;
  AtomicFileReplacer& operator=(const AtomicFileReplacer&) = delete;
  ~AtomicFileReplacer();

  // Empty when no temporary file could be created or the target is refused.
  const std::string& TempPath() const { return temp_; }
  // The target is a character device or a FIFO, written in place.
  bool InPlace() const { return inPlace_; }
  const std::string& TargetPath() const { return target_; }
  // The temporary file is complete: its flush to disk is handed to the kept
  // workers (win/claimablejobs.h), and Commit() waits for that flush instead
  // of making its own, or makes it itself when no worker has begun it.
  // Nothing may write the temporary file after it.
  void StartFlush();
  // fsyncs the temporary file, renames it over the target, fsyncs the folder.
  AtomicWriteResult Commit();

 private:
  struct Flush;
  std::string target_;
  std::string temp_;
  int mode_ = -1;
  bool inPlace_ = false;
  bool committed_ = false;
  AtomicWriteResult refusal_;  // why the target cannot be written
  int folderLock_ = -1;  // shared flock on the folder while temp_ exists
  std::unique_ptr<Flush> flush_;  // the flush StartFlush() began
};

// Defers the folder syncs of the atomic writes this thread commits while a
// scope lives: each file is still flushed before it is renamed into place,
// and each folder that got a rename is synced once, by SyncDeferredFolders()
// or when the outermost scope ends. For a run of page files that ends in the
// document listing them: the XML writer syncs the deferred folders before it
// writes, so no listed file can be lost in a crash after the list is in
// place. Scopes nest; writes on other threads are not deferred.
class VX_EXPORT DeferredFolderSyncs {
 public:
  DeferredFolderSyncs();
  ~DeferredFolderSyncs();
  DeferredFolderSyncs(const DeferredFolderSyncs&) = delete;
  DeferredFolderSyncs& operator=(const DeferredFolderSyncs&) = delete;
};

// Syncs, once each and at the same time, the folders whose syncs this
// thread deferred so far.
VX_EXPORT void SyncDeferredFolders();

// WriteFileAtomically for a document that lists files this thread put in
// place with their folder syncs deferred: the new file is flushed while
// those folders are synced, and renamed over the target only when both are
// done, so no listed file can be lost in a crash after the list is in place.
VX_EXPORT AtomicWriteResult WriteListingAtomically(const std::string& path, std::string_view data);

// Starts writing the file's changed pages to disk without waiting for them,
// so that its flush later has less left to do. Only a hint: errors are left
// to the flush.
VX_EXPORT void StartWriteback(int fd);

// What an atomic write made durable, as it happens (for tests that check the
// order): a temporary file flushed, renamed over its target, a folder synced.
enum class DurableStep { kFlushed, kRenamed, kFolderSynced };
using DurableStepObserver = void (*)(DurableStep step, const std::string& path);
// Installs the observer (none: nullptr), which may be called on any thread;
// returns the one before.
VX_EXPORT DurableStepObserver ObserveDurableSteps(DurableStepObserver observer);

}  // namespace win
