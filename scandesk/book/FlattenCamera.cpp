#include "book/FlattenCamera.h"

#include "roles/LiveCamera.h"

namespace flattencamera {

// Read when a flatten is asked for; the camera panel sets these on the GUI
// thread when it opens a camera.
Camera Current(const LiveCamera* panel) {
  if (!panel) return {};
  return {panel->GetCameraModel()};
}

}  // namespace flattencamera
