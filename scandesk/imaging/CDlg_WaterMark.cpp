#include "imaging/CDlg_WaterMark.h"

#include "app/DialogUnits.h"

CDlg_WaterMark::CDlg_WaterMark() : ChildPanel(dlu::Size(120, 300), 0x464646) {}
CDlg_WaterMark::~CDlg_WaterMark() = default;
