#include "jobs/CDlg_Print.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_Print::CDlg_Print(QWidget* parent) : parent_(parent) {}
CDlg_Print::~CDlg_Print() = default;

int CDlg_Print::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
