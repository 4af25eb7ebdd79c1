#include "imaging/CDlg_SaturationContrastSharpen.h"

#include "app/DialogUnits.h"

CDlg_SaturationContrastSharpen::CDlg_SaturationContrastSharpen() : ChildPanel(dlu::Size(120, 300), 0x464646) {}
CDlg_SaturationContrastSharpen::~CDlg_SaturationContrastSharpen() = default;
