/*
 * Keeps the set of present cameras on one detached monitor thread and reports changes to a single
 * registered callback. Work on that set is posted as tasks; an eventfd wakes the thread, which
 * runs them between udev events in the same poll loop. Add and Remove make each change and copy
 * the set to `openable`, so OpenSource can answer from another thread without touching the
 * monitor's own state. The thread starts with the first posted task, and until then no index can
 * be opened.
 */
#include "vx/DeviceHub.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "vx/DeviceTable.h"
#include "vx/Log.h"
#include "vx/UdevWatch.h"
#include "vx/V4l2Camera.h"
#include "vx/VirtualCamera.h"
#include "win/paths.h"

namespace vx {

std::string DemoPagesFolder() {
  return win::ResolvePath(win::ModuleFolder(reinterpret_cast<const void*>(&DemoPagesFolder)),
                          "resource/democamera");
}

namespace {

enum class Mode { kSystem, kVirtualOnly, kNone };

// An unset variable, or a value other than these two, gives kSystem.
Mode ModeFromEnvironment() {
  const char* v = std::getenv("VX_CAMERA");
  if (v && std::strcmp(v, "test") == 0) return Mode::kVirtualOnly;
  if (v && std::strcmp(v, "none") == 0) return Mode::kNone;
  return Mode::kSystem;
}

struct Present {
  bool isVirtual = false;
  CameraNode camera;
};

}  // namespace

struct DeviceHub::Impl {
  const Mode mode = ModeFromEnvironment();

  // Monitor-thread state: touched only by tasks on that thread.
  std::map<int, Present> present;
  // Only counts up, so a camera plugged in again gets a new index.
  int nextIndex = 0;
  // -1 while the virtual camera is absent; Reconcile relies on this to add it only once.
  int virtualIndex = -1;
  bool virtualPlugged = true;
  int realCount = 0;
  std::unique_ptr<UdevWatch> udev;

  std::mutex sourceMutex;  // what OpenSource reads
  std::map<int, Present> openable;
  std::string virtualFolder = DemoPagesFolder();
  int msPerImage = 4000;
  int frameRate = 30;

  std::mutex callbackMutex;  // held while a callback runs
  vxDeviceCallback callback = nullptr;
  void* user = nullptr;

  std::mutex taskMutex;
  std::deque<std::function<void()>> tasks;
  int wakeFd = -1;
  std::once_flag started;

  // call_once makes concurrent first callers wait until wakeFd is set and the thread started. The
  // task is queued before the write, so the woken thread finds it.
  void Post(std::function<void()> task) {
    std::call_once(started, [this] {
      wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      std::thread(&Impl::Run, this).detach();
    });
    {
      std::lock_guard lock(taskMutex);
      tasks.push_back(std::move(task));
    }
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) Log("device monitor: cannot wake (%s)", std::strerror(errno));
  }

  // The callback runs under callbackMutex, which is not recursive, so it must not call Register.
  void Notify(int index, int event) {
    std::lock_guard lock(callbackMutex);
    if (callback) callback(1, index, event, user);
  }

  void Publish() {
    std::lock_guard lock(sourceMutex);
    openable = present;
  }

  void Add(Present p, bool announce) {
    const int index = nextIndex++;
    if (p.isVirtual) virtualIndex = index;
    else ++realCount;
    present.emplace(index, std::move(p));
    // Published before the callback hears of the index, so the callback can open it at once.
    Publish();
    if (announce) Notify(index, 1);
  }

  void Remove(int index, bool announce) {
    auto it = present.find(index);
    if (it == present.end()) return;
    if (it->second.isVirtual) virtualIndex = -1;
    else --realCount;
    present.erase(it);
    Publish();
    // Open devices are marked before event 2 goes out, so the callback finds them already gone.
    DeviceTable::Get().MarkGone(index);
    if (announce) Notify(index, 2);
  }

  // Brings the virtual camera in or out to match the real ones.
  void Reconcile(bool announce) {
    // In kSystem mode with the camera plugged, realCount 0 gives true and realCount 1 gives false.
    const bool want = mode != Mode::kNone && virtualPlugged && (mode == Mode::kVirtualOnly || realCount == 0);
    if (want && virtualIndex < 0) Add(Present{true, {}}, announce);
    if (!want && virtualIndex >= 0) Remove(virtualIndex, announce);
  }

