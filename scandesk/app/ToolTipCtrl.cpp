/*
 * Hands hover texts to Qt; adding and replacing are the same step, and a null control is ignored.
 */
#include "app/ToolTipCtrl.h"

#include <QWidget>

void ToolTipCtrl::AddTool(QWidget* control, const std::u16string& text) { UpdateTipText(control, text); }

void ToolTipCtrl::UpdateTipText(QWidget* control, const std::u16string& text) {
  if (control) control->setToolTip(QString::fromUtf16(text.data(), static_cast<int>(text.size())));
}
