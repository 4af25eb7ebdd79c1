// A parent window for view tests: records the messages the views send it.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/message.h"

namespace viewtest {

struct Sent {
  UINT message;
  WPARAM index;
};

class Parent : public QWidget, public ui::MessageTarget {
 public:
  Parent() : ui::MessageTarget(this) {
    resize(400, 300);
    show();
  }
  std::vector<Sent> sent;

 protected:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM) override {
    // Both ends of the range are included; other messages are dropped, and LPARAM is not kept.
    if (m >= 0x2B14 && m <= 0x2B18) sent.push_back({m, w});
    return 0;
  }
};

inline void Pump() {
  // Several rounds, so that events posted while handling others are delivered too; a round ends
  // early once nothing is pending.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline std::u16string Wide(const std::string& s) { return QString::fromStdString(s).toStdU16String(); }

}  // namespace viewtest
