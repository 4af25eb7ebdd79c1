// The page-view library's look at every message of the program's main loop
// before the program's own handling: its view windows take their keyboard
// and mouse input here. A message is the Qt event and the object it is
// delivered to.
#pragma once

#include "win/types.h"

class QEvent;
class QObject;

struct PageViewMessage {
  QObject* receiver;
  QEvent* event;
};

// Non-zero when the library consumed the message; the program then does
// nothing more with it. `hwnd` is null for the main loop's messages.
VX_EXPORT BOOL PageView_PreTranslateMessage(HWND hwnd, const PageViewMessage* msg);
