// The word post-pass's former stand-ins for the guide lines and the
// re-reading of unresolved glyphs (each component of a stored glyph read
// alone, no cut paths) and the m / rn repair (none), kept as the baseline the tests and the benchmark
// measure the full passes against.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>

#include "latin/AdaptivePrototypes.h"
#include "latin/CellBitmap.h"
#include "latin/CellComponents.h"
#include "latin/CellLists.h"
#include "latin/CellRecognition.h"
#include "latin/CellResults.h"
#include "latin/Components.h"
#include "latin/PassStages.h"
#include "latin/PassState.h"
#include "latin/RereadUnresolved.h"
#include "latin/ShapeTests.h"
#include "latin/WordImagePool.h"

namespace latinbaseline {

inline void WordGuideLines(LatinRunContext& run, LatinWordCand* word) {
  for (const LatinChar* ch = word->chars.get(); ch != nullptr; ch = ch->next.get())
    if ((ch->flags & 1) != 0) run.pass.slant = 1;
}

inline LatinCell* NewCell() {
  auto* cell = new LatinCell{};
  if (cell != nullptr) LatinCell_Init(cell);
  return cell;
}

inline int RereadUnresolved(LatinRunContext& run, int k, const LatinChar* glyph, const LatinWordCand* word,
                            LatinChar* out) {
  const LatinWordImagePool* pool = run.wordImagePool.get();
  if (pool == nullptr || k < 0 || k >= static_cast<int>(pool->size()) || (*pool)[static_cast<size_t>(k)].empty())
    return 0;
  const int w = glyph->right - glyph->left + 1, h = glyph->bottom - glyph->top + 1;
  if (w < 1 || h < 1) return 0;
  const auto* item = Latin_PoolItemBits((*pool)[static_cast<size_t>(k)].data());
  const int wordTop = word->top - glyph->top, wordBottom = word->bottom - glyph->top;
  const int wordHeight = word->bottom - word->top + 1;
  LatinGlyphScope scope(run);
  if (!scope.Publish(item, w, h, wordHeight / 4 + 1, wordTop, wordBottom)) return 0;
  const ComponentSet& set = scope.set;

  LatinCellList word1;
  const int H = wordHeight, q = H / 4;
  for (int i = 0; i < Latin_Size(set.components); ++i) {
    const auto* comp = set.components[static_cast<size_t>(i)].get();
    LatinCell* cell = NewCell();
    if (cell == nullptr) break;
    if (LatinCell_CopyComponentPixels(run, cell, comp, nullptr) == 0) {
      LatinCell_Free(cell);
      break;
    }
    if (LatinCell_CollectComponents(run, cell, 1) > 0) {
      cell->hasMarks = 1;
      LatinCell_MarkComponentsUsed(run, cell);
    }
    LatinCell_FindInkRows(cell);
    const int cw = cell->box.right - cell->box.left + 1, ch = cell->box.bottom - cell->box.top + 1;
    auto mark = [&](uint16_t code) {
      std::memset(cell->codes, 0, sizeof(cell->codes));
      cell->codes[0] = code;
      cell->distances[0] = 2;
      cell->candidateCount = 1;
      cell->score = 1;
    };
    if (ch <= std::max(q, 6) && 10 * cw >= 18 * ch) {
      mark('-');
    } else if (cw <= std::max(q, 8) && ch <= std::max(q, 8)) {
      mark(LatinCell_LeansRight(cell) != 0 ? ',' : '.');
    } else {
      LatinCell_Recognise(run, cell, 1, 1);
      if (cell->candidateCount == 0) LatinCell_Recognise(run, cell, 0, 1);
    }
    if (cell->candidateCount == 0) {
      cell->codes[0] = '~';
      cell->distances[0] = 200;
      cell->candidateCount = 1;
    }
    // Marks by their height and place in the word.
    const uint16_t c = cell->codes[0];
    const int inkH = cell->lastInkRow - cell->firstInkRow + 1;
    if ((c == '.' || c == 39 || c == 96) && 2 * inkH < H) {
      const int inkTop = cell->box.top + cell->firstInkRow;
      if (inkTop < wordTop + (H - 1) / 4)
        cell->codes[0] = 39;
      else
        cell->codes[0] = inkH > 6 && inkH > cw + 2 ? ',' : '.';
    } else if (c == 96) {
      cell->codes[0] = '.';
    }
    word1.emplace_back(cell);
  }
  LatinWords words(1);
  for (const LatinCellPtr& cell : word1) words[0].push_back(cell.get());
  return Latin_CellsToChars(run, words, out);
}

// Puts both stand-ins into the pass table (the defaults come back with
// Latin_PassStages() = Latin_DefaultPassStages()).
// The m / rn repair as it stood beside these stand-ins: none.
inline void NoRepairMAndRn(LatinRunContext&, LatinLineResult*) {}

inline void Install() {
  Latin_PassStages().wordGuideLines = WordGuideLines;
  Latin_PassStages().rereadUnresolved = RereadUnresolved;
  Latin_PassStages().repairMAndRn = NoRepairMAndRn;
}

}  // namespace latinbaseline
