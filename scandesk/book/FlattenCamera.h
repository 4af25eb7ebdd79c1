// What the flatten needs to know of the open camera: its model index (0
// when no camera is open) and whether it has one of the large sensors,
// whose pictures the flatten resizes to a larger size.
#pragma once

#include <string>

class CDlg_Camera;

namespace flattencamera {

struct Camera {
  int model = 0;
  std::u16string vendorId, productId;
  bool largeSensor = false;
};

// The camera the camera panel has open; model 0 and no ids without a panel
// or a camera.
Camera Current(const CDlg_Camera* panel);

}  // namespace flattencamera
