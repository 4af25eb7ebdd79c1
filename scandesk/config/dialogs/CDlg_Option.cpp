/*
 * DoModal passes its parent to ShowNotAvailable and returns IDCANCEL, without changing an option.
 */
#include "config/dialogs/CDlg_Option.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_Option::CDlg_Option(QWidget* parent) : parent_(parent) {}
CDlg_Option::~CDlg_Option() = default;

int CDlg_Option::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
