// The camera controls of the live camera panel: exposure and focus of the
// active device, its property page, frame rate and resolution list.
#include <QComboBox>
#include <QString>
#include <QThread>
#include <algorithm>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/CameraMessages.h"
#include "capture/core/ResolutionList.h"
#include "capture/core/ScanSettingsRules.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "vx/vx.h"
#include "win/strings.h"

// When this returns false, min and max keep whatever the caller put in them.
bool CDlg_Camera::GetExposureRange(int& min, int& max) {
  const int device = GetActiveDevice();
  if (device == 0) return false;
  min = vxGetCameraControl(device, VX_CONTROL_EXPOSURE, VX_CONTROL_MIN);
  max = vxGetCameraControl(device, VX_CONTROL_EXPOSURE, VX_CONTROL_MAX);
  return true;
}

int CDlg_Camera::GetExposure() {
  const int device = GetActiveDevice();
  return device ? vxGetCameraControl(device, VX_CONTROL_EXPOSURE, VX_CONTROL_CURRENT) : -1;
}

void CDlg_Camera::SetExposure(int value) {
  // The last argument is the automatic flag: 0 makes the value a manual setting, so this also ends
  // automatic exposure.
  if (const int device = GetActiveDevice()) vxSetCameraControl(device, VX_CONTROL_EXPOSURE, value, 0);
}

void CDlg_Camera::SetExposureAuto(bool on) {
  const int device = GetActiveDevice();
  if (device == 0) return;
  const int current = vxGetCameraControl(device, VX_CONTROL_EXPOSURE, VX_CONTROL_CURRENT);
  // Switching to manual sends the current value back, so exposure holds where it stood. With a
  // current value of -6, off sends -6 with flag 0, and on sends 0 with flag 1.
  vxSetCameraControl(device, VX_CONTROL_EXPOSURE, on ? 0 : current, on ? 1 : 0);
}

bool CDlg_Camera::GetFocusRange(int& min, int& max) {
  const int device = GetActiveDevice();
  if (device == 0) return false;
  min = vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_MIN);
  max = vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_MAX);
  return true;
}

int CDlg_Camera::GetFocus() {
  const int device = GetActiveDevice();
  return device ? vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_CURRENT) : -1;
}

void CDlg_Camera::SetFocus(int value) {
  if (const int device = GetActiveDevice()) vxSetCameraControl(device, VX_CONTROL_FOCUS, value, 0);
}

// Also called from the refocus worker: the runtime's controls are
// thread-safe and nothing of the panel's widgets is touched.
int CDlg_Camera::SetFocusAuto(bool on) {
  // Off the GUI thread only the previewed device's handle may be read.
  const bool gui = QThread::currentThread() == thread();
  // The device list belongs to the GUI thread, so a worker without a previewed device gets 0 here
  // and leaves with nothing set.
  const int device = m_activeHandle.load() ? m_activeHandle.load() : gui ? GetActiveDevice() : 0;
  if (device == 0) return 0;
  int value = vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_CURRENT);
  if (on) {
    value = 0;
  } else {
    const int lo = vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_MIN);
    const int hi = vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_MAX);
    // std::clamp is undefined when its bounds are reversed, so such a range leaves the value as
    // read. With a range of 0 to 250, a current focus of 300 is sent as 250.
    if (lo <= hi) value = std::clamp(value, lo, hi);
  }
  // Hands back the runtime's own result, whereas the early exit without a device gives 0.
  return vxSetCameraControl(device, VX_CONTROL_FOCUS, value, on ? 1 : 0);
}

void CDlg_Camera::ExposeForProcessMode(int mode, bool atStartUp) {
  const capture::ExposureChoice c = capture::ExposureForProcessMode(mode, GetCameraModel(), atStartUp);
  // Automatic takes precedence over a value, and with neither the exposure is left alone. The
  // second test asks whether a value is present, so a chosen 0 is still set.
  if (c.automatic) SetExposureAuto(true);
  else if (c.value) SetExposure(*c.value);
}

int CDlg_Camera::ShowPropertyPage() {
  const int device = GetActiveDevice();
  return device ? vxShowProperty(device, GetSafeHwnd()) : 0;
}

int CDlg_Camera::GetFrameRate() const {
  const int device = GetActiveDevice();
  return device ? vxGetFrameRate(device) : 0;
}

int CDlg_Camera::GetCameraModel() const { return m_nCameraModel; }

void CDlg_Camera::FillResolutionList(int mediaFormat, QComboBox* list) {
  if (!list) return;
  // Cleared first, so that refilling replaces the old entries and a missing device leaves none of
  // them behind.
  list->clear();
  CameraHost* host = m_host;
  const int settingsIndex = host ? win::ParseInt(host->Settings().ResolutionIndex) : 0;
  // Only 1, 2 and 4 are accepted as formats; anything else, such as 3, is queried as 2.
  const int format = mediaFormat == 1 || mediaFormat == 2 || mediaFormat == 4 ? mediaFormat : 2;
  const int device = GetActiveDevice();
  std::vector<std::pair<int, int>> sizes;
  const int count = device ? vxGetResolutionCountEx(device, format) : 0;
  for (int i = 0; i < count; ++i)
    sizes.emplace_back(vxGetResolutionWidthEx(device, format, i), vxGetResolutionHeightEx(device, format, i));
  // Runs without a device too, then with no sizes. The index from the settings goes in as the
  // wish; the entry to select comes back in the listing.
  const capture::ResolutionListing listing = capture::ListResolutions(m_nCameraModel, sizes, settingsIndex);
  if (listing.fixed) {
    // Written after the listing was made from the earlier index, so the selection below follows
    // listing.selected and not this new setting.
    if (host) host->Settings().ResolutionIndex = u"5";
    list->setEnabled(false);
  }
  for (const std::u16string& entry : listing.entries) list->addItem(QString::fromStdU16String(entry));
  // Qt selects the first entry by itself when an empty box is filled, so the choice is set
  // explicitly afterwards. An index past the end selects nothing: 5 with four entries becomes -1.
  list->setCurrentIndex(listing.selected < list->count() ? listing.selected : -1);
}

// Posted, so the caller finishes its own work, such as storing a new ResolutionIndex, before the
// restart is handled.
void CDlg_Camera::PostRestartPreview() { PostMessage(WM_CAMERA_RESTART_PREVIEW); }
