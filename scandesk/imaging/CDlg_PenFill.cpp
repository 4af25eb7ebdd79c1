#include "imaging/CDlg_PenFill.h"

#include "app/DialogUnits.h"

CDlg_PenFill::CDlg_PenFill() : ChildPanel(dlu::Size(200, 24), 0x464646) {}
CDlg_PenFill::~CDlg_PenFill() = default;
