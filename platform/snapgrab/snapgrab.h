// Screen recording: a rectangle of the X11 screen filmed into a video file
// (mp4, flv, avi or wmv by extension) on a thread of its own.
//
// Calls of one recording: snapgrab_Init, snapgrab_CreateSnapgrab (a handle,
// never 0), snapgrab_GetAudioDevNum, snapgrab_PreCap, snapgrab_Start,
// snapgrab_Stop, snapgrab_DestroySnapgrab. PreCap, Start and Stop return 0
// on success; snapgrab_GetLastError tells why PreCap or Start failed. Without an X11 display (Wayland without Xwayland) PreCap
// fails. Parts of the rectangle off the screen record black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

extern "C" {

struct SnapgrabParams {
  char path[260];       // system code page, zero-terminated
  int32_t audioDevice;  // -1 no sound, else a microphone index
  int32_t frameRate;    // frames per second
  int32_t left;         // the rectangle, screen pixels
  int32_t top;
  int32_t width;
  int32_t height;
  int32_t quality;      // 0 smallest file .. 4 best picture
  int32_t reserved;     // 0
};
static_assert(sizeof(SnapgrabParams) == 292);
static_assert(offsetof(SnapgrabParams, audioDevice) == 260 && offsetof(SnapgrabParams, frameRate) == 264 &&
              offsetof(SnapgrabParams, left) == 268 && offsetof(SnapgrabParams, height) == 280 &&
              offsetof(SnapgrabParams, quality) == 284 && offsetof(SnapgrabParams, reserved) == 288);

VX_EXPORT int snapgrab_Init();
VX_EXPORT int snapgrab_CreateSnapgrab();
// Microphones available to the recording.
VX_EXPORT int snapgrab_GetAudioDevNum();
// Checks the record, connects to the display and creates the file.
VX_EXPORT int snapgrab_PreCap(int handle, const SnapgrabParams* params);
VX_EXPORT int snapgrab_Start(int handle);
// Ends the recording and finishes the file.
VX_EXPORT int snapgrab_Stop(int handle);
// Stops a recording still running, then forgets the handle.
VX_EXPORT int snapgrab_DestroySnapgrab(int handle);
// Why the handle's last PreCap or Start failed, zero-terminated and cut to
// `size` bytes (empty after a success); -1 for an unknown handle.
VX_EXPORT int snapgrab_GetLastError(int handle, char* buffer, int size);
}
