#include "recording/Compositor.h"

#include <QGuiApplication>
#include <string>

// After Qt: Xlib defines Bool and other plain names.
#include <X11/Xlib.h>

namespace lumicast {

bool DesktopComposes() {
  if (QGuiApplication::platformName() != "xcb") return true;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  // A compositing manager owns the selection _NET_WM_CM_S<screen>.
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const Atom atom = XInternAtom(display, name.c_str(), False);
  const bool owned = XGetSelectionOwner(display, atom) != None;
  XCloseDisplay(display);
  return owned;
}

}  // namespace lumicast
