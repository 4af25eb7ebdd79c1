#include "book/CDlg_tree.h"

#include "app/DialogUnits.h"

CDlg_tree::CDlg_tree() : ChildPanel(dlu::Size(180, 300), 0x464646) {}
CDlg_tree::~CDlg_tree() = default;
