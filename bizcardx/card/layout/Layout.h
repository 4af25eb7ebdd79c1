// The layout stages of the card engine: text blocks on the working-scale
// edge map, then text lines on the recognition image. The two entry points
// are declared in card/CardStages.h; the steps are declared here for the
// stages' own use and for the tests.
#pragma once

#include <cstdint>

#include "Bilevel.h"
#include "LayoutRecords.h"

// ---- Blocks (working scale; n/s thresholds are n div s) ----
struct BlockImage {
  const uint8_t* bits;
  int width;
  int height;
  int s;
};

int32_t Layout_CutBlocks(const BlockImage& img, const CardBox& card, LayoutRegion** list,
                         int16_t* count);
void Layout_TrimBlockMargins(const BlockImage& img, LayoutRegion* list);
void Layout_GrowBlockEdges(const BlockImage& img, LayoutRegion* list);
// Grows one region's edges outward while ink continues, at most 5 lines each.
void Layout_GrowRegionEdges(const uint8_t* bits, int width, int height, LayoutRegion* b);
int32_t Layout_SetBlockDirections(const BlockImage& img, int hint, LayoutRegion** list,
                                  int16_t* count);
// Runs of a block's rows or columns for direction analysis (modes 0 and 1)
// with their typical length (0 when not computed).
int32_t Layout_RowRunsForDirection(const BlockImage& img, const CardBox& box, int mode,
                                   ProfileRun** runs, int16_t* count, int16_t* typical);
int32_t Layout_ColumnRunsForDirection(const BlockImage& img, const CardBox& box, int mode,
                                      ProfileRun** runs, int16_t* count, int16_t* typical);
int Layout_IsIsolated(const LayoutRegion* list, const LayoutRegion* block, int distance);
void Layout_DropSmallBlocks(int s, LayoutRegion** list, int16_t* count);
int32_t Layout_ResplitLargestBlock(const uint8_t* img, int width, int height, int s,
                                   LayoutRegion** list, int16_t* count);

// ---- Lines (recognition image) ----
struct LineCanvas {
  const uint8_t* bits;
  int width;
  int height;
};

void Layout_DropSparseBlocks(LayoutRegion** list, int16_t* count);
int Layout_MajorityDirection(const LayoutRegion* list, int hint);
int32_t Layout_SplitBlocksIntoLines(const LineCanvas& img, int hint, LayoutRegion** list,
                                    int16_t* count);
// 0 or 1 when the row or column projection energy (or its mid-length runs)
// shows lines, else 2.
int32_t Layout_DirectionByEnergy(const LineCanvas& img, const CardBox& box, int* out);
int Layout_JudgeLineRuns(const ProfileRun* runs, int n, int a, int e, int w, int h);
int Layout_DecideBlockDirection(const LineCanvas& img, const LayoutRegion* list,
                                const LayoutRegion* block, int d, int32_t* rc);
// Lines of region (direction d) by its runs across; *typical the typical
// line thickness.
int32_t Layout_LinesByProjection(const LineCanvas& img, const LayoutRegion* region, int d,
                                 LayoutRegion** lines, int16_t* count, int16_t* typical);

// Splitting (tall and long lines).
int32_t Layout_SplitAtWideGaps(const LineCanvas& img, int d, const CardBox& box,
                               LayoutRegion** parts, int16_t* count);
int Layout_IsContinuousLine(const LineCanvas& img, const LayoutRegion* region, int d,
                            int32_t* rc);
int32_t Layout_TrackStrips(const LineCanvas& img, int d, const CardBox& box, LayoutRegion** lines,
                           int16_t* count);
int32_t Layout_TrackLinesInStrips(const LineCanvas& img, const LayoutRegion* region, int d,
                                  LayoutRegion** lines, int16_t* count);
void Layout_RepairPieces(const CardBox& region, int d, LayoutRegion* lines);
int32_t Layout_SplitTallLine(const LineCanvas& img, const LayoutRegion* region, int d,
                             LayoutRegion** lines, int16_t* count);
int32_t Layout_SplitAtPitch(const LineCanvas& img, int p, const LayoutRegion* region, int d,
                            LayoutRegion** bands, int16_t* count);
int32_t Layout_SplitWideSingleLines(const LineCanvas& img, LayoutRegion** list, int16_t* count);

// Merging and order (boxes of vertical lines exchanged from step 3 on).
int32_t Layout_MergeAndOrderLines(const LineCanvas& img, int hint, LayoutRegion** list,
                                  int16_t* count);
void Layout_SortReadingOrder(LayoutRegion** list, int d);
void Layout_MarkAlignedStacks(const LineCanvas& img, int d, LayoutRegion* list);
int Layout_CountCrossing(const LayoutRegion* list, const CardBox& box, int d);
int Layout_CoverTwoThirds(const CardBox& a, const CardBox& b);
int Layout_CoverFourFifths(const CardBox& a, const CardBox& b);
int Layout_PairFitsRow(const CardBox& a, const CardBox& b, int extent);
int Layout_PairFitsCharacter(const CardBox& a, const CardBox& b, int extent);
int Layout_UnionCoversLongLine(const LayoutRegion* list, const CardBox& u,
                               const LayoutRegion* a, const LayoutRegion* b);
// Collected row members in list order (mode 0, 1 or 2); count returned.
int Layout_CollectRowNeighbours(LayoutRegion* line, int mode, LayoutRegion** out, int room);
// Row merges of one line; each returns the region the walk resumes after,
// or null when nothing was merged.
LayoutRegion* Layout_MergeRowNeighbours(const LineCanvas& img, LayoutRegion** list, int16_t* count,
                                        LayoutRegion* line);
LayoutRegion* Layout_MergeWithRowPartner(const LineCanvas& img, LayoutRegion** list, int16_t* count,
                                         LayoutRegion* line);
void Layout_DropCoveredNeighbours(int mode, LayoutRegion** list, int16_t* count);
void Layout_JoinNeighbourPairs(int d, LayoutRegion** list, int16_t* count);
void Layout_AttachSmallToNeighbours(LayoutRegion** list, int16_t* count);
// Gives keep the union box of the members and removes the others.
void Layout_UniteMembers(LayoutRegion** list, int16_t* count, LayoutRegion** members, int n,
                         LayoutRegion* keep, int16_t state);

// Fragments.
int32_t Layout_MergeFragmentRows(const LineCanvas& img, int d, LayoutRegion** list,
                                 int16_t* count);
int32_t Layout_MergeCharacterParts(const LineCanvas& img, int d, LayoutRegion** list,
                                   int16_t* count);
// Whether a region outside state 19 overlaps u by more than 2 pixels both ways.
int Layout_AnyRegionOverlaps(const LayoutRegion* list, const CardBox& u, int d);
int32_t Layout_JoinSplitLines(const LineCanvas& img, LayoutRegion** list, int16_t* count);
int32_t Layout_JoinLinePieces(const LineCanvas& img, LayoutRegion** list, int16_t* count);

// Clean-up.
int32_t Layout_SplitLongLines(const LineCanvas& img, LayoutRegion** list, int16_t* count);
int32_t Layout_FilterLines(const LineCanvas& img, LayoutRegion** list, int16_t* count);
int Layout_IsLoneMark(const LayoutRegion* list, const LayoutRegion* line);
int32_t Layout_IsPicture(const LineCanvas& img, LayoutRegion* line, int* picture);
void Layout_RefineLineEdges(const LineCanvas& img, LayoutRegion* list);
int32_t Layout_AddDefaultPieces(LayoutRegion* list);
