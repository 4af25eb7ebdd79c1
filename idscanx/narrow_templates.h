// The 67 narrow-character templates (depth profiles of a 32 x 32 sample:
// bytes 0-31 rows, left depth high nibble, right low; bytes 32-63 columns,
// top high, bottom low; depths capped at 14, 15 meaning "any").
#pragma once

#include <cstdint>

namespace idscanx {

inline constexpr int kNarrowTemplateCount = 67;
extern const uint8_t kNarrowTemplates[kNarrowTemplateCount][64];
// The letter of each template.
extern const char kNarrowTemplateLetters[kNarrowTemplateCount + 1];

}  // namespace idscanx
