// glyphk: the Korean single-character classifier. One model file is loaded
// into a handle the caller owns; the recognition entries return up to ten
// distinct class codes with distances for the image of one character.
//
// Results: a candidate count 0..10, or -1 (bad argument), kGlyphkNoMemory or
// kGlyphkNoInk; entries C and C_PntEx return 0 on every failure.
#pragma once

#include <cstdint>

#include "glyphk/GlyphCandidates.h"

#define GLYPHK_EXPORT __attribute__((visibility("default")))

struct GlyphkHandle;

inline constexpr int kGlyphkNoMemory = static_cast<int>(0x80000001u);
inline constexpr int kGlyphkNoInk = static_cast<int>(0x8000FFFFu);

extern "C" {
GLYPHK_EXPORT GlyphkHandle* GTTQ_GLYPHK_Initial(const char* modelPath);
GLYPHK_EXPORT void GTTQ_GLYPHK_Exit(GlyphkHandle* handle);
// image: rows of (w + 7) / 8 bytes, leftmost pixel in the top bit, set = ink.
// The PntEx forms take one byte per pixel, nonzero = ink. w and h are read as
// 16-bit signed values. mode is read only by the C entries (86: vertical).
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_A(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                     GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_A_PntEx(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                           GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_B(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                     GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_B_PntEx(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                           GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_C(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                     GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_C_PntEx(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                           GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_D(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                     GlyphCandidates* out, int mode);
GLYPHK_EXPORT int GTTQ_GLYPHK_RECG_D_PntEx(GlyphkHandle* handle, const uint8_t* image, int w, int h,
                                           GlyphCandidates* out, int mode);
}

// The library's ordinal table (ELF exports by name). Callers that bound the
// entries by number find them here.
struct GlyphkOrdinal {
  int ordinal;
  const char* name;
};
inline constexpr GlyphkOrdinal kGlyphkOrdinals[] = {
    {1, "GTTQ_GLYPHK_Initial"},     {2, "GTTQ_GLYPHK_Exit"},
    {3, "GTTQ_GLYPHK_RECG_A"},      {4, "GTTQ_GLYPHK_RECG_A_PntEx"},
    {5, "GTTQ_GLYPHK_RECG_B"},      {6, "GTTQ_GLYPHK_RECG_B_PntEx"},
    {7, "GTTQ_GLYPHK_RECG_C"},      {8, "GTTQ_GLYPHK_RECG_C_PntEx"},
    {9, "GTTQ_GLYPHK_RECG_D"},      {10, "GTTQ_GLYPHK_RECG_D_PntEx"},
};
