/*
 * Turns integer handles into recording sessions and takes each from a noted camera through a
 * prepared file to a running recording. A recorder call finds its session under `gLock`, lets that
 * lock go and then works under the session's own mutex, so a slow stop on one handle does not hold
 * up the others. Frames reach the encoder through a tap on the camera's preview. A nonzero tap
 * marks a session as recording, and calls that would change its source, turn or file fail until it
 * is stopped.
 */
#include "vx/recorder/vxVideoCap.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "encoder/AudioDevices.h"
#include "encoder/Formats.h"
#include "encoder/Recorder.h"
#include "vx/PreviewTap.h"
#include "vx/recorder/TextFit.h"

namespace {

// One recorder handle. Its calls are serialised by `mutex`; the tap only
// touches `recorder`, which stays alive until the tap is removed.
struct Session {
  std::mutex mutex;
  int device = 0;  // the source's device handle, 0 for none
  int rotation = 0;
  std::unique_ptr<encoder::Recorder> recorder;
  int tap = 0;  // while recording

  // The caller holds `mutex`. The tap goes first because its callback holds a bare pointer to the
  // recorder. The recorder is dropped even when finishing fails, so another recording needs a new
  // prepare.
  int Stop() {
    if (tap == 0) return -1;
    vx::RemovePreviewTap(tap);
    tap = 0;
    std::string error;
    const bool ok = recorder->Stop(error);
    if (!ok) std::fprintf(stderr, "vx: recording failed: %s\n", error.c_str());
    recorder.reset();
    return ok ? 0 : -1;
  }
};

std::mutex gLock;
std::map<int, std::shared_ptr<Session>> gSessions;
int gNext = 1;
std::vector<encoder::AudioDevice> gMicrophones;  // under gLock

// The shared pointer keeps the session's memory valid for a call that is under way while another
// thread destroys the handle.
std::shared_ptr<Session> Find(int handle) {
  std::lock_guard lock(gLock);
  const auto it = gSessions.find(handle);
  return it == gSessions.end() ? nullptr : it->second;
}

}  // namespace

extern "C" {

int vxVideoCapInit() { return encoder::FormatsAvailable() ? 0 : -1; }

int vxCreatVideoCap() {
  std::lock_guard lock(gLock);
  const int handle = gNext++;
  gSessions[handle] = std::make_shared<Session>();
  return handle;
}

int vxDestroyVideoCap(int recorder) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(gLock);
    const auto it = gSessions.find(recorder);
    if (it == gSessions.end()) return -1;
    s = std::move(it->second);
    gSessions.erase(it);
  }
  // Waits for a call still working on this session; new ones no longer find the handle. The lock
  // is declared after `s`, so the mutex is released before the session can be freed.
  std::lock_guard lock(s->mutex);
  if (s->tap != 0) s->Stop();
  s->recorder.reset();  // a file prepared but never started goes
  return 0;
}

int vxVideoCapGetAudioDevNum() {
  // Listed before taking `gLock`, so a slow look at the sound devices does not block other
  // handles.
  auto list = encoder::ListAudioDevices();
  std::lock_guard lock(gLock);
  gMicrophones = std::move(list);
  return static_cast<int>(gMicrophones.size());
}

int vxVideoCapGetAudioDevName(int index, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return -1;
  // Emptied before the index is checked, so a wrong index leaves an empty string instead of old
  // bytes.
  buffer[0] = '\0';
  std::lock_guard lock(gLock);
  if (gMicrophones.empty()) gMicrophones = encoder::ListAudioDevices();
  if (index < 0 || index >= static_cast<int>(gMicrophones.size())) return -1;
  const std::string_view name = vx::FitUtf8(gMicrophones[static_cast<size_t>(index)].name,
                                            static_cast<size_t>(size) - 1);
  std::memcpy(buffer, name.data(), name.size());
  buffer[name.size()] = '\0';
  return 0;
}

int vxVideoCapRemoveAllVideoSrc(int recorder) {
  const auto s = Find(recorder);
  if (!s) return -1;
  std::lock_guard lock(s->mutex);
  if (s->tap != 0) return -1;
  s->device = 0;
  s->rotation = 0;
  return 0;
}

int vxVideoCapAddVideoSrc(int recorder, int device, int, int, int, int, int, int) {
  const auto s = Find(recorder);
  if (!s || device <= 0) return -1;
  std::lock_guard lock(s->mutex);
  if (s->tap != 0 || (s->device != 0 && s->device != device)) return -1;
  s->device = device;
  return 0;
}

int vxVideoCapVideoSrcRotate(int recorder, int device, int degrees) {
  const auto s = Find(recorder);
  if (!s || (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)) return -1;
  std::lock_guard lock(s->mutex);
  if (s->tap != 0 || s->device == 0 || s->device != device) return -1;
  // Read when the file is prepared; a turn set after that has no effect on a file already open.
  s->rotation = degrees;
  return 0;
}

int vxVideoCapPreCap(int recorder, const VideoCaptureParams* params) {
  const auto s = Find(recorder);
  if (!s || params == nullptr) return -1;
  std::lock_guard lock(s->mutex);
  if (s->tap != 0 || s->device == 0) return -1;
  // The path must have its NUL inside the array, since it is read as a C string below.
  if (std::memchr(params->path, 0, sizeof params->path) == nullptr || params->path[0] == '\0') return -1;
  if (params->frameRate < 1 || params->frameRate > 120 || params->width < 2 || params->height < 2) return -1;
  encoder::RecorderOptions o;
  o.path = params->path;
  o.width = params->width;
  o.height = params->height;
  o.fps = params->frameRate;
  // Clamped instead of refused: -3 becomes 0 and 9 becomes 4.
  o.quality = params->reserved268 < 0 ? 0 : params->reserved268 > 4 ? 4 : params->reserved268;
  o.rotation = s->rotation;
  o.audioDevice = params->audioDevice < 0 ? -1 : params->audioDevice;
  std::string error;
  auto r = encoder::Recorder::Open(o, error);
  if (!r) {
    std::fprintf(stderr, "vx: cannot record into %s: %s\n", params->path, error.c_str());
    return -1;
  }
  s->recorder = std::move(r);  // a file prepared before goes
  return 0;
}

int vxVideoCapStart(int recorder) {
  const auto s = Find(recorder);
  if (!s) return -1;
  std::lock_guard lock(s->mutex);
  if (s->tap != 0 || !s->recorder) return -1;
  encoder::Recorder* r = s->recorder.get();
  // Frames before the start are refused by the recorder itself.
  s->tap = vx::AddPreviewTap(s->device, [r](const cv::Mat& frame, std::chrono::steady_clock::time_point read) {
    if (frame.depth() != CV_8U || frame.channels() != 3) return;
    encoder::FrameView view;
    view.data = frame.data;
    view.width = frame.cols;
    view.height = frame.rows;
    view.stride = static_cast<int>(frame.step);
    view.format = encoder::PixelFormat::Bgr24;
    r->Push(view, read);  // a full queue drops the frame; the file repeats the last
  });
  if (s->tap == 0) return -1;  // the camera is gone
  // Started after the tap is in place, so a missing camera leaves the file prepared and a later
  // start can try again.
  r->Start();
  return 0;
}

int vxVideoCapStop(int recorder) {
  const auto s = Find(recorder);
  if (!s) return -1;
  std::lock_guard lock(s->mutex);
  return s->Stop();
}
}
