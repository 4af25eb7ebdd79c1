/*
 * Rebuilds a stored glyph from its packed pixels and turns it into character records.
 * LatinGlyphScope points the pass state at the glyph's components and buffers, so the scope must
 * stay open until the characters are written. Latin_RereadUnresolved gathers the cut paths of the
 * components in one whole cell, tries that cell as a mark or a single character, and hands it to
 * the splitter when neither holds. The resulting cells have their dots and quotes settled by size
 * and height in the word before they become characters.
 */
#include "RereadUnresolved.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "AdaptivePrototypes.h"
#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellContours.h"
#include "CellLists.h"
#include "CellRecognition.h"
#include "CellResults.h"
#include "CellSegmentation.h"
#include "Components.h"
#include "CutPaths.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"
#include "WordImagePool.h"
#include "split/TouchingSplitter.h"

namespace {

constexpr uint16_t kApostrophe = 39, kGrave = 96;

using CellPtr = LatinCellPtr;

CellPtr NewCell() { return CellPtr(LatinCell_New()); }

int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int Height(const LatinCell* c) { return c->box.bottom - c->box.top + 1; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }

// A mark set by rule replaces the whole candidate list; distance 2 gets the good score 1, the '~'
// at 200 gets 100.
void Mark(LatinCell* c, uint16_t code, int distance) {
  std::memset(c->codes, 0, sizeof c->codes);
  std::memset(c->distances, 0, sizeof c->distances);
  c->codes[0] = code;
  c->distances[0] = static_cast<uint16_t>(distance);
  c->candidateCount = 1;
  c->score = distance == 2 ? 1 : 100;
}

uint16_t DotOrComma(LatinCell* c) { return LatinCell_LeansRight(c) != 0 ? ',' : '.'; }

bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }

// A whole glyph stored as several components that reads well enough alone.
bool ReadsWell(const LatinCell* c) {
  if (c->candidateCount <= 0) return false;
  const uint16_t code = First(c);
  const int d = c->distances[0], s = c->score;
  // The listed letters and codes 20 to 25 must pass a narrower test below: 'm' does at distance 29
  // but not at 30, 'h' at any distance with a score under 30. 'r' and '"' have no such test and
  // never pass.
  if (s < 30 && d < 80 && !In(code, "LuhJd\"mnHr") && !(code >= 20 && code <= 25)) return true;
  if ((code == 'L' || code == 'd') && d < 40) return true;
  if ((In(code, "JunmH") || code < 30) && d < 30) return true;
  return code == 'h' && s < 30;
}

}  // namespace

LatinGlyphScope::LatinGlyphScope(LatinRunContext& run) : run_(run) { Latin_InitComponentSet(&set); }

LatinGlyphScope::~LatinGlyphScope() {
  cells.clear();
  Latin_FreeComponents(&set);
  LatinPassState& s = run_.pass;
  // bytes_ and scratch_ are destroyed right after this body, so pointers left here would dangle.
  s.wordImage = s.blockImage = s.packedScratch = s.packingBuffer = nullptr;
  s.wordComponents = s.asides = nullptr;
}

bool LatinGlyphScope::Publish(const uint8_t* bits, int w, int h, int minPixels, int wordTop, int wordBottom) {
  LatinPassState& st = run_.pass;
  st.blockInkTop = static_cast<int16_t>(wordTop);
  st.blockInkBottom = static_cast<int16_t>(wordBottom);
  if (Latin_BuildComponents(run_, &set, bits, w, h, minPixels, 0) == 0 || set.components.size() > 200) return false;
  bytes_ = Latin_BitsToBytes(bits, w, h);
  const size_t scratchBytes = std::min<size_t>(static_cast<size_t>((w + 7) / 8) * h, 16000);
  scratch_.assign(scratchBytes, 0);
  st.componentBox[0] = set.box.top;
  st.componentBox[1] = set.box.bottom;
  st.componentBox[2] = set.extra[0];
  st.componentBox[3] = set.extra[1];
  st.asides = st.wordComponents = &set.asides;
  st.wordImage = st.blockImage = bytes_.data();
  st.wordImageWidth = w;
  st.blockImageBox = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  st.packedScratch = scratch_.data();
  // Shared with packedScratch only while the packed glyph is below the cap: 400 by 300 takes 50 *
  // 300 = 15000 bytes and is shared, 400 by 320 reaches 16000 and leaves this null.
  st.packingBuffer = scratchBytes >= 16000 ? nullptr : scratch_.data();
  st.runningCutCount = 0;
  st.wordTopRow = st.blockInkTop;
  st.wordBottomRow = st.blockInkBottom;
  return true;
}

