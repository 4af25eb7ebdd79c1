/*
 * Cuts the background picture and the client area into nine matching source and destination
 * rectangles, so that resizing stretches only the edges and the centre.
 */
#include "app/MainBackground.h"

#include "app/Geometry.h"

namespace mainlayout {

using geom::FromSize;

std::array<ImagePiece, 9> MainBackgroundPieces(SIZE image, SIZE client) {
  constexpr LONG kTop = 45;
  constexpr LONG kCorner = 90;  // the lower corners are square, and so is the top-right one wide
  const LONG iw = image.cx, ih = image.cy;
  // A 1101 x 701 client gives w = 1100 and h = 700; the side edges and the centre are then 700 -
  // 90 - 45 = 565 high. Below a client height of 136 that value turns negative.
  const LONG w = client.cx - 1, h = client.cy - 1;
  return {{
      {FromSize(0, 0, 1, kTop), FromSize(0, 0, 1, kTop)},
      {FromSize(iw - kCorner, 0, kCorner, kTop), FromSize(w - kCorner, 0, kCorner, kTop)},
      {FromSize(iw - kCorner, ih - kCorner, kCorner, kCorner),
       FromSize(w - kCorner, h - kCorner, kCorner, kCorner)},
      {FromSize(0, ih - kCorner, kCorner, kCorner), FromSize(0, h - kCorner, kCorner, kCorner)},
      {FromSize(0, kTop, 1, ih - kCorner - kTop), FromSize(0, kTop, 1, h - kCorner - kTop)},
      {FromSize(1, 0, iw - 2, kTop), FromSize(1, 0, w - 2, kTop)},
      {FromSize(iw - 1, kTop, 1, ih - kCorner - kTop), FromSize(w - 1, kTop, 1, h - kCorner - kTop)},
      {FromSize(kCorner, ih - kCorner, iw - 2 * kCorner, kCorner),
       FromSize(kCorner, h - kCorner, w - 2 * kCorner, kCorner)},
      {FromSize(1, kTop, iw - 2, ih - kCorner - kTop), FromSize(1, kTop, w - 2, h - kCorner - kTop)},
  }};
}

}  // namespace mainlayout
