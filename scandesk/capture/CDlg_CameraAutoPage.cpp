// The camera panel's automatic page scan: snapshots from the frame pipeline
// go to the page-scan worker, whose status and progress are posted to the
// page-scan panel and whose capture is sent to the main window.
#include <QCoreApplication>

#include "dialogbase/PrivateMessages.h"
#include "capture/CDlg_Camera.h"
#include "roles/CameraHost.h"
#include "capture/CameraMessages.h"
#include "capture/core/Snapshot.h"
#include "pageview/passes/PageViewPasses.h"

void CDlg_Camera::StartAutoPage() {
  if (!m_autoPage) {
    CameraHost* host = m_host;
    const HWND mainHwnd = host ? host->MessageWindow() : nullptr;
    const HWND panelHwnd = host ? host->AutoScanWindow() : nullptr;
    capture::AutoPageScanner::Hooks hooks;
    hooks.detect = m_pageTurnDetector ? m_pageTurnDetector
                                      : PageTurnDetector([](const cv::Mat* image, BYTE* turning, float* value, int reset) {
                                          return PageView_AutoPage(image, turning, value, reset);
                                        });
    hooks.status = [panelHwnd](capture::AutoPageScanner::Status s) {
      const WPARAM code = s == capture::AutoPageScanner::Status::kReady      ? 0
                          : s == capture::AutoPageScanner::Status::kScanning ? 1
                                                                              : 2;
      ui::PostMessage(panelHwnd, WM_AUTOSCAN_STATUS, code);
    };
    hooks.progress = [panelHwnd](int position) {
      ui::PostMessage(panelHwnd, WM_AUTOSCAN_PROGRESS, static_cast<WPARAM>(position));
    };
    // Sent, not posted: the capture is under way before the status returns.
    hooks.capture = [mainHwnd] { ui::SendMessage(mainHwnd, WM_KEY_SCAN); };
    hooks.sleep = m_autoPageSleep;
    hooks.stopRequested = [this] { return m_bStopAutoTurn != 0; };
    m_autoPage = std::make_unique<capture::AutoPageScanner>(std::move(hooks));
    m_autoPageForFrames = m_autoPage.get();
  }
  m_bStopAutoTurn = 0;
  m_autoPage->Start();
}

int CDlg_Camera::StopAutoPage() {
  m_bStopAutoTurn = 1;
  return m_autoPage ? m_autoPage->Stop() : 0;
}

void CDlg_Camera::CloseAutoPage() {
  if (!m_autoPage) return;
  // A worker may be sending its capture to this thread: serve it while
  // waiting.
  m_autoPage->Close([] { QCoreApplication::sendPostedEvents(); });
  // The scanner itself lives on with the panel: a preview frame may be
  // offering it a snapshot until the devices are stopped.
}

void CDlg_Camera::TakeSnapshotForAutoPage(const QImage& frame) {
  capture::AutoPageScanner* scanner = m_autoPageForFrames.load();
  if (!scanner || !scanner->WantsSnapshot() || m_bCaptureInProgress) return;
  if (frame.format() != QImage::Format_BGR888) return scanner->OfferSnapshot(SnapshotFromBitmap(frame));
  cv::Mat snapshot = scanner->TakeSpare();
  if (capture::CopySnapshotInto(frame.constBits(), frame.width(), frame.height(),
                                static_cast<int>(frame.bytesPerLine()), 24, snapshot))
    scanner->OfferSnapshot(std::move(snapshot));
}
