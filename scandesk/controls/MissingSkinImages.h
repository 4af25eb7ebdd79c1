// Skin images the program asked for that are not in the program folder:
// each one draws nothing (a button of size 0 x 0), so a missing file is a
// packaging fault. LoadSkinImage notes each once, also on stderr.
#pragma once

#include <string>
#include <vector>

namespace controls {

// The files, resolved, in the order they were first asked for.
std::vector<std::string> MissingSkinImages();

}  // namespace controls
