// The booth's camera calls over the real capture runtime, for the tests
// that record from its virtual camera (VX_CAMERA=test): devices and preview
// go straight to vx; each frame reaches the view as a plain BGR picture,
// read through the runtime's DIB export.
#pragma once

#include <QImage>
#include <cstring>
#include <map>
#include <mutex>

#include "camera/CameraRuntime.h"
#include "vx/vx.h"
#include "win/dib.h"
#include "win/globalmem.h"

// StartPreview files the view's callback under the device handle, vx calls OnFrame with the
// address of that entry, and OnFrame passes on a QImage pointer that the view reads back through
// GetImageProperty and GetImageData. The object is the installed runtime for as long as it lives,
// so views, whose destructor still makes runtime calls, must be destroyed before it.
class VxCamera : public lumicast::CameraRuntime {
 public:
  VxCamera() { lumicast::SetRuntime(this); }
  ~VxCamera() override { lumicast::SetRuntime(nullptr); }

  void InitDevs(lumicast::DeviceCallback cb, void* user) override { vxInitDevs(cb, user); }
  int CreateDevice(int type, int index) override {
    const int h = vxCreateDevice(type, index);
    std::lock_guard lock(mutex_);
    // A zero handle counts as a failure and is not recorded, so GetDevIndex answers -1 for it.
    if (h != 0) indices_[h] = index;
    return h;
  }
  int GetDevVelloxType(int h) override { return vxGetSubtype(h) > 0 ? 1 : 0; }
  int GetDevIndex(int h) override {
    std::lock_guard lock(mutex_);
    // The count check keeps operator[] from adding an entry for an unknown handle.
    return indices_.count(h) ? indices_[h] : -1;
  }
  int GetSubtype(int h) override { return vxGetSubtype(h); }
  int GetResolutionCountEx(int h, int f) override { return vxGetResolutionCountEx(h, f); }
  int GetResolutionWidthEx(int h, int f, int i) override { return vxGetResolutionWidthEx(h, f, i); }
  int GetResolutionHeightEx(int h, int f, int i) override { return vxGetResolutionHeightEx(h, f, i); }
  int StartPreview(int h, lumicast::FrameCallback cb, void* user, int res, int subtype) override {
    {
      std::lock_guard lock(mutex_);
      // The pair must be in the map before vx starts, as OnFrame reads it through the address
      // passed as its user pointer.
      previews_[h] = {cb, user};
    }
    return vxStartPreview(h, &VxCamera::OnFrame, &previews_[h], 0, 0, res, subtype, 0, 0, 0, 2) == 1 ? 0 : -1;
  }
  int StopPreview(int h) override { return vxStopPreview(h) == 1 ? 0 : -1; }
  int ReleaseDevice(int h) override {
    vxReleaseDevice(h);
    return 0;
  }
  int ShowProperty(int, QWidget*) override { return 0; }

  int GetImageProperty(void* image, int what) override {
    const QImage& img = *static_cast<QImage*>(image);
    // The channel count is fixed at 3 because OnFrame delivers only BGR888 pictures.
    return what == 1 ? img.width() : what == 2 ? img.height() : what == 3 ? 3 : what == 4 ? img.bytesPerLine() : 0;
  }
  const uint8_t* GetImageData(void* image) override { return static_cast<QImage*>(image)->constBits(); }
  // With a null image QVideoView::savePhoto stops at its S48/S49 box.
  void* CreateImage(int, int, const uint8_t*, int) override { return nullptr; }
  int RotateImage(void*, float) override { return -1; }
  int DrawText(void*, const lumicast::TextFont&, int, int, const std::string&, uint32_t, int) override { return -1; }
  int SaveImage(void*, const std::string&, int) override { return -1; }
  void ReleaseImage(void*) override {}

 private:
  struct Preview {
    lumicast::FrameCallback cb = nullptr;
    void* user = nullptr;
  };
  static void OnFrame(int, int image, int flag, void* user) {
    const auto* p = static_cast<Preview*>(user);
    HGLOBAL dib = vxCreateDIB(image);
    if (dib == nullptr) return;
    {
      win::GlobalLockGuard lock(dib);
      const auto* header = lock.as<BITMAPINFOHEADER>();
      // A top-down DIB has a negative height: -1200 means 1200 rows, first row on top.
      const int w = header->biWidth, h = -header->biHeight;
      // DIB rows are padded to four bytes: 5 pixels take 15 bytes, and 18 / 4 * 4 gives 16.
      const int row = (w * 3 + 3) / 4 * 4;
      QImage frame(lock.as<uint8_t>() + sizeof(BITMAPINFOHEADER), w, h, row, QImage::Format_BGR888);
      // The first QImage only wraps the locked memory; the copy owns its pixels.
      frame = frame.copy();
      p->cb(0, &frame, flag, p->user);
    }
    GlobalFree(dib);
  }

  std::mutex mutex_;
  std::map<int, int> indices_;
  std::map<int, Preview> previews_;  // node addresses stay put
};
