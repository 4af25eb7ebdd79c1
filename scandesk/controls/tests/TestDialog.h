// Fixtures of the widget tests: a dialog that records the messages its
// controls send and post, solid-colour skin files, and event helpers.
#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls/FMemDC.h"
#include "ui/message.h"
#include "win/types.h"

namespace controls::testing {

// Mouse helpers deliver events straight to a control with sendEvent, so its handler has finished
// when they return. Messages the control sends to the dialog arrive in WindowProc, which appends
// them to one list for the test to compare in order. Pump must run before checking anything that
// was posted. Painting is checked separately, by rendering a widget into an image and reading
// single pixels.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class TestDialog : public QWidget, public ui::MessageTarget {
 public:
  // The size is set first because both the buffer and its fill take rect(). Only memDC receives
  // the background colour; the dialog has no paint code of its own.
  explicit TestDialog(QSize size = QSize(320, 240), QColor background = QColor(0x20, 0x40, 0x60))
      : ui::MessageTarget(this), memDC(false) {
    resize(size);
    memDC.Create(this, rect(), false, false);
    memDC.dc().fillRect(rect(), background);
  }
  std::vector<Seen> seen;
  std::function<void(const Seen&)> onMessage;
  FMemDC memDC;

  std::vector<UINT> Messages() const {
    std::vector<UINT> v;
    for (const Seen& s : seen) v.push_back(s.message);
    return v;
  }

 protected:
  // Recorded before onMessage runs, so the callback already finds the message at the end of the
  // list.
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    seen.push_back({m, w, l});
    if (onMessage) onMessage(seen.back());
    return 0;
  }
};

// A w x h PNG of one colour.
inline std::u16string SolidPng(const std::string& path, int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  img.save(QString::fromStdString(path), "PNG");
  return QString::fromStdString(path).toStdU16String();
}

inline void Send(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  // Qt reports the buttons still down after the event: a left press carries left in both fields, a
  // left release has left as its button but none held. A move carries none at all, so it acts as
  // hovering, not dragging.
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
inline void Move(QWidget* w, QPoint p) { Send(w, QEvent::MouseMove, p); }
inline void Press(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonPress, p); }
inline void Release(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonRelease, p); }
inline void DoubleClick(QWidget* w, QPoint p) { Send(w, QEvent::MouseButtonDblClick, p); }
inline void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}
inline void Click(QWidget* w, QPoint p) {
  Press(w, p);
  Release(w, p);
}

// The widget as painted, in its own pixels.
inline QImage Render(QWidget* w) {
  QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
  // Magenta stays visible wherever the widget paints nothing, and leaving out DrawWindowBackground
  // keeps Qt from covering it.
  img.fill(Qt::magenta);
  w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
  return img;
}
// Drops the alpha byte, so results compare directly with 0xRRGGBB values.
inline QRgb At(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

inline void Pump() {
  // Several rounds let events queued by earlier handlers run too.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace controls::testing
