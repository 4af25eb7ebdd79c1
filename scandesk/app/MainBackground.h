// The main window's framed background: "bg\bg.png" drawn as nine pieces
// over the client area less one pixel at the right and the bottom, with
// margins left 1, top 45, right 1 and bottom 90. Corners are drawn unscaled,
// edges and centre stretched, in the order the pieces are listed.
#pragma once

#include <array>

#include "win/types.h"

namespace mainlayout {

struct ImagePiece {
  RECT source;       // in the image
  RECT destination;  // in the client area
};

// The nine pieces for an image of `image` pixels on a client area of
// `client` pixels: top-left, top-right, bottom-right, bottom-left, left edge,
// top edge, right edge, bottom edge, centre.
std::array<ImagePiece, 9> MainBackgroundPieces(SIZE image, SIZE client);

}  // namespace mainlayout
