// The capture runtime calls the video booth makes, behind one interface so
// that the view runs over the vx layer in the program and over a scripted
// camera in tests. Handles and images are the runtime's; images passed to
// a frame callback are valid only during the call.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace lumicast {

using DeviceCallback = void (*)(int kind, int index, int state, void* user);
using FrameCallback = void (*)(int, void* image, int flag, void* user);

// A font for the watermark text.
struct TextFont {
  std::string face;
  int pixelHeight = 0;  // character height
  int escapement = 0;   // tenths of a degree, counterclockwise
  int weight = 0;
};

class CameraRuntime {
 public:
  virtual ~CameraRuntime() = default;

  // Registers the device callback; cameras present then arrive through it.
  // A null callback unregisters the one registered for `user`.
  virtual void InitDevs(DeviceCallback callback, void* user) = 0;
  virtual int CreateDevice(int type, int index) = 0;
  virtual int GetDevVelloxType(int device) = 0;
  virtual int GetDevIndex(int device) = 0;
  virtual int GetSubtype(int device) = 0;
  virtual int GetResolutionCountEx(int device, int subtype) = 0;
  virtual int GetResolutionWidthEx(int device, int subtype, int index) = 0;
  virtual int GetResolutionHeightEx(int device, int subtype, int index) = 0;
  virtual int StartPreview(int device, FrameCallback callback, void* user, int resolution, int subtype) = 0;
  virtual int StopPreview(int device) = 0;
  virtual int ReleaseDevice(int device) = 0;
  virtual int ShowProperty(int device, QWidget* parent) = 0;

  // 1 width, 2 height, 3 channels (0 none, 1 grey, 3 colour), 4 bytes per row.
  virtual int GetImageProperty(void* image, int what) = 0;
  virtual const uint8_t* GetImageData(void* image) = 0;
  // A new 3-channel image from blue-green-red rows; null on failure.
  virtual void* CreateImage(int width, int height, const uint8_t* bgr, int stride) = 0;
  virtual int RotateImage(void* image, float degrees) = 0;
  // 0 when drawn; -1 when no font matches (nothing is drawn).
  virtual int DrawText(void* image, const TextFont& font, int x, int y, const std::string& text,
                       uint32_t colorBgr, int transparency) = 0;
  // -1 on failure.
  virtual int SaveImage(void* image, const std::string& path, int quality) = 0;
  virtual void ReleaseImage(void* image) = 0;
};

// The runtime the program uses (the vx layer unless a test installed one).
CameraRuntime& Runtime();
// Installs a runtime (not owned); nullptr restores the default.
void SetRuntime(CameraRuntime* runtime);

}  // namespace lumicast
