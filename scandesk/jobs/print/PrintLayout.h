// Page geometry of the print dialog: the paper table, paper sizes in
// millimetres and printer pixels, the preview area, and where the image
// lands on the sheet for each scale mode and placement. Qt-free.
#pragma once

#include "win/types.h"

namespace printlayout {

// Combo item data of the paper sizes, with the portrait size in millimetres
// and the printer's paper code.
struct Paper {
  int item;
  int widthMm;
  int heightMm;
  short code;
  const char16_t* caption;
};
inline constexpr Paper kPapers[] = {
    {0, 297, 420, 8, u"A3 (297mm\u00d7420mm)"}, {1, 210, 297, 9, u"A4 (210mm\u00d7297mm)"},
    {2, 148, 210, 11, u"A5 (148mm\u00d7210mm)"}, {4, 250, 353, 12, u"B4 (250mm\u00d7353mm)"},
    {5, 176, 250, 13, u"B5 (176mm\u00d7250mm)"},
};
inline constexpr int kDefaultPaperItem = 1;

// Null for an item that is not in the table.
const Paper* PaperByItem(int item);

// Orientation codes of the job.
inline constexpr short kPortrait = 1;
inline constexpr short kLandscape = 2;
inline short OrientationCode(bool landscape) { return landscape ? kLandscape : kPortrait; }

// Placement and scale items of the combos.
enum HPlace { kLeft = 0, kCenterH = 1, kRight = 2 };
enum VPlace { kTop = 0, kCenterV = 1, kBottom = 2 };
enum Scale { kActualSize = 0, kFit = 1, kFill = 2 };

// The paper's width and height in millimetres, swapped for landscape; 0 x 0
// for an unknown item.
SIZE PaperSizeMm(int item, bool landscape);
// Millimetres to printer pixels: mm * dpi * 10 / 254, truncated.
SIZE PaperSizePixels(SIZE mm, int dpiX, int dpiY);

// The preview's part of a client rectangle: right of the controls, below
// the title bar.
RECT PreviewArea(const RECT& client);

struct Placement {
  RECT paper{};   // the sheet fitted into the target
  RECT source{};  // the part of the image that is drawn
  RECT dest{};    // where it is drawn
  float unitsPerPixel = 0;  // target units per printer pixel
};

// Where an imageW x imageH image goes on a sheet of paperPx printer pixels
// shown in `target`. Fit keeps the aspect ratio, fill stretches over the
// sheet; actual size draws one image pixel per printer pixel and cuts an
// image larger than the sheet to its top-left part. The placement then
// moves the result to the sheet's edges.
Placement PlaceImage(const RECT& target, SIZE paperPx, int imageW, int imageH, int hPlace, int vPlace,
                     int scale);

}  // namespace printlayout
