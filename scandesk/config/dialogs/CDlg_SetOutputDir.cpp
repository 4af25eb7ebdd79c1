/*
 * DoModal passes its parent to ShowNotAvailable and returns IDCANCEL, leaving the books folder as
 * it was.
 */
#include "config/dialogs/CDlg_SetOutputDir.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_SetOutputDir::CDlg_SetOutputDir(QWidget* parent) : parent_(parent) {}
CDlg_SetOutputDir::~CDlg_SetOutputDir() = default;

int CDlg_SetOutputDir::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
