// Private window messages and timers on Qt.
//
// A message keeps its WM_ number, wParam and lParam. Any QObject becomes a
// message target by owning a MessageWindow, which gives it a window handle
// (HWND). Posting works from any thread and is FIFO per target; sending runs
// the handler on the target's thread and waits for its result (directly when
// the sender is that thread). Handles are never reused, and a message to a
// window that is gone is dropped, so a worker can never reach a destroyed
// widget through a stale handle.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

#include "win/types.h"

class QWidget;

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

namespace ui {

using MessageHandler = std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam)>;

class MessageWindow final : public QObject {
 public:
  // The window lives on the thread of `owner` (its Qt parent), and the
  // handler runs there.
  MessageWindow(QObject* owner, MessageHandler handler);
  ~MessageWindow() override;

  HWND hwnd() const { return hwnd_; }

 protected:
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;

 private:
  friend UINT_PTR SetTimer(HWND, UINT_PTR, UINT);
  friend BOOL KillTimer(HWND, UINT_PTR);
  void StartTimer(UINT_PTR id, UINT elapse);
  bool StopTimer(UINT_PTR id);

  HWND hwnd_;
  MessageHandler handler_;
  struct Timer {
    UINT_PTR id;
    int qtId;
  };
  std::vector<Timer> timers_;
};

// True while the window exists.
VX_EXPORT BOOL IsWindow(HWND hwnd);
// The widget that owns the window (its Qt parent), or null when the window
// does not exist or belongs to an object that is no widget. Call it on the
// GUI thread, where the widget may be used.
VX_EXPORT QWidget* WidgetOfHwnd(HWND hwnd);
// Queues the message; FALSE when the window does not exist.
VX_EXPORT BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Runs the handler on the window's thread and returns its result; 0 when the
// window does not exist or is destroyed before the message is handled. A
// send from another thread blocks until then.
VX_EXPORT LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Starts (or restarts) timer `id` of the window: WM_TIMER with wParam = id
// every `elapse` ms. Returns id, or 0 when the window does not exist.
VX_EXPORT UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse);
VX_EXPORT BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Mixin for widgets and panels that receive messages: derive from the Qt
// class first and from MessageTarget second, construct it with `this`, and
// implement WindowProc.
class VX_EXPORT MessageTarget {
 public:
  explicit MessageTarget(QObject* self);
  virtual ~MessageTarget();
  MessageTarget(const MessageTarget&) = delete;
  MessageTarget& operator=(const MessageTarget&) = delete;

  HWND GetSafeHwnd() const { return window_ ? window_->hwnd() : nullptr; }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ui::PostMessage(GetSafeHwnd(), message, wParam, lParam);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ui::SendMessage(GetSafeHwnd(), message, wParam, lParam);
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ui::SetTimer(GetSafeHwnd(), id, elapse); }
  BOOL KillTimer(UINT_PTR id) { return ui::KillTimer(GetSafeHwnd(), id); }

 protected:
  // Runs on the widget's thread for every posted or sent message and timer.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 private:
  QPointer<MessageWindow> window_;  // a Qt child of the widget; deleted here
};

}  // namespace ui
