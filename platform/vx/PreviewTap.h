// Further readers of a device's running preview, for layers outside the
// runtime (the recorder): each tap gets every frame, untouched by the frame
// callback, on the preview thread, with the time it was read. A tap outlives
// the device handle's release; it ends when it is removed.
#pragma once

#include "vx/PreviewTapFunction.h"
#include "win/types.h"

namespace vx {

// A tap id, 0 when the device handle is unknown.
VX_EXPORT int AddPreviewTap(int device, PreviewTap tap);
// Returns once the tap no longer runs; never call it from a tap.
VX_EXPORT void RemovePreviewTap(int tap);

}  // namespace vx
