#include "capture/CaptureBoxes.h"

#include "app/CDlg_MessageBox.h"

namespace capture {

namespace {
std::function<int(const CaptureBox&)>& Hook() {
  static std::function<int(const CaptureBox&)> hook;
  return hook;
}
}  // namespace

int ShowCaptureBox(QWidget* parent, const std::u16string& title, const std::u16string& message, bool twoButtons) {
  if (Hook()) return Hook()({title, message, twoButtons});
  CDlg_MessageBox box(parent);
  box.m_strTitle = title;
  box.m_strMessage = message;
  box.m_bTwoButtons = twoButtons;
  return box.DoModal();
}

void SetCaptureBoxHook(std::function<int(const CaptureBox&)> hook) { Hook() = std::move(hook); }

}  // namespace capture
