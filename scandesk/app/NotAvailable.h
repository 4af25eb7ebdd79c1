// Tells the operator, in the program's message box, that a function is not
// available on this build.
#pragma once

class QWidget;

void ShowNotAvailable(QWidget* parent);
