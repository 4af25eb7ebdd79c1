// Video recording of a camera: the recorder reads the frames of the device's
// running preview (as a second reader beside the frame callback) and writes
// them, turned and scaled, with the sound of a microphone into a file whose
// extension picks the format (mp4, flv, avi, wmv in any letter case).
//
//   vxVideoCapInit ()                          0 when recording is possible
//   r := vxCreatVideoCap ()                    a handle, 0 on failure
//   vxVideoCapAddVideoSrc (r, device, ...)     the camera to film
//   vxVideoCapVideoSrcRotate (r, device, 90)   optional quarter, half turns
//   vxVideoCapPreCap (r, &params)              creates the file
//   vxVideoCapStart (r) ... vxVideoCapStop (r) the recording
//   vxDestroyVideoCap (r)                      finishes a running recording
//
// Calls returning int give 0 on success and -1 on failure, except where
// said. The copy of a frame runs on the preview thread, the encoding on the
// recorder's own; the preview is neither started nor stopped here.
#pragma once

#include "vx/booth/VideoCaptureParams.h"
#include "win/types.h"

extern "C" {

VX_EXPORT int vxVideoCapInit();
VX_EXPORT int vxCreatVideoCap();
// Stops and finishes a running recording, then forgets the handle.
VX_EXPORT int vxDestroyVideoCap(int recorder);

// Microphones; the list is read again by vxVideoCapGetAudioDevNum.
VX_EXPORT int vxVideoCapGetAudioDevNum();
// The name in the system code page (UTF-8), cut at a character boundary to
// fit `size` bytes with its NUL.
VX_EXPORT int vxVideoCapGetAudioDevName(int index, char* buffer, int size);

VX_EXPORT int vxVideoCapRemoveAllVideoSrc(int recorder);
// One camera per recording; its place and blending are not used, the whole
// picture fills the recorded frame.
VX_EXPORT int vxVideoCapAddVideoSrc(int recorder, int device, int left, int top, int width, int height,
                                    int alpha, int key);
// Clockwise: 0, 90, 180 or 270. A quarter turn swaps the recorded width and
// height.
VX_EXPORT int vxVideoCapVideoSrcRotate(int recorder, int device, int degrees);

// Path, microphone (-1 none), frame rate, quality 0..4 (0 smallest file)
// in the field after the rate, width and height before the turn. Creates the
// file; a recording that never starts leaves none.
VX_EXPORT int vxVideoCapPreCap(int recorder, const VideoCaptureParams* params);
VX_EXPORT int vxVideoCapStart(int recorder);
// Ends the recording at this moment and writes the file's trailer.
VX_EXPORT int vxVideoCapStop(int recorder);
}
