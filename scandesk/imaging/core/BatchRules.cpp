/*
 * Works out sheet, print and join geometry and the dialogs' value rules from the arguments alone,
 * keeping no state. The margin and threshold texts are read by one digit parser, so they agree on
 * what counts as a number.
 */
#include "imaging/core/BatchRules.h"

#include <algorithm>

#include "controls/core/Geometry.h"

namespace imaging {

RECT A4SheetRect(int logPixelsX, int logPixelsY) {
  // Pixels per millimetre: at 600 dpi this is 23.62, so the sheet is cut down to 4960 x 7015.
  const double perMmX = logPixelsX * 10.0 / 254.0;
  const double perMmY = logPixelsY * 10.0 / 254.0;
  return RECT{0, 0, static_cast<LONG>(210 * perMmX), static_cast<LONG>(297 * perMmY)};
}

RECT PrintTargetRect(const RECT& sheet, int w, int h) {
  const int sw = sheet.right - sheet.left;
  const int sh = sheet.bottom - sheet.top;
  // Both sides must be strictly smaller; an image that equals or exceeds the sheet on one side is
  // fitted instead.
  if (w < sw && h < sh) {
    const LONG l = sheet.left + (sw - w) / 2;
    const LONG t = sheet.top + (sh - h) / 2;
    return RECT{l, t, l + w, t + h};
  }
  RECT out{};
  controls::FitRect(sheet.left, sheet.top, sheet.right, sheet.bottom, w, h, &out);
  return out;
}

namespace {

// The leading decimal number of the text, saturated well above 100.
long LeadingNumber(const std::u16string& text) {
  long v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    // Capping at every digit keeps a long text from overflowing the next multiplication.
    v = std::min<long>(v * 10 + (c - u'0'), 1000000);
  }
  return v;
}

}  // namespace

int ParseMargin(const std::u16string& text) { return static_cast<int>(std::min<long>(LeadingNumber(text), 100)); }

bool MarginTextTooLarge(const std::u16string& text) { return LeadingNumber(text) > 100; }

bool CropOkEnabled(int type, int left, int top, int right, int bottom) {
  return (type == 1 || type == 2) && (left != 0 || top != 0 || right != 0 || bottom != 0);
}

bool AdjustOkEnabled(int saturationPos, int contrastPos, int sharpenPos) {
  return saturationPos != 3 || contrastPos != 3 || sharpenPos != 3;
}

int FlatThreshold(const std::u16string& stored) {
  size_t i = 0;
  while (i < stored.size() && stored[i] == u' ') ++i;
  const bool negative = i < stored.size() && stored[i] == u'-';
  const long v = LeadingNumber(stored.substr(i + (negative ? 1 : 0)));
  // LeadingNumber knows no sign, so it is handled here: "-30" and "" give 51, " 30" gives 30.
  if (negative || v < 1 || v > 100) return 51;
  return static_cast<int>(v);
}

JoinLayout JoinImages(bool horizontal, int w1, int h1, int w2, int h2, int gap) {
  // The unused offset stays 0. Side by side, 100 x 50 and 80 x 70 with gap 10 give 190 x 70, the
  // second at x 110.
  JoinLayout j;
  if (horizontal) {
    j.width = w1 + w2 + gap;
    j.height = std::max(h1, h2);
    j.secondX = w1 + gap;
  } else {
    j.width = std::max(w1, w2);
    j.height = h1 + h2 + gap;
    j.secondY = h1 + gap;
  }
  return j;
}

bool MergeGapAvailable(int cameraModel) { return !(cameraModel == 0 || (cameraModel >= 5 && cameraModel <= 8)); }

}  // namespace imaging
