// What the page list's capture intake, the preview's flatten and the deskew
// animation take of the live camera panel beyond its controls: the captures
// it posts, whether the open camera has a large sensor, the second screen's
// loading animation, and where the live picture is shown. The camera panel
// implements it.
#pragma once

#include <QImage>

#include "roles/CameraControls.h"
#include "win/types.h"

class QWidget;

class LiveCamera : public CameraControls {
 public:
  // The capture a posted message's token names; null once taken or
  // replaced.
  virtual QImage TakeCapture(WPARAM token) = 0;
  // The receiver has handled the capture: the next one may start.
  virtual void EndCapture() = 0;
  // The second screen, when there is one, plays its loading animation
  // while set.
  virtual void SetSecondScreenBusy(bool busy) = 0;
  // The panel itself and the live picture's rectangle in it.
  virtual QWidget* PanelWidget() = 0;
  virtual const RECT& DisplayRect() const = 0;
};
