// Grabs one rectangle of an X11 screen: MIT-SHM where the display offers
// it, else XGetImage. Parts off the screen stay black. One thread at a time.
#pragma once

#include <memory>
#include <string>

#include "encoder/Recorder.h"

namespace snapgrab {

class ScreenGrab {
 public:
  // Null with the cause when there is no X11 display or the picture depth
  // is not 16 or 24/32 bits.
  static std::unique_ptr<ScreenGrab> Open(int left, int top, int width, int height, std::string& error);
  ~ScreenGrab();
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;

  // The rectangle now; false when the display failed.
  bool Grab(encoder::FrameView& frame);

 private:
  struct Impl;
  explicit ScreenGrab(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace snapgrab
