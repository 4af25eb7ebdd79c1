// The test-card rule: a card with the fixed test name and number reads as a
// fixed marker name, so demonstrations never show a person's name.
#pragma once

#include "idscanx/idscanx.h"

namespace idscanx {

inline constexpr char16_t kTestCardNameChar = u'\u6D4B';  // 测, three times
inline constexpr char16_t kTestCardNumber[] = u"907135246870351924";
inline constexpr char16_t kTestCardMarker[] = u"tcard";

void ApplyTestCardRule(IdCardResult& r);

}  // namespace idscanx
