// The address read with the line engine's alternatives: digits where the
// line holds a number, and the usual address characters after a number.
#pragma once

#include "line_engine.h"

namespace idscanx {

// Rewrites the first candidates of `lines` in place. `alternatives` holds
// the second and third candidates of line k at entries 2k and 2k + 1.
// A character next to a digit that is no address character becomes the
// digit it looks like or that its alternatives offer (a narrow 1 read as a
// comma, 4 read as 亻); a character after a digit whose alternatives offer
// an address character (号, 室, 栋, ...) becomes that character.
void PreferAddressReadings(TextRectResult& lines, const RegionDesc& alternatives);

}  // namespace idscanx
