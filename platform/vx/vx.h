// The capture and imaging runtime: camera devices, live preview, still grab,
// camera controls, image files and Base64, as plain C exports.
//
// Handles are positive integers; 0 means failure. Devices are announced to
// the callback registered with vxInitDevs by a runtime index that names one
// device for as long as it is plugged in and is never reused. Every callback
// runs on a thread of the runtime, never on the caller's.
//
// Cameras are V4L2 devices (hot-plug through udev). When none is present a
// virtual camera stands in, playing the demo pages of the program folder;
// VX_CAMERA=test lists the virtual camera alone, VX_CAMERA=none nothing.
//
// Preview frames reach the frame callback as an image handle that is valid
// for the duration of the call; the callback may turn it in place
// (vxRotateImage) and make a bitmap of it (vxCreateDIB). The event argument
// is 0, except on the 10th, 30th and 50th frame after the preview started,
// where it is 10, 30 and 50 (camera models time their focus kicks on them).
#pragma once

#include "vx/vxTypes.h"
#include "win/globalmem.h"
#include "win/types.h"

extern "C" {

// Registers the device callback (one per process; a new one replaces the
// old) and announces the devices present through it. A null callback
// unregisters `user`'s: once the call returns no callback of it runs.
VX_EXPORT int vxInitDevs(vxDeviceCallback callback, void* user);

// type 1 (video device); 0 when the index names no present device.
VX_EXPORT int vxCreateDevice(int type, int index);
// Stops the device's preview, then closes it.
VX_EXPORT void vxReleaseDevice(int device);
// "usb#vid_xxxx&pid_yyyy&#<node>" (at most 127 bytes and a NUL); 0 on failure.
VX_EXPORT int vxGetDevDisplayName(int device, char* buffer128);
VX_EXPORT int vxGetDevFriendlyName(int device, char* buffer128);

// Mask of the formats offered, -1 on failure.
VX_EXPORT int vxGetSubtype(int device);
// Resolutions of one format, largest first.
VX_EXPORT int vxGetResolutionCountEx(int device, int format);
VX_EXPORT int vxGetResolutionWidthEx(int device, int format, int index);
VX_EXPORT int vxGetResolutionHeightEx(int device, int format, int index);
VX_EXPORT int vxGetFrameRate(int device);

// Starts delivering frames at resolution `index` (clamped into the list) of
// `format` (the first one offered when the device lacks it). Starting a
// running preview changes nothing and succeeds; a paused one resumes.
// Returns 1, or 0 on failure.
VX_EXPORT int vxStartPreview(int device, vxFrameCallback callback, void* user, int reserved1,
                             int reserved2, int index, int format, int reserved3, int reserved4,
                             int flag, int buffers);
VX_EXPORT int vxPausePreview(int device);
// Waits until the frame callback has returned for the last time, unless it
// is called from the callback itself.
VX_EXPORT int vxStopPreview(int device);

// A still image: the next preview frame while the preview runs, else one
// frame at the largest size. 0 when the device fails or is gone.
VX_EXPORT int vxGetImageFromDev(int device);
// A new packed DIB (24-bit, top-down rows, resolution in the header) of the
// image; the caller frees it with GlobalFree. Null on failure.
VX_EXPORT HGLOBAL vxCreateDIB(int image);
// Turns the image in place, counter-clockwise for positive angles.
VX_EXPORT int vxRotateImage(int image, float degrees, int expand, int reserved1, int reserved2);
// Path in the system code page (UTF-8).
VX_EXPORT int vxLoadImage(const char* path, int flags);
// size[0] x size[1]; a 0 keeps the aspect ratio from the other.
VX_EXPORT int vxResizeImage(int image, int* size, int flags);
VX_EXPORT int vxSetImageProperty(int image, int property, int value);
// Format by extension (jpg, png, bmp, tif); the resolution goes with it.
// flags 128, 256, 512: low, medium, high JPEG quality (else high).
VX_EXPORT int vxSaveImage(int image, const char* path, int flags);
VX_EXPORT void vxReleaseImage(int image);

// what: VX_CONTROL_MIN, _MAX or _CURRENT; 0 when the control is missing.
VX_EXPORT int vxGetCameraControl(int device, int control, int what);
VX_EXPORT int vxSetCameraControl(int device, int control, int value, int automatic);

// Base64 of the bytes, freed with vxReleaseBase64; null on failure.
VX_EXPORT char* vxCreateBase64(const unsigned char* bytes, int length);
VX_EXPORT void vxReleaseBase64(char* text);

// ---- Calls of the video booth (platform/vx/booth) ----

// A font for vxDrawText: the wanted face (UTF-8; an installed CJK face
// stands in when it is missing or null), the character height in pixels,
// the escapement in tenths of a degree counterclockwise and the weight
// (100..900; lower values draw regular).
struct vxFont {
  const char* face;
  int height;
  int escapement;
  int weight;
};

// What vxGetImageProperty answers, besides the resolution (VX_PROPERTY_DPI_X, _Y).
inline constexpr int VX_PROPERTY_WIDTH = 1;
inline constexpr int VX_PROPERTY_HEIGHT = 2;
inline constexpr int VX_PROPERTY_CHANNELS = 3;  // 1 grey, 3 blue-green-red; 0 none
inline constexpr int VX_PROPERTY_STRIDE = 4;    // bytes per row

// The camera type: 1 for every capture device, 0 for an unknown handle.
VX_EXPORT int vxGetDevVelloxType(int device);
// The runtime index the device was created from (also after the camera
// was unplugged), -1 for an unknown handle.
VX_EXPORT int vxGetDevIndex(int device);
// The camera's controls in a modal dialog owned by `parent` (a window of
// platform/ui, or null); changes apply at once. Call it on the GUI thread
// of a QApplication. 1 once the dialog was closed, 0 when it cannot be
// shown (unknown device or window, no application, another thread).
VX_EXPORT int vxShowProperty(int device, HWND parent);

// The first pixel's byte, rows VX_PROPERTY_STRIDE apart, top row first;
// valid until the image is changed or released. Null for an unknown handle.
VX_EXPORT unsigned char* vxGetImageData(int image);
// 0 for an unknown handle or property.
VX_EXPORT int vxGetImageProperty(int image, int property);
// A new image of size[0] x size[1] pixels of 1 or 3 channels, copied from
// rows `stride` bytes apart (blue, green, red for 3). 0 on bad arguments.
VX_EXPORT int vxCreateImage(const int* size, int channels, const unsigned char* pixels, int stride,
                            int reserved);
// Draws UTF-8 text with its top left at point[0], point[1], turned about
// that point by the font's escapement; colour 0x00BBGGRR, transparency 0
// (opaque) to 255. 1 when drawn, 0 on bad arguments or when no font is
// installed.
VX_EXPORT int vxDrawText(int image, const vxFont* font, const int* point, const char* text,
                         COLORREF color, int transparency, int reserved);
}
