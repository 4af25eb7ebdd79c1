/*
 * Post, WaitIdle, Stop and the Loop thread meet on one mutex, which guards the waiting value and
 * the running and stopping flags.
 */
#include "imaging/core/LatestValueWorker.h"

namespace imaging {

// thread_ is the last member, so the mutex, conditions and flags exist before Loop starts using
// them.
LatestValueWorker::LatestValueWorker(std::function<void(int)> pass)
    : pass_(std::move(pass)), thread_([this] { Loop(); }) {}

LatestValueWorker::~LatestValueWorker() { Stop(); }

void LatestValueWorker::Post(int value) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_ = value;
  }
  wake_.notify_one();
}

void LatestValueWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !running_ && !pending_; });
}

void LatestValueWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.reset();
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void LatestValueWorker::Loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || pending_; });
    if (stopping_) break;
    const int value = *pending_;
    pending_.reset();
    running_ = true;
    // Unlocked during the pass, so that Post can replace the waiting value meanwhile.
    lock.unlock();
    pass_(value);
    lock.lock();
    running_ = false;
    if (!pending_) idle_.notify_all();
  }
  running_ = false;
  idle_.notify_all();
}

}  // namespace imaging
