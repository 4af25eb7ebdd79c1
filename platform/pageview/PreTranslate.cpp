#include "pageview/PreTranslate.h"

#include <QEvent>
#include <QWidget>

#include "pageview/view/PageViewWidget.h"

// Key and wheel input to a view window (or a child of one) is the view's:
// it zooms or turns pages, and the program sees none of it.
BOOL PageView_PreTranslateMessage(HWND hwnd, const PageViewMessage* msg) {
  if (msg == nullptr || msg->receiver == nullptr || msg->event == nullptr) return FALSE;
  const QEvent::Type type = msg->event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Wheel) return FALSE;
  for (QObject* o = msg->receiver; o != nullptr; o = o->parent()) {
    if (!o->isWidgetType()) return FALSE;
    if (auto* view = dynamic_cast<pageview::PageViewWidget*>(o)) {
      view->HandleInput(msg->event);
      return TRUE;
    }
  }
  return FALSE;
}
