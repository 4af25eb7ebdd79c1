// Where the live picture goes in the camera panel, and how points of the
// picture map onto the screen.
#pragma once

#include "win/types.h"

namespace capture {

// The display rectangle for a W x H image in client area `client` at zoom
// `zoom`, grown about the current display rectangle `display` when zoomed
// past the client, centred otherwise, and kept from leaving gaps.
RECT LayoutImage(const RECT& client, int width, int height, double zoom, const RECT& display);

// The display rectangle after a zoom step to `zoom` that keeps the image
// point under `cursor` where it is, then kept from leaving gaps.
RECT ZoomDisplayAbout(const RECT& client, int width, int height, double zoom, const RECT& display, POINT cursor);
// A drag of a zoomed picture: an axis moves only while the picture is at
// least as large as the client along it.
RECT PanDisplay(const RECT& client, const RECT& display, int dx, int dy);

// An image pixel's place on screen in display rectangle `display` for a
// W x H image (truncated).
POINT MapImagePoint(const RECT& display, int width, int height, int x, int y);

}  // namespace capture
