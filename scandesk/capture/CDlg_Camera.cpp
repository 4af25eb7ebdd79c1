// The camera panel: devices, models, the preview and the frame pipeline.
#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"

#include <QResizeEvent>
#include <QString>

#include "dialogbase/DialogFunctions.h"
#include "dialogbase/DialogUnits.h"
#include "capture/CDlg_CameraForSecScreen.h"
#include "roles/CaptureTools.h"
#include "capture/CameraMessages.h"
#include "config/CAppData.h"
#include "capture/LiveFrame.h"
#include "capture/core/LiveLayout.h"
#include "capture/core/Snapshot.h"
#include "config/AppSettings.h"
#include "controls/core/Geometry.h"
#include "ui/gdi.h"
#include "vx/recorder/vxVideoCap.h"
#include "vx/vx.h"

namespace {

// Reads a number kept as text in the settings. Blanks around it are ignored and text that is not a
// whole number gives 0: " 5 " is 5, "5a" is 0.
int ToInt(const std::u16string& s) {
  bool ok = false;
  const int v = QString::fromStdU16String(s).trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

CDlg_Camera::CDlg_Camera() : ChildPanel(dlu::Size(400, 300), 0x464646) {
  m_models.Load(capture::CameraModelConfig::DefaultPath());
}

// The worker threads must be joined before their std::thread members are destroyed, or the program
// terminates; Teardown does that.
CDlg_Camera::~CDlg_Camera() { Teardown(); }

void CDlg_Camera::SetRotation(int degrees) {
  // The preview thread applies the angle to the frames it receives next. The crop frame is reset
  // later by ShowFrame, which has a picture's size and display rectangle at hand.
  m_nRotation = degrees;
  m_bCropResetRequest = true;
}


BOOL CDlg_Camera::OnInitDialog() {
  // The callbacks and the outline thread post to this stored handle instead of asking the widget,
  // so it has to be set before the thread starts and the devices are announced.
  m_hwnd = GetSafeHwnd();
  const int dpi = logicalDpiY();
  m_fontLarge = ui::CreateFont(ui::PointFont(u"tahoma", 18, FW_NORMAL, false, false, dpi));
  m_fontZoom = ui::CreateFont(ui::PointFont(u"tahoma", 14, FW_NORMAL, false, false, dpi));
  CameraHost* host = m_host;
  // The preview thread tests this flag and does not read m_host itself.
  m_bHasMain = host != nullptr;
  if (host) m_bCropFrameShown = ToInt(host->Settings().ShowFlag) > 0;
  m_outlineThread = std::thread(&CDlg_Camera::OutlineLoop, this);
  InitVideoRecorder();
  CreateSecondScreen();
  ui::SetTimer(GetSafeHwnd(), 1, 500);  // the zoom label
  // Cameras already present arrive through the callback like new ones.
  vxInitDevs(&CDlg_Camera::OnDeviceCallback, this);
  return TRUE;
}

// --- Devices -----------------------------------------------------------------

void CDlg_Camera::OnDeviceCallback(int kind, int index, int event, void* user) {
  if (kind != 1 || user == nullptr) return;
  auto* self = static_cast<CDlg_Camera*>(user);
  // The change is posted, so the device list is altered in the window's message handling and not
  // inside the library's callback.
  ui::PostMessage(self->m_hwnd.load(), WM_CAMERA_DEVICE_CHANGE, static_cast<WPARAM>(index), event);
}

void CDlg_Camera::OnDeviceChange(int index, int event) {
  // A device message posted before the teardown can still be delivered after it.
  if (m_bTornDown) return;
  m_bHasMain = m_host != nullptr;
  if (event == 1) {
    if (devices_.Contains(index)) return;  // announced twice
    // The order matters: the model is detected on the active entry of the list, and the preview
    // start needs the detected model and media format.
    devices_.Append(index, vxCreateDevice(1, index));
    DetectCameraModel();
    StartPreview();
    if (CameraHost* host = m_host) ApplyArrivalControls(*host, capture::ArrivalControlsFor(m_nCameraModel));
    ShowCameraState();
    return;
  }
  if (event != 2) return;
  // Read before the removal, which can change which device is active; the comparison below needs
  // the old one.
  const int active = devices_.Active();
  const std::optional<int> handle = devices_.Remove(index);
  if (!handle) return;
  // An entry with handle 0 has no device behind it to stop or release.
  if (*handle != 0) {
    // Stopping waits for the last frame callback, so nothing of the device
    // is in flight when it is released.
    vxStopPreview(*handle);
    vxReleaseDevice(*handle);
  }
  if (*handle == active) {
    // A recording of the camera that went is finished through the tool
    // bar's stop, which also puts the tool bar back.
    if (m_nRecordingDevice == *handle) {
      if (CameraHost* host = m_host; host && host->CaptureToolbar() && host->CaptureToolbar()->ToolbarCreated())
        host->CaptureToolbar()->OnBnClickedRecordStop();
      else
        StopRecording();
    }
    m_activeHandle = 0;
    // A capture still waiting for a frame was meant for the camera that went, so the next camera
    // must not serve it.
    m_nCaptureRequest = -1;
    if (!devices_.Empty()) {
      DetectCameraModel();
      StartPreview();
    }
  }
  ShowCameraState();
}

void CDlg_Camera::ShowCameraState() {
  if (CameraHost* host = m_host; host && host->CaptureToolbar() && host->CaptureToolbar()->ToolbarCreated())
    host->CaptureToolbar()->EnableCameraButtons(HasDevice());
  update();
}

void CDlg_Camera::ApplyArrivalControls(CameraHost& host, const capture::ArrivalControls& c) {
  if (CaptureTools* toolbar = host.CaptureToolbar(); toolbar && toolbar->ToolbarCreated())
    toolbar->ShowCameraButtons(!c.hideRotateAndRefocus);
  host.ShowCameraModelControls(c.showWatermarkOptional, c.showFillHole);
}

void CDlg_Camera::DetectCameraModel() {
  const int device = devices_.Active();
  char name[128] = {};
  // Without a device the name stays empty and the format mask below is -1, so the model and format
  // are still chosen, from empty ids.
  if (device != 0) vxGetDevDisplayName(device, name);
  const capture::CameraIds ids = capture::CutDeviceIds(QString::fromUtf8(name).toStdU16String());
  m_strVendorId = ids.vendorId;
  m_strProductId = ids.productId;
  m_nCameraModel = m_models.ModelOf(ids);
  // A second copy for the preview thread, which picks its focus handling by it.
  m_activeModel = m_nCameraModel;
  // The media format for the preview start.
  std::vector<int> widths;
  const int mask = device != 0 ? vxGetSubtype(device) : -1;
  // The test against -1 is needed because -1 has every bit set and would pass the bit test as
  // well.
  if (m_nCameraModel == 1 && mask != -1 && (mask & 1) != 0)
    for (int i = 0, n = vxGetResolutionCountEx(device, 1); i < n; ++i)
      widths.push_back(vxGetResolutionWidthEx(device, 1, i));
  m_nMediaFormat = capture::ChooseMediaFormat(m_nCameraModel, mask, widths);
}

void CDlg_Camera::StartPreview() {
  if (devices_.Empty()) return;
  CameraHost* host = m_host;
  const int settingsIndex = host ? ToInt(host->Settings().ResolutionIndex) : 0;
  const int device = devices_.Active();
  if (device == 0) return;
  const capture::PreviewStart p = capture::PreviewStartFor(m_nCameraModel, settingsIndex, m_nMediaFormat);
  // The start values can override the operator's resolution; storing "5" keeps the setting in step
  // with what is really started.
  if (p.storeIndex5 && host) host->Settings().ResolutionIndex = u"5";
  m_nMediaFormat = p.mediaFormat;
  // Set before the start, because the first frame can arrive before vxStartPreview returns and the
  // frame callback sends its focus commands to this handle.
  m_activeHandle = device;
  vxStartPreview(device, &CDlg_Camera::PreviewFrameCallback, this, 0, 0, p.resolutionIndex, p.mediaFormat, 0,
                 0, p.flag, 2);
  // A camera that arrives while nothing shows its pictures stays open but
  // idle; showing the panel lets the frames run.
  if (!PreviewWanted()) vxPausePreview(device);
}

void CDlg_Camera::PausePreview() {
  if (const int device = devices_.Active()) vxPausePreview(device);
}

// Frames are needed while the panel is visible, but also when hidden: for a recording, for a
// requested capture, which is served by the next frame, and for a visible second screen with model
// 1.
bool CDlg_Camera::PreviewWanted() const {
  return isVisible() || IsRecording() || m_nCaptureRequest >= 0 ||
         (m_pSecScreen && m_pSecScreen->isVisible() && m_nCameraModel == 1);
}

void CDlg_Camera::showEvent(QShowEvent* e) {
  ChildPanel::showEvent(e);
  if (!m_bTornDown && devices_.Active() != 0) StartPreview();
}

void CDlg_Camera::hideEvent(QHideEvent* e) {
  ChildPanel::hideEvent(e);
  // Hiding the panel during a recording or a pending capture must not stop the frames that these
  // depend on.
  if (!PreviewWanted()) PausePreview();
}

void CDlg_Camera::StopPreview() {
  if (const int device = devices_.Active()) vxStopPreview(device);
}

void CDlg_Camera::RestartPreview() {
  if (devices_.Empty() || devices_.Active() == 0) return;
  CameraHost* host = m_host;
  const int settingsIndex = host ? ToInt(host->Settings().ResolutionIndex) : 0;
  const capture::PreviewStart p = capture::PreviewStartFor(m_nCameraModel, settingsIndex, m_nMediaFormat);
  if (p.storeIndex5 && host) host->Settings().ResolutionIndex = u"5";
  const int device = devices_.Active();
  // Assigning to a thread that is still joinable would terminate the program. The join also keeps
  // two restarts from overlapping on one device.
  if (m_restartThread.joinable()) m_restartThread.join();
  // The stop waits for the last frame callback, so it runs on its own thread and the window stays
  // responsive. The device and start values are copied, so later changes to the members do not
  // affect a running restart.
  m_restartThread = std::thread([this, device, p] {
    vxPausePreview(device);
    vxStopPreview(device);
    vxStartPreview(device, &CDlg_Camera::PreviewFrameCallback, this, 0, 0, p.resolutionIndex, p.mediaFormat,
                   0, 0, p.flag, 2);
  });
}

// --- Frame pipeline ----------------------------------------------------------

void CDlg_Camera::PreviewFrameCallback(int, int frame, int event, void* user) {
  static_cast<CDlg_Camera*>(user)->OnPreviewFrame(frame, event);
}

// Runs on the preview thread: it turns the frame, makes a QImage of it and queues that for
// OnFramesReady. Widgets are left alone here; the window learns of the frame through a posted
// message.
void CDlg_Camera::OnPreviewFrame(int frame, int event) {
  if (!m_bHasMain || m_bFramesOff) return;
  const int device = m_activeHandle;
  switch (capture::FocusKickFor(m_activeModel, event)) {
    case capture::FocusKick::kAutoOn: vxSetCameraControl(device, VX_CONTROL_FOCUS, 0, 1); break;
    case capture::FocusKick::kAutoOff: vxSetCameraControl(device, VX_CONTROL_FOCUS, 0, 0); break;
    case capture::FocusKick::kAutoOnThenOff:
      vxSetCameraControl(device, VX_CONTROL_FOCUS, 0, 1);
      vxSetCameraControl(device, VX_CONTROL_FOCUS, 0, 0);
      break;
    case capture::FocusKick::kNone: break;
  }
  const int rotation = m_nRotation;
  if (rotation > 0) vxRotateImage(frame, static_cast<float>(rotation), 1, 0, 0);
  QImage image = capture::ImageFromDib(vxCreateDIB(frame));
  if (image.isNull()) return;  // the last picture stays
  // Comes before the packet, because the image is moved into it and is empty afterwards.
  TakeSnapshotForAutoPage(image);
  FramePacket packet{std::move(image), -1};
  // The request is consumed by this frame; a capture still in progress
  // drops it.
  const int target = m_nCaptureRequest.exchange(-1);
  bool idle = false;
  // The compare-and-exchange tests and claims the capture in one step, so two frames cannot both
  // start one.
  if (target >= 0 && m_bCaptureInProgress.compare_exchange_strong(idle, true)) packet.captureTarget = target;
  {
    std::lock_guard lock(m_frameMutex);
    // Frames the GUI has not shown yet are stale now, unless one serves a capture.
    std::erase_if(m_frames, [](const FramePacket& f) { return f.captureTarget < 0; });
    m_frames.push_back(std::move(packet));
  }
  // One message stands for the whole queue. If three frames arrive before the window gets to run,
  // the first posts and the other two find the flag set.
  if (!m_bFramePosted.exchange(true)) ui::PostMessage(m_hwnd.load(), WM_CAMERA_FRAME_READY);
}

void CDlg_Camera::OnFramesReady() {
  std::deque<FramePacket> frames;
  {
    std::lock_guard lock(m_frameMutex);
    // The queue is taken in one swap, so the preview thread is not held up while the pictures are
    // drawn. The flag is cleared under the same lock: a frame queued afterwards finds it false and
    // posts a new message.
    frames.swap(m_frames);
    m_bFramePosted = false;
  }
  if (m_bTornDown) return;
  for (FramePacket& f : frames) {
    ShowFrame(f.frame);
    if (f.captureTarget >= 0) CaptureFromPreviewFrame(f.frame, f.captureTarget);
  }
  // The queue can be empty: a frame pushed just before the swap may post its message just after
  // the flag was cleared, when its picture has already been taken.
  if (frames.empty()) return;
  CameraHost* host = m_host;
  if (!(host && host->IsPreviewMode()) && !m_bHoldRedraw) update();
}

void CDlg_Camera::ShowFrame(const QImage& frame) {
  m_frame = frame;
  m_nImageWidth = frame.width();
  m_nImageHeight = frame.height();
  ++m_nFramesShown;
  const RECT client{0, 0, width(), height()};
  // The previous display rectangle goes in as well as the zoom, so the new layout can build on
  // where the picture was.
  m_rcDisplay = capture::LayoutImage(client, m_nImageWidth, m_nImageHeight, m_dZoom, m_rcDisplay);
  controls::FitRect(0, 0, width(), height(), m_nImageWidth, m_nImageHeight, &m_rcFit);
  capture::ComposeFrame(frame, size(), m_rcDisplay, m_frameBuffer);
  if (m_pSecScreen && m_nCameraModel == 1) m_pSecScreen->SetFrame(frame);
  // The exchange consumes the request, so one rotation causes one reset. It stands after the
  // layout, which has set the size and rectangle for the new picture.
  if (m_bCropResetRequest.exchange(false)) {
    ResetCropFrame();
    update();
  }
  bool multi = false, single = false;
  if (!OutlineWanted(&multi, &single)) {
    m_outlines.clear();
    return;
  }
  std::lock_guard lock(m_outlineMutex);
  // One search runs at a time, and frames that arrive meanwhile are shown without being searched.
  // The flag stays set until OnOutlineReady has fetched the result, so a result is not overwritten
  // before it is read.
  if (!m_bOutlineBusy) {
    m_outlineJob = OutlineJob{frame, multi, single};
    m_bOutlineBusy = true;
    m_outlineWake.notify_one();
  }
}

// --- Live document outline -----------------------------------------------------

bool CDlg_Camera::OutlineWanted(bool* multi, bool* single) const {
  CameraHost* host = m_host;
  // Without a host the two outputs are left as they were, so the callers set them to false first.
  if (!host) return false;
  const AppSettings& s = host->Settings();
  *multi = s.MultiDeskewCrop == u"1";
  *single = s.DeskewCrop == u"1";
  return ToInt(s.ImageProcessType) == 2 && (*multi || *single);
}

namespace {

// Gives the bits per pixel the detector is handed: 24 for BGR888, 8 for one-byte formats, and 0
// for a null image or another layout, which callers take as unusable.
int SnapshotBits(const QImage& frame) {
  if (frame.isNull()) return 0;
  return frame.format() == QImage::Format_BGR888 ? 24 : frame.depth() == 8 ? 8 : 0;
}

}  // namespace

cv::Mat CDlg_Camera::SnapshotFromBitmap(const QImage& frame) {
  const int bits = SnapshotBits(frame);
  if (bits == 0) return {};
  // The row length is passed separately, because rows can be padded: QImage aligns its own to 4
  // bytes, so 5 pixels of 24 bits take 16 bytes, not 15.
  return capture::SnapshotFromBits(frame.constBits(), frame.width(), frame.height(),
                                   static_cast<int>(frame.bytesPerLine()), bits);
}

void CDlg_Camera::OutlineLoop() {
  for (;;) {
    OutlineJob job;
    {
      std::unique_lock lock(m_outlineMutex);
      // The condition covers wake-ups without cause and a job that was set before the wait began.
      // Stop is tested first afterwards, so a waiting job does not delay the teardown.
      m_outlineWake.wait(lock, [&] { return m_bOutlineStop || m_outlineJob.has_value(); });
      if (m_bOutlineStop) return;
      // The job is moved out and the lock released before the search, so ShowFrame does not wait
      // for the detector.
      job = std::move(*m_outlineJob);
      m_outlineJob.reset();
    }
    // The detector reads the job's frame where it lies (it reduces it to its
    // working size itself): no copy of the whole frame per preview frame.
    const int bits = SnapshotBits(job.frame);
    std::vector<capture::Outline> found;
    // An unusable format skips the search but still delivers an empty result; without that message
    // the busy flag would stay set and no further frame would be searched.
    if (bits != 0)
      found = capture::DetectDocumentOutlines(
          capture::PixelsInPlace(job.frame.constBits(), job.frame.width(), job.frame.height(),
                                 static_cast<int>(job.frame.bytesPerLine()), bits),
          job.multi, job.single);
    {
      std::lock_guard lock(m_outlineMutex);
      m_outlineResult = std::move(found);
      m_outlineResultSize = job.frame.size();
    }
    ui::PostMessage(m_hwnd.load(), WM_CAMERA_OUTLINE_READY);
  }
}

void CDlg_Camera::OnOutlineReady() {
  {
    std::lock_guard lock(m_outlineMutex);
    m_outlines = std::move(m_outlineResult);
    m_outlineResult.clear();
    // The outlines belong to the frame that was searched, so its size is kept with them; a newer
    // picture may be showing by now.
    m_outlineSize = m_outlineResultSize;
    m_bOutlineBusy = false;
  }
  bool multi = false, single = false;
  // The settings may have been switched off while the search ran, and its result must then not
  // appear.
  if (!OutlineWanted(&multi, &single)) m_outlines.clear();
  if (!m_bHoldRedraw) update();
}

// --- Messages and teardown -------------------------------------------------------

LRESULT CDlg_Camera::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CAMERA_DEVICE_CHANGE:
      OnDeviceChange(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_CAMERA_RESTART_PREVIEW:
      RestartPreview();
      return 0;
    case WM_CAMERA_FRAME_READY:
      OnFramesReady();
      return 0;
    case WM_CAMERA_OUTLINE_READY:
      OnOutlineReady();
      return 0;
    case WM_TIMER:
      if (wParam == 1) OnZoomTimer();
      return 0;
    default:
      return ChildPanel::WindowProc(message, wParam, lParam);
  }
}

void CDlg_Camera::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  // The composed picture has the old panel size. It is dropped and made again from the last frame,
  // so a resize does not have to wait for the camera.
  m_frameBuffer = QImage();
  if (!m_frame.isNull()) ShowFrame(m_frame);
}

