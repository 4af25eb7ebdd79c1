// The 64 x 64 glyph of a line piece, its 32 x 32 reduction and the run and
// profile statistics that the decisions after classification read.
//
//   NormalizeGlyph64     packed piece bitmap -> glyph64 (rows and columns 0, 63 empty)
//   ReduceGlyph32        glyph64 -> glyph32 (a cell is ink when 2 of its 4 pixels are)
//   MeasureGlyphRuns     row/column counts, runs, first runs, histograms, bands
//   MeasureGlyphProfiles margins and edge runs of glyph32, into the work context
//   ClassifyGlyph64      a glyph through glyphk's 8-bit entries
//
// Nothing here allocates; every piece passes through once.
#pragma once

#include <cstdint>

#include "glyph/GlyphRecords.h"
#include "glyphk/GlyphCandidates.h"

namespace sylla32 {

struct WorkContext;

// bits: rows of (width + 7) / 8 bytes, most significant bit first. Returns 0.
int NormalizeGlyph64(const uint8_t* bits, GlyphFeatureRecord* record, int width, int height);
void ReduceGlyph32(GlyphFeatureRecord* record);
void MeasureGlyphRuns(GlyphFeatureRecord* record, WorkContext* ctx);
// The record is only read (a copy in the interface's by-value shape is not needed).
void MeasureGlyphProfiles(const GlyphFeatureRecord& record, WorkContext* ctx);
// glyph: 64 x 64 bytes laid out like glyph64. Returns the candidate count 0..10.
int ClassifyGlyph64(const uint8_t* glyph, int partWidth, int partHeight, GlyphCandidates* candidates,
                    WorkContext* ctx);

}  // namespace sylla32
