// Re-reading of a run of doubtful characters: every merge of up to five
// neighbouring boxes is classified and the cheapest segmentation of the run
// replaces its characters.
#pragma once

#include <cstdint>
#include <memory>

#include "records/linerecords.h"
#include "recog/WorkContext.h"

namespace sylla32 {

inline constexpr int kGridCodes = 10;
inline constexpr uint16_t kNoCode = 0xFFFF;

// Row j, column i - 1: the codes of the span of j + 1 atoms ending at atom
// i (row 0 of a preset atom: its character's output codes).
struct CandidateGrid {
  std::unique_ptr<uint16_t[]> block;
  uint16_t* rows[5];
  uint16_t* At(int j, int i) { return rows[j] + (i - 1) * kGridCodes; }
};
// Null when there is no memory.
std::unique_ptr<CandidateGrid> NewCandidateGrid();

inline constexpr uint16_t kCostUnscored = 65535;
inline constexpr uint16_t kCostRawDistance = 65534;
inline constexpr uint16_t kCostFixed = 65533;
inline constexpr int kCostCeiling = 65532;

// Returns the number of characters that now stand for first..last, 0 when
// nothing changed (too long a run, a stop flag, an abandoned run, no memory).
int ResegmentRun(const uint8_t* image, int pageWidth, int pageHeight, int stopFlag,
                 ResultLine* line, ResultChar* first, ResultChar* last, int widthHint, CandidateGrid* grid,
                 WorkContext* ctx);
// The column of least ink near the middle of from..to (P: ink per column,
// ctx->cutRuns: ink runs per column; both indexed from 0).
int FindCutColumn(const uint16_t* P, int from, int to, WorkContext* ctx);

}  // namespace sylla32