  void RealArrived(CameraNode camera, bool announce) {
    // The monitor receives before the first scan runs, so one camera can turn up in both; the
    // second arrival is dropped here.
    for (const auto& [index, p] : present)
      if (!p.isVirtual && p.camera.node == camera.node) return;
    ++realCount;  // counted first, so that the virtual camera leaves first
    // With the virtual camera at index 0 and no real one, the raised count makes this remove index
    // 0; the count then drops back to 0, and Add raises it to 1 and hands out index 1.
    Reconcile(announce);
    --realCount;
    Add(Present{false, std::move(camera)}, announce);
  }

  void RealRemoved(const std::string& node) {
    for (const auto& [index, p] : present)
      if (!p.isVirtual && p.camera.node == node) {
        Remove(index, true);
        // Remove has erased the element this loop stands on, so the loop must end here.
        break;
      }
    Reconcile(true);
  }

  void Run() {
    if (mode == Mode::kSystem) {
      udev = std::make_unique<UdevWatch>();
      if (!udev->ok()) Log("device monitor: udev is not available, no camera hot-plug");
      for (CameraNode& c : udev->Present()) RealArrived(std::move(c), false);
    }
    // Silent, like the scan above: a registration's own task announces the devices present, and
    // announcing here too would report them twice.
    Reconcile(false);
    for (;;) {
      // poll skips a negative descriptor, so the same array serves when there is no udev monitor.
      pollfd fds[2] = {{wakeFd, POLLIN, 0}, {udev ? udev->fd() : -1, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        Log("device monitor: poll failed (%s), hot-plug ends", std::strerror(errno));
        return;
      }
      if (fds[1].revents & POLLIN) {
        if (auto ev = udev->Receive()) {
          if (ev->added) RealArrived(std::move(ev->camera), true);
          else RealRemoved(ev->camera.node);
        }
      }
      if (fds[0].revents & POLLIN) {
        uint64_t count;
        if (read(wakeFd, &count, sizeof count) < 0 && errno != EAGAIN)
          Log("device monitor: wake read failed (%s)", std::strerror(errno));
        // One read resets the eventfd however many posts it counted, so the whole queue is taken.
        // The tasks run without taskMutex and may post again.
        std::deque<std::function<void()>> batch;
        {
          std::lock_guard lock(taskMutex);
          batch.swap(tasks);
        }
        for (auto& task : batch) task();
      }
    }
  }
};

DeviceHub& DeviceHub::Get() {
  static DeviceHub* hub = new DeviceHub;  // never destroyed: its thread runs to the end
  return *hub;
}

DeviceHub::DeviceHub() : impl_(new Impl) {}

void DeviceHub::Register(vxDeviceCallback callback, void* user) {
  Impl* d = impl_;
  {
    std::lock_guard lock(d->callbackMutex);
    if (callback == nullptr) {
      // Only the matching user can unregister. The lock waits for a running callback, so none is
      // under way on return.
      if (d->user == user) d->callback = nullptr, d->user = nullptr;
      return;
    }
    d->callback = callback;
    d->user = user;
  }
  d->Post([d, callback, user] {
    std::lock_guard lock(d->callbackMutex);
    // Skips the announcement when another registration, or an unregistration, came before this
    // task ran.
    if (d->callback != callback || d->user != user) return;
    for (const auto& [index, p] : d->present) callback(1, index, 1, user);
  });
}

std::unique_ptr<FrameSource> DeviceHub::OpenSource(int index) {
  std::lock_guard lock(impl_->sourceMutex);
  auto it = impl_->openable.find(index);
  if (it == impl_->openable.end()) return nullptr;
  if (it->second.isVirtual)
    return std::make_unique<VirtualCamera>(impl_->virtualFolder, impl_->msPerImage, impl_->frameRate);
  const CameraNode& c = it->second.camera;
  return std::make_unique<V4l2Camera>(c.node, c.vendorId, c.productId, c.product);
}

void DeviceHub::SetVirtualCamera(std::string folder, int msPerImage, int frameRate) {
  std::lock_guard lock(impl_->sourceMutex);
  impl_->virtualFolder = std::move(folder);
  impl_->msPerImage = msPerImage;
  impl_->frameRate = frameRate;
}

void DeviceHub::SetVirtualPlugged(bool plugged) {
  Impl* d = impl_;
  d->Post([d, plugged] {
    d->virtualPlugged = plugged;
    d->Reconcile(true);
  });
}

}  // namespace vx
