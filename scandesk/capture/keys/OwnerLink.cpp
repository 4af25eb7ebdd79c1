/*
 * Supplies the OwnerLink that reaches real windows, with Post forwarding its arguments unchanged
 * to ui::PostMessage.
 */
#include "capture/keys/OwnerLink.h"

#include "ui/message.h"

namespace hwkeys {

namespace {
BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return ui::PostMessage(hwnd, message, wParam, lParam); }
}  // namespace

OwnerLink WindowOwnerLink() { return {&ui::IsWindow, &Post}; }

}  // namespace hwkeys
