#include "recording/InputPad.h"

#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>

// After Qt: Xlib defines Bool and other plain names.
#include <X11/Xlib.h>

namespace lumicast {

// The pad lives on a connection of its own, so that its events never pass
// through the toolkit's.
struct InputPad::X {
  Display* display = nullptr;
  ::Window pad = 0;
  ~X() {
    if (display == nullptr) return;
    if (pad != 0) XDestroyWindow(display, pad);
    XCloseDisplay(display);
  }
};

namespace {

// The child of the root window that holds `w` (the window itself, or the
// frame a window manager put around it): the pad is stacked beside it.
::Window TopLevelOf(Display* display, ::Window w) {
  ::Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  while (XQueryTree(display, w, &root, &parent, &children, &count) != 0) {
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return w;
    w = parent;
  }
  return w;
}

}  // namespace

std::unique_ptr<InputPad> InputPad::Create(QWidget* window, Handlers handlers) {
  auto x = std::make_unique<X>();
  x->display = XOpenDisplay(nullptr);
  if (x->display == nullptr) return nullptr;
  XSetWindowAttributes a{};
  a.override_redirect = True;
  a.event_mask = ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
  x->pad = XCreateWindow(x->display, DefaultRootWindow(x->display), 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent,
                         CWOverrideRedirect | CWEventMask, &a);
  XFlush(x->display);
  return std::unique_ptr<InputPad>(new InputPad(window, std::move(handlers), std::move(x)));
}

InputPad::InputPad(QWidget* window, Handlers handlers, std::unique_ptr<X> x)
    : window_(window), handlers_(std::move(handlers)), x_(std::move(x)) {
  notifier_ = new QSocketNotifier(ConnectionNumber(x_->display), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

InputPad::~InputPad() = default;

void InputPad::cover() {
  Display* d = x_->display;
  const QRect area(window_->mapToGlobal(QPoint(0, 0)), window_->size());
  XWindowChanges c{};
  c.x = area.x();
  c.y = area.y();
  c.width = std::max(1, area.width());
  c.height = std::max(1, area.height());
  XConfigureWindow(d, x_->pad, CWX | CWY | CWWidth | CWHeight, &c);
  XMapWindow(d, x_->pad);
  c.sibling = TopLevelOf(d, static_cast<::Window>(window_->winId()));
  c.stack_mode = Below;
  XConfigureWindow(d, x_->pad, CWSibling | CWStackMode, &c);
  XSync(d, False);
  readEvents();  // the round trips may have queued some
}

void InputPad::hide() {
  XUnmapWindow(x_->display, x_->pad);
  XFlush(x_->display);
}

void InputPad::readEvents() {
  // A handler that moves the window comes back through cover(): the loop
  // under way reads on.
  if (reading_) return;
  reading_ = true;
  Display* d = x_->display;
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.xany.window != x_->pad) continue;
    switch (e.type) {
      case ButtonPress:
        if (e.xbutton.button == Button1 && handlers_.press)
          handlers_.press(window_->mapFromGlobal(QPoint(e.xbutton.x_root, e.xbutton.y_root)));
        break;
      case MotionNotify:
        if (handlers_.drag) handlers_.drag(window_->mapFromGlobal(QPoint(e.xmotion.x_root, e.xmotion.y_root)));
        break;
      case ButtonRelease:
        if (e.xbutton.button == Button1 && handlers_.release) handlers_.release();
        break;
      default: break;
    }
  }
  reading_ = false;
}

}  // namespace lumicast
