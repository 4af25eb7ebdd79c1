// What a job's host needs of the busy dialog it runs in: tasks run on the
// GUI thread while the job's thread waits, and a parent for the dialogs
// they show.
#pragma once

#include <functional>

class QWidget;

class GuiThreadRunner {
 public:
  virtual ~GuiThreadRunner() = default;
  // Runs `task` on the GUI thread and waits for it (at once when called
  // there).
  virtual void RunOnGuiThread(const std::function<void()>& task) = 0;
  virtual QWidget* DialogParent() = 0;
};
