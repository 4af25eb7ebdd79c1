#include "book/CDlg_CreateBookNode.h"

#include "app/NotAvailable.h"
#include "win/messagebox.h"

CDlg_CreateBookNode::CDlg_CreateBookNode(QWidget* parent) : parent_(parent) {}
CDlg_CreateBookNode::~CDlg_CreateBookNode() = default;

int CDlg_CreateBookNode::DoModal() {
  ShowNotAvailable(parent_);
  return IDCANCEL;
}
