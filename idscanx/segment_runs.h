// The segmentation cascade: walks the runs of a prepared line left to
// right, skips noise, takes runs alone, merges or cuts them, verifying
// many decisions by classifying the trial piece, and writes the character
// records into the workspace.
#pragma once

#include <cstdint>

#include "line_engine.h"

namespace idscanx {

inline constexpr int kUnscored = 500;
inline constexpr int kUnscorable = 490;

struct TrimmedRows {
  int top;
  int bottom;  // -1: no piece
};

// Fills the workspace records from its `runCount` runs (mode: the
// recognition mode of the line).
void SegmentRuns(SegmentWorkspace& ws, int runCount, int mode);

int FindValleyColumn(int from, int to, const SegmentWorkspace& ws);
// Up to 10 cut columns at extent valleys of columns s..e, lowest first.
int FindExtentValleys(int s, int e, const SegmentWorkspace& ws, int* cuts);
int CountInkRunsInColumn(const SegmentWorkspace& ws, int column);
// The score of columns x0..x1, rows y0..y1; the candidate buffer holds the
// piece's candidates afterwards.
int ScorePiece(int x0, int x1, int y0, int y1, SegmentWorkspace& ws);
TrimmedRows TrimPieceRows(const SegmentWorkspace& ws, int left, int right, int top, int bottom);
int EmitPiece(int left, int right, int top, int bottom, SegmentWorkspace& ws, int rule);
int EmitRuns(SegmentWorkspace& ws, int first, int last, int top, int bottom, int mode);
// Copies a saved trial's codes and distances into the last record written.
void KeepPieceCandidates(SegmentWorkspace& ws, const uint16_t* saved);

}  // namespace idscanx
