// Window messages of the camera panel, and the captures it posts
// (dialogbase/CaptureMessages.h).
#pragma once

#include "dialogbase/CaptureMessages.h"
#include "ui/message.h"
#include "win/types.h"

// From the capture runtime's device callback: wParam the device index,
// lParam 1 arrived, 2 removed.
inline constexpr UINT WM_CAMERA_DEVICE_CHANGE = 0x7D0;
// Pause, stop and start the active device's preview (a new resolution).
inline constexpr UINT WM_CAMERA_RESTART_PREVIEW = 0x7F7;

// Internal to the panel: frames and outlines waiting on the GUI thread.
inline constexpr UINT WM_CAMERA_FRAME_READY = WM_APP + 0x170;
inline constexpr UINT WM_CAMERA_OUTLINE_READY = WM_APP + 0x171;
// From the page-scan worker to the page-scan panel: the status (wParam 0
// ready, 1 scanning, 2 turning) and the progress (wParam the position).
inline constexpr UINT WM_AUTOSCAN_STATUS = WM_APP + 0x172;
inline constexpr UINT WM_AUTOSCAN_PROGRESS = WM_APP + 0x173;
// From the refocus worker to the capture tool bar: the button comes back.
inline constexpr UINT WM_REFOCUS_DONE = WM_APP + 0x174;
