/*
 * Averages the zone blocks of confidently read letters and digits into per-character prototypes,
 * and writes a line's cells out as LatinChar records. Latin_CellsToChars feeds the prototypes
 * first, then resolves ligatures, then converts word by word. The prototypes and their counts live
 * in the run context, and a word's records are chained once they are written.
 */
#include "AdaptivePrototypes.h"

#include "CellResults.h"
#include "Components.h"
#include "Dictionaries.h"
#include "PassState.h"

namespace {

bool LetterOrDigit(uint16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Records a cell needs: two or three for the ligature classes.
int RecordsNeeded(const LatinCell* cell) {
  if (cell->candidateCount <= 0) return 1;
  switch (cell->codes[0]) {
    case 20: case 21: case 22: case 25: return 2;
    case 23: case 24: return 3;
    default: return 1;
  }
}

void Chain(LatinChar* first, int n) {
  for (int k = 0; k < n; ++k) first[k].sameWordNext = k + 1 < n;
}

}  // namespace

void Latin_AdaptPrototypes(LatinRunContext& run, const LatinWords& words) {
  for (const LatinWordCells& word : words) {
    for (LatinCell* cell : word) {
      if (cell == nullptr || cell->candidateCount == 0) continue;
      const uint16_t c = cell->codes[0];
      if (!LetterOrDigit(c)) continue;
      // Slots start at '!', so '0' falls in slot 15 and 'z' in slot 89.
      const int slot = c - 0x21;
      const int n = run.adaptiveCounts[slot];
      if (n >= adaptiveTarget || cell->score >= 50 || cell->distances[0] >= 75) continue;
      uint8_t* p = run.adaptivePrototypes[slot];
      // A running mean in whole numbers: n = 3, a stored 100 and a new 60 give (300 + 60) / 4 =
      // 90. With n = 0 the old value drops out.
      for (int k = 0; k < 64; ++k) p[k] = static_cast<uint8_t>((p[k] * n + cell->zoneBlock[k]) / (n + 1));
      run.adaptiveCounts[slot] = static_cast<uint8_t>(n + 1);
      cell->attributes[0] |= kAttrFedAdaptive;
    }
  }
}

int Latin_CellsToChars(LatinRunContext& run, const LatinWords& words, LatinChar* out) {
  LatinPassState& s = run.pass;
  if (s.resegmenting == 0 && s.wordComponents != nullptr)
    for (const std::unique_ptr<LatinComponent>& c : *s.wordComponents)
      if (c != nullptr && c->used == 0) ++s.leftoverComponents;
  Latin_AdaptPrototypes(run, words);
  Latin_ResolveLigatures(words);
  int written = 0;
  for (const LatinWordCells& word : words) {
    const int start = written;
    for (LatinCell* cell : word) {
      if (cell == nullptr) continue;
      // At 126 records a three-record class stops the output, and the records already written for
      // that word are still chained.
      if (written + RecordsNeeded(cell) > kLatinBlockChars) {
        Chain(out + start, written - start);
        return written;
      }
      written += LatinCell_ToChars(cell, out + written);
    }
    Chain(out + start, written - start);
  }
  return written;
}
