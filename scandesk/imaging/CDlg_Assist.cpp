#include "imaging/CDlg_Assist.h"

#include "app/DialogUnits.h"

CDlg_Assist::CDlg_Assist() : ChildPanel(dlu::Size(200, 24), 0x464646) {}
CDlg_Assist::~CDlg_Assist() = default;
