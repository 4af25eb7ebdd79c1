/*
 * Shows the state of an automatic page scan and lets the operator end it. Posted status and
 * progress messages arrive in WindowProc, which turns them into a coloured text and a bar
 * position. The stop button goes the other way: it hides the panel and then, through the host,
 * restores the capture mode, stops the camera's page scan and brings back the buttons and the tool
 * bar. Texts and layout belong together, because the exit button's width follows its text.
 */
#include "capture/CDlg_AutoScanPage.h"

#include <algorithm>

#include "dialogbase/DialogUnits.h"
#include "dialogbase/MainUiTexts.h"
#include "dialogbase/UiMode.h"
#include "roles/CaptureCamera.h"
#include "roles/CaptureChoices.h"
#include "roles/CaptureTools.h"
#include "capture/CameraMessages.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "roles/CaptureHost.h"

// Wider than the template, so that the status texts fit in either language.
CDlg_AutoScanPage::CDlg_AutoScanPage() : ChildPanel(dlu::Size(262, 40), 0x464646) {}
CDlg_AutoScanPage::~CDlg_AutoScanPage() = default;

BOOL CDlg_AutoScanPage::OnInitDialog() {
  m_lblStatus.SetFont(u"Tahoma", 10, FALSE, 0, 0);
  m_lblStatus.SetTextColor(RGB(255, 255, 255));
  m_lblStatus.SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  m_lbl1008.hide();
  m_progress.setRange(0, 30);
  m_progress.setValue(0);
  m_progress.setTextVisible(false);
  QObject::connect(&m_btnStop, &QPushButton::clicked, this, [this] { OnBnClickedStop(); });
  UpdateTexts();
  return TRUE;
}

void CDlg_AutoScanPage::resizeEvent(QResizeEvent* e) {
  ChildPanel::resizeEvent(e);
  Layout();
}

// The exit button is as wide as its text needs in the interface's font, at
// least 100 pixels; the status and the progress bar take the rest.
void CDlg_AutoScanPage::Layout() {
  const int w = width(), h = height();
  const int buttonWidth = std::max(100, m_btnStop.sizeHint().width());
  // The 22 pixels are 8 at the left edge, 7 before the button and 7 after it: at width 400 with a
  // 100 pixel button the text spans 8..286 and the button starts at 293.
  m_lblStatus.setGeometry(8, 2, w - buttonWidth - 22, h / 2 - 2);
  m_progress.setGeometry(8, h / 2 + 4, w - buttonWidth - 22, std::max(8, h / 2 - 10));
  m_btnStop.setGeometry(w - buttonWidth - 7, (h - 28) / 2, buttonWidth, 28);
}

void CDlg_AutoScanPage::UpdateTexts() {
  const UiTextTable& t = MainUiTexts();
  m_btnStop.setText(QString::fromStdU16String(t[UiTextId::ScanOperator_AutoScan_Exit]));
  // This resets the status to ready even during a scan; the next status message sets it again.
  SetStatusText(t[UiTextId::ScanOperator_AutoScan_Ready], RGB(255, 255, 255));
  Layout();
}

void CDlg_AutoScanPage::SetStatusText(const std::u16string& text, COLORREF color) {
  m_clrStatus = color;
  m_lblStatus.SetText(text);
  m_lblStatus.SetTextColor(color);
  m_lblStatus.update();
}

void CDlg_AutoScanPage::SetProgress(int position) { m_progress.setValue(std::clamp(position, 0, 30)); }

LRESULT CDlg_AutoScanPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const UiTextTable& t = MainUiTexts();
  switch (message) {
    case WM_AUTOSCAN_STATUS:
      if (wParam == 1) SetStatusText(t[UiTextId::ScanOperator_AutoScan_Scanning], RGB(0, 255, 0));
      else if (wParam == 2) SetStatusText(t[UiTextId::ScanOperator_AutoScan_DetecTurnPage], RGB(255, 255, 0));
      else SetStatusText(t[UiTextId::ScanOperator_AutoScan_Ready], RGB(255, 255, 255));
      return 0;
    case WM_AUTOSCAN_PROGRESS:
      SetProgress(static_cast<int>(wParam));
      return 0;
    default:
      return ChildPanel::WindowProc(message, wParam, lParam);
  }
}

void CDlg_AutoScanPage::OnBnClickedStop() {
  // Hiding comes before the host check, so the panel closes even without a host.
  hide();
  CaptureHost* main = m_host;
  if (!main) return;
  main->SetUiMode(uimode::kCapture);
  // The camera, the settings panel and the tool bar are separate optional parts: a missing one
  // skips its own step and the others still run.
  if (CaptureCamera* camera = main->CapturingCamera()) camera->StopAutoPage();
  if (CaptureChoices* settings = main->CaptureSettings()) settings->RestoreScanButtons();
  main->LayoutAutoScanPanel();
  if (CaptureTools* toolbar = main->CaptureToolbar()) toolbar->ShowToolbar(true);
}
