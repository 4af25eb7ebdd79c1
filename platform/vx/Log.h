// The runtime's diagnostics: one line on stderr per event worth knowing
// (a device lost, a format the camera refuses, a folder without images).
#pragma once

namespace vx {
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
}
