/*
 * Watches snapshots for a page that is ready and captures it after a short countdown. Start
 * launches a worker with a new generation number; OfferSnapshot fills a single slot when the
 * worker has asked for a picture, and the worker passes it to the detect hook. Stop only signals,
 * so an old worker may still be finishing when the next one starts. Close is the call that waits
 * for them all.
 */
#include "capture/core/AutoPageScanner.h"

#include <chrono>

namespace capture {

AutoPageScanner::AutoPageScanner(Hooks hooks) : m_hooks(std::move(hooks)) {
  if (!m_hooks.sleep) m_hooks.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

AutoPageScanner::~AutoPageScanner() { Close(); }

bool AutoPageScanner::Current(unsigned generation) const {
  // The generation retires old workers: after a second Start, worker 1 ends although m_bStop is
  // false again, because the current number is 2.
  return !m_bStop.load() && generation == m_generation.load() && !(m_hooks.stopRequested && m_hooks.stopRequested());
}

void AutoPageScanner::Reap() {
  for (auto it = m_workers.begin(); it != m_workers.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = m_workers.erase(it);
    } else {
      ++it;
    }
  }
}

void AutoPageScanner::Start() {
  Reap();
  {
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot.release();
  }
  // Raised before m_bStop is cleared; the other way round, an older worker could find itself still
  // current and carry on.
  const unsigned generation = ++m_generation;
  m_bStop = false;
  m_bRequested = true;
  auto done = std::make_shared<std::atomic<bool>>(false);
  // Counted before the thread exists, so that Close cannot see zero while a worker is starting.
  ++m_running;
  m_workers.push_back({std::thread([this, generation, done] {
                         AutoPageThread(generation);
                         --m_running;
                         *done = true;
                       }),
                       done});
}

int AutoPageScanner::Stop() {
  m_bStop = true;
  m_bRequested = false;
  std::lock_guard lock(m_snapshotMutex);
  m_snapshot.release();
  return 0;
}

void AutoPageScanner::Close(const std::function<void()>& whileWaiting) {
  Stop();
  ++m_generation;
  // Polls instead of joining at once, so that whileWaiting keeps running while a worker completes
  // its countdown and capture.
  while (m_running.load() > 0) {
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (Worker& w : m_workers) w.thread.join();
  m_workers.clear();
}

void AutoPageScanner::OfferSnapshot(cv::Mat snapshot) {
  if (snapshot.empty() || !m_bRequested.load()) return;
  std::lock_guard lock(m_snapshotMutex);
  // Tested again under the lock, as Stop may have come in since the first test. A snapshot still
  // waiting is kept and the new one dropped.
  if (m_bStop.load() || !m_snapshot.empty()) return;
  m_snapshot = std::move(snapshot);
  m_bRequested = false;
}

void AutoPageScanner::AutoPageThread(unsigned generation) {
  {
    std::lock_guard lock(m_detectMutex);
    BYTE turning = 0;
    float value = 0;
    if (m_hooks.detect) m_hooks.detect(nullptr, &turning, &value, 1);
  }
  while (Current(generation)) {
    cv::Mat snapshot;
    {
      std::lock_guard lock(m_snapshotMutex);
      // Taken out under the lock but examined without it, so OfferSnapshot is not blocked during
      // detection.
      snapshot = std::move(m_snapshot);
      m_snapshot = cv::Mat();
    }
    if (snapshot.empty()) {
      m_hooks.sleep(kPollMs);
      continue;
    }
    CheckAutoPage(snapshot, generation);
    snapshot.release();
    // Asked for again only now, so the next snapshot is of a later frame.
    if (Current(generation)) m_bRequested = true;
  }
  // The worker that leaves resets the detector, unless a newer one took over.
  std::lock_guard lock(m_detectMutex);
  if (generation == m_generation.load()) {
    BYTE turning = 0;
    float value = 0;
    if (m_hooks.detect) m_hooks.detect(nullptr, &turning, &value, 1);
  }
}

// Returns 0 after a capture, 1 while a page is turning, and -1 when nothing was found or a newer
// worker has taken over.
int AutoPageScanner::CheckAutoPage(const cv::Mat& snapshot, unsigned generation) {
  BYTE turning = 0;
  float value = 0;
  int found = 0;
  {
    std::lock_guard lock(m_detectMutex);
    // Checked once the mutex is held, because a newer worker may have reset the detector during
    // the wait and must not have an old snapshot mixed in.
    if (generation != m_generation.load()) return -1;
    found = m_hooks.detect ? m_hooks.detect(&snapshot, &turning, &value, 0) : 0;
  }
  if (found != 0) {
    // Once counting down, the page is captured even if the mode stops now.
    if (m_hooks.status) m_hooks.status(Status::kScanning);
    // Progress goes 10, 20, 30 with a pause after each, and returns to 0 after the capture.
    for (int step = 1; step <= 3; ++step) {
      if (m_hooks.progress) m_hooks.progress(step * 10);
      m_hooks.sleep(kCountdownStepMs);
    }
    if (m_hooks.capture) m_hooks.capture();
    if (m_hooks.status) m_hooks.status(Status::kReady);
    if (m_hooks.progress) m_hooks.progress(0);
    return 0;
  }
  if (turning != 0) {
    if (m_hooks.status) m_hooks.status(Status::kTurning);
    if (m_hooks.progress) m_hooks.progress(0);
    return 1;
  }
  return -1;
}

}  // namespace capture
