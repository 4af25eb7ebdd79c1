#include "book/CDlg_FileList.h"

#include "app/DialogUnits.h"

CDlg_FileList::CDlg_FileList() : ChildPanel(dlu::Size(193, 300), 0x464646) {}
CDlg_FileList::~CDlg_FileList() = default;
