/*
 * Exercises message delivery, sending, timers and handle lifetime with a Receiver that records
 * each message and the thread it arrived on. The test thread owns the receivers, so queued
 * messages and timer ticks reach them only while it processes events, mostly through PumpUntil.
 * Workers use the bare handle and never touch the Receiver object.
 */
#include "ui/message.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "testsupport/Waiting.h"

namespace {

constexpr UINT WM_TEST = WM_USER + 0x3D0;

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  QThread* thread;
};

class Receiver : public QObject, public ui::MessageTarget {
 public:
  Receiver() : ui::MessageTarget(this) {}
  std::vector<Seen> seen;
  LRESULT result = 0;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    seen.push_back({m, w, l, QThread::currentThread()});
    // Adding wParam ties the answer to both the receiver and the message: 1000 + 7 gives 1007.
    return result + static_cast<LRESULT>(w);
  }
};

// Running out of time is not reported here, so callers check the condition again afterwards.
void PumpUntil(const std::function<bool()>& done, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Messages, PostedFromAWorkerArriveInOrderOnTheReceiversThread) {
  Receiver r;
  const HWND hwnd = r.GetSafeHwnd();
  std::thread worker([hwnd] {
    for (int i = 0; i < 100; ++i) ui::PostMessage(hwnd, WM_TEST, static_cast<WPARAM>(i), -i);
  });
  // All 100 messages are queued before the first is delivered, so the order seen is the queue's
  // order.
  worker.join();
  PumpUntil([&] { return r.seen.size() == 100; });
  ASSERT_EQ(r.seen.size(), 100u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(r.seen[i].message, WM_TEST);
    EXPECT_EQ(r.seen[i].wParam, static_cast<WPARAM>(i));
    EXPECT_EQ(r.seen[i].lParam, -i);
    EXPECT_EQ(r.seen[i].thread, QThread::currentThread());
  }
}

TEST(Messages, SendFromAWorkerWaitsForTheHandlersResult) {
  Receiver r;
  r.result = 1000;
  const HWND hwnd = r.GetSafeHwnd();
  // -1 marks "no answer yet"; the expected 1007 cannot be mistaken for it.
  std::atomic<LRESULT> answer{-1};
  std::thread worker([&] { answer = ui::SendMessage(hwnd, WM_TEST, 7, 0); });
  // The handler needs this thread's event processing. Joining the worker first would deadlock,
  // each thread waiting for the other.
  PumpUntil([&] { return answer.load() != -1; });
  worker.join();
  EXPECT_EQ(answer.load(), 1007);
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_EQ(r.seen[0].thread, QThread::currentThread());
}

TEST(Messages, SendOnTheOwnThreadCallsDirectly) {
  Receiver r;
  r.result = 5;
  EXPECT_EQ(r.SendMessage(WM_TEST, 1), 6);  // no event loop needed, no deadlock
  EXPECT_EQ(r.seen.size(), 1u);
}

TEST(Messages, MessagesToAWindowThatIsGoneAreDropped) {
  HWND hwnd;
  {
    Receiver r;
    hwnd = r.GetSafeHwnd();
    EXPECT_TRUE(ui::IsWindow(hwnd));
    EXPECT_TRUE(ui::PostMessage(hwnd, WM_TEST));  // pending when r goes away
  }
  EXPECT_FALSE(ui::IsWindow(hwnd));
  EXPECT_FALSE(ui::PostMessage(hwnd, WM_TEST));
  EXPECT_EQ(ui::SendMessage(hwnd, WM_TEST, 1), 0);
  QCoreApplication::processEvents();  // the pending one is gone with r
  // A fresh window never reuses the handle.
  Receiver again;
  EXPECT_NE(again.GetSafeHwnd(), hwnd);
}

TEST(Messages, SendReleasedWhenTheReceiverDiesFirst) {
  auto* r = new Receiver;
  const HWND hwnd = r->GetSafeHwnd();
  std::atomic<LRESULT> answer{-1};
  std::atomic<bool> started{false};
  std::thread worker([&] {
    started = true;
    answer = ui::SendMessage(hwnd, WM_TEST, 3, 0);
  });
  while (!started) std::this_thread::yield();
  // No events are processed here, so the handler never runs: whether the
  // send was queued before the window went or found it gone, the worker is
  // released with 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Destroys a still queued send along with the window, and the event's destructor answers 0.
  delete r;
  worker.join();
  EXPECT_EQ(answer.load(), 0);
}

TEST(Messages, TimersTickWithTheirId) {
  Receiver r;
  EXPECT_EQ(r.SetTimer(42, 5), 42u);
  PumpUntil([&] { return r.seen.size() >= 3; });
  ASSERT_GE(r.seen.size(), 3u);
  EXPECT_EQ(r.seen[0].message, WM_TIMER);
  EXPECT_EQ(r.seen[0].wParam, 42u);
  EXPECT_TRUE(r.KillTimer(42));
  // Lets anything still pending arrive before the count is taken.
  QCoreApplication::processEvents();
  const size_t n = r.seen.size();
  // Six periods of the 5 ms timer: one still running would have a tick due when events are
  // processed next.
  QThread::msleep(30);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.seen.size(), n);
  // The first call removed the entry, so there is no timer left to stop.
  EXPECT_FALSE(r.KillTimer(42));
}

TEST(Messages, TimerStartedFromAWorker) {
  Receiver r;
  const HWND hwnd = r.GetSafeHwnd();
  // The thread has ended before the timer exists: its request waits in the queue until PumpUntil
  // delivers it and the timer starts on this thread.
  std::thread([hwnd] { ui::SetTimer(hwnd, 9, 5); }).join();
  PumpUntil([&] { return !r.seen.empty(); });
  ASSERT_FALSE(r.seen.empty());
  EXPECT_EQ(r.seen[0].wParam, 9u);
  r.KillTimer(9);
}

TEST(Messages, WidgetOfHwndIsNullForObjectsAndGoneWindows) {
  HWND hwnd;
  {
    Receiver r;
    hwnd = r.GetSafeHwnd();
    EXPECT_EQ(ui::WidgetOfHwnd(hwnd), nullptr);  // a QObject, no widget
  }
  EXPECT_EQ(ui::WidgetOfHwnd(hwnd), nullptr);
  // Null is never registered as a handle, so the lookup finds nothing.
  EXPECT_EQ(ui::WidgetOfHwnd(nullptr), nullptr);
}

}  // namespace
