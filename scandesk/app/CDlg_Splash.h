// The start picture (dialog 195): shown centred for about two seconds (four
// ticks of a 500 ms timer), then it closes itself; a close request ends it
// at once. Enter and Esc do nothing.
#pragma once

#include <QImage>

#include "dialogbase/SkinnedDialog.h"

class CDlg_Splash : public SkinnedDialog {
 public:
  static constexpr int IDD = 195;
  CDlg_Splash();
  ~CDlg_Splash() override;

  // Ticks counted over the whole run; never reset.
  static int TickCount();

 protected:
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
