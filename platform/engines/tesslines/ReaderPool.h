// The engines of one line-engine library, shared by the threads that call
// it. A call leases a reader set for its duration: an idle one (its engines
// loaded by earlier calls) or a new one, so that engines stay loaded from
// call to call and calls on several threads at once each read with engines
// of their own.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ReaderSet.h"

namespace tesslines {

class ReaderPool {
 public:
  class Lease {
   public:
    explicit Lease(ReaderPool& pool);
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();
    ReaderSet& Readers() { return *set_; }

   private:
    ReaderPool& pool_;
    std::unique_ptr<ReaderSet> set_;
  };

  // Loads an engine of `model` for the next call; false when its data is
  // missing.
  bool Preload(const std::string& model);
  // Frees the engines of the idle sets (every lease must have ended).
  void Clear();

 private:
  std::unique_ptr<ReaderSet> Take();
  void Give(std::unique_ptr<ReaderSet> set);

  std::mutex mutex_;
  std::vector<std::unique_ptr<ReaderSet>> idle_;
};

}  // namespace tesslines
