/*
 * Keeps the active entry table, which starts as the library's exports; a replacement is copied, so
 * the caller's table need not outlive the call.
 */
#include "recog/GlyphkEntries.h"

#include "glyphk/glyphk.h"

namespace sylla32 {
namespace {

constexpr GlyphkEntries kExports{GTTQ_GLYPHK_RECG_A, GTTQ_GLYPHK_RECG_A_PntEx, GTTQ_GLYPHK_RECG_C,
                                 GTTQ_GLYPHK_RECG_C_PntEx, GTTQ_GLYPHK_RECG_D};
GlyphkEntries g_entries = kExports;

}  // namespace

const GlyphkEntries& Glyphk() { return g_entries; }

void SetGlyphkEntries(const GlyphkEntries* entries) { g_entries = entries ? *entries : kExports; }

}  // namespace sylla32
