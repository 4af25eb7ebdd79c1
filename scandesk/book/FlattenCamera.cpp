#include "book/FlattenCamera.h"

#include "capture/CDlg_Camera.h"

namespace flattencamera {

// Read when a flatten is asked for; the camera panel sets these on the GUI
// thread when it opens a camera.
Camera Current(const CDlg_Camera* panel) {
  if (!panel) return {};
  return {panel->m_nCameraModel, panel->m_strVendorId, panel->m_strProductId, panel->IsLargeSensorCamera()};
}

}  // namespace flattencamera
