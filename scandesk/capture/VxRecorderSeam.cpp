/*
 * Keeps a table of recorders by handle and feeds them preview frames. A recording goes through
 * create, add source, PreCap (which opens the file), Start, pushed frames and Stop; calls made out
 * of that order return -1. g_mutex guards the table, because frames may come from another thread
 * than the calls that control the recording.
 */
#include "capture/VxRecorderSeam.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "encoder/Recorder.h"

namespace vxseam {

namespace {

// A device of 0 means no source is set. The recorder exists from a successful PreCap until Stop or
// destruction.
struct Slot {
  int device = 0;
  int width = 0, height = 0;
  std::unique_ptr<encoder::Recorder> recorder;
};

std::mutex g_mutex;
std::map<int, Slot> g_recorders;
// Starts at 1 because 0 stands for failure; handles are counted up and not reused.
int g_next = 1;

}  // namespace

int vxVideoCapInit() { return 0; }

int vxCreatVideoCap() {
  std::lock_guard lock(g_mutex);
  const int handle = g_next++;
  g_recorders[handle] = Slot{};
  return handle;
}

void vxDestroyVideoCap(int recorder) {
  // Declared outside the locked block, so the recorder is destroyed after the mutex is released
  // and does not hold up the frames of others.
  std::unique_ptr<encoder::Recorder> gone;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_recorders.find(recorder);
    if (it == g_recorders.end()) return;
    gone = std::move(it->second.recorder);
    g_recorders.erase(it);
  }
}

int vxVideoCapRemoveAllVideoSrc(int recorder) {
  std::lock_guard lock(g_mutex);
  auto it = g_recorders.find(recorder);
  if (it == g_recorders.end()) return -1;
  it->second.device = 0;
  return 0;
}

int vxVideoCapAddVideoSrc(int recorder, int device, int, int, int width, int height, int, int) {
  std::lock_guard lock(g_mutex);
  auto it = g_recorders.find(recorder);
  if (it == g_recorders.end() || device == 0) return -1;
  it->second.device = device;
  it->second.width = width;
  it->second.height = height;
  return 0;
}

int vxVideoCapPreCap(int recorder, const VideoCaptureParams* params) {
  if (!params || params->path[0] == '\0') return -1;
  std::lock_guard lock(g_mutex);
  auto it = g_recorders.find(recorder);
  // A slot that still has a recorder is refused, so Stop must come before the next PreCap. If
  // opening fails the slot stays empty and PreCap can be tried again.
  if (it == g_recorders.end() || it->second.device == 0 || it->second.recorder) return -1;
  encoder::RecorderOptions o;
  o.path = params->path;
  o.width = params->width;
  o.height = params->height;
  o.fps = params->frameRate > 0 ? params->frameRate : 10;
  // Clamped to 0..4: -1 becomes 0 and 7 becomes 4.
  o.quality = params->reserved268 < 0 ? 0 : params->reserved268 > 4 ? 4 : params->reserved268;
  o.audioDevice = params->audioDevice;
  std::string error;
  it->second.recorder = encoder::Recorder::Open(o, error);
  return it->second.recorder ? 0 : -1;
}

int vxVideoCapStart(int recorder) {
  std::lock_guard lock(g_mutex);
  auto it = g_recorders.find(recorder);
  if (it == g_recorders.end() || !it->second.recorder) return -1;
  it->second.recorder->Start();
  return 0;
}

int vxVideoCapStop(int recorder) {
  std::unique_ptr<encoder::Recorder> r;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_recorders.find(recorder);
    if (it == g_recorders.end() || !it->second.recorder) return -1;
    // Once moved out, the recorder can no longer be found by VideoCapPushFrame, and the file is
    // finished without holding the lock. The slot keeps its device, so the same handle can go
    // through PreCap again, even when Stop reports a failure.
    r = std::move(it->second.recorder);
  }
  std::string error;
  return r->Stop(error) ? 0 : -1;
}

void VideoCapPushFrame(int device, const QImage& frame) {
  if (device == 0 || frame.isNull()) return;
  std::lock_guard lock(g_mutex);
  for (auto& [handle, slot] : g_recorders) {
    if (slot.device != device || !slot.recorder || !slot.recorder->running()) continue;
    // The view below only points into these pixels, so this image has to live until Push returns.
    QImage bgr = frame.format() == QImage::Format_BGR888 ? frame : frame.convertToFormat(QImage::Format_BGR888);
    encoder::FrameView view{bgr.constBits(), bgr.width(), bgr.height(), static_cast<int>(bgr.bytesPerLine()),
                            encoder::PixelFormat::Bgr24};
    // The frame is stamped with the time it arrives here, not with one derived from the frame
    // rate.
    slot.recorder->Push(view, encoder::Recorder::Clock::now());
  }
}

bool VideoCapRecording(int device) {
  std::lock_guard lock(g_mutex);
  for (auto& [handle, slot] : g_recorders)
    if (slot.device == device && slot.recorder && slot.recorder->running()) return true;
  return false;
}

int vxShowProperty(int, HWND) { return 0; }

}  // namespace vxseam
