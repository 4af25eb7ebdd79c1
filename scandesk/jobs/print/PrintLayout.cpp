/*
 * Computes paper sizes and the rectangles that place an image on a sheet, with no drawing and no
 * stored state. A paper item becomes millimetres, then printer pixels, and PlaceImage takes those
 * pixels to fit the sheet into a target and the image onto the sheet.
 */
#include "print/PrintLayout.h"

#include <algorithm>

#include "controls/core/Geometry.h"

namespace printlayout {

const Paper* PaperByItem(int item) {
  // Searched by item, not used as an index: the table has no item 3, so B4 sits at index 3 with
  // item 4.
  for (const Paper& p : kPapers)
    if (p.item == item) return &p;
  return nullptr;
}

SIZE PaperSizeMm(int item, bool landscape) {
  const Paper* p = PaperByItem(item);
  if (!p) return SIZE{0, 0};
  return landscape ? SIZE{p->heightMm, p->widthMm} : SIZE{p->widthMm, p->heightMm};
}

SIZE PaperSizePixels(SIZE mm, int dpiX, int dpiY) {
  // Printer pixels per millimetre. At 600 dpi this is 6000 / 254 = 23.62, so A4's 210 x 297 mm
  // becomes 4960 x 7015 after truncation.
  const double px = dpiX * 10.0 / 254.0;
  const double py = dpiY * 10.0 / 254.0;
  return SIZE{static_cast<LONG>(mm.cx * px), static_cast<LONG>(mm.cy * py)};
}

RECT PreviewArea(const RECT& client) {
  const LONG width = client.right - client.left;
  return RECT{width / 2 - 80, client.top + 40, client.right - 10, client.bottom - 10};
}

Placement PlaceImage(const RECT& target, SIZE paperPx, int imageW, int imageH, int hPlace, int vPlace,
                     int scale) {
  Placement out;
  const LONG cx = (target.left + target.right) / 2;
  const LONG cy = (target.top + target.bottom) / 2;
  out.source = RECT{0, 0, imageW, imageH};
  out.unitsPerPixel = static_cast<float>(controls::FitRect(target.left, target.top, target.right, target.bottom,
                                                           paperPx.cx, paperPx.cy, &out.paper));
  const RECT& P = out.paper;
  RECT fitted{};
  controls::FitRect(P.left, P.top, P.right, P.bottom, imageW, imageH, &fitted);
  RECT& D = out.dest;
  // A scale value that is neither fill nor actual size ends up as fit.
  D = scale == kFill ? P : fitted;
  const float u = out.unitsPerPixel;
  if (scale == kActualSize) {
    // Both sides must be smaller than the sheet; an image that is too large in one direction takes
    // the cutting branch.
    if (imageW < paperPx.cx && imageH < paperPx.cy) {
      D.left = static_cast<LONG>(cx - imageW * u / 2);
      D.top = static_cast<LONG>(cy - imageH * u / 2);
      D.right = static_cast<LONG>(D.left + imageW * u);
      D.bottom = static_cast<LONG>(D.top + imageH * u);
    } else {
      // One image pixel per printer pixel: what lies past the sheet is cut.
      const LONG w = std::min<LONG>(imageW, paperPx.cx);
      const LONG h = std::min<LONG>(imageH, paperPx.cy);
      // A 6000 x 1000 image on a 4960 x 7015 sheet keeps its left 4960 columns and all 1000 rows.
      out.source = RECT{0, 0, w, h};
      D.left = std::max(static_cast<LONG>(cx - w * u / 2), P.left);
      D.top = std::max(static_cast<LONG>(cy - h * u / 2), P.top);
      D.right = static_cast<LONG>(D.left + w * u);
      D.bottom = static_cast<LONG>(D.top + h * u);
    }
  }
  // The size is taken before the move and added back afterwards, so placement shifts the image
  // without resizing it. Centre values leave it where the scale step put it, and a filled sheet
  // does not move.
  const LONG w = D.right - D.left;
  const LONG h = D.bottom - D.top;
  if (hPlace == kLeft) {
    D.left = P.left;
  } else if (hPlace == kRight) {
    D.left = P.right - w;
  }
  if (vPlace == kTop) {
    D.top = P.top;
  } else if (vPlace == kBottom) {
    D.top = P.bottom - h;
  }
  D.right = D.left + w;
  D.bottom = D.top + h;
  return out;
}

}  // namespace printlayout
