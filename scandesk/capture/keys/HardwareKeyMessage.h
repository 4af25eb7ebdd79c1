// The message the key monitors post to the main window from their threads:
// WM_HARDWARE_KEY, wParam the source, lParam its key or code.
#pragma once

#include "win/types.h"

namespace hwkeys {

inline constexpr UINT WM_HARDWARE_KEY = 0x7FE;

enum class KeySource : WPARAM { kHidKey = 1, kCameraButton = 2, kBtnSense = 3 };

// Actions of the HID key device (lParam of its messages).
enum class HidKeyAction : LPARAM { kNone = 0, kCapture, kZoomIn, kZoomOut, kCycleFormat };

}  // namespace hwkeys
