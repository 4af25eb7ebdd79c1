/*
 * Fills in the one-button message box, with title and text in the current language, and runs it
 * modally.
 */
#include "app/NotAvailable.h"

#include "app/CDlg_MessageBox.h"
#include "app/MainWindow.h"
#include "app/TextRules.h"
#include "config/UiTextTable.h"

void ShowNotAvailable(QWidget* parent) {
  CDlg_MessageBox box(parent);
  box.m_strTitle = MainUiTexts()[UiTextId::MessageBox_Tooltip];
  box.m_strMessage = text::NotAvailableMessage(MainLanguageMode());
  box.m_bTwoButtons = false;
  box.DoModal();
}