void CDlg_Camera::Teardown() {
  // The destructor calls this too, so a second call has to do nothing.
  if (m_bTornDown) return;
  m_bTornDown = true;
  CloseAutoPage();
  // Frames still arriving return at once from here on, until their devices are stopped below.
  m_bFramesOff = true;
  // No device callback runs once this returns; then no preview thread runs
  // once each device is stopped.
  vxInitDevs(nullptr, this);
  // A restart still running could start the preview again after the loop below had stopped it, so
  // it is finished first.
  if (m_restartThread.joinable()) m_restartThread.join();
  for (const capture::DeviceList::Entry& e : devices_.TakeAll()) {
    if (e.handle == 0) continue;
    vxStopPreview(e.handle);
    vxReleaseDevice(e.handle);
  }
  m_activeHandle = 0;
  {
    std::lock_guard lock(m_outlineMutex);
    // Set under the lock, so the worker cannot test the condition, miss the change and then go to
    // sleep for good.
    m_bOutlineStop = true;
    m_outlineWake.notify_all();
  }
  if (m_outlineThread.joinable()) m_outlineThread.join();
  {
    std::lock_guard lock(m_frameMutex);
    m_frames.clear();
  }
  for (CaptureSlot& slot : m_slots) slot = CaptureSlot{};
  // The recorder goes after the devices are stopped, when no frame callback is running any more.
  if (m_nRecorder != 0) {
    vxVideoCapStop(m_nRecorder);
    vxDestroyVideoCap(m_nRecorder);
    m_nRecorder = 0;
    m_nRecordingDevice = 0;
  }
  m_pSecScreen.reset();
}

void CDlg_Camera::CreateSecondScreen() {
  m_pSecScreen = std::make_unique<CDlg_CameraForSecScreen>();
  // The host is looked up at each line written, so one set later is used too. The captured panel
  // owns the second screen and resets it in Teardown.
  m_pSecScreen->SetLog([this](const std::u16string& line) {
    if (CameraHost* host = m_host) host->WriteLog(line);
  });
  MonitorList monitors;
  m_pSecScreen->Create(monitors.GetSecondMonitorRect());
}

void CDlg_Camera::SetSecondScreenBusy(bool busy) {
  if (m_pSecScreen) m_pSecScreen->SetBusy(busy);
}
