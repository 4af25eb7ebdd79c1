// An invisible X input window kept just below a top-level window that is
// cut to a shape: where the shape leaves a hole, a press lands on the pad
// instead of on the window beneath, and the press, the drag that follows
// and the release come back in the window's own coordinates. The X server
// delivers input only inside a window's visible shape, so an input shape
// alone cannot take presses in the hole.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <memory>

class QSocketNotifier;
class QWidget;

namespace lumicast {

class InputPad : public QObject {
 public:
  struct Handlers {
    std::function<void(QPoint)> press;  // left button, in the window's coordinates
    std::function<void(QPoint)> drag;
    std::function<void()> release;
  };

  // Null when there is no X display.
  static std::unique_ptr<InputPad> Create(QWidget* window, Handlers handlers);
  ~InputPad() override;

  // Lays the pad over the window's whole rectangle, just below it, and
  // shows it; hide() takes it away.
  void cover();
  void hide();

 private:
  struct X;
  InputPad(QWidget* window, Handlers handlers, std::unique_ptr<X> x);
  void readEvents();

  QWidget* window_;
  Handlers handlers_;
  std::unique_ptr<X> x_;
  QSocketNotifier* notifier_ = nullptr;
  bool reading_ = false;
};

}  // namespace lumicast
