// Candidates of the segmentation lattice for one threshold pass: every piece
// between a reachable start cut and a following cut is cut out, read and
// scored; the counters of 'm' readings are recorded for the context rules.
// Cuts are the word cell's paths 0 .. n-1; strips[g] is the ink box of the
// gap between cuts g and g+1 (rows -1 when the gap is empty).
#pragma once

#include <cstdint>
#include <optional>

#include "Containers.h"
#include "Records.h"
#include "reseg/Lattice.h"

struct LatinRunContext;

// H1, H2: heights from the upper line and the x-line to the baseline (-2 not
// set); w0 the minimum character width; image the cut-out buffer. mList
// receives the measurements of the 'm' pieces it does not hold yet.
void Latin_BuildLattice(LatinRunContext& run, LatinLattice* work, LatinMList* mList, int T, int H1, int H2, int w0,
                        uint8_t* image, LatinCell* wordCell, const LatinBox* strips);
// Reads piece p between cuts s and e in place; plainReading (a cleared cell)
// receives the reading p had before marks were attached to it.
void Latin_RecogniseLatticeCell(LatinRunContext& run, LatinCell* p, int s, LatinCell* wordCell, LatinCell* plainReading,
                                int e, const LatinBox* strips);
// 1 when the start should not be extended past the last accepted candidate.
int Latin_StopExtension(const LatinCell* last, const LatinCell* p, int T, int w0, const LatinCell* wordCell,
                        int lastEndCut);
void Latin_ScoreLatticeCells(LatinRunContext& run, LatinLattice* work, LatinCell* wordCell, int start, int lastEnd,
                             int T);
void Latin_DropInnerCuts(LatinRunContext& run, LatinLattice* work, LatinCell* wordCell, int T, int start, int lastEnd);
// The record, or none when the middle row has no two counters or they are
// unlike.
std::optional<LatinMCounters> Latin_MeasureMCounters(const LatinCell* p);
void Latin_GrowCounter(LatinMCounters* record, const LatinCell* p, int k, int left, int right, int row);
void Latin_ResolveTF(LatinCell* p, int s, int e, const LatinCell* wordCell);
