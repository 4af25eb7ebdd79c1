// Where the live picture goes in the camera panel, and how points of the
// picture map onto the screen.
#pragma once

#include "win/types.h"

namespace capture {

// The display rectangle for a W x H image in client area `client` at zoom
// `zoom`, grown about the current display rectangle `display` when zoomed
// past the client, centred otherwise, and kept from leaving gaps.
RECT LayoutImage(const RECT& client, int width, int height, double zoom, const RECT& display);

// An image pixel's place on screen in display rectangle `display` for a
// W x H image (truncated).
POINT MapImagePoint(const RECT& display, int width, int height, int x, int y);

}  // namespace capture
