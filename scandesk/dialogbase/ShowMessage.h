// The program's message box in one call.
#pragma once

#include <string>

class QWidget;

namespace dialogs {

// `warning` picks the warning picture. IDOK or IDCANCEL.
int ShowMessage(QWidget* parent, const std::u16string& title, const std::u16string& message,
                bool twoButtons, bool warning);

}  // namespace dialogs
