// The automatic page scan's engine: snapshots of the live picture go to the
// page-turn detector on a worker thread; a turned page that has come to rest
// is counted down (10, 20, 30) and captured.
//
// Threads: the frame thread offers snapshots (OfferSnapshot), one worker per
// start checks them, the caller's thread starts, stops and closes. The
// worker owns the snapshot it checks; stopping never frees it under the
// worker. Each start is a new generation: a worker of an older one leaves at
// its next test, after a countdown already running has captured. The
// detector is reset by the worker that leaves (unless a newer one runs) and
// by each new worker before its first check. Callbacks run on the worker.
#pragma once

#include <opencv2/core.hpp>

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "win/types.h"

namespace capture {

class AutoPageScanner {
 public:
  enum class Status { kReady, kScanning, kTurning };
  struct Hooks {
    // (snapshot or null, turning flag, value, reset): the page-turn detector.
    std::function<int(const cv::Mat*, BYTE*, float*, int)> detect;
    std::function<void(Status)> status;
    std::function<void(int)> progress;
    // The capture, done synchronously before the status returns to ready.
    std::function<void()> capture;
    std::function<void(int ms)> sleep;
    // An outside stop (the main window's close), tested with the own one.
    std::function<bool()> stopRequested;
  };
  // Polling step while no snapshot is there, and one countdown step.
  static constexpr int kPollMs = 50;
  static constexpr int kCountdownStepMs = 666;

  explicit AutoPageScanner(Hooks hooks);
  ~AutoPageScanner();  // Close()
  AutoPageScanner(const AutoPageScanner&) = delete;
  AutoPageScanner& operator=(const AutoPageScanner&) = delete;

  void Start();
  // Stops the mode: no snapshot is asked for or kept; the worker leaves at
  // its next test. Returns 0.
  int Stop();
  // Stops and waits for every worker; `whileWaiting` runs between waits so
  // that a capture the worker is sending can be handled.
  void Close(const std::function<void()>& whileWaiting = {});

  // Frame thread: true while a snapshot is wanted.
  bool WantsSnapshot() const { return m_bRequested.load(); }
  // Frame thread: keeps the snapshot when one is wanted. An empty one keeps
  // the request set, so a failed snapshot does not end the mode.
  void OfferSnapshot(cv::Mat snapshot);

  bool IsRunning() const { return m_running.load() > 0 && !m_bStop.load(); }
  // Workers still alive (an old one may finish its countdown).
  int LiveWorkers() const { return m_running.load(); }

  // One check of a snapshot: 0 captured, 1 turning, -1 nothing.
  int CheckAutoPage(const cv::Mat& snapshot, unsigned generation);

 private:
  void AutoPageThread(unsigned generation);
  bool Current(unsigned generation) const;
  void Reap();

  Hooks m_hooks;
  std::atomic<bool> m_bStop{true};
  std::atomic<bool> m_bRequested{false};
  std::atomic<unsigned> m_generation{0};
  std::atomic<int> m_running{0};
  std::mutex m_snapshotMutex;
  cv::Mat m_snapshot;
  std::mutex m_detectMutex;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> m_workers;  // caller's thread only
};

}  // namespace capture
