/*
 * Sends each box to the installed hook when there is one, and otherwise to the real dialog.
 * Passing an empty function to SetCaptureBoxHook brings the real dialogs back.
 */
#include "capture/CaptureBoxes.h"

#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"

namespace capture {

namespace {
std::function<int(const CaptureBox&)>& Hook() {
  static std::function<int(const CaptureBox&)> hook;
  return hook;
}
}  // namespace

int ShowCaptureBox(QWidget* parent, const std::u16string& title, const std::u16string& message, bool twoButtons) {
  if (Hook()) return Hook()({title, message, twoButtons});
  return dialogs::ShowMessage(parent, title, message, twoButtons, false);
}

void SetCaptureBoxHook(std::function<int(const CaptureBox&)> hook) { Hook() = std::move(hook); }

}  // namespace capture
