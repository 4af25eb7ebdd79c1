/*
 * Routes message boxes raised through the win layer into the program's own dialogs. The installed
 * hook picks the thread: a call on the GUI thread shows the box directly, a call from another
 * thread is handed over and waits. ShowOnGuiThread then maps the Win32 type flags to a dialog and
 * its answer back to an ID value.
 */
#include "app/MessageBoxHook.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include "app/ScanDeskDlg.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "win/messagebox.h"

namespace {

using dialogs::Q;

int ShowOnGuiThread(CScanDeskDlg* main, const std::u16string& text, const std::u16string& caption, UINT type) {
  if (main) main->m_log.Printf(L"message box: %s: %s", caption, text);
  QWidget* owner = main ? static_cast<QWidget*>(main) : QApplication::activeWindow();

  const UINT kind = type & MB_TYPEMASK;
  if (kind == MB_OK || kind == MB_OKCANCEL) {
    const UINT icon = type & MB_ICONMASK;
    // The last two arguments ask for a Cancel button and for the error or warning look.
    const int r = dialogs::ShowMessage(owner, caption, text, kind == MB_OKCANCEL,
                                       icon == MB_ICONERROR || icon == MB_ICONWARNING);
    // One-button boxes have only OK to give, whichever way they closed.
    return kind == MB_OK ? IDOK : r;
  }

  QMessageBox box(owner);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  box.setIcon((type & MB_ICONMASK) == MB_ICONQUESTION ? QMessageBox::Question : QMessageBox::Warning);
  box.setStandardButtons(kind == MB_YESNOCANCEL ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                                : QMessageBox::Yes | QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      // Closing the box without a button counts as Cancel where the box has one, otherwise as No.
      return kind == MB_YESNOCANCEL ? IDCANCEL : IDNO;
  }
}

}  // namespace

void InstallMessageBoxHook(std::function<CScanDeskDlg*()> mainDialog) {
  win::SetMessageBoxHook([mainDialog](HWND, const std::u16string& text, const std::u16string& caption, UINT type) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object no box can be shown, so the call is answered as agreed: Yes
    // for the Yes/No kinds, OK for the rest.
    if (!app) return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
    // mainDialog is called inside show, so the pointer is fetched on the GUI thread just before
    // use.
    auto show = [&] { return ShowOnGuiThread(mainDialog ? mainDialog() : nullptr, text, caption, type); };
    if (QThread::currentThread() == app->thread()) return show();
    int result = IDOK;
    // Blocking keeps the locals captured by reference alive until the answer is stored. On the GUI
    // thread itself this connection would deadlock, hence the check above.
    QMetaObject::invokeMethod(
        app, [&] { result = show(); }, Qt::BlockingQueuedConnection);
    return result;
  });
}
