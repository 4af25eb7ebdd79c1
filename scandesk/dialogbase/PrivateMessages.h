// Private window messages that the hardware-key monitors, the camera-button
// monitor, the hardware-button callback and the automatic page turn post (or
// send) to the main window, and the states in which the main window ignores
// them. Both parameters are unused; every handler returns 0.
#pragma once

#include "win/types.h"

inline constexpr UINT WM_KEY_SCAN = 0x7F5;
inline constexpr UINT WM_GRAB_STILL = 0x7F8;
inline constexpr UINT WM_KEY_RECORD_START = 0x7F9;
inline constexpr UINT WM_KEY_RECORD_STOP = 0x7FA;
inline constexpr UINT WM_KEY_ZOOM_IN = 0x7FB;
inline constexpr UINT WM_KEY_ZOOM_OUT = 0x7FC;

namespace uimode {

// True when the main window acts on the message in the given state: never
// while the page preview is shown, and the still grab and the zooms not
// during a video recording. False also for messages not listed above.
bool AcceptsKeyMessage(UINT message, int previewMode, int uiMode);

// True for the six messages above.
bool IsKeyMessage(UINT message);

}  // namespace uimode
