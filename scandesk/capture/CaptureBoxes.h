// The message boxes of the capture panels, through one place so that a
// test can answer them.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace capture {

// A CDlg_MessageBox with one or two buttons; IDOK or IDCANCEL.
int ShowCaptureBox(QWidget* parent, const std::u16string& title, const std::u16string& message, bool twoButtons);

struct CaptureBox {
  std::u16string title, message;
  bool twoButtons = false;
};
// While set, boxes are answered by the hook instead of shown.
void SetCaptureBoxHook(std::function<int(const CaptureBox&)> hook);

}  // namespace capture
