#include "win/claimablejobs.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace win {

bool ClaimableJob::Claim() {
  if (int queued = kQueued; !state_.compare_exchange_strong(queued, kRunning)) return false;
  // Done however the work ends, so that no waiter is left asleep.
  struct Done {
    std::atomic<int>& state;
    ~Done() {
      state.store(kDone);
      state.notify_all();
    }
  } const done{state_};
  work_();
  return true;
}

void ClaimableJob::AwaitEnd() {
  for (int s = state_.load(); s == kRunning; s = state_.load()) state_.wait(kRunning);
}

void ClaimableJob::Finish() {
  if (!Claim()) AwaitEnd();
}

void ClaimableJob::Drop() {
  if (int queued = kQueued; !state_.compare_exchange_strong(queued, kDropped)) AwaitEnd();
}

namespace {

// The kept workers. Nothing here takes a lock, so that neither a post nor a
// waiter ever sleeps on a worker the scheduler has set aside: posted jobs
// form a list pushed with one exchange; a worker takes the whole list,
// keeps its head and pushes the rest back for the others. A job its waiter
// claimed first is passed over.
class Workers {
 public:
  static Workers& Get() {
    static Workers workers;
    return workers;
  }
  int Count() const { return static_cast<int>(threads_.size()); }
  void Post(std::shared_ptr<ClaimableJob> job) noexcept {
    if (threads_.empty()) return;
    Node* node = new (std::nothrow) Node{std::move(job), nullptr};
    if (node == nullptr) return;  // left to its waiter
    Push(node, node);
  }

 private:
  struct Node {
    std::shared_ptr<ClaimableJob> job;
    Node* next;
  };

  Workers() {
    const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    try {
      for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
    }
  }
  ~Workers() {
    stop_.store(true);
    posts_.fetch_add(1);
    posts_.notify_all();
    for (std::jthread& t : threads_) t.join();
    for (Node* n = head_.exchange(nullptr); n != nullptr;) delete std::exchange(n, n->next);
  }
  // Puts the nodes first to last (linked already) in front of the list.
  void Push(Node* first, Node* last) {
    last->next = head_.load();
    while (!head_.compare_exchange_weak(last->next, first)) {
    }
    posts_.fetch_add(1);
    posts_.notify_one();
  }
  Node* TakeOne() {
    Node* taken = head_.exchange(nullptr);
    if (taken != nullptr && taken->next != nullptr) {
      Node* last = taken->next;
      while (last->next != nullptr) last = last->next;
      Push(taken->next, last);
    }
    return taken;
  }
  void Serve() {
    for (;;) {
      const unsigned seen = posts_.load();
      if (Node* n = TakeOne()) {
        try {
          n->job->Claim();
        } catch (...) {
          // Left to the job's owner, which finds it done.
        }
        delete n;
        continue;
      }
      if (stop_.load()) return;
      posts_.wait(seen);
    }
  }

  std::atomic<Node*> head_{nullptr};
  std::atomic<unsigned> posts_{0};  // counts pushes, for the workers to wait on
  std::atomic<bool> stop_{false};
  std::vector<std::jthread> threads_;
};

}  // namespace

void PostToWorkers(std::shared_ptr<ClaimableJob> job) noexcept { Workers::Get().Post(std::move(job)); }

int WorkerCount() { return Workers::Get().Count(); }

}  // namespace win
