// Reader sets leased to the calls of a line-engine library (see ReaderPool.h).
#include "ReaderPool.h"

namespace tesslines {

ReaderPool::Lease::Lease(ReaderPool& pool) : pool_(pool), set_(pool.Take()) {}

ReaderPool::Lease::~Lease() { pool_.Give(std::move(set_)); }

bool ReaderPool::Preload(const std::string& model) {
  // When the lease ends, the set goes back with its engine loaded to the end of idle_, where the
  // next Take finds it.
  Lease lease(*this);
  return lease.Readers().Get(model) != nullptr;
}

void ReaderPool::Clear() {
  // Declared outside the locked block, so the engines are destroyed after mutex_ is released and
  // hold up no Take or Give.
  std::vector<std::unique_ptr<ReaderSet>> idle;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    idle.swap(idle_);
  }
}

std::unique_ptr<ReaderSet> ReaderPool::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Loads nothing under the lock; engines start later, in Get.
  if (idle_.empty()) return std::make_unique<ReaderSet>();
  std::unique_ptr<ReaderSet> set = std::move(idle_.back());
  idle_.pop_back();
  return set;
}

void ReaderPool::Give(std::unique_ptr<ReaderSet> set) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(std::move(set));
}

}  // namespace tesslines
