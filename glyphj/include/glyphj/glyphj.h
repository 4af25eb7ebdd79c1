// glyphj: the Japanese single-character classifier. One process-wide model
// (glyphj.db with its cluster table glyphj.cls) is loaded once; the image
// family takes a character image, the B family a 64-byte feature taken
// before with GTTQ_GLYPHJ_EXTRACTFTR. Class indices run from 0 to 6775.
//
// The exports keep C++ linkage: their names carry their parameter types.
// Results: a candidate count, or -1 (not loaded, bad argument); the distance
// calls return 255 on failure.
#pragma once

#include <cstdint>

#include "glyphk/GlyphCandidates.h"

#define GLYPHJ_EXPORT __attribute__((visibility("default")))

// folder is a prefix ending with a path separator. 1 when the model is
// loaded (or already was), 0 when it cannot be.
GLYPHJ_EXPORT int GTTQ_GLYPHJ_Initial(const char* folder);
// square: 64 x 64 bytes, 0/1, normalised; thin strokes are thickened in place.
GLYPHJ_EXPORT void GTTQ_GLYPHJ_EXTRACTFTR(unsigned char* square, unsigned char* feature);
// image: rows of (w + 7) / 8 bytes, leftmost pixel in the top bit, set = ink.
GLYPHJ_EXPORT int GTTQ_GLYPHJ_GETDISTANCE(const unsigned char* image, short w, short h, int cls);
GLYPHJ_EXPORT int GTTQ_GLYPHJB_GETDISTANCE(const unsigned char* feature, int cls);

GLYPHJ_EXPORT int GTTQ_GLYPHJ_ALL_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out,
                                       int mode);
// image8: one byte per pixel, nonzero = ink.
GLYPHJ_EXPORT int GTTQ_GLYPHJ_ALL_RECG_PntEx(const unsigned char* image8, short w, short h,
                                             GlyphCandidates* out, int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJ_ALL_RECG_64(unsigned char* square, short w, short h, GlyphCandidates* out,
                                          int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJ_NORMAL_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out,
                                          int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJ_SYMB_RECG(const unsigned char* image, short w, short h, GlyphCandidates* out,
                                        int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJ_ALL_RECG_FAST(const unsigned char* image, short w, short h, GlyphCandidates* out,
                                            int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJ_ALL_RECG_64_FAST(unsigned char* square, short w, short h, GlyphCandidates* out,
                                               int mode);

// w and h are the glyph's own size, which the searches use for shape tests.
// The symbol search reads slot 4 of out on entry as a reference height.
GLYPHJ_EXPORT int GTTQ_GLYPHJB_ALL_RECG(const unsigned char* feature, short w, short h, GlyphCandidates* out,
                                        int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJB_NORMAL_RECG(const unsigned char* feature, short w, short h,
                                           GlyphCandidates* out, int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJB_SYMB_RECG(const unsigned char* feature, short w, short h, GlyphCandidates* out,
                                         int mode);
GLYPHJ_EXPORT int GTTQ_GLYPHJB_ALL_RECG_FAST(const unsigned char* feature, short w, short h,
                                             GlyphCandidates* out, int mode);
