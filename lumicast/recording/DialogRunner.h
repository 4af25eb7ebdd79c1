// Runs the recordings' modal dialogs; tests answer them instead.
#pragma once

#include <QDialog>
#include <functional>

namespace lumicast {

// exec(), or the installed runner's answer.
int RunDialog(QDialog& dialog);
// An empty function restores exec().
void SetDialogRunner(std::function<int(QDialog&)> runner);

}  // namespace lumicast
