#include "capture/CDlg_ScanOperator.h"

#include "app/DialogUnits.h"
#include "app/ScanDeskDlg.h"

CDlg_ScanOperator::CDlg_ScanOperator() : ChildPanel(dlu::Size(300, 40), 0x464646) {}
CDlg_ScanOperator::~CDlg_ScanOperator() = default;

void CDlg_ScanOperator::OnBnClickedExit() {
  hide();
  CScanDeskDlg* main = GetMainDlg();
  if (!main) return;
  if (!main->m_bPreviewMode) main->OnToggleCameraView();
  main->m_nUiMode = uimode::kBrowsing;
}
