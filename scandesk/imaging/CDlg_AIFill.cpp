#include "imaging/CDlg_AIFill.h"

#include "app/DialogUnits.h"

CDlg_AIFill::CDlg_AIFill() : ChildPanel(dlu::Size(200, 24), 0x464646) {}
CDlg_AIFill::~CDlg_AIFill() = default;
