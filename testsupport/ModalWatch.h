// Fails the running test when a message box, modal dialog or popup menu
// stays open with nobody answering it: tests answer their boxes through the
// program's hooks or from a timer within moments, so a window still waiting
// after the grace time would wait for ever. A window that paints itself
// meanwhile (a busy dialog's animation) is working, not waiting. The failure
// names the window's texts, and the window is closed so that the test goes
// on to its end.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace testsupport {

class ModalWatch : public QObject {
 public:
  // VELLOX_TEST_BOX_GRACE_MS overrides the grace time.
  explicit ModalWatch(int graceMs = 3000);

  // The texts a window shows: its title, labels, buttons and the
  // accessible names of widgets that paint their own text.
  static QString Describe(const QWidget& window);

  // Starts the count afresh (a new test begins).
  void Reset();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Check();
  void Watch(QWidget* window);

  int graceMs_;
  QTimer timer_;
  QPointer<QWidget> waiting_;
  QElapsedTimer since_;
};

}  // namespace testsupport
