#include "capture/CDlg_CameraSetting.h"

#include "app/DialogUnits.h"

CDlg_CameraSetting::CDlg_CameraSetting() : ChildPanel(dlu::Size(163, 300), 0x464646) {
  m_chkDeskewCrop.setParent(this);
  m_chkDeskewCrop.hide();
}
CDlg_CameraSetting::~CDlg_CameraSetting() = default;
