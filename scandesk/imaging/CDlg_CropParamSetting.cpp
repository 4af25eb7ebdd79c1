#include "imaging/CDlg_CropParamSetting.h"

#include "app/DialogUnits.h"

CDlg_CropParamSetting::CDlg_CropParamSetting() : ChildPanel(dlu::Size(150, 80), 0x464646) {}
CDlg_CropParamSetting::~CDlg_CropParamSetting() = default;
