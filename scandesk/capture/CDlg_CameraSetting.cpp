#include "capture/CDlg_CameraSetting.h"

#include "app/DialogUnits.h"
#include "app/MainWindow.h"
#include "config/CAppData.h"
#include "win/strings.h"

CDlg_CameraSetting::CDlg_CameraSetting() : ChildPanel(dlu::Size(163, 300), 0x464646) {
  m_chkDeskewCrop.setParent(this);
  m_chkDeskewCrop.hide();
}
CDlg_CameraSetting::~CDlg_CameraSetting() = default;

void CDlg_CameraSetting::LoadScanSettings() {
  if (MainWindow* main = GetMainWindow()) LoadScanSettings(main->AppData().Settings());
}

void CDlg_CameraSetting::LoadScanSettings(const AppSettings& s) {
  static constexpr int kColorCodes[] = {1, 2, 3, 6, 5};
  static constexpr int kTargets[] = {3, 0, 2, 1};
  const int clr = win::ParseInt(s.ClrMode);
  if (clr >= 0 && clr <= 4) m_nColorCode = kColorCodes[clr];
  const int scanType = win::ParseInt(s.ScanType);
  if (scanType >= 0 && scanType <= 3) {
    m_nScanTypeIndex = scanType;
    m_nCaptureTarget = kTargets[scanType];
  }
  const int type = win::ParseInt(s.ImageProcessType);
  if (type >= 0 && type <= 2) m_nImageProcessType = type;
  m_bDeskewCrop = win::ParseInt(s.DeskewCrop) == 1;
  m_bMultiDeskewCrop = win::ParseInt(s.MultiDeskewCrop) == 1;
}
