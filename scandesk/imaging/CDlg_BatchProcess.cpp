#include "imaging/CDlg_BatchProcess.h"

#include "app/DialogUnits.h"

CDlg_BatchProcess::CDlg_BatchProcess() : ChildPanel(dlu::Size(200, 20), 0x464646, true) {}
CDlg_BatchProcess::~CDlg_BatchProcess() = default;
