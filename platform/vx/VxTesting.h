// Seams for tests that drive the virtual camera: which folder it plays, how
// long each image stands, its frame rate, plugging it out and in, and the
// count of live image handles (to catch leaks).
#pragma once

#include <cstddef>
#include <string>

#include "win/types.h"

namespace vx::testing {

// Applies to virtual cameras opened from now on.
VX_EXPORT void SetVirtualCamera(const std::string& folder, int msPerImage, int frameRate);
// Reported to the device callback as a removal and a new arrival.
VX_EXPORT void UnplugVirtualCamera();
VX_EXPORT void PlugVirtualCamera();
VX_EXPORT size_t LiveImageCount();

}  // namespace vx::testing
