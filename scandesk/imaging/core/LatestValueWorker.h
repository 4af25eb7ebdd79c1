// One worker thread that applies the latest of a stream of values: a value
// posted while a pass runs waits for it, and a newer value replaces one that
// is still waiting, so passes never overlap and the last value is applied
// last.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace imaging {

class LatestValueWorker {
 public:
  explicit LatestValueWorker(std::function<void(int)> pass);
  ~LatestValueWorker();
  LatestValueWorker(const LatestValueWorker&) = delete;
  LatestValueWorker& operator=(const LatestValueWorker&) = delete;

  void Post(int value);
  // Waits until no pass runs or waits.
  void WaitIdle();
  // Waits for a running pass and drops a waiting one; later posts are ignored.
  void Stop();

 private:
  void Loop();

  std::function<void(int)> pass_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::optional<int> pending_;
  bool running_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace imaging
