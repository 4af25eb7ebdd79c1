#include "jobs/CDlg_Export.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_Export::CDlg_Export(QWidget* parent) : parent_(parent) {}
CDlg_Export::~CDlg_Export() = default;

int CDlg_Export::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
