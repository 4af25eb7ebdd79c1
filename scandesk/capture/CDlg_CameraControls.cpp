// The camera controls of the live camera panel. No capture device is opened
// yet, so every control reports that it has nothing to offer.
#include <QComboBox>

#include "capture/CDlg_Camera.h"

bool CDlg_Camera::GetExposureRange(int&, int&) { return false; }
int CDlg_Camera::GetExposure() { return -1; }
void CDlg_Camera::SetExposure(int) {}
void CDlg_Camera::SetExposureAuto(bool) {}
bool CDlg_Camera::GetFocusRange(int&, int&) { return false; }
int CDlg_Camera::GetFocus() { return -1; }
void CDlg_Camera::SetFocus(int) {}
void CDlg_Camera::SetFocusAuto(bool) {}
void CDlg_Camera::ShowPropertyPage() {}
int CDlg_Camera::GetCameraModel() const { return m_nCameraModel; }

void CDlg_Camera::FillResolutionList(int, QComboBox* list) {
  if (list) list->clear();
}
