/*
 * Drives the program from start to exit. InitInstance installs the message box hook and an
 * application-wide event filter, then passes itself to startup::Run, which works through the
 * private Host overrides. The filter and the hook both read mainDialog_, so it must be null
 * whenever no main dialog exists.
 */
#include "app/ScanDeskApp.h"

#include <QApplication>

#include "app/CDlg_Splash.h"
#include "app/CDlg_Startup.h"
#include "app/MainWindow.h"
#include "app/MessageBoxHook.h"
#include "app/ScanDeskDlg.h"
#include "app/SingleInstanceGuard.h"
#include "pageview/PreTranslate.h"
#include "win/messagebox.h"

CScanDeskApp::CScanDeskApp() = default;

CScanDeskApp::~CScanDeskApp() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

BOOL CScanDeskApp::InitInstance() {
  // Dialogs come and go during the start; none of them ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  InstallMessageBoxHook([this] { return mainDialog_; });
  qApp->installEventFilter(this);
  startup::Run(*this);
  // Cleared before the dialog is destroyed, so neither the event filter nor the hook can reach a
  // dying window.
  SetMainDialog(nullptr);
  main_.reset();
  launcher_.reset();
  splash_.reset();
  return FALSE;
}

int CScanDeskApp::ExitInstance() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
  // The installed hook captures this object, so it has to go before the object does.
  win::SetMessageBoxHook({});
  return 0;
}

bool CScanDeskApp::ClaimInstance() {
  instance_.SetActivateHandler([] { BringInstanceForward(); });
  return instance_.Claim();
}

void CScanDeskApp::ShowSplash() {
  splash_ = std::make_unique<CDlg_Splash>();
  splash_->DoModal();
}

startup::LauncherResult CScanDeskApp::RunLauncher() {
  launcher_ = std::make_unique<CDlg_Startup>();
  // The choice is read only when the launcher was not cancelled; an answer other than the scanner
  // choice means the companion was started.
  if (launcher_->DoModal() == IDCANCEL) return startup::LauncherResult::kClosed;
  return launcher_->m_nChoice == startup::kChoiceScanner ? startup::LauncherResult::kScanner
                                                          : startup::LauncherResult::kCompanionStarted;
}

void CScanDeskApp::RunMainDialog() {
  main_ = std::make_unique<CScanDeskDlg>();
  SetUiTextSource(&main_->AppData());
  // Set before DoModal, because the window initialises itself in there and may already raise
  // message boxes.
  SetMainDialog(main_.get());
  main_->DoModal();
}

BOOL CScanDeskApp::PreTranslateMessage(QObject* receiver, QEvent* event) {
  const PageViewMessage msg{receiver, event};
  if (PageView_PreTranslateMessage(nullptr, &msg)) return TRUE;
  if (mainDialog_) return mainDialog_->PreTranslateMessage(receiver, event) ? TRUE : FALSE;
  return FALSE;
}

bool CScanDeskApp::eventFilter(QObject* receiver, QEvent* event) {
  // Returning true makes Qt drop the event instead of delivering it to the receiver.
  return PreTranslateMessage(receiver, event) != FALSE;
}
