// Starting programs and opening documents (the shell verb "open"), with an
// argument list (never a command line through a shell) and the result
// checked.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace win {

struct LaunchResult {
  bool ok = false;
  std::string error;  // why it failed, for the operator and the log
};

// Starts an executable detached from this process (own session; reaped in
// the background). Fails when the file is missing, not executable, or exec
// fails. An empty workingDir keeps the current one.
VX_EXPORT LaunchResult StartProgram(const std::string& path, const std::vector<std::string>& args,
                                    const std::string& workingDir = {});

// Opens a document or folder with the desktop's default program (xdg-open);
// an executable file is started instead. Fails when the path does not exist
// or no program takes it (xdg-open's exit status, when it ends within a few
// seconds).
VX_EXPORT LaunchResult ShellOpen(const std::string& path);

}  // namespace win
