#include "jobs/CDlg_Waitting.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_Waitting::CDlg_Waitting(QWidget* parent) : parent_(parent) {}
CDlg_Waitting::~CDlg_Waitting() = default;

void CDlg_Waitting::SetJob(int job, BYTE a, BYTE b, BYTE c, BYTE d, BYTE e) {
  jobCode = job;
  p1 = a;
  p2 = b;
  p3 = c;
  p4 = d;
  p5 = e;
}

int CDlg_Waitting::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
