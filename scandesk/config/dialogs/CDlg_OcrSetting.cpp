/*
 * DoModal only calls ShowNotAvailable and returns IDCANCEL, so the result members keep their
 * initial values.
 */
#include "config/dialogs/CDlg_OcrSetting.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_OcrSetting::CDlg_OcrSetting(QWidget* parent) : parent_(parent) {}
CDlg_OcrSetting::~CDlg_OcrSetting() = default;

int CDlg_OcrSetting::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
