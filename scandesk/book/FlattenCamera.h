// What the capture intake needs to know of the open camera: its model index
// (0 when no camera is open).
#pragma once

class LiveCamera;

namespace flattencamera {

struct Camera {
  int model = 0;
};

// The camera the camera panel has open; model 0 without a panel or a
// camera.
Camera Current(const LiveCamera* panel);

}  // namespace flattencamera
