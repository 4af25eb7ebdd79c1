// The program's runtime: the vx capture layer. Images cross the interface
// as their vx handles; frames reach the view through a forwarder per
// device, since the view's frame callback takes the image as a pointer.
#include <QWidget>
#include <map>
#include <memory>
#include <mutex>

#include "camera/CameraRuntime.h"
#include "ui/message.h"
#include "vx/vx.h"

namespace lumicast {
namespace {

// Passes the camera interface on to the vx functions, turning integer image handles into pointers
// and back and, for the actions it checks, the result 1 into 0 and anything else into -1.
// StartPreview gives the layer ForwardFrame with a FrameTarget as user pointer; frames come in
// there and go out to the callback stored in that target. A target stays in the map from a
// device's first StartPreview until ReleaseDevice, so stopping and restarting a preview reuses it.
// One mutex guards the map, another in each target guards its callback pair.
void* ToImage(int handle) { return reinterpret_cast<void*>(static_cast<intptr_t>(handle)); }
// Handle 7 travels as the pointer value 7 and comes back as 7. The pointer names no memory and
// must not be read through.
int ToHandle(void* image) { return static_cast<int>(reinterpret_cast<intptr_t>(image)); }

// The view's frame callback for one device.
struct FrameTarget {
  std::mutex mutex;
  FrameCallback callback = nullptr;
  void* user = nullptr;
};

void ForwardFrame(int reserved, int image, int event, void* target) {
  auto* t = static_cast<FrameTarget*>(target);
  FrameCallback callback;
  void* user;
  {
    // The pair is copied under the lock and called outside it: the mutex is not recursive, so a
    // callback that started the preview again would otherwise block on itself in StartPreview.
    std::lock_guard lock(t->mutex);
    callback = t->callback;
    user = t->user;
  }
  if (callback != nullptr) callback(reserved, ToImage(image), event, user);
}

// A platform window owned by the widget, for the property page's owner.
class OwnerWindow final : public ui::MessageTarget {
 public:
  explicit OwnerWindow(QWidget* widget) : MessageTarget(widget) {}

 protected:
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

class VxRuntime final : public CameraRuntime {
 public:
  void InitDevs(DeviceCallback callback, void* user) override { vxInitDevs(callback, user); }
  int CreateDevice(int type, int index) override { return vxCreateDevice(type, index); }
  int GetDevVelloxType(int device) override { return vxGetDevVelloxType(device); }
  int GetDevIndex(int device) override { return vxGetDevIndex(device); }
  int GetSubtype(int device) override { return vxGetSubtype(device); }
  int GetResolutionCountEx(int device, int subtype) override { return vxGetResolutionCountEx(device, subtype); }
  int GetResolutionWidthEx(int device, int subtype, int index) override {
    return vxGetResolutionWidthEx(device, subtype, index);
  }
  int GetResolutionHeightEx(int device, int subtype, int index) override {
    return vxGetResolutionHeightEx(device, subtype, index);
  }

  int StartPreview(int device, FrameCallback callback, void* user, int resolution, int subtype) override {
    FrameTarget* target;
    {
      std::lock_guard lock(mutex_);
      auto& slot = targets_[device];
      // The map holds pointers, so a target keeps its address while other devices come and go; the
      // layer is given that address below.
      if (!slot) slot = std::make_unique<FrameTarget>();
      target = slot.get();
    }
    {
      std::lock_guard lock(target->mutex);
      // Stored before the layer starts, so the first frame already finds its callback.
      target->callback = callback;
      target->user = user;
    }
    return vxStartPreview(device, &ForwardFrame, target, 0, 0, resolution, subtype, 0, 0, 0, 2) == 1 ? 0 : -1;
  }

  int StopPreview(int device) override { return vxStopPreview(device) == 1 ? 0 : -1; }

  int ReleaseDevice(int device) override {
    // The release waits for the last frame, so the forwarder can go after it.
    vxReleaseDevice(device);
    // Locked after the release, not before: held during the wait, the mutex would block a frame
    // callback that calls StartPreview, and the release would wait for that callback.
    std::lock_guard lock(mutex_);
    targets_.erase(device);
    return 0;
  }

  int ShowProperty(int device, QWidget* parent) override {
    if (parent == nullptr) return vxShowProperty(device, nullptr) == 1 ? 0 : -1;
    // A local object, so the owner window lasts until the call below has returned.
    const OwnerWindow owner(parent);
    return vxShowProperty(device, owner.GetSafeHwnd()) == 1 ? 0 : -1;
  }

  int GetImageProperty(void* image, int what) override { return vxGetImageProperty(ToHandle(image), what); }
  const uint8_t* GetImageData(void* image) override { return vxGetImageData(ToHandle(image)); }

  void* CreateImage(int width, int height, const uint8_t* bgr, int stride) override {
    const int size[2] = {width, height};
    return ToImage(vxCreateImage(size, 3, bgr, stride, 1));
  }

  int RotateImage(void* image, float degrees) override {
    return vxRotateImage(ToHandle(image), degrees, 1, 0, 0) == 1 ? 0 : -1;
  }

  int DrawText(void* image, const TextFont& font, int x, int y, const std::string& text, uint32_t colorBgr,
               int transparency) override {
    // The struct borrows the characters of font.face, which stay valid for the length of this
    // call.
    const vxFont f{font.face.c_str(), font.pixelHeight, font.escapement, font.weight};
    const int point[2] = {x, y};
    return vxDrawText(ToHandle(image), &f, point, text.c_str(), colorBgr, transparency, 0) == 1 ? 0 : -1;
  }

  int SaveImage(void* image, const std::string& path, int quality) override {
    return vxSaveImage(ToHandle(image), path.c_str(), quality) == 1 ? 0 : -1;
  }

  void ReleaseImage(void* image) override { vxReleaseImage(ToHandle(image)); }

 private:
  std::mutex mutex_;
  std::map<int, std::unique_ptr<FrameTarget>> targets_;
};

}  // namespace

CameraRuntime& DefaultRuntime() {
  static VxRuntime runtime;
  return runtime;
}

}  // namespace lumicast
