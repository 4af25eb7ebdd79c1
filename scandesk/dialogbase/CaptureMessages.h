// Window messages that carry the camera panel's captures to their
// receivers: the page list (targets 0..3) and the capture tool bar (4, 5).
#pragma once

#include "ui/message.h"
#include "win/types.h"

// Captures, wParam the capture's token (the camera's TakeCapture), lParam 0.
inline constexpr UINT WM_SCAN_INSERT_BEFORE = 0x7EE;  // target 0, page list
inline constexpr UINT WM_SCAN_REPLACE = 0x7EF;        // 1
inline constexpr UINT WM_SCAN_INSERT_AFTER = 0x7F0;   // 2
inline constexpr UINT WM_SCAN_APPEND_BACK = 0x7F1;    // 3
inline constexpr UINT WM_CAPTURE_TO_OPERATOR = 0x7F6;  // 4, capture tool bar
inline constexpr UINT WM_CAPTURE_TO_MERGE = 0x7FD;     // 5

constexpr UINT CaptureMessageOf(int target) {
  constexpr UINT kMessages[] = {WM_SCAN_INSERT_BEFORE, WM_SCAN_REPLACE, WM_SCAN_INSERT_AFTER,
                                WM_SCAN_APPEND_BACK,   WM_CAPTURE_TO_OPERATOR, WM_CAPTURE_TO_MERGE};
  return target >= 0 && target < 6 ? kMessages[target] : WM_NULL;
}
