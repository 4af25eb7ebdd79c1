// What the recording settings dialog asks of the live camera.
#pragma once

class VideoCameraInfo {
 public:
  virtual ~VideoCameraInfo() = default;
  // 0 while no device is active.
  virtual int GetActiveDevice() const = 0;
  // The active device's frame rate; 0 without a device.
  virtual int GetFrameRate() const = 0;
};
