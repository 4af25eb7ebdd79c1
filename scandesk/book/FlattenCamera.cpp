#include "book/FlattenCamera.h"

#include "app/ScanDeskDlg.h"

namespace flattencamera {

// Read when a flatten is asked for; the camera panel sets these on the GUI
// thread when it opens a camera.
Camera Current() {
  const CScanDeskDlg* main = GetMainDlg();
  if (!main) return {};
  const CDlg_Camera& camera = main->m_dlgCamera;
  return {camera.m_nCameraModel, camera.m_strVendorId, camera.m_strProductId, camera.IsLargeSensorCamera()};
}

}  // namespace flattencamera
