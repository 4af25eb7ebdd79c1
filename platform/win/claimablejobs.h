// Work handed to threads kept for the process, done by whoever comes to it
// first: a free worker, or the thread that needs it done when no worker has
// begun it yet, so that a waiter never sleeps on a worker that has not run.
//
//   ClaimableJob   one piece of work, run once, by a worker or by its waiter
//   PostToWorkers  queues a job for the kept workers
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "win/types.h"

namespace win {

class VX_EXPORT ClaimableJob {
 public:
  // What `work` throws leaves the job done: a worker drops the exception,
  // a waiter that runs the work gets it.
  explicit ClaimableJob(std::function<void()> work) : work_(std::move(work)) {}
  ClaimableJob(const ClaimableJob&) = delete;
  ClaimableJob& operator=(const ClaimableJob&) = delete;

  // Runs the work here unless it was begun or dropped; true when it ran.
  bool Claim();
  // Returns once the work is done, running it here when nobody began it.
  void Finish();
  // The work never runs from now on unless it was begun; returns once it
  // is not running.
  void Drop();

 private:
  enum State : int { kQueued, kRunning, kDone, kDropped };
  void AwaitEnd();

  std::function<void()> work_;
  std::atomic<int> state_{kQueued};
};

// Queues the job for the workers, which start at the first post and stay
// for the process. A job no worker takes (none could be started, or all are
// busy) is run by its Finish().
VX_EXPORT void PostToWorkers(std::shared_ptr<ClaimableJob> job) noexcept;
// How many workers run jobs (0 when none could be started).
VX_EXPORT int WorkerCount();

}  // namespace win
