// Making the folder a file goes into, saying what failed: every place that
// writes into a default folder (a new account has no Documents folder)
// makes it first and reports the reason when it cannot.
#pragma once

#include <string>

#include "win/types.h"

namespace win {

// Creates the folder and every missing parent; true when it exists
// afterwards. On failure `reason` names the folder that could not be made
// and the system's reason ("/home/a/Documents: Permission denied").
VX_EXPORT bool MakeDirectories(const std::string& path, std::string& reason);

}  // namespace win
