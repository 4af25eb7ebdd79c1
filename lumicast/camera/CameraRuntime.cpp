/*
 * Hands out the camera runtime, choosing at each call between an installed one and the default.
 */
#include "camera/CameraRuntime.h"

namespace lumicast {

CameraRuntime& DefaultRuntime();

namespace {
CameraRuntime* g_installed = nullptr;
}

CameraRuntime& Runtime() { return g_installed != nullptr ? *g_installed : DefaultRuntime(); }
void SetRuntime(CameraRuntime* runtime) { g_installed = runtime; }

}  // namespace lumicast
