#include "imaging/CDlg_FillHole.h"

#include "app/DialogUnits.h"

CDlg_FillHole::CDlg_FillHole() : ChildPanel(dlu::Size(120, 300), 0x464646) {}
CDlg_FillHole::~CDlg_FillHole() = default;
