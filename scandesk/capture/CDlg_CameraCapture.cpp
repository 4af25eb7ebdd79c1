// The camera panel's captures: the still grab on the GUI thread, the
// capture of the next preview frame, the cut to the crop frame, and the
// hand-over to the receiver.
#include <QString>

#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "config/CAppData.h"
#include "capture/CameraMessages.h"
#include "capture/LiveFrame.h"
#include "capture/core/CaptureCut.h"
#include "config/AppSettings.h"
#include "vx/vx.h"

namespace {

// Without a host, or when the setting is not a whole number, the result is 0, the same as a stored
// "0".
int ScanTypeOf(CameraHost* host) {
  bool ok = false;
  const int v = host ? QString::fromStdU16String(host->Settings().ScanType).toInt(&ok) : 0;
  return ok ? v : 0;
}

}  // namespace

int CDlg_Camera::RequestCapture(int target) {
  // Stored before the preview is started, so that the first frame to arrive can already serve the
  // request. A negative target never wakes a paused preview.
  m_nCaptureRequest = target;
  // The capture is the next preview frame: a paused preview runs again.
  if (target >= 0 && !isVisible()) StartPreview();
  return target;
}

// Frame and display rectangle are passed together because the frame's place only has meaning
// relative to where the picture is shown. Callers treat a null result as a failed capture.
QImage CDlg_Camera::CutCapture(const QImage& source) const {
  const RECT f = m_tracker.GetFrameRect();
  return capture::CutToCropFrame(source, f, m_rcDisplay, m_tracker.GetLeftMaskWidth(),
                                 m_tracker.GetRightMaskWidth());
}

void CDlg_Camera::GrabStillImage() {
  if (devices_.Empty()) return;
  // With the frame hidden, or without its full 8 points, the whole picture is captured.
  const bool cut = m_bCropFrameShown && m_tracker.GetPointCount() == 8;
  if (cut && capture::FrameTooNarrow(m_tracker.GetFrameRect(), m_tracker.GetLeftMaskWidth(),
                                     m_tracker.GetRightMaskWidth()))
    return;
  CameraHost* host = m_host;
  if (host) host->SetCameraButtonBusy(true);
  // Every exit below that posts nothing clears the busy flag again.
  auto endWithoutPosting = [&](const char16_t* why) {
    // m_bCaptureInProgress is deliberately not cleared here: this also serves the refusal of a
    // second grab, where the flag belongs to the capture still running. Exits after the flag is
    // set clear it themselves.
    m_bFramesOff = false;
    if (host) {
      host->SetCameraButtonBusy(false);
      if (why) host->WriteLog(why);
    }
  };
  const int device = devices_.Active();
  if (device == 0 || m_bCaptureInProgress) return endWithoutPosting(nullptr);
  m_bCaptureInProgress = true;
  // Drops a capture of this road that was never taken; its token finds nothing from here on.
  m_slots[kStillRoad] = CaptureSlot{};
  m_bFramesOff = true;
  const int image = vxGetImageFromDev(device);
  if (image == 0) {
    m_bCaptureInProgress = false;
    return endWithoutPosting(u"still grab: the camera gave no image");
  }
  QImage still = capture::ImageFromDib(vxCreateDIB(image));
  // Released before the result is checked, so the failure exit below has no runtime image left to
  // free.
  vxReleaseImage(image);
  if (!still.isNull() && cut) still = CutCapture(still);
  if (still.isNull()) {
    m_bCaptureInProgress = false;
    return endWithoutPosting(u"still grab: no bitmap could be made of the image");
  }
  // Only the frames resume here; the capture stays in progress until the receiver calls
  // EndCapture.
  m_bFramesOff = false;
  PostCapture(kStillRoad, std::move(still), capture::CaptureTargetFromScanType(ScanTypeOf(host)));
}

void CDlg_Camera::CaptureFromPreviewFrame(const QImage& frame, int target) {
  CameraHost* host = m_host;
  m_slots[kFrameRoad] = CaptureSlot{};
  // A QImage copy shares its pixels, so an uncut capture costs no copying here.
  QImage image = frame;
  if (m_bCropFrameShown && m_tracker.GetPointCount() == 8) {
    if (capture::FrameTooNarrow(m_tracker.GetFrameRect(), m_tracker.GetLeftMaskWidth(),
                                m_tracker.GetRightMaskWidth())) {
      m_bCaptureInProgress = false;
      return;
    }
    image = CutCapture(frame);
  }
  if (image.isNull()) {
    if (host) host->WriteLog(u"error m_pBitmap == null");
    m_bCaptureInProgress = false;
    return;
  }
  PostCapture(kFrameRoad, std::move(image), target);
}

void CDlg_Camera::PostCapture(Road road, QImage image, int target) {
  CameraHost* host = m_host;
  if (host) capture::SetImageDpi(image, host->Settings().DpiX(), host->Settings().DpiY());
  CaptureSlot& slot = m_slots[road];
  // The slot is filled before the message goes out, so the receiver can redeem the token at once.
  // Tokens start at 1, which leaves 0 to mark an empty slot.
  slot = CaptureSlot{m_nextToken++, target, std::move(image)};
  const HWND receiver = host ? host->CaptureReceiver(target) : nullptr;
  if (!ui::PostMessage(receiver, CaptureMessageOf(target), slot.token, 0)) {
    // Nobody to take it: the capture ends here.
    slot = CaptureSlot{};
    m_bCaptureInProgress = false;
    if (host) host->WriteLog(u"capture: no window receives the capture");
  }
}

QImage CDlg_Camera::TakeCapture(WPARAM token) {
  for (CaptureSlot& slot : m_slots) {
    // Empty slots hold token 0, so a message carrying 0 must not match one.
    if (slot.token == 0 || slot.token != token) continue;
    QImage image = slot.image;
    // Targets 4 and 5 keep the slot, so the same token can be redeemed again until this road's
    // next capture.
    if (slot.target >= 0 && slot.target <= 3) slot = CaptureSlot{};
    return image;
  }
  return {};
}
