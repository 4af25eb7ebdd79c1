#include "snapgrab/snapgrab.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "encoder/AudioDevices.h"
#include "encoder/Recorder.h"
#include "snapgrab/ScreenGrab.h"
#include "snapgrab/SnapgrabStats.h"

namespace {

using Clock = encoder::Recorder::Clock;

// One recording: the grab thread films the rectangle at the frame rate and
// hands each picture to the recorder, which encodes on its own thread.
struct Session {
  std::unique_ptr<snapgrab::ScreenGrab> grab;
  std::unique_ptr<encoder::Recorder> recorder;
  std::thread thread;
  std::atomic_bool stop{false};
  int fps = 20;
  std::atomic<int64_t> grabbed{0}, skipped{0};
  encoder::RecorderStats last;  // of the recording that ended
  std::string error;            // why the last PreCap or Start failed

  void Run() {
    const auto period = std::chrono::nanoseconds(1000000000 / fps);
    auto next = Clock::now();
    encoder::FrameView frame;
    while (!stop) {
      const auto taken = Clock::now();
      if (grab->Grab(frame)) {
        recorder->Push(frame, taken);
        ++grabbed;
      }
      next += period;
      // A grab slower than the rate skips its slots; the recorder repeats.
      const auto now = Clock::now();
      if (next < now) {
        const int64_t behind = (now - next) / period + 1;
        skipped += behind;
        next += behind * period;
      }
      std::this_thread::sleep_until(next);
    }
  }

  int Stop() {
    if (!thread.joinable()) return -1;
    stop = true;
    thread.join();
    std::string error;
    const bool ok = recorder->Stop(error);
    last = recorder->stats();
    recorder.reset();
    grab.reset();
    return ok ? 0 : -1;
  }
};

std::mutex gLock;
std::map<int, std::shared_ptr<Session>> gSessions;
int gNext = 1;

std::shared_ptr<Session> Find(int handle) {
  std::lock_guard lock(gLock);
  const auto it = gSessions.find(handle);
  return it == gSessions.end() ? nullptr : it->second;
}

}  // namespace

namespace snapgrab {

bool SessionStats(int handle, Stats& out) {
  const auto s = Find(handle);
  if (!s) return false;
  out.grabbed = s->grabbed;
  out.skipped = s->skipped;
  out.recorder = s->last;
  return true;
}

}  // namespace snapgrab

extern "C" {

int snapgrab_Init() { return 0; }

int snapgrab_CreateSnapgrab() {
  std::lock_guard lock(gLock);
  const int handle = gNext++;
  gSessions[handle] = std::make_shared<Session>();
  return handle;
}

int snapgrab_GetAudioDevNum() { return static_cast<int>(encoder::ListAudioDevices().size()); }

int snapgrab_PreCap(int handle, const SnapgrabParams* params) {
  const auto s = Find(handle);
  if (!s) return -1;
  std::string& error = s->error;
  error.clear();
  auto fail = [&](const char* why) {
    if (error.empty()) error = why;
    return -1;
  };
  if (!params) return fail("no record");
  if (s->thread.joinable()) return fail("a recording is running");
  if (memchr(params->path, 0, sizeof params->path) == nullptr || params->path[0] == 0)
    return fail("no file path");
  if (params->frameRate < 1 || params->frameRate > 120) return fail("the frame rate is not 1 to 120");
  auto grab = snapgrab::ScreenGrab::Open(params->left, params->top, params->width, params->height, error);
  if (!grab) return fail("the screen cannot be read");
  encoder::RecorderOptions o;
  o.path = params->path;
  o.width = params->width;
  o.height = params->height;
  o.fps = params->frameRate;
  o.quality = params->quality;
  o.audioDevice = params->audioDevice < 0 ? -1 : params->audioDevice;
  auto recorder = encoder::Recorder::Open(o, error);
  if (!recorder) return fail("the video file cannot be made");
  s->grab = std::move(grab);
  s->recorder = std::move(recorder);
  s->fps = params->frameRate;
  return 0;
}

int snapgrab_Start(int handle) {
  const auto s = Find(handle);
  if (!s) return -1;
  if (!s->recorder || s->thread.joinable()) {
    s->error = s->recorder ? "a recording is running" : "the recording was not prepared";
    return -1;
  }
  s->error.clear();
  s->stop = false;
  s->recorder->Start();
  s->thread = std::thread([s] { s->Run(); });
  return 0;
}

int snapgrab_Stop(int handle) {
  const auto s = Find(handle);
  return s ? s->Stop() : -1;
}

int snapgrab_DestroySnapgrab(int handle) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(gLock);
    const auto it = gSessions.find(handle);
    if (it == gSessions.end()) return -1;
    s = std::move(it->second);
    gSessions.erase(it);
  }
  if (s->thread.joinable()) s->Stop();
  return 0;
}

int snapgrab_GetLastError(int handle, char* buffer, int size) {
  const auto s = Find(handle);
  if (!s) return -1;
  if (buffer == nullptr || size <= 0) return 0;
  const size_t n = std::min(s->error.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, s->error.data(), n);
  buffer[n] = 0;
  return 0;
}
}
