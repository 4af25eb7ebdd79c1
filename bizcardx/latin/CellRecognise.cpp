/*
 * Turns one cell's bitmap into a ranked candidate list and a score. LatinCell_Recognise calls
 * LatinCell_Classify, which packs the ink rows to one bit per pixel, asks the classify cache
 * before the classifier, lets the shape and position rules clear keep flags, then closes the gaps
 * and applies the letter tests. The score comes from how the best distance compares with the
 * nearest rival of another family. Codes, distances and attributes are parallel arrays, so an
 * entry has to move in all three.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "CandidateRules.h"
#include "CellBitmap.h"
#include "CellRecognition.h"
#include "CellResults.h"
#include "Classifier.h"
#include "ClassifyCache.h"
#include "Dictionaries.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "ShapeTests.h"

namespace {

constexpr int kFinnish = 102, kFrench = 103, kSpanish = 105, kItalian = 106, kSwedish = 107, kPortuguese = 111;
constexpr int kMaxPackedBytes = 16000;
constexpr int64_t kScoreLimit = 32767;

uint16_t Fam(LatinRunContext& run, uint16_t c) { return Latin_FamilyOf(run, c); }
bool Composite(uint16_t c) { return c < 20 || (c >= 26 && c <= 30); }
bool Loaded(int code) { return latinLangLoaded[code] != 0; }

void ReplaceAll(LatinCell* cell, uint16_t from, uint16_t to) {
  for (int i = 0; i < cell->candidateCount; ++i)
    if (cell->codes[i] == from) cell->codes[i] = to;
}

// Exactly one component listed, at the front of the membership array.
bool OneMember(const LatinCell* cell) {
  // A -1 ends the list early, so a longer array still counts as one member when its second entry
  // is -1.
  return !cell->membership.empty() && cell->membership[0] != -1 &&
         (cell->membership.size() == 1 || cell->membership[1] == -1);
}

// C9.1 and C9.2: the rescue of dropped candidates and the packing of the
// kept ones to the front.
void Compact(LatinRunContext& run, LatinCell* cell, LatinCandidateRules& r) {
  // When a slanted 'l' in front was dropped and the first kept candidate is 'z' or 't', every kept
  // distance grows by the gap between the two. With 'l' at 40 and 't' at 70 the shift is 30 and
  // 't' ends at 100.
  int64_t shift = 0;
  if (r.count > 0 && r.keep[0] == 0 && cell->codes[0] == 'l' && (cell->attributes[0] & 1) != 0) {
    for (int j = 1; j < r.count; ++j)
      if (r.keep[j] != 0) {
        if (cell->codes[j] == 'z' || cell->codes[j] == 't')
          shift = static_cast<int64_t>(cell->distances[j]) - cell->distances[0];
        break;
      }
  }
  // The rescue tests the flags as the rules left them, so a rescued candidate cannot rescue
  // another in its turn.
  uint8_t originally[10];
  std::copy_n(r.keep, 10, originally);
  for (int i = 0; i < r.count; ++i) {
    if (originally[i] != 0) continue;
    for (int j = 0; j < i; ++j)
      if (originally[j] != 0 && Fam(run, cell->codes[j]) == Fam(run, cell->codes[i]) &&
          Latin_SameShape(run, cell->codes[j], cell->codes[i]) != 0) {
        // The dropped candidate returns under the code of the kept one before it but with its own
        // distance, so the list may now hold the same code twice.
        cell->codes[i] = cell->codes[j];
        r.keep[i] = 1;
        break;
      }
  }
  int n = 0;
  // n never passes i, so packing in place reads each entry before it is overwritten.
  for (int i = 0; i < r.count; ++i) {
    if (r.keep[i] == 0) continue;
    cell->codes[n] = cell->codes[i];
    cell->distances[n] = static_cast<uint16_t>(std::clamp<int64_t>(cell->distances[i] + shift, 0, 65535));
    cell->attributes[n] = cell->attributes[i];
    ++n;
  }
  cell->candidateCount = static_cast<int16_t>(n);
}

// C9.4: the letter tests on the first code.
void LetterTests(LatinCell* cell) {
  // The tests form one chain on the first code, so at most one of them changes the cell. The
  // accent tests also need a language that uses the letter to be loaded.
  if (cell->candidateCount <= 0) return;
  const uint16_t c0 = cell->codes[0];
  if ((c0 == 'l' || c0 == '1' || c0 == 'I') && (cell->attributes[0] & 1) == 0) {
    const int decided = LatinCell_DecideIl1(cell);
    if (cell->candidateCount > 0) {
      if (decided == 1) cell->codes[0] = 'I';
      if (decided == 2) cell->codes[0] = 'l';
      if (decided == 3) cell->codes[0] = '1';
    }
  } else if (c0 == 0xE5 && (Loaded(kFinnish) || Loaded(kSwedish)) && LatinCell_HasTwoDotsAbove(cell)) {
    ReplaceAll(cell, 0xE5, 0xE4);
  } else if ((c0 == 0xEC || c0 == 0xCC || c0 == 0xED || c0 == 0xCD) &&
             (Loaded(kItalian) || Loaded(kPortuguese) || Loaded(kSpanish)) && LatinCell_TopMarkIsUpright(cell)) {
    // The accented codes give way to the first candidate after the front one that is below 128, or
    // to 'i' when there is none. A list of 0xED, 'l', 'i' becomes 'l', 'l', 'i'.
    uint16_t plain = 'i';
    for (int i = 1; i < cell->candidateCount; ++i)
      if (cell->codes[i] < 128) {
        plain = cell->codes[i];
        break;
      }
    for (uint16_t accented : {0xEC, 0xCC, 0xED, 0xCD}) ReplaceAll(cell, accented, plain);
  } else if (c0 == 0xE0 && Loaded(kSwedish) && LatinCell_HasRingAbove(cell)) {
    ReplaceAll(cell, 0xE0, 0xE5);
  } else if (c0 == 0xE2 && Loaded(kPortuguese) && LatinCell_ClassifyAccent(cell) == 5) {
    ReplaceAll(cell, 0xE2, 0xE3);
  } else if ((c0 == 0xEA || c0 == 0xEB) && Loaded(kFrench) && LatinCell_ClassifyAccent(cell) == 4) {
    ReplaceAll(cell, 0xEA, 0xE9);
    ReplaceAll(cell, 0xEB, 0xE9);
  }
}

// The families that slanted or composite readings share for one call, put
// back on every way out.
class FamilyPatch {
 public:
  explicit FamilyPatch(LatinRunContext& run) : run_(run) {
    // All five entries are saved whether or not a patch follows, so the destructor needs no record
    // of what was changed.
    for (int i = 0; i < 5; ++i) saved_[i] = run_.shapeFamily[kCodes[i]];
  }
  ~FamilyPatch() {
    for (int i = 0; i < 5; ++i) run_.shapeFamily[kCodes[i]] = saved_[i];
  }
  // A copy would write the saved families back when it died, while the original still relied on
  // the patched ones.
  FamilyPatch(const FamilyPatch&) = delete;
  FamilyPatch& operator=(const FamilyPatch&) = delete;

  void Slanted() {
    run_.shapeFamily['"'] = 'u';
    run_.shapeFamily['n'] = 'u';
    run_.shapeFamily['j'] = 'i';
    run_.shapeFamily['k'] = run_.shapeFamily['h'];
  }
  void CompositeFirst() { run_.shapeFamily['d'] = run_.shapeFamily[0]; }

 private:
  LatinRunContext& run_;
  static constexpr uint8_t kCodes[5] = {'"', 'n', 'j', 'k', 'd'};
  uint8_t saved_[5];
};

int StoreScore(LatinCell* cell, int64_t score) {
  // The cap keeps the narrowing from turning a large score negative: 40000 is stored as 32767.
  cell->score = static_cast<int16_t>(std::min(score, kScoreLimit));
  return cell->score;
}

}  // namespace

int LatinCell_Classify(LatinRunContext& run, LatinCell* cell, int fullHeight, int positionRules) {
  LatinPassState& s = run.pass;
  // C1.
  cell->candidateCount = 0;
  // An early return leaves a count of 0 and '~' in front, so no candidate of a former call
  // survives a refusal.
  cell->codes[0] = '~';
  cell->codes[9] = 0;
  const int W = cell->box.right - cell->box.left + 1;
  // The packing below steps through the bitmap by W, so the stored row width has to equal the box
  // width.
  if (cell->bitmap == nullptr || W < 1 || cell->rowWidth != W) return -1;
  int inkH = LatinCell_FindInkRows(cell);
  const int wordH = s.wordBottomRow - s.wordTopRow;
  // A box too wide for its height is refused when its ink is over a third of the word height. With
  // word height 20, ink 10 and a box of 10 rows, widths from 23 up are refused. The second limit
  // bounds the packed size, (W + 7) / 8 bytes for each ink row.
  if ((wordH < 3 * inkH && 2 * (cell->box.bottom - cell->box.top) + 4 < W && wordH > 7) ||
      (W + 7) / 8 * inkH > kMaxPackedBytes)
    return -1;
  // C2. Nothing left to pack when the last ink row is left out of a one-row cell.
  if (fullHeight == 0) --inkH;
  if (inkH < 1) return -1;
  int ink = 0;
  // Without the run's packing buffer the rows go to one of the call's own.
  std::vector<uint8_t> temporary;
  uint8_t* target = s.packingBuffer;
  if (target == nullptr) {
    temporary.resize(static_cast<size_t>((W + 7) / 8) * static_cast<size_t>(inkH));
    target = temporary.data();
  }
  uint8_t* packed = Latin_ConvertBitmapDepth(8, target, inkH,
                                             cell->bitmap + static_cast<ptrdiff_t>(cell->firstInkRow) * W, W, &ink);
  if (packed == nullptr) return -1;

  // C3.
  const auto x = static_cast<int16_t>(cell->box.left + s.cellColumnOffset);
  const auto y = static_cast<int16_t>(cell->box.top + cell->firstInkRow + s.cellRowOffset);
  int32_t n = 0;
  // Nonzero is a miss. The classifier's result is stored before the rules below touch the arrays,
  // so a later hit brings back the raw candidates and the rules run again under the pass state of
  // that moment.
  if (Latin_ClassifyCacheLookup(run, x, y, static_cast<int16_t>(inkH), static_cast<int16_t>(W),
                                static_cast<uint32_t>(ink), cell->codes, cell->distances, cell->attributes,
                                cell->zoneBlock, &n) != 0) {
    n = Latin_DecodeClassString(run, packed, W, inkH, cell->codes, cell->distances, cell->attributes, cell->zoneBlock);
    Latin_ClassifyCacheStore(run, x, y, static_cast<int16_t>(inkH), static_cast<int16_t>(W), static_cast<uint32_t>(ink),
                             cell->codes, cell->distances, cell->attributes, cell->zoneBlock, n);
  }
  n = std::clamp(n, 0, 10);
  cell->candidateCount = static_cast<int16_t>(n);
  if (n == 0) return 0;

  // C4. Special shapes.
  const uint16_t first = cell->codes[0];
  if (first != ':' && first != ';' && first != '(' && first != ')' && first != '!') {
    // A thin stem with marks and a single component is taken as 'i' and skips all rules; W 3 with
    // 10 ink rows passes, since 9 < 10. The twin codes lead the scoring to its branch for two
    // candidates of one family.
    if (W < 5 && 3 * W < inkH && cell->hasMarks != 0 && OneMember(cell)) {
      cell->codes[0] = cell->codes[1] = 'i';
      cell->candidateCount = 2;
      cell->distances[0] = 10;
      return 2;
    }
    if (W < 4 && 3 * W < inkH && cell->hasMarks == 0) cell->codes[0] = 'l';
  }

  // C5 to C8.
  LatinCandidateRules rules{cell, n, {}, W, inkH, wordH, s.blockInkBottom - s.blockInkTop};
  std::fill_n(rules.keep, n, uint8_t{1});
  // The first digit is noted before the rules can drop it. It travels in codes[9], which is free
  // while fewer than ten candidates remain, and LatinCell_ToChars passes it on.
  uint16_t digitHint = 0;
  for (int i = 0; i < n; ++i)
    if (cell->codes[i] >= '0' && cell->codes[i] <= '9') {
      digitHint = cell->codes[i];
      break;
    }
  Latin_ApplyShapeRules(run, rules);
  Latin_ApplyPositionRules(run, rules, positionRules);

  // C9.
  Compact(run, cell, rules);
  if (cell->candidateCount < 10) cell->codes[9] = digitHint;
  LetterTests(cell);
  return cell->candidateCount;
}

int LatinCell_Recognise(LatinRunContext& run, LatinCell* cell, int positionRules, int fullHeight) {
  // 1.
  cell->score = kLatinNotScored;
  if (cell->firstInkRow == -1) LatinCell_FindInkRows(cell);
  if (LatinCell_Classify(run, cell, fullHeight, positionRules) < 1 || cell->candidateCount == 0) {
    cell->candidateCount = 0;
    return kLatinNotScored;
  }
  uint16_t* d = cell->distances;
  const uint16_t* codes = cell->codes;
  // 2.
  if (run.pass.resegmenting != 0) return StoreScore(cell, d[0] / 2);
  // 3.
  const int64_t d0 = d[0];
  const int n = cell->candidateCount;
  const uint16_t c0 = codes[0], c1 = n > 1 ? codes[1] : 0;
  int64_t score = kLatinNotScored;
  FamilyPatch patch(run);
  if (n > 1) {
    // 4.
    int slanted = 0;
    bool firstSlanted = false;
    for (int i = 0; i < n; ++i)
      if ((cell->attributes[i] & 1) != 0) {
        ++slanted;
        firstSlanted = firstSlanted || codes[i] == c0;
      }
    // The patch needs more than half of the candidates slanted, one of them with the front code,
    // such as 3 of 5; the pass's slant flag is enough alone. It has to come before the family
    // comparisons that pick the rival.
    if ((2 * slanted > n && firstSlanted) || run.pass.slant != 0) patch.Slanted();
    if (Composite(c0)) patch.CompositeFirst();
    // 5.
    int64_t rival;
    // The rival is the first candidate of another family. If the whole list is one family, a rival
    // 10 beyond the last distance is assumed.
    const uint16_t f0 = Fam(run, c0);
    if (Fam(run, codes[1]) != f0) {
      rival = d[1];
    } else if (n == 2) {
      score = (d0 + d[1]) / 4;
      rival = static_cast<int64_t>(d[n - 1]) + 10;
    } else if (Fam(run, codes[2]) != f0) {
      rival = d[2];
    } else {
      int i = 3;
      while (i < n && Fam(run, codes[i]) == f0) ++i;
      const bool mark = Latin_ClassOf(Latin_PunctPosition, c0) != 0;
      if (i < std::min(n, 6)) {
        if (mark) d[0] = static_cast<uint16_t>(d[0] / 2);
        rival = d[i];
      } else {
        // Wide agreement halves the best distance, except for a poor 'w', and gives a score of its
        // own. Three agreeing candidates at 80, 90 and 100 store 40 and score (40 + 90 + 100) / 12
        // = 19.
        if (!(c0 == 'w' && d0 >= 300)) d[0] = static_cast<uint16_t>(d[0] / 2);
        score = (static_cast<int64_t>(d[0]) + d[1] + d[2]) / 12;
        rival = i < n ? d[i] : static_cast<int64_t>(d[n - 1]) + 10;
      }
    }
    // 6.
    rival = std::clamp<int64_t>(rival, 50, 300);
    // The squared ratio in percent, with d0 as it was before any halving: 60 against a rival at
    // 120 gives 25. The clamp keeps the divisor above zero and a very near rival from inflating
    // the score; 60 against 20 is measured against 50 and gives 144.
    score = std::min(score, d0 * d0 * 100 / (rival * rival));
  } else {
    score = d0;
  }
  // 7.
  const int64_t dNow = d[0];
  if (dNow > 100 && c0 == 'm' && c1 != 'M') score += (dNow - 100) / 2;
  if (dNow > 300)
    score = std::max<int64_t>(score, 150);
  else if (dNow > 150)
    score += (dNow - 150) / 2;
  // 8.
  if (Fam(run, c0) == 'l' && (cell->attributes[0] & 1) != 0 && LatinCell_LacksFullColumn(cell) == 0)
    cell->attributes[0] &= static_cast<uint16_t>(~1u);
  if (c0 == 'n' && score > 40 && (cell->attributes[0] & 1) == 0 && LatinCell_HasLowerLeftFoot(cell) == 0)
    score = 200;
  // 9. The patches go with the guard.
  return StoreScore(cell, score);
}
