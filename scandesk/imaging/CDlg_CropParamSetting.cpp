/*
 * Passes a fixed size to ChildPanel and adds no controls or handlers.
 */
#include "imaging/CDlg_CropParamSetting.h"

#include "dialogbase/DialogUnits.h"

CDlg_CropParamSetting::CDlg_CropParamSetting() : ChildPanel(dlu::Size(160, 268), 0x464646) {}
CDlg_CropParamSetting::~CDlg_CropParamSetting() = default;
