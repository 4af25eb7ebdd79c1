// The files of a multi-file call (see MultiFileRun.h).
#include "engine/MultiFileRun.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "docpage/DocPageBuild.h"
#include "engine/RecognitionFlow.h"
#include "output/OutputFiles.h"

namespace ocr {
namespace {

// Each reading thread holds a page and line engines of its own, some 55 MB
// for an A4 page at 300 dpi.
constexpr unsigned kMostThreads = 8;

void ReadFile(COCREngine& engine, const char* file, int type,
              const std::function<void(COCREngine&)>& prepare, FilePage& out) {
  prepare(engine);
  out.page = RecognizeDocPage(engine, file, type);
  if (out.page != nullptr && type == kTypeText) WriteTextFile(engine, out.text);
}

// The files from `first` on, read by `threads` threads, each with its own
// engine; the results wait in their slots until taken in order.
class ParallelFiles {
 public:
  ParallelFiles(const COCREngine& engine, char** files, int first, int count, int type, unsigned threads,
                const std::function<void(COCREngine&)>& prepare)
      : files_(files), count_(count), type_(type), prepare_(prepare), slots_(static_cast<size_t>(count)),
        next_(first) {
    // The engines are made here, so that a failure comes before any thread.
    std::vector<std::unique_ptr<COCREngine>> engines;
    for (unsigned t = 0; t < threads; ++t) engines.push_back(engine.SettingsCopy());
    try {
      for (auto& e : engines) threads_.emplace_back([this, e = std::move(e)]() mutable { Work(*e); });
    } catch (...) {
      Stop();
      throw;
    }
  }
  ParallelFiles(const ParallelFiles&) = delete;
  ParallelFiles& operator=(const ParallelFiles&) = delete;
  // Stops handing out files, waits for the readings under way and frees
  // what nobody took.
  ~ParallelFiles() {
    Stop();
    for (Slot& s : slots_) DocPageFree(s.result.page);
  }

  // Waits for file i; rethrows what its reading threw.
  FilePage& Wait(int i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return slot.done; });
    if (slot.error) std::rethrow_exception(slot.error);
    return slot.result;
  }

 private:
  struct Slot {
    bool done = false;
    FilePage result;
    std::exception_ptr error;
  };

  void Stop() {
    stop_ = true;
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void Work(COCREngine& engine) {
    for (int i = next_++; i < count_ && !stop_; i = next_++) {
      FilePage result;
      std::exception_ptr error;
      try {
        if (files_[i] != nullptr) ReadFile(engine, files_[i], type_, prepare_, result);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = slots_[static_cast<size_t>(i)];
        slot.result = std::move(result);
        slot.error = error;
        slot.done = true;
      }
      done_.notify_all();
    }
  }

  char** const files_;
  const int count_;
  const int type_;
  const std::function<void(COCREngine&)>& prepare_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::atomic<int> next_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

unsigned FileThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
}

void RecognizeFiles(COCREngine& engine, char** files, int count, int type, unsigned threads,
                    const std::function<void(COCREngine&)>& prepare,
                    const std::function<bool(int, FilePage&)>& take) {
  // The Chinese engine segments with the model of its last recognition:
  // until a file has been read, the files go one at a time, after it every
  // file meets the same engine state whichever thread reads it.
  int i = 0;
  bool pageRead = false;
  for (; i < count && (!pageRead || threads <= 1); ++i) {
    if (files[i] == nullptr) continue;
    FilePage result;
    ReadFile(engine, files[i], type, prepare, result);
    if (result.page == nullptr) continue;
    pageRead = true;
    if (!take(i, result)) return;
  }
  if (i >= count) return;
  ParallelFiles parallel(engine, files, i, count, type, std::min<unsigned>(threads, count - i), prepare);
  for (; i < count; ++i) {
    FilePage& result = parallel.Wait(i);
    if (result.page == nullptr) continue;
    FilePage taken = std::move(result);
    result.page = nullptr;
    if (!take(i, taken)) return;
  }
}

}  // namespace ocr
