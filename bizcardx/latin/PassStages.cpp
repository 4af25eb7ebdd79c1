// Stand-ins of the word passes that are still to come; each says so. They
// keep the pass order and what each pass leaves behind, and no more.
#include "latin/PassStages.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "latin/AdaptivePrototypes.h"
#include "latin/CellBitmap.h"
#include "latin/CellComponents.h"
#include "latin/CellLists.h"
#include "latin/CellRecognition.h"
#include "latin/CellResults.h"
#include "latin/Components.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/ShapeTests.h"
#include "latin/WordGaps.h"
#include "latin/WordImagePool.h"
#include "latin/post/GlyphPixels.h"
#include "latin/post/WordPostProcess.h"

namespace {

struct FreeBlock {
  void operator()(void* p) const { std::free(p); }
};

// Stand-in: the guide lines stay unset; only the slant flag is taken from
// the characters' flag bit 0.
void WordGuideLines(LatinWordCand* word) {
  for (const LatinChar* ch = word->chars; ch != nullptr; ch = ch->next)
    if ((ch->flags & 1) != 0) Latin_PassState.slant = 1;
}

LatinCell* NewCell() {
  auto* cell = static_cast<LatinCell*>(std::malloc(sizeof(LatinCell)));
  if (cell != nullptr) LatinCell_Init(cell);
  return cell;
}

// Stand-in re-read: the stored glyph's main components each read alone as a
// cell with its marks collected; no cut paths and no splitter.
int RereadUnresolved(int k, const LatinChar* glyph, const LatinWordCand* word, LatinChar* out) {
  PtrArray* pool = Latin_WordImagePool;
  if (pool == nullptr || k < 0 || k >= pool->count || pool->items[k] == nullptr) return 0;
  const int w = glyph->right - glyph->left + 1, h = glyph->bottom - glyph->top + 1;
  if (w < 1 || h < 1) return 0;
  const auto* item = static_cast<const uint8_t*>(pool->items[k]);
  const int stored = item[(w + 7) / 8 * h];
  if (stored > w + 2 || stored > 30 || (stored > 20 && w / stored < 5)) return 0;
  LatinPassState& st = Latin_PassState;
  const int wordTop = word->top - glyph->top, wordBottom = word->bottom - glyph->top;
  const int wordHeight = word->bottom - word->top + 1;
  st.blockInkTop = static_cast<int16_t>(wordTop);
  st.blockInkBottom = static_cast<int16_t>(wordBottom);

  ComponentSet set{};
  Latin_InitComponentSet(&set);
  struct Guard {
    ComponentSet* set;
    ~Guard() {
      Latin_FreeComponents(set);
      LatinPassState& s = Latin_PassState;
      s.wordImage = s.blockImage = s.packedScratch = s.packingBuffer = nullptr;
      s.wordComponents = s.asides = nullptr;
    }
  } guard{&set};
  if (Latin_BuildComponents(&set, item, w, h, wordHeight / 4 + 1, 0) == 0 || set.components.count > 200) return 0;
  std::unique_ptr<uint8_t, FreeBlock> bytes(Latin_ConvertBitmapDepth(1, nullptr, h, item, w, nullptr));
  const size_t scratchBytes = std::min<size_t>(static_cast<size_t>((w + 7) / 8) * h, 16000);
  std::unique_ptr<uint8_t, FreeBlock> scratch(static_cast<uint8_t*>(std::malloc(scratchBytes)));
  if (bytes == nullptr || scratch == nullptr) return 0;
  st.componentBox[0] = set.box.top;
  st.componentBox[1] = set.box.bottom;
  st.componentBox[2] = set.extra[0];
  st.componentBox[3] = set.extra[1];
  st.asides = st.wordComponents = &set.asides;
  st.wordImage = st.blockImage = bytes.get();
  st.wordImageWidth = w;
  st.blockImageBox = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  st.packedScratch = scratch.get();
  st.packingBuffer = scratchBytes >= 16000 ? nullptr : scratch.get();
  st.runningCutCount = 0;
  st.wordTopRow = static_cast<int16_t>(wordTop);
  st.wordBottomRow = static_cast<int16_t>(wordBottom);

  PtrArray word1{}, words{};
  if (!Latin_PtrArrayInit(&word1) || !Latin_PtrArrayInit(&words) || Latin_PtrArrayAppend(&words, &word1) < 0) {
    Latin_PtrArrayRelease(&word1);
    Latin_PtrArrayRelease(&words);
    return 0;
  }
  const int H = wordHeight, q = H / 4;
  for (int i = 0; i < set.components.count; ++i) {
    const auto* comp = static_cast<const LatinComponent*>(set.components.items[i]);
    LatinCell* cell = NewCell();
    if (cell == nullptr) break;
    if (LatinCell_CopyComponentPixels(cell, comp, nullptr) == 0) {
      LatinCell_Free(cell);
      break;
    }
    if (LatinCell_CollectComponents(cell, 1) > 0) {
      cell->hasMarks = 1;
      LatinCell_MarkComponentsUsed(cell);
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
      LatinCell_Recognise(cell, 1, 1);
      if (cell->candidateCount == 0) LatinCell_Recognise(cell, 0, 1);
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
    if (Latin_PtrArrayAppend(&word1, cell) < 0) {
      LatinCell_Free(cell);
      break;
    }
  }
  const int n = Latin_CellsToChars(&words, out);
  Latin_ClearCellList(&word1);
  Latin_PtrArrayRelease(&word1);
  Latin_PtrArrayRelease(&words);
  return n;
}

// Stand-in regrouping: the line's characters in one chain, split into words
// where the raw gaps classify as spaces.
void RegroupLineWords(LatinWordSlot* line) {
  if (line == nullptr || line->words == nullptr) return;
  const int16_t firstCounter = line->words->spacesBefore;
  std::vector<LatinChar*> chars;
  long long heights = 0;
  for (LatinWordCand* w = line->words; w != nullptr; w = w->next)
    for (LatinChar* ch = w->chars; ch != nullptr; ch = ch->next) {
      chars.push_back(ch);
      heights += ch->bottom - ch->top + 1;
    }
  if (chars.empty()) return;
  const int n = static_cast<int>(chars.size());
  std::vector<int> gaps(static_cast<size_t>(n) + 1, 0), kinds(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i) gaps[static_cast<size_t>(i)] = chars[i]->left - chars[i - 1]->right - 1;
  const int threshold = static_cast<int>((heights / n + 4) / 15);
  if (Latin_ClassifyGaps(gaps.data(), kinds.data(), n, threshold) == 0) return;
  std::vector<LatinWordCand*> built;
  for (int i = 0; i < n;) {
    int j = i + 1;
    while (j < n && kinds[static_cast<size_t>(j)] != 1) ++j;
    auto* w = static_cast<LatinWordCand*>(std::calloc(1, sizeof(LatinWordCand)));
    if (w == nullptr) {
      for (LatinWordCand* b : built) {
        b->chars = nullptr;
        std::free(b);
      }
      return;  // the old words stand
    }
    w->spacesBefore = built.empty() ? firstCounter : 1;
    w->top = w->left = INT16_MAX;
    w->bottom = w->right = INT16_MIN;
    w->chars = chars[static_cast<size_t>(i)];
    for (int k = i; k < j; ++k) {
      LatinChar* ch = chars[static_cast<size_t>(k)];
      ch->next = k + 1 < j ? chars[static_cast<size_t>(k) + 1] : nullptr;
      w->top = std::min(w->top, ch->top);
      w->bottom = std::max(w->bottom, ch->bottom);
      w->left = std::min(w->left, ch->left);
      w->right = std::max(w->right, ch->right);
    }
    w->charCount = static_cast<int16_t>(j - i);
    built.push_back(w);
    i = j;
  }
  for (LatinWordCand* w = line->words; w != nullptr;) {
    LatinWordCand* next = w->next;
    std::free(w);
    w = next;
  }
  for (size_t i = 0; i + 1 < built.size(); ++i) built[i]->next = built[i + 1];
  line->words = built.front();
  line->wordCount = static_cast<int16_t>(built.size());
}

// Stand-ins: no box tightening, no m / rn repair.
void TightenCharBoxes(LatinLineResult*, const uint8_t*, int) {}
void RepairMAndRn(LatinLineResult*) {}
// Stand-in final pass: the shapes back to their own setting.
void FinalWordPass(LatinLineResult*, LatinTextBlock*, const uint8_t*, int) { Latin_SetOwnShapes(); }

int TopJoinsLeft(const LatinBox* box) { return Latin_TopJoinsLeft(box->left, box->top, box->right, box->bottom); }

constexpr LatinPassStages kDefaults{WordGuideLines,
                                    RereadUnresolved,
                                    RegroupLineWords,
                                    Latin_PostProcessWords,
                                    TightenCharBoxes,
                                    RepairMAndRn,
                                    FinalWordPass,
                                    Latin_ClearWorkFlags,
                                    TopJoinsLeft};
LatinPassStages g_stages = kDefaults;

}  // namespace

LatinPassStages& Latin_PassStages() { return g_stages; }
const LatinPassStages& Latin_DefaultPassStages() { return kDefaults; }

void Latin_SetOwnShapes() { Latin_ResetShapeAliases(); }

void Latin_SetAliasShapes() {
  auto set = [](char code, char family) { Latin_ShapeFamily[static_cast<uint8_t>(code)] = static_cast<uint8_t>(family); };
  set('^', 'A');
  set('A', 'A');
  set('7', 'T');
  set('T', 'T');
  set('2', 'z');
  set('D', 'o');
  set('r', 't');
  set('t', 't');
  set('f', 't');
}
