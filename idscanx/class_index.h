// The class index of a UTF-16 unit: the inverse of the class code table.
#pragma once

#include <cstdint>

#include "class_codes.h"

namespace idscanx {

// The highest class of a unit (65,536 entries), 65,535 when none.
uint16_t ClassIndexOfUnit(char16_t unit);
// A unit counts as Chinese when its class index is below kFirstSymbol.
inline bool IsChineseUnit(char16_t unit) { return ClassIndexOfUnit(unit) < kFirstSymbol; }

}  // namespace idscanx
