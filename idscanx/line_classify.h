// Line classification: typical glyph size of a line, per-record choice of
// classifier, candidate cut, then the pair pass over allowed character
// pairs and the context rules on neighbours' positions and classes.
#pragma once

#include <cstdint>

#include "char_record.h"

namespace idscanx {

struct LineMetrics {
  int typicalHeight = 0;  // T
  int typicalWidth = 0;   // W
};
LineMetrics MeasureLineMetrics(const CharRecord* records, int count);

// Classifies the records of one line image (0/1 bytes, `stride` per row) in
// the recognition mode (0 general, 1..4 field lists). Returns count, or -1
// for no records or all heights or all widths 0. With room for more than
// `count` records (`capacity`), a record may come back as several.
int ClassifyLineRecords(CharRecord* records, const uint8_t* image, int stride, int count, int mode,
                        int capacity = 0);

// Mode 0 corrections (exposed for tests).
void RunPairPass(CharRecord* records, int count);
void ApplyContextRules(CharRecord* records, int count, int typicalHeight);
uint16_t ApplyLetterCase(uint16_t cls, int height, int width, int typicalHeight);
// Whether class b may follow class a in the model's pair lists.
bool MayFollow(int a, int b);

}  // namespace idscanx
