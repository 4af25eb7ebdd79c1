/*
 * Finds a video camera whose USB ids are on the configured list, polls its button property from a
 * worker thread and posts recognised codes to the owner window. Start binds the camera and
 * launches the thread, which searches again after a failed read. Each cycle with a camera also
 * sends it the busy flag. Stop joins the thread before releasing the camera, so the two never use
 * it at once.
 */
#include "capture/CameraButtonMonitor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialogbase/PrivateMessages.h"
#include "capture/keys/HardwareKeyMessage.h"

namespace {

// With a camera bound, a full cycle pauses 200 + 5 x 200 = 1200 ms between button reads; without
// one, the search repeats after 200 ms.
constexpr int kCycleSleepMs = 200;
constexpr int kBusyReadBacks = 5;

// An unparsable GUID yields no candidates. Devices are only listed here; each is opened when its
// bind function is called.
std::vector<CameraButtonMonitor::CameraCandidate> ListVideoCameras(const std::string& unitGuid) {
  std::vector<CameraButtonMonitor::CameraCandidate> out;
  const std::optional<hid::Guid> guid = hid::ParseGuid(unitGuid);
  if (!guid) return out;
  for (hid::VideoNode& node : hid::ListVideoCaptureNodes()) {
    const std::string name = node.displayName;
    out.push_back({name, [node = std::move(node), g = *guid] { return hid::OpenXuCamera(node, g); }});
  }
  return out;
}

}  // namespace

// Lower-cases the name first, so "VID_1234&PID_ABCD&MI_00" gives "1234" and "abcd", and the ids
// compared with them must be lower case too. The '&' after the vendor id is required, the one
// after the product id is not. The outputs are written only on success.
bool ParseVidPid(const std::string& displayName, std::string* vendorId, std::string* productId) {
  std::string name = displayName;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t vid = name.find("vid_");
  if (vid == std::string::npos) return false;
  const size_t amp = name.find('&', vid);
  if (amp == std::string::npos) return false;
  const size_t pid = name.find("pid_", amp + 1);
  if (pid == std::string::npos) return false;
  const size_t end = name.find('&', pid);
  *vendorId = name.substr(vid + 4, amp - vid - 4);
  *productId = name.substr(pid + 4, end == std::string::npos ? std::string::npos : end - pid - 4);
  return true;
}

// Releases the current camera first, so a failed search leaves none bound. A listed camera that
// cannot be opened is passed over for the next.
int FindScannerCamera(CameraButtonMonitor& m) {
  m.m_camera.reset();
  for (const CameraButtonMonitor::CameraCandidate& c : m.m_lister()) {
    std::string vid, pid;
    if (!ParseVidPid(c.displayName, &vid, &pid)) continue;
    if (std::find(m.m_cameras.begin(), m.m_cameras.end(), hwkeys::UsbIds{vid, pid}) == m.m_cameras.end()) continue;
    if ((m.m_camera = c.bind())) break;
  }
  return m.m_camera ? 1 : 0;
}

int GetXuProperty(hid::XuCamera* camera, int id, void* data, int length) {
  // The length must fit the 16-bit parameter; 65536 would otherwise be passed on as 0.
  if (!camera || length < 0 || length > 0xFFFF) return -EINVAL;
  return camera->GetProperty(static_cast<uint8_t>(id), data, static_cast<uint16_t>(length));
}

int SetXuProperty(hid::XuCamera* camera, int id, const void* data, int length) {
  if (!camera || length < 0 || length > 0xFFFF) return -EINVAL;
  return camera->SetProperty(static_cast<uint8_t>(id), data, static_cast<uint16_t>(length));
}

CameraButtonMonitor::CameraButtonMonitor()
    : m_lister([this] { return ListVideoCameras(m_unitGuid); }),
      m_cameras(hwkeys::DefaultHardwareKeySettings().buttonCameras),
      m_unitGuid(hwkeys::DefaultHardwareKeySettings().buttonUnitGuid),
      m_link(hwkeys::WindowOwnerLink()) {}

CameraButtonMonitor::~CameraButtonMonitor() { Stop(); }

void CameraButtonMonitor::Start(HWND owner) {
  // Assigning to a thread that is still joinable would terminate the program. If no camera is
  // found or the owner is null, no thread starts and a later Start is needed.
  Stop();
  if (!FindScannerCamera(*this) || !owner) return;
  m_hOwner = owner;
  m_bRunning = true;
  m_bStop = false;
  m_poll = std::thread([this] { PollThread(); });
}

// The flag is set under the mutex so that a thread about to wait cannot miss it. Must not be
// called from the poll thread, which cannot join itself.
void CameraButtonMonitor::Stop() {
  {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
  }
  m_wake.notify_all();
  if (m_poll.joinable()) m_poll.join();
  m_camera.reset();
  m_bRunning = false;
}

UINT CameraButtonMonitor::MessageForCode(int code) {
  switch (code) {
    case 2:
      // exchange returns the old state: from 0 a press gives start and leaves 1, the next gives
      // stop.
      return m_nToggle.exchange(m_nToggle ? 0 : 1) ? WM_KEY_RECORD_STOP : WM_KEY_RECORD_START;
    case 6:
      return WM_GRAB_STILL;
    case 16:
      return WM_KEY_ZOOM_IN;
    case 32:
      return WM_KEY_ZOOM_OUT;
    default:
      return 0;
  }
}

bool CameraButtonMonitor::SleepOrStop(int ms) {
  std::unique_lock lock(m_mutex);
  return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bStop; });
}

void CameraButtonMonitor::PollThread() {
  for (;;) {
    {
      std::lock_guard lock(m_mutex);
      if (m_bStop) return;
    }
    // Only a code read in this cycle is dispatched: a failed read must not
    // repeat the last press.
    bool read = false;
    uint8_t data[4] = {};
    if (m_bRunning) read = GetXuProperty(m_camera.get(), kButtonProperty, data, 4) == 0;
    if (!read) m_bRunning = FindScannerCamera(*this) != 0;
    if (read) {
      // The code is little-endian: bytes 32, 0, 0, 0 make 32, while 0, 1, 0, 0 make 256, which is
      // not posted.
      const int code = static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
      // Keep these codes in step with MessageForCode.
      if (code == 2 || code == 6 || code == 16 || code == 32)
        m_link.post(m_hOwner, hwkeys::WM_HARDWARE_KEY, static_cast<WPARAM>(hwkeys::KeySource::kCameraButton), code);
    }
    if (SleepOrStop(kCycleSleepMs)) return;
    if (!m_camera || !m_bRunning) continue;
    const uint8_t busy[4] = {static_cast<uint8_t>(m_bBusy ? 1 : 0), 0, 0, 0};
    SetXuProperty(m_camera.get(), kBusyProperty, busy, 4);
    for (int i = 0; i < kBusyReadBacks; ++i) {
      uint8_t back[4];
      GetXuProperty(m_camera.get(), kBusyProperty, back, 4);
      // Stopping cuts the pause short, so Stop need not wait out the remaining read-backs.
      if (SleepOrStop(kCycleSleepMs)) return;
    }
  }
}
