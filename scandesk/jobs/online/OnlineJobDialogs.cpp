/*
 * Shows the messages and questions of an online job and hands the answers back to the job's
 * thread. The program's own boxes and the save dialog go through OnGuiThread, which runs them on
 * the application's thread and waits, so their results can be written straight into the caller's
 * local variables. SystemMessage instead calls MessageBoxW directly.
 */
#include "jobs/online/OnlineJobDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QThread>

#include "dialogbase/MainUiTexts.h"
#include "config/UiTextTable.h"
#include "controls/CPathDialog.h"
#include "dialogbase/DialogSkin.h"
#include "dialogbase/ShowMessage.h"
#include "win/messagebox.h"

namespace online {
namespace {

// A blocking queued call to one's own thread would deadlock, so the GUI thread runs f directly.
// From another thread the caller sleeps until f has run, which needs a running event loop on the
// GUI thread: it must not itself be waiting for the worker.
template <class F>
void OnGuiThread(F&& f) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread())
    f();
  else
    QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

int ProgramBox(QWidget* owner, UiTextId title, const std::u16string& text, bool twoButtons,
               int icon) {
  // Stays IDCANCEL if the box could not be shown, so a question then counts as declined.
  int result = IDCANCEL;
  OnGuiThread([&] {
    result = dialogs::ShowMessage(owner, MainUiTexts()[title], text, twoButtons, icon != 0);
  });
  return result;
}

}  // namespace

void OnlineJobDialogs::SystemMessage(const std::u16string& text) {
  MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK);
}

void OnlineJobDialogs::ImageMissing() {
  ProgramBox(busyDialog_, UiTextId::MessageBox_Tooltip, u"Image is not exist!", false, 0);
}

void OnlineJobDialogs::FileInUse() {
  ProgramBox(nullptr, UiTextId::MessageBox_Warning, MainUiTexts()[UiTextId::MessageBox_FileHasOpenYet],
             false, 1);
}

bool OnlineJobDialogs::AskOpenResult() {
  return ProgramBox(busyDialog_, UiTextId::MessageBox_Tooltip,
                    MainUiTexts()[UiTextId::MessageBox_OKOpenFileElseCancel], true, 0) != IDCANCEL;
}

std::optional<std::string> OnlineJobDialogs::AskOutputFile(const std::u16string& initialName) {
  std::optional<std::string> chosen;
  OnGuiThread([&] {
    QFileDialog dlg(nullptr);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(QStringLiteral("Doc File(*.docx)"));
    dlg.setDefaultSuffix(QStringLiteral("docx"));
    dlg.setDirectory(QString::fromStdU16String(controls::StartFolder({})));
    dlg.selectFile(QString::fromStdU16String(initialName));
    // Cancelling leaves chosen empty, which the caller takes as a wish to stop the job.
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      chosen = dlg.selectedFiles().front().toStdString();
  });
  return chosen;
}

}  // namespace online
