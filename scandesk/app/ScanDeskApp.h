// CScanDeskApp: the root of the scanner program. It makes sure only one
// instance runs, shows the splash and the launcher, then runs the main
// window modally; the main window's loop is the program's loop. Every event
// of that loop is offered to the page-view library first, then to the main
// window's own pre-translation.
#pragma once

#include <QObject>
#include <memory>

#include "app/InstanceChannel.h"
#include "app/Startup.h"
#include "win/types.h"

class CDlg_Splash;
class CDlg_Startup;
class CScanDeskDlg;

class CScanDeskApp final : public QObject, private startup::Host {
 public:
  CScanDeskApp();
  ~CScanDeskApp() override;

  // Runs the whole start and the main window; always FALSE (the program
  // then ends through ExitInstance).
  BOOL InitInstance();
  int ExitInstance();
  // TRUE when the event was consumed.
  BOOL PreTranslateMessage(QObject* receiver, QEvent* event);
  // The main dialog the key filter and the library message boxes go to
  // (the one RunMainDialog runs); null for none.
  void SetMainDialog(CScanDeskDlg* dialog) { mainDialog_ = dialog; }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  bool ClaimInstance() override;
  void ShowSplash() override;
  startup::LauncherResult RunLauncher() override;
  void RunMainDialog() override;

  InstanceChannel instance_;
  // Locals of the start, taken down in reverse order when it returns.
  std::unique_ptr<CDlg_Splash> splash_;
  std::unique_ptr<CDlg_Startup> launcher_;
  std::unique_ptr<CScanDeskDlg> main_;
  CScanDeskDlg* mainDialog_ = nullptr;
};
