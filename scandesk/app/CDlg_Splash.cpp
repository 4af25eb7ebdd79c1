/*
 * Sizes a window to the start picture, centres it on the primary screen and lets a timer count
 * down to its closing.
 */
#include "app/CDlg_Splash.h"

#include <QGuiApplication>
#include <QScreen>

#include "dialogbase/DialogUnits.h"
#include "controls/SkinImage.h"
#include "ui/gdi.h"
#include "win/messagebox.h"

namespace {

int g_ticks = 0;

}  // namespace

CDlg_Splash::CDlg_Splash() : SkinnedDialog(nullptr, dlu::Size(362, 235)) { m_bDraggable = false; }
CDlg_Splash::~CDlg_Splash() = default;

int CDlg_Splash::TickCount() { return g_ticks; }

BOOL CDlg_Splash::OnInitDialog() {
  const QImage picture =
      controls::LoadSkinImage(controls::SkinPath(u"startup\\Startup_zendrik.jpeg"));
  // Without its picture the window keeps no visible size.
  resize(picture.isNull() ? QSize(1, 1) : picture.size());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  FillBackground(0x464646);
  if (!picture.isNull() && !m_memDC.Surface().isNull()) m_memDC.dc().drawImage(rect(), picture);
  SetTimer(1, 500);
  return TRUE;
}

LRESULT CDlg_Splash::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      // The count is tested before it is raised: the ticks see 0, 1, 2 and then 3, so the fourth,
      // at about 2000 ms, closes the window. A second splash in the same run would find at least 4
      // and close on its first tick.
      if (g_ticks > 2) EndDialog(IDOK);
      ++g_ticks;
      return 0;
    case WM_CLOSE:
      EndDialog(IDOK);
      return 0;
    default:
      return SkinnedDialog::WindowProc(message, wParam, lParam);
  }
}
