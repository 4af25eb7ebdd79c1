#include "capture/CDlg_CameraScale.h"

#include "app/DialogUnits.h"

CDlg_CameraScale::CDlg_CameraScale() : ChildPanel(dlu::Size(400, 20), 0x464646) {}
CDlg_CameraScale::~CDlg_CameraScale() = default;
