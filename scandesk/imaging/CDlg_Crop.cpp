#include "imaging/CDlg_Crop.h"

#include "app/DialogUnits.h"

CDlg_Crop::CDlg_Crop() : ChildPanel(dlu::Size(200, 24), 0x464646) {}
CDlg_Crop::~CDlg_Crop() = default;