int Latin_RereadUnresolved(LatinRunContext& run, int k, LatinChar* charsOut, const int charRows[2],
                           const int charColumns[2], const int wordRows[2], const int wordColumns[2]) {
  (void)wordColumns;
  const LatinWordImagePool* pool = run.wordImagePool.get();
  if (pool == nullptr || k < 0 || k >= static_cast<int>(pool->size()) || (*pool)[static_cast<size_t>(k)].empty())
    return 0;
  const int w = charColumns[1] - charColumns[0] + 1, h = charRows[1] - charRows[0] + 1;
  const uint8_t* item = (*pool)[static_cast<size_t>(k)].data();
  // An item of another size belongs to another character.
  if (w < 1 || h < 1 || Latin_PoolItemWidth(item) != w || Latin_PoolItemHeight(item) != h) return 0;
  const uint8_t* bits = Latin_PoolItemBits(item);
  const size_t packed = static_cast<size_t>((w + 7) / 8) * h;
  // The packed rows are followed by a component count and one byte a component: at 20 by 30 the
  // rows take 3 * 30 = 90 bytes, the count is bits[90] and the bytes start at bits[91].
  const int stored = bits[packed];
  const uint8_t* suspect = bits + packed + 1;
  if (stored > w + 2 || stored > 30 || (stored > 20 && w / stored < 5)) return 0;

  LatinPassState& st = run.pass;
  const int wordHeight = wordRows[1] - wordRows[0] + 1;
  LatinGlyphScope pub(run);
  ComponentSet& set = pub.set;
  if (!pub.Publish(bits, w, h, wordHeight / 4 + 1, wordRows[0] - charRows[0], wordRows[1] - charRows[0])) return 0;
  st.blockBox = {static_cast<int16_t>(charColumns[0]), static_cast<int16_t>(charRows[0]),
                 static_cast<int16_t>(charColumns[1]), static_cast<int16_t>(charRows[1])};

  // One cell of the whole glyph gathering every component's cut paths.
  CellPtr whole = NewCell();
  if (whole == nullptr) return 0;
  whole->box = {0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  const int built = Latin_Size(set.components);
  for (int i = 0; i < built; ++i) {
    const LatinComponent* comp = set.components[static_cast<size_t>(i)].get();
    LatinCell piece;
    LatinCell_Init(&piece);
    piece.box = comp->box;
    // The stored bytes can be matched to components only when both counts agree; otherwise every
    // component is searched and suspect is not read. A non-zero byte turns the search off.
    const bool searchCuts = built != stored || suspect[i] == 0;
    const bool ok = LatinCell_ClearBitmap(&piece, nullptr) != 0 && LatinCell_PaintFromPiece(run, &piece, comp) != 0 &&
                    LatinCell_SegmentTouching(run, &piece, searchCuts ? 1 : 0) != 0 &&
                    LatinCell_JoinCutPaths(run, whole.get(), &piece) != 0;
    LatinCell_Release(&piece);
    if (!ok) return 0;
  }
  if (whole->cutPaths == nullptr || LatinCell_ClearBitmap(whole.get(), nullptr) == 0) return 0;
  for (int i = 0; i < built; ++i)
    LatinCell_CopyFromPiece(run, whole.get(), set.components[static_cast<size_t>(i)].get());
  whole->firstInkRow = 0;
  whole->lastInkRow = static_cast<int16_t>(h - 1);

  // Reference height: the word's, or the guide lines' when smaller.
  int H = wordHeight;
  const LatinZoneGuess& m = run.lineMetrics;
  if (m.seen != 0) {
    const int tall = m.baseLine != -2 && m.upperLine != -2 ? m.baseLine - m.upperLine + 1 : 0;
    const int x = m.baseLine != -2 && m.meanLine != -2 ? 3 * (m.baseLine - m.meanLine + 1) / 2 : 0;
    const int R = std::max(tall, x);
    if (R != 0 && R < wordHeight) H = R;
  }
  const int q = H / 4;
  LatinCell* cell = whole.get();
  // The dash test comes first because a small flat mark can pass both: 8 wide by 4 high gives 80
  // >= 72 and would otherwise become a dot or comma.
  if (built == 1 && Height(cell) <= std::max(q, 6) && 10 * Width(cell) >= 18 * Height(cell)) {
    Mark(cell, '-', 2);
  } else if (built == 1 && Width(cell) <= std::max(q, 8) && Height(cell) <= std::max(q, 8)) {
    LatinCell_FindInkRows(cell);
    Mark(cell, DotOrComma(cell), 2);
  } else {
    LatinCell_Recognise(run, cell, 1, 1);
    if (stored == 1 && st.runningCutCount == 0 && cell->candidateCount == 0) LatinCell_Recognise(run, cell, 0, 1);
  }
  LatinCell_FindInkRows(cell);
  // A small cell in class 1 of Latin_PunctPosition, or without candidates, is settled by its ink:
  // with q at 7, ink 7 wide and 4 high is a dash, 6 wide and 4 high a dot or comma.
  if ((Latin_ClassOf(Latin_PunctPosition, First(cell)) == 1 || cell->candidateCount == 0) &&
      Width(cell) <= std::max(q, 6) && InkHeight(cell) <= std::max(q, 6))
    Mark(cell, Width(cell) > InkHeight(cell) + 2 ? '-' : DotOrComma(cell), 2);

  const int asides = Latin_Size(set.asides), inkH = std::max(1, InkHeight(cell));
  const int cuts = cell->cutPaths != nullptr ? static_cast<int>(cell->cutPaths->size()) : 0;
  const bool keep = asides == 0 && ((st.runningCutCount == 0 && stored == 1 && cell->candidateCount > 0) ||
                                    (stored > 1 && ReadsWell(cell)));
  // A glyph in too many bits is not split: at w = 40 and ink 20 high, more than 4 asides together
  // with more than 50 cuts give a single '~'.
  if (keep || (asides > 2 * w / inkH && cuts > std::max(4 * w / inkH, 50))) {
    if (!keep || cell->candidateCount == 0) Mark(cell, '~', 200);
    if (keep && stored > 1) cell->attributes[0] |= 0x40;
    if (keep) Latin_CellLineMetrics(run, cell);
    pub.cells.push_back(std::move(whole));
  } else if (Latin_SplitTouchingCell(run, cell, &pub.cells) == 0) {
    // The splitter took back what it made: the glyph is read whole.
    LatinCell_Recognise(run, cell, 1, 0);
    pub.cells.push_back(std::move(whole));
  }

  // Marks by their height and place in the word.
  for (const LatinCellPtr& owned : pub.cells) {
    LatinCell* c = owned.get();
    const uint16_t code = First(c);
    if (code != '.' && code != kApostrophe && code != kGrave) continue;
    if (c->firstInkRow < 0) LatinCell_FindInkRows(c);
    const int ih = InkHeight(c);
    if (2 * ih < H) {
      // In a word on rows 100 to 139 the limit is 100 + 39 / 4 = 109: ink starting at row 108 is
      // an apostrophe, at 109 a full stop, or a comma when it is, say, 8 high and 5 wide.
      const int inkTop = charRows[0] + c->box.top + c->firstInkRow;
      if (inkTop < wordRows[0] + (wordHeight - 1) / 4)
        c->codes[0] = kApostrophe;
      else
        c->codes[0] = ih > 6 && ih > Width(c) + 2 ? ',' : '.';
    } else if (code == kGrave) {
      c->codes[0] = '.';
    }
  }
  LatinWords words(1);
  // words only borrows the cells; pub keeps them alive during the conversion.
  for (const LatinCellPtr& c : pub.cells) words[0].push_back(c.get());
  return Latin_CellsToChars(run, words, charsOut);
}
