#include "book/FlattenCamera.h"

#include "app/MainWindow.h"
#include "capture/CDlg_Camera.h"

namespace flattencamera {

// Read when a flatten is asked for; the camera panel sets these on the GUI
// thread when it opens a camera.
Camera Current() {
  MainWindow* main = GetMainWindow();
  const CDlg_Camera* camera = main ? main->CameraPanel() : nullptr;
  if (!camera) return {};
  return {camera->m_nCameraModel, camera->m_strVendorId, camera->m_strProductId, camera->IsLargeSensorCamera()};
}

}  // namespace flattencamera
