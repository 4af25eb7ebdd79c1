// What the flatten needs to know of the open camera: its model index (0
// when no camera is open) and whether it has one of the large sensors,
// whose pictures the flatten resizes to a larger size.
#pragma once

class LiveCamera;

namespace flattencamera {

struct Camera {
  int model = 0;
  bool largeSensor = false;
};

// The camera the camera panel has open; model 0 without a panel or a
// camera.
Camera Current(const LiveCamera* panel);

}  // namespace flattencamera
