/*
 * Polls every 100 ms for an open popup or modal window and fails the running test once the same
 * window has gone unanswered for the grace time. Check() starts the clock when a window first
 * appears, and the event filter that Watch() puts on it restarts the clock at each paint. The
 * timer also fires inside a dialog's own event loop, which is how a blocked exec() gets ended.
 */
#include "testsupport/ModalWatch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace testsupport {

ModalWatch::ModalWatch(int graceMs) : graceMs_(graceMs) {
  bool ok = false;
  const int env = qEnvironmentVariableIntValue("VELLOX_TEST_BOX_GRACE_MS", &ok);
  // An unset, unreadable or non-positive value leaves the constructor's grace time.
  if (ok && env > 0) graceMs_ = env;
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] { Check(); });
  timer_.start();
}

void ModalWatch::Reset() {
  Watch(nullptr);
  since_.invalidate();
}

void ModalWatch::Watch(QWidget* window) {
  // The pointer clears itself when the window is destroyed, so a deleted window is never touched.
  if (waiting_) waiting_->removeEventFilter(this);
  waiting_ = window;
  if (window != nullptr) window->installEventFilter(this);
}

bool ModalWatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == waiting_ && event->type() == QEvent::Paint) since_.start();
  // The event is only observed and still reaches the window.
  return false;
}

QString ModalWatch::Describe(const QWidget& window) {
  QStringList texts;
  auto add = [&texts](const QString& t) {
    const QString s = t.trimmed();
    if (!s.isEmpty() && !texts.contains(s)) texts << s;
  };
  add(window.windowTitle());
  if (const auto* box = qobject_cast<const QMessageBox*>(&window)) {
    add(box->text());
    add(box->informativeText());
  }
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    // Skips widgets hidden within the window, whose texts the user wouldn't see.
    if (!w->isVisibleTo(&window)) continue;
    if (const auto* label = qobject_cast<const QLabel*>(w)) add(label->text());
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) add(button->text());
    add(w->accessibleName());
  }
  return QString("%1 \"%2\"").arg(window.metaObject()->className(), texts.join("\" \""));
}

void ModalWatch::Check() {
  // A popup can be open on top of a modal dialog, so it is looked for first.
  QWidget* open = QApplication::activePopupWidget();
  if (open == nullptr) open = QApplication::activeModalWidget();
  if (open == nullptr || !open->isVisible()) {
    Reset();
    return;
  }
  if (open != waiting_) {
    Watch(open);
    since_.start();
    return;
  }
  if (since_.elapsed() < graceMs_) return;
  ADD_FAILURE() << "A window waited " << since_.elapsed() << " ms with no answer: "
                << Describe(*open).toStdString();
  Reset();
  open->hide();  // ends its exec() with the rejected result
}

}  // namespace testsupport
