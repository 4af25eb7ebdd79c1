#include "imaging/CDlg_ImgOperator_AlphaBK.h"

#include "app/DialogUnits.h"

CDlg_ImgOperator_AlphaBK::CDlg_ImgOperator_AlphaBK() : ChildPanel(dlu::Size(300, 24), 0x464646) {}
CDlg_ImgOperator_AlphaBK::~CDlg_ImgOperator_AlphaBK() = default;
