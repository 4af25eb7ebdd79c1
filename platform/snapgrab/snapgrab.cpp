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
#include "snapgrab/SlotClock.h"
#include "snapgrab/SnapgrabStats.h"

namespace {

using Clock = encoder::Recorder::Clock;

// One recording: the grab thread films the rectangle at the frame rate,
// slot by slot (SlotClock, giving up slots only a second behind), and hands
// each picture to the recorder, which encodes on its own thread. The
// recorder's queue holds two seconds (QueueFrames), so that an encoder held
// up for a while catches up instead of dropping pictures.
struct Session {
  std::unique_ptr<snapgrab::ScreenGrab> grab;
  std::unique_ptr<encoder::Recorder> recorder;
  std::thread thread;
  std::atomic_bool stop{false};
  int fps = 20;
  Clock::time_point start;
  Clock::time_point end;  // of the last slot the grab thread went through
  std::atomic<int64_t> grabbed{0}, skipped{0}, late{0};
  encoder::RecorderStats last;  // of the recording that ended
  std::string error;            // why the last PreCap or Start failed

  void Run() {
    snapgrab::SlotClock slots(start, fps, fps);
    encoder::FrameView frame;
    while (!stop) {
      std::this_thread::sleep_until(slots.due());
      if (stop) break;
      if (slots.Late(Clock::now())) ++late;
      if (grab->Grab(frame)) {
        recorder->Push(frame, slots.due());
        ++grabbed;
      }
      skipped += slots.Next(Clock::now());
    }
    end = slots.end();
  }

  int Stop() {
    if (!thread.joinable()) return -1;
    stop = true;
    thread.join();
    std::string error;
    // The file ends with the last slot the grab thread went through.
    const bool ok = recorder->Stop(error, end);
    last = recorder->stats();
    recorder.reset();
    grab.reset();
    return ok ? 0 : -1;
  }
};

// Two seconds of pictures, but no more than 128 MB of them (and at least
// the recorder's usual three).
int QueueFrames(int width, int height, int fps) {
  const int64_t bytes = int64_t{width} * height * 4;
  const int64_t byMemory = (int64_t{128} << 20) / std::max<int64_t>(bytes, 1);
  return static_cast<int>(std::max<int64_t>(3, std::min<int64_t>(2 * fps, byMemory)));
}

// One encoder thread for each started megapixel: a screen's rectangle is
// encoded with the least work that keeps up (frame threads cost work of
// their own), a large one still spread over a few processors.
int EncoderThreads(int width, int height) {
  const int64_t megapixels = (int64_t{width} * height + 999999) / 1000000;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  return static_cast<int>(std::clamp<int64_t>(megapixels, 1, cores));
}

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
  out.late = s->late;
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
  o.queueFrames = QueueFrames(params->width, params->height, params->frameRate);
  o.encoderThreads = EncoderThreads(params->width, params->height);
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
  s->start = Clock::now();
  s->recorder->Start(s->start);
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
