/*
 * Runs the start sequence through the Host interface and turns a launcher choice into a program to
 * start.
 */
#include "app/Startup.h"

#include "win/paths.h"

namespace startup {

int Run(Host& host) {
  if (!host.ClaimInstance()) return 0;
  host.ShowSplash();
  if (host.RunLauncher() == LauncherResult::kScanner) host.RunMainDialog();
  return 0;
}

std::string CompanionPath(int choice) {
  switch (choice) {
    case kChoiceVideoBooth:
      return "Lumicast\\Lumicast";
    case kChoicePrintProgram:
      return "VelloxPrint\\VelloxPrint";
    default:
      return {};
  }
}

win::LaunchResult StartCompanion(int choice) {
  const std::string relative = CompanionPath(choice);
  // The scanner's choice 0 and unknown numbers end here with a reason, before an empty path could
  // be resolved to the program folder.
  if (relative.empty()) return win::LaunchResult{false, "no companion program for this choice"};
  return win::StartProgram(win::ResolveProgramPath(relative), {});
}

}  // namespace startup
