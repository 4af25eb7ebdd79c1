// The glyphk entries the recogniser calls (1-bit entries 3, 7 and 9, 8-bit
// entries 4 and 8), reached through one table so tests can script them.
#pragma once

#include <cstdint>

#include "glyphk/GlyphCandidates.h"

struct GlyphkHandle;

namespace sylla32 {

using GlyphkEntry = int (*)(GlyphkHandle* handle, const uint8_t* image, int w, int h, GlyphCandidates* out,
                            int mode);

struct GlyphkEntries {
  GlyphkEntry recgA;       // ordinal 3: the full model, 1-bit image
  GlyphkEntry recgAPntEx;  // ordinal 4: the full model, one byte a pixel
  GlyphkEntry recgC;       // ordinal 7: second group, 1-bit image
  GlyphkEntry recgCPntEx;  // ordinal 8: second group, one byte a pixel
  GlyphkEntry recgD;       // ordinal 9: without the compatibility jamo
};

// The table in use; the library's exports unless a test set others.
const GlyphkEntries& Glyphk();
// Replaces the table; null restores the exports.
void SetGlyphkEntries(const GlyphkEntries* entries);

}  // namespace sylla32
