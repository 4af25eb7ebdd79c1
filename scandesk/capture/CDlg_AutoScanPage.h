// The automatic page-scan panel (dialog 171) above the capture tool bar: the
// countdown, the detection's status, and the stop button.
//
// The page-scan worker never touches these widgets: its status and
// progress arrive as posted messages.
#pragma once

#include <QProgressBar>
#include <QPushButton>
#include <string>

#include "dialogbase/ChildPanel.h"
#include "controls/FStatic.h"

class CaptureHost;

class CDlg_AutoScanPage : public ChildPanel {
 public:
  static constexpr int IDD = 171;
  CDlg_AutoScanPage();
  ~CDlg_AutoScanPage() override;

  // The main window the panel works for; without one the stop only hides it.
  void SetHost(CaptureHost* host) { m_host = host; }

  // Stops the scan: hides the panel, back to capture, the settings panel's
  // buttons and the tool bar return.
  void OnBnClickedStop();
  void UpdateTexts();
  void SetStatusText(const std::u16string& text, COLORREF color);
  // Clamped into 0..30.
  void SetProgress(int position);

  const std::u16string& StatusText() const { return m_lblStatus.GetText(); }
  COLORREF StatusColor() const { return m_clrStatus; }
  int Progress() const { return m_progress.value(); }
  QPushButton& StopButton() { return m_btnStop; }

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void Layout();

  CaptureHost* m_host = nullptr;
  QPushButton m_btnStop{this};
  controls::FStatic m_lblStatus{this, 1007};
  controls::FStatic m_lbl1008{this, 1008};
  QProgressBar m_progress{this};
  COLORREF m_clrStatus = RGB(255, 255, 255);
};
