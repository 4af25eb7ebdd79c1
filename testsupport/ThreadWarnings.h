// Collects, while it lives, Qt's warnings of objects used off their thread
// (a widget parented or a timer started on a worker): such a warning is a
// fault even when everything else a test checks comes out right. Messages
// still reach the handler that was installed before.
#pragma once

#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class ThreadWarnings {
 public:
  ThreadWarnings() {
    std::lock_guard lock(Lock());
    Seen().clear();
    previous_ = qInstallMessageHandler(&ThreadWarnings::Handle);
    Previous() = previous_;
  }
  ~ThreadWarnings() { qInstallMessageHandler(previous_); }
  ThreadWarnings(const ThreadWarnings&) = delete;
  ThreadWarnings& operator=(const ThreadWarnings&) = delete;

  // The warnings seen so far, in order.
  std::vector<std::string> Warnings() const {
    std::lock_guard lock(Lock());
    return Seen();
  }

 private:
  static bool IsThreadWarning(const QString& text) {
    static const char* const kPhrases[] = {
        "different thread", "Timers can only be used with threads started with QThread",
        "Timers cannot be started from another thread", "Timers cannot be stopped from another thread",
        "must be created in the GUI thread", "outside the GUI thread", "QObject::killTimer"};
    for (const char* phrase : kPhrases)
      if (text.contains(QLatin1String(phrase))) return true;
    return false;
  }
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QtMessageHandler previous = nullptr;
    {
      std::lock_guard lock(Lock());
      if (IsThreadWarning(text)) Seen().push_back(text.toStdString());
      previous = Previous();
    }
    if (previous) previous(type, context, text);
  }
  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::string>& Seen() {
    static std::vector<std::string> seen;
    return seen;
  }
  static QtMessageHandler& Previous() {
    static QtMessageHandler previous = nullptr;
    return previous;
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace testsupport
