#include "capture/CDlg_StartVideo.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_StartVideo::CDlg_StartVideo(QWidget* parent) : parent_(parent) {}
CDlg_StartVideo::~CDlg_StartVideo() = default;

int CDlg_StartVideo::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
