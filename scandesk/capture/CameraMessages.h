// Window messages of the camera panel and of the captures it posts.
#pragma once

#include "ui/message.h"
#include "win/types.h"

// From the capture runtime's device callback: wParam the device index,
// lParam 1 arrived, 2 removed.
inline constexpr UINT WM_CAMERA_DEVICE_CHANGE = 0x7D0;
// Pause, stop and start the active device's preview (a new resolution).
inline constexpr UINT WM_CAMERA_RESTART_PREVIEW = 0x7F7;

// Captures, wParam the capture's token (CDlg_Camera::TakeCapture), lParam 0.
inline constexpr UINT WM_SCAN_INSERT_BEFORE = 0x7EE;  // target 0, page list
inline constexpr UINT WM_SCAN_REPLACE = 0x7EF;        // 1
inline constexpr UINT WM_SCAN_INSERT_AFTER = 0x7F0;   // 2
inline constexpr UINT WM_SCAN_APPEND_BACK = 0x7F1;    // 3
inline constexpr UINT WM_CAPTURE_TO_OPERATOR = 0x7F6;  // 4, capture tool bar
inline constexpr UINT WM_CAPTURE_TO_MERGE = 0x7FD;     // 5

// Internal to the panel: frames and outlines waiting on the GUI thread.
inline constexpr UINT WM_CAMERA_FRAME_READY = WM_APP + 0x170;
inline constexpr UINT WM_CAMERA_OUTLINE_READY = WM_APP + 0x171;
// From the page-scan worker to the page-scan panel: the status (wParam 0
// ready, 1 scanning, 2 turning) and the progress (wParam the position).
inline constexpr UINT WM_AUTOSCAN_STATUS = WM_APP + 0x172;
inline constexpr UINT WM_AUTOSCAN_PROGRESS = WM_APP + 0x173;
// From the refocus worker to the capture tool bar: the button comes back.
inline constexpr UINT WM_REFOCUS_DONE = WM_APP + 0x174;

constexpr UINT CaptureMessageOf(int target) {
  constexpr UINT kMessages[] = {WM_SCAN_INSERT_BEFORE, WM_SCAN_REPLACE, WM_SCAN_INSERT_AFTER,
                                WM_SCAN_APPEND_BACK,   WM_CAPTURE_TO_OPERATOR, WM_CAPTURE_TO_MERGE};
  return target >= 0 && target < 6 ? kMessages[target] : WM_NULL;
}
