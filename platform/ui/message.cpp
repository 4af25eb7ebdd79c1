/*
 * Maps window handles to Qt objects and carries messages to them as custom events. Calls look the
 * handle up in g_windows under g_mutex. PostMessage always queues; a send or a timer call acts
 * directly when it is already on the window's thread and queues an event for MessageWindow::event
 * otherwise. A sender on another thread waits on a future that the SentMessage fulfils, from the
 * handler's result or from its destructor.
 */
#include "ui/message.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>
#include <atomic>
#include <future>
#include <mutex>
#include <unordered_map>

namespace ui {
namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kTimerType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
  PostedMessage(UINT m, WPARAM w, LPARAM l) : QEvent(kPostedType), message(m), wParam(w), lParam(l) {}
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A message sent from another thread. Deleting it unhandled (the window went
// away) releases the waiting sender with 0.
struct SentMessage : QEvent {
  SentMessage(UINT m, WPARAM w, LPARAM l) : QEvent(kSentType), message(m), wParam(w), lParam(l) {}
  ~SentMessage() override {
    if (!answered) result.set_value(0);
  }
  void Answer(LRESULT r) {
    // Set first, so that the destructor does not fulfil the promise a second time, which would
    // throw.
    answered = true;
    result.set_value(r);
  }
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool answered = false;
  std::promise<LRESULT> result;
};

// Timer requests from threads other than the window's.
struct TimerRequest : QEvent {
  TimerRequest(UINT_PTR i, UINT e, bool s) : QEvent(kTimerType), id(i), elapse(e), start(s) {}
  UINT_PTR id;
  UINT elapse;
  bool start;
};

// Guards g_windows. It is not recursive, so it must not be held while a handler runs: a handler
// that posts a message would lock it again and deadlock.
std::mutex g_mutex;
std::unordered_map<HWND, MessageWindow*> g_windows;
// Only counts up from 0x10000, so a null handle never names a window.
std::atomic<uintptr_t> g_nextHandle{0x10000};

HWND NewHandle() { return reinterpret_cast<HWND>(g_nextHandle.fetch_add(1)); }

}  // namespace

MessageWindow::MessageWindow(QObject* owner, MessageHandler handler)
    : QObject(owner), hwnd_(NewHandle()), handler_(std::move(handler)) {
  std::lock_guard lock(g_mutex);
  g_windows.emplace(hwnd_, this);
}

// Taking the lock waits out a post in progress. Once the handle is erased nothing new can be
// queued, and ~QObject then discards the pending events, which releases waiting senders with 0.
MessageWindow::~MessageWindow() {
  std::lock_guard lock(g_mutex);
  g_windows.erase(hwnd_);
}

bool MessageWindow::event(QEvent* e) {
  if (e->type() == kPostedType) {
    auto* m = static_cast<PostedMessage*>(e);
    if (handler_) handler_(m->message, m->wParam, m->lParam);
    return true;
  }
  if (e->type() == kSentType) {
    auto* m = static_cast<SentMessage*>(e);
    m->Answer(handler_ ? handler_(m->message, m->wParam, m->lParam) : 0);
    return true;
  }
  // Qt timers must be started and killed on their object's thread, so requests from other threads
  // are carried out here.
  if (e->type() == kTimerType) {
    auto* t = static_cast<TimerRequest*>(e);
    if (t->start)
      StartTimer(t->id, t->elapse);
    else
      StopTimer(t->id);
    return true;
  }
  return QObject::event(e);
}

void MessageWindow::timerEvent(QTimerEvent* e) {
  for (const Timer& t : timers_) {
    if (t.qtId == e->timerId()) {
      if (handler_) handler_(WM_TIMER, t.id, 0);
      // Leave at once: the handler may have started or stopped timers, which changes timers_ and
      // invalidates the loop's iterators.
      return;
    }
  }
}

void MessageWindow::StartTimer(UINT_PTR id, UINT elapse) {
  // Without this a restart would leave two Qt timers ticking under one id.
  StopTimer(id);
  const int qtId = startTimer(static_cast<int>(elapse));
  if (qtId != 0) timers_.push_back({id, qtId});
}

bool MessageWindow::StopTimer(UINT_PTR id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->id == id) {
      killTimer(it->qtId);
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  return g_windows.count(hwnd) != 0 ? TRUE : FALSE;
}

QWidget* WidgetOfHwnd(HWND hwnd) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return nullptr;
  QObject* owner = it->second->parent();
  return owner && owner->isWidgetType() ? static_cast<QWidget*>(owner) : nullptr;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Posting under the lock: the window cannot be destroyed in between.
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return FALSE;
  QCoreApplication::postEvent(it->second, new PostedMessage(message, wParam, lParam));
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::future<LRESULT> answer;
  {
    std::unique_lock lock(g_mutex);
    auto it = g_windows.find(hwnd);
    if (it == g_windows.end()) return 0;
    MessageWindow* w = it->second;
    if (w->thread() == QThread::currentThread()) {
      // Same thread: a direct call. The window cannot go away meanwhile but
      // through the handler itself, so no lock is held while it runs.
      lock.unlock();
      SentMessage m(message, wParam, lParam);
      std::future<LRESULT> f = m.result.get_future();
      QCoreApplication::sendEvent(w, &m);
      return m.answered ? f.get() : 0;
    }
    auto* m = new SentMessage(message, wParam, lParam);
    // Taken before posting, because the window's thread may handle and delete the event as soon as
    // it is queued.
    answer = m->result.get_future();
    // High priority puts a send ahead of messages already posted at normal priority.
    QCoreApplication::postEvent(w, m, Qt::HighEventPriority);
  }
  // Waits with the lock released, so the handler can itself post, send or set timers.
  return answer.get();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return 0;
  MessageWindow* w = it->second;
  if (w->thread() == QThread::currentThread())
    w->StartTimer(id, elapse);
  else
    QCoreApplication::postEvent(w, new TimerRequest(id, elapse, true));
  return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard lock(g_mutex);
  auto it = g_windows.find(hwnd);
  if (it == g_windows.end()) return FALSE;
  MessageWindow* w = it->second;
  if (w->thread() == QThread::currentThread()) return w->StopTimer(id) ? TRUE : FALSE;
  // From another thread TRUE means the request was queued, not that such a timer was running.
  QCoreApplication::postEvent(w, new TimerRequest(id, 0, false));
  return TRUE;
}

MessageTarget::MessageTarget(QObject* self)
    : window_(new MessageWindow(self, [this](UINT m, WPARAM w, LPARAM l) {
        return WindowProc(m, w, l);
      })) {}

// The QPointer is null if Qt has already deleted the window, and deleting null does nothing.
MessageTarget::~MessageTarget() { delete window_.data(); }

}  // namespace ui
