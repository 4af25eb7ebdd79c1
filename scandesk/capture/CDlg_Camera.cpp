#include "capture/CDlg_Camera.h"

#include "app/DialogUnits.h"

CDlg_Camera::CDlg_Camera() : ChildPanel(dlu::Size(400, 300), 0x000000) {}
CDlg_Camera::~CDlg_Camera() = default;
