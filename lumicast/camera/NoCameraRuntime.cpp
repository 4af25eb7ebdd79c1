// The runtime of a build without the capture layer: no camera ever arrives,
// so the window opens with an empty preview.
#include "camera/CameraRuntime.h"

namespace lumicast {
namespace {

// Answers the camera interface with fixed values and touches no device: counts and sizes are 0,
// images are null, and starting, drawing or saving returns -1. It keeps no state, so the order of
// calls does not matter.
class NoCameraRuntime final : public CameraRuntime {
 public:
  // The callback is dropped, not kept, so no device is ever announced.
  void InitDevs(DeviceCallback, void*) override {}
  int CreateDevice(int, int) override { return 0; }
  int GetDevVelloxType(int) override { return 0; }
  int GetDevIndex(int) override { return -1; }
  int GetSubtype(int) override { return -1; }
  int GetResolutionCountEx(int, int) override { return 0; }
  int GetResolutionWidthEx(int, int, int) override { return 0; }
  int GetResolutionHeightEx(int, int, int) override { return 0; }
  int StartPreview(int, FrameCallback, void*, int, int) override { return -1; }
  int StopPreview(int) override { return -1; }
  int ReleaseDevice(int) override { return -1; }
  int ShowProperty(int, QWidget*) override { return -1; }
  int GetImageProperty(void*, int) override { return 0; }
  const uint8_t* GetImageData(void*) override { return nullptr; }
  void* CreateImage(int, int, const uint8_t*, int) override { return nullptr; }
  int RotateImage(void*, float) override { return -1; }
  int DrawText(void*, const TextFont&, int, int, const std::string&, uint32_t, int) override { return -1; }
  int SaveImage(void*, const std::string&, int) override { return -1; }
  void ReleaseImage(void*) override {}
};

}  // namespace

// VxRuntime.cpp defines the same function, so a program can link one of the two files, not both.
// The object is built on the first call.
CameraRuntime& DefaultRuntime() {
  static NoCameraRuntime runtime;
  return runtime;
}

}  // namespace lumicast
