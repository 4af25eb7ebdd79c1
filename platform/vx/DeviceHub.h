// The devices present and the monitor thread that reports them. Real
// cameras come and go through udev; the virtual camera is present while no
// real one is (always under VX_CAMERA=test, never under VX_CAMERA=none), so
// that the first device the callback reports is a real camera whenever one
// is plugged in: on an arrival the virtual camera is removed before the real
// one is announced.
#pragma once

#include <memory>
#include <string>

#include "vx/FrameSource.h"
#include "vx/vxTypes.h"

namespace vx {

class DeviceHub {
 public:
  static DeviceHub& Get();

  // Registers (or, with a null callback, unregisters) and has the monitor
  // thread announce every present device to the new callback.
  void Register(vxDeviceCallback callback, void* user);
  // A source for a present device, null for an unknown index.
  std::unique_ptr<FrameSource> OpenSource(int index);

  // Test seams: the folder, image time and frame rate of virtual cameras
  // opened from now on; plugging the virtual camera out and in again.
  void SetVirtualCamera(std::string folder, int msPerImage, int frameRate);
  void SetVirtualPlugged(bool plugged);

 private:
  DeviceHub();
  struct Impl;
  Impl* impl_;  // lives for the process: the monitor thread never ends
};

// The demo pages in the program folder.
std::string DemoPagesFolder();

}  // namespace vx
