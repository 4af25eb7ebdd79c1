// The program's message box in one call (see ShowMessage.h).
#include "dialogbase/ShowMessage.h"

#include "dialogbase/CDlg_MessageBox.h"

namespace dialogs {

int ShowMessage(QWidget* parent, const std::u16string& title, const std::u16string& message, bool twoButtons,
                bool warning) {
  CDlg_MessageBox box(parent);
  box.m_strTitle = title;
  box.m_strMessage = message;
  box.m_bTwoButtons = twoButtons;
  box.m_nIconKind = warning ? 1 : 0;
  return box.DoModal();
}

}  // namespace dialogs
