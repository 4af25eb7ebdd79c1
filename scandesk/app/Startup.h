// The start of the scanner program, in order: the single-instance check
// (before anything is shown, so a second start ends at once and writes
// nothing), the splash, the launcher, then the main dialog unless the
// launcher was closed or started a companion program.
#pragma once

#include <string>

#include "win/shell.h"

namespace startup {

enum class LauncherResult {
  kClosed,            // the close button: end the program
  kScanner,           // open the main dialog
  kCompanionStarted,  // a companion program runs now: end the program
};

class Host {
 public:
  virtual ~Host() = default;
  // False when another instance runs; it has been asked to come forward.
  virtual bool ClaimInstance() = 0;
  virtual void ShowSplash() = 0;
  virtual LauncherResult RunLauncher() = 0;
  virtual void RunMainDialog() = 0;
};

// Runs the start; returns the process's exit code (0).
int Run(Host& host);

// The launcher's choices (`CDlg_Startup::m_nChoice`).
enum Choice { kChoiceScanner = 0, kChoiceVideoBooth = 1, kChoicePrintProgram = 2 };

// The companion program of a choice, relative to the program folder in the
// system's spelling ("Lumicast\Lumicast", "VelloxPrint\VelloxPrint"); empty
// for the scanner.
std::string CompanionPath(int choice);
// Starts the companion program from the program folder with no arguments;
// the result says whether it started and, if not, why.
win::LaunchResult StartCompanion(int choice);

}  // namespace startup
