/*
 * Keeps one table in use for each library behind a pointer that starts at the real functions.
 * Callers fetch the table through the getters, and the setters redirect every later fetch.
 */
#include "recording/RecordingCalls.h"

#include "vx/recorder/vxVideoCap.h"
#include "vx/vx.h"

namespace lumicast {
namespace {

// Filled by position, so the order must follow the struct. Neighbours such as start and stop have
// the same type, and swapping them would still compile.
const VideoRecorderCalls kVx = {vxVideoCapInit,
                                vxCreatVideoCap,
                                vxDestroyVideoCap,
                                vxVideoCapGetAudioDevNum,
                                vxVideoCapGetAudioDevName,
                                vxVideoCapRemoveAllVideoSrc,
                                vxVideoCapAddVideoSrc,
                                vxVideoCapVideoSrcRotate,
                                vxVideoCapPreCap,
                                vxVideoCapStart,
                                vxVideoCapStop,
                                vxGetCameraControl,
                                vxSetCameraControl};

const ScreenGrabCalls kSnapgrab = {snapgrab_Init,  snapgrab_CreateSnapgrab, snapgrab_GetAudioDevNum,
                                   snapgrab_PreCap, snapgrab_Start,         snapgrab_Stop,
                                   snapgrab_DestroySnapgrab, snapgrab_GetLastError};

const VideoRecorderCalls* gVideo = &kVx;
const ScreenGrabCalls* gScreen = &kSnapgrab;

}  // namespace

// A reference kept across SetVideoRecorder still names the earlier table, so fetch it again after
// a change.
const VideoRecorderCalls& VideoRecorder() { return *gVideo; }
const ScreenGrabCalls& ScreenGrab() { return *gScreen; }
void SetVideoRecorder(const VideoRecorderCalls* calls) { gVideo = calls ? calls : &kVx; }
void SetScreenGrab(const ScreenGrabCalls* calls) { gScreen = calls ? calls : &kSnapgrab; }

}  // namespace lumicast
