// What the flatten needs to know of the open camera: its model index (0
// when no camera is open) and whether it has one of the large sensors,
// whose pictures the flatten resizes to a larger size.
#pragma once

#include <string>

namespace flattencamera {

struct Camera {
  int model = 0;
  std::u16string vendorId, productId;
  bool largeSensor = false;
};

// The camera the camera panel has open; no camera while that panel opens
// no device.
Camera Current();

}  // namespace flattencamera
