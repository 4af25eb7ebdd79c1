// The capture runtime's recorder calls and its driver property page, as the
// camera panel makes them. Until the runtime offers them, they are kept
// here over the encoder layer: the panel hands each preview frame of the
// recorded device to VideoCapPushFrame. Once the runtime records by itself
// these become its calls and the push does nothing.
#pragma once

#include <QImage>

#include "vx/booth/VideoCaptureParams.h"
#include "win/types.h"

namespace vxseam {

// 0 when recording is available.
int vxVideoCapInit();
// A recorder handle, 0 on failure.
int vxCreatVideoCap();
void vxDestroyVideoCap(int recorder);
int vxVideoCapRemoveAllVideoSrc(int recorder);
int vxVideoCapAddVideoSrc(int recorder, int device, int x, int y, int width, int height, int alpha, int reserved);
// 0 on success: the file is created.
int vxVideoCapPreCap(int recorder, const VideoCaptureParams* params);
int vxVideoCapStart(int recorder);
// 0 when the file was finished.
int vxVideoCapStop(int recorder);
// A frame of `device` (any thread); frames of other devices are ignored.
void VideoCapPushFrame(int device, const QImage& frame);
// True while a recorder of `device` records.
bool VideoCapRecording(int device);

// The driver's property page of the device; 0 when it cannot be shown.
int vxShowProperty(int device, HWND window);

}  // namespace vxseam
