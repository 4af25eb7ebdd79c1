// Line preparation: slant correction, column profiles, column runs with
// their heights, pre-cuts at thin joins and underline removal; then the
// character size estimates the segmentation works with.
#pragma once

#include <cstdint>

#include "line_engine.h"

namespace idscanx {

// Estimates the slant class 0..5 of a byte image and shears it upright in
// place; 0 (untouched) outside 8..249 rows or a stride outside 8..8000.
int CorrectSlant(uint8_t* image, int stride, int height);

// Profiles of columns 0..width - 1 within the workspace band.
void BuildColumnProfiles(SegmentWorkspace& ws, int width);
// Re-measures one column within the band after its pixels changed.
void MeasureColumn(SegmentWorkspace& ws, int column);
int FindColumnRuns(SegmentWorkspace& ws, int width);
int MeasureRunHeight(int start, int run, int end, SegmentWorkspace& ws);
void MeasureAllRuns(SegmentWorkspace& ws);
// Whether column c has no ink between rows r0 and r1 (clamped).
bool ColumnBlankInRows(const SegmentWorkspace& ws, int c, int r0, int r1);
void PreCutThinJoins(SegmentWorkspace& ws);
int RemoveUnderline(int start, int end, int stride, SegmentWorkspace& ws);
void EraseStrokeAlongRow(SegmentWorkspace& ws, int c, int t);

// The whole preparation of the expanded line image in the workspace (text
// rows already set), up to the runs the segmentation walks.
void PrepareLineRuns(SegmentWorkspace& ws);

int EstimateCharHeight(int runCount, SegmentWorkspace& ws);
int EstimatePitch(int runCount, SegmentWorkspace& ws);
// Gap statistics, H, N, W with its caps and the thresholds; returns the
// number of runs to segment.
int ComputeLineEstimates(SegmentWorkspace& ws, int runCount, int mode);

}  // namespace idscanx
