#include "imaging/CDlg_Rotate.h"

#include "app/DialogUnits.h"

CDlg_Rotate::CDlg_Rotate() : ChildPanel(dlu::Size(200, 24), 0x464646) {}
CDlg_Rotate::~CDlg_Rotate() = default;
