// The camera panel's video recording of the active camera, through the
// capture runtime's recorder: it reads the device's running preview itself.
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/CaptureBoxes.h"
#include "capture/core/Recording.h"
#include "config/AppSettings.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "vx/recorder/vxVideoCap.h"
#include "win/folders.h"
#include "win/messagebox.h"
#include "win/shell.h"
#include "win/strings.h"

void CDlg_Camera::InitVideoRecorder() {
  if (vxVideoCapInit() != 0) {
    m_nRecorder = 0;
    return;
  }
  m_nRecorder = vxCreatVideoCap();
}

bool CDlg_Camera::StartRecording() {
  const int device = GetActiveDevice();
  if (device == 0 || m_nRecorder == 0) return false;
  CameraHost* host = m_host;
  if (!host) return false;
  const AppSettings& s = host->Settings();
  const UiTextTable& t = host->UiTexts();
  // A recording never replaces the last one written to the same path.
  const std::string wanted = win::Utf16ToUtf8(s.SavePath);
  const std::string path = wanted.empty() ? wanted : capture::NextFreeRecordingPath(wanted, [](const std::string& p) {
    std::error_code ec;
    return std::filesystem::exists(p, ec);
  });
  // The folder may not exist yet (a new account has no Documents folder).
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  std::string reason;
  if (folder.empty() || win::MakeDirectories(folder, reason)) {
    const VideoCaptureParams params = capture::MakeVideoCaptureParams(
        {s.Size, s.FrameRate, s.CompressionRatio, path}, static_cast<int>(reinterpret_cast<intptr_t>(GetSafeHwnd())));
    vxVideoCapRemoveAllVideoSrc(m_nRecorder);
    vxVideoCapAddVideoSrc(m_nRecorder, device, 0, 0, params.width, params.height, 255, 255);
    // The recorder reads frames before the preview turns them (counter-
    // clockwise), so it is given the same turn, clockwise. The turn holds
    // for the whole recording.
    vxVideoCapVideoSrcRotate(m_nRecorder, device, (360 - m_nRotation.load() % 360) % 360);
    if (vxVideoCapPreCap(m_nRecorder, &params) == 0 && vxVideoCapStart(m_nRecorder) == 0) {
      m_strRecordingPath = path;
      m_nRecordingDevice = device;
      return true;
    }
    // The recorder tells its reason on stderr only; a folder the account
    // cannot write into is the reason the operator can mend.
    if (!folder.empty() && access(folder.c_str(), W_OK | X_OK) != 0) reason = folder + ": " + std::strerror(errno);
  }
  std::u16string message = t[UiTextId::ScanOperator_StartVideo] + t[UiTextId::Tooltip_Fail] + u"\n" +
                           win::Utf8ToUtf16(path);
  if (!reason.empty()) message += u"\n" + win::Utf8ToUtf16(reason);
  capture::ShowCaptureBox(this, t[UiTextId::MessageBox_Error], message, false);
  return false;
}

void CDlg_Camera::StopRecording() {
  // The file is finished whenever a recording runs, even when its camera
  // has gone meanwhile: the recorder keeps the last picture until now.
  if (m_nRecorder == 0 || m_nRecordingDevice == 0) return;
  m_nRecordingDevice = 0;
  CameraHost* host = m_host;
  const bool stopped = vxVideoCapStop(m_nRecorder) == 0;
  if (!host) return;
  const UiTextTable& t = host->UiTexts();
  if (stopped) {
    const int answer = capture::ShowCaptureBox(
        this, t[UiTextId::Tooltip_Success],
        t[UiTextId::Tooltip_Tooltip_StopVideo] + u"\n" + t[UiTextId::MessageBox_OKOpenFileElseCancel], true);
    if (answer == IDOK) win::ShellOpen(m_strRecordingPath);
  } else {
    capture::ShowCaptureBox(this, t[UiTextId::MessageBox_Error],
                            t[UiTextId::ScanOperator_StopVideo] + t[UiTextId::Tooltip_Fail], false);
  }
}
