// The outside libraries the recordings call, as tables of function
// pointers: the camera runtime's recorder (and the focus control the stop
// resets) and the screen recorder. The program uses the real libraries;
// tests install stubs.
#pragma once

#include "snapgrab/snapgrab.h"
#include "vx/booth/VideoCaptureParams.h"

namespace lumicast {

struct VideoRecorderCalls {
  int (*init)();
  int (*create)();
  int (*destroy)(int recorder);
  int (*audioDevNum)();
  int (*audioDevName)(int index, char* buffer, int size);
  int (*removeAllSources)(int recorder);
  int (*addSource)(int recorder, int device, int left, int top, int width, int height, int alpha, int key);
  int (*rotateSource)(int recorder, int device, int degrees);
  int (*preCap)(int recorder, const VideoCaptureParams* params);
  int (*start)(int recorder);
  int (*stop)(int recorder);
  int (*getCameraControl)(int device, int control, int what);
  int (*setCameraControl)(int device, int control, int value, int automatic);
};

struct ScreenGrabCalls {
  int (*init)();
  int (*create)();
  int (*audioDevNum)();
  int (*preCap)(int handle, const SnapgrabParams* params);
  int (*start)(int handle);
  int (*stop)(int handle);
  int (*destroy)(int handle);
  int (*lastError)(int handle, char* buffer, int size);
};

const VideoRecorderCalls& VideoRecorder();
const ScreenGrabCalls& ScreenGrab();
// Installs a table (not owned, kept alive by the caller); nullptr restores
// the real library.
void SetVideoRecorder(const VideoRecorderCalls* calls);
void SetScreenGrab(const ScreenGrabCalls* calls);

// The longest path either record holds, in bytes of the system code page.
inline constexpr int kMaxRecordPath = 259;

}  // namespace lumicast
