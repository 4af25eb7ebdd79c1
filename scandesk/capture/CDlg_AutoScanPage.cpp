#include "capture/CDlg_AutoScanPage.h"

#include "app/DialogUnits.h"
#include "app/ScanDeskDlg.h"

CDlg_AutoScanPage::CDlg_AutoScanPage() : ChildPanel(dlu::Size(200, 40), 0x464646) {}
CDlg_AutoScanPage::~CDlg_AutoScanPage() = default;

void CDlg_AutoScanPage::OnBnClickedStop() {
  hide();
  if (CScanDeskDlg* main = GetMainDlg())
    main->m_nUiMode = uimode::Next(main->m_nUiMode, uimode::Event::kAutoScanStop).value_or(main->m_nUiMode);
}
