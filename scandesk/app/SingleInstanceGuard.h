// The mark of the window that a later start of the program brings forward
// (restored when minimised, raised and activated). Until the main window
// carries the mark, the start-up window that runs (splash or launcher) comes
// forward.
#pragma once

#include <QPointer>
#include <QWidget>

class SingleInstanceGuard {
 public:
  SingleInstanceGuard() = default;
  ~SingleInstanceGuard() { Remove(); }
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Marks `window`.
  void Check(QWidget* window);
  // Removes the mark of the remembered window.
  void Remove();
  QWidget* Window() const { return window_; }

 private:
  QPointer<QWidget> window_;
};

// The marked window, else the modal window that runs, else the first visible
// top-level window; restored, raised and activated. False when there is none.
bool BringInstanceForward();
