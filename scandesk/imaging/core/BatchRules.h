// Rules of the batch menu, its parameter dialogs, the flatten preview and
// the image merge that need no window: sheet and print geometry, the OK
// rules of the parameter dialogs, the threshold range and the joined-image
// layout.
#pragma once

#include <string>

#include "win/types.h"

namespace imaging {

// The A4 sheet (210 x 297 mm) in device pixels from the printable origin.
RECT A4SheetRect(int logPixelsX, int logPixelsY);
// Where an image of w x h goes on the sheet: fitted and centred, but never
// enlarged (a smaller image keeps its own size, centred).
RECT PrintTargetRect(const RECT& sheet, int w, int h);

// Margin edits: a value above 100 becomes 100; no number reads as 0.
int ParseMargin(const std::u16string& text);
bool MarginTextTooLarge(const std::u16string& text);
// The crop dialog's OK: a type chosen (1 or 2) and a margin not 0.
bool CropOkEnabled(int type, int left, int top, int right, int bottom);
// The adjustment dialog's OK: a slider (positions 0..6) away from 3.
bool AdjustOkEnabled(int saturationPos, int contrastPos, int sharpenPos);

// The flatten preview's threshold: the stored text's number, or 51 when it
// is outside 1..100.
int FlatThreshold(const std::u16string& stored);

// Two images joined side by side or one above the other with a gap: the
// canvas size and where the second image goes (the first is at 0, 0).
struct JoinLayout {
  int width = 0, height = 0;
  int secondX = 0, secondY = 0;
};
JoinLayout JoinImages(bool horizontal, int w1, int h1, int w2, int h2, int gap);
// Camera models 0 and 5 to 8 join without a gap and hide its slider.
bool MergeGapAvailable(int cameraModel);

}  // namespace imaging
