// The runtime's callback types and the numbers its calls take (vx.h), for
// the runtime's own parts as well as its callers.
#pragma once

extern "C" {

// kind 1: device `index` arrived (event 1) or was removed (event 2).
using vxDeviceCallback = void (*)(int kind, int index, int event, void* user);
// (reserved 0, frame image, frame event, user)
using vxFrameCallback = void (*)(int reserved, int image, int event, void* user);

// Media formats, the bits of vxGetSubtype's mask.
inline constexpr int VX_FORMAT_YUYV = 1;
inline constexpr int VX_FORMAT_MJPEG = 2;
inline constexpr int VX_FORMAT_NV12 = 4;

// Camera controls and what is asked of them.
inline constexpr int VX_CONTROL_EXPOSURE = 1;  // log2 seconds
inline constexpr int VX_CONTROL_FOCUS = 7;
inline constexpr int VX_CONTROL_MIN = 1;
inline constexpr int VX_CONTROL_MAX = 2;
inline constexpr int VX_CONTROL_CURRENT = 5;
inline constexpr int VX_CONTROL_AUTOMATIC = 6;  // 1 while the camera sets it itself

// Image properties.
inline constexpr int VX_PROPERTY_DPI_X = 5;
inline constexpr int VX_PROPERTY_DPI_Y = 6;

}
