/*
 * Routes a dialog through one shared, replaceable function, empty until one is set, and otherwise
 * through its own exec().
 */
#include "recording/DialogRunner.h"

namespace lumicast {
namespace {
std::function<int(QDialog&)>& Runner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}
}  // namespace

int RunDialog(QDialog& dialog) { return Runner() ? Runner()(dialog) : dialog.exec(); }
void SetDialogRunner(std::function<int(QDialog&)> runner) { Runner() = std::move(runner); }

}  // namespace lumicast
