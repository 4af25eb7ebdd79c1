/*
 * Decides whether the splitter's chosen reading, table[k], is challenged by another reading of a
 * different width. The narrower entries before k and the wider ones after it are scanned
 * separately for the lowest-scoring serious competitor, and a strong enough one sets the matching
 * bit in the chosen cell's attributes. Bits are only ever added, and the other entries are just
 * read.
 */
#include "reseg/DoubtMarks.h"

#include <algorithm>

#include "LetterClasses.h"
#include "PassState.h"

namespace {

uint16_t First(const LatinCell* c) { return c->codes[0]; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
bool Ligature(uint16_t c) { return c >= 20 && c <= 25; }

// A stroke tall enough to stand for a letter of its own.
bool TallStroke(LatinRunContext& run, const LatinCell* wide, const LatinCell* j) {
  const LatinZoneGuess& g = run.lineMetrics;
  const int h = InkHeight(j);
  if (g.meanLine != -2 && g.baseLine != -2 && 4 * h < 5 * (g.baseLine - g.meanLine + 1)) return false;
  if (g.upperLine != -2 && g.baseLine != -2 && 4 * h < 3 * (g.baseLine - g.upperLine + 1)) return false;
  return 3 * (j->firstInkRow - wide->firstInkRow) <= h;
}

}  // namespace

void Latin_MarkDoubt(LatinRunContext& run, LatinCell* wideCell, LatinCell* table, int count, int k) {
  if (table == nullptr || k < 0 || k >= count) return;
  LatinCell& R = table[k];
  const uint16_t rc = First(&R);
  if (rc == 'i' && R.hasMarks != 0 && R.score < 100) return;
  // A tenth of the smaller side, rounded: 24 gives 2, 25 gives 3.
  const int h = InkHeight(&R), w = Width(&R), m = std::min(w, h), apart = (m + 5) / 10;

  const LatinCell* chosen = nullptr;
  int best = 10000;
  bool sawN = false;
  for (int j = 0; j < k; ++j) {
    const LatinCell& J = table[j];
    if (J.candidateCount <= 0) continue;
    const uint16_t jc = First(&J);
    const bool dash = (jc == '-' || jc == '_') && (R.attributes[0] & 4) == 0 && 2 * Width(&J) < h &&
                      (8 * std::abs(J.firstInkRow - R.firstInkRow) <= h || 8 * std::abs(J.lastInkRow - R.lastInkRow) <= h);
    if (dash) continue;
    if ((rc == 'H' && Latin_FamilyOf(run, jc) == 'l') || (rc == '"' && jc == '\'')) continue;
    if (jc == 'n') sawN = true;
    // Lower scores are better, and on a tie the later entry wins.
    const bool competes = (Latin_FamilyOf(run, jc) != 'l' || TallStroke(run, wideCell, &J)) && rc != 20 && rc != 21 &&
                          rc != 22 && rc != 25 && jc != rc && J.score <= best;
    if (competes && J.box.left - R.box.left > apart) {
      chosen = &J;
      best = J.score;
    }
  }
  if (chosen != nullptr) {
    const int s = chosen->score, d0 = chosen->distances[0];
    // With s = 150 and d0 = 120 a chosen score of 90 stays undoubted; s = 80 raises doubt whatever
    // the chosen score.
    if (!(s > 99 && (s == 200 || d0 > 99) && R.score <= s)) R.attributes[0] |= kDoubtNarrower;
  } else if (rc == 'm' && !sawN) {
    // An 'm' is doubted even without a competitor when no narrower reading was an 'n'.
    R.attributes[0] |= kDoubtNarrower;
  }

  chosen = nullptr;
  best = 10000;
  for (int j = k + 1; j < count; ++j) {
    const LatinCell& J = table[j];
    if (J.candidateCount <= 0) continue;
    const uint16_t jc = First(&J);
    if (Ligature(jc) || (jc == 'm' && !(rc == 'n' || 3 * w < Width(&J))) || J.score > best || jc == rc) continue;
    if (R.box.left - J.box.left > apart) {
      chosen = &J;
      best = J.score;
    }
  }
  if (chosen != nullptr) {
    const int s = chosen->score, d0 = chosen->distances[0];
    // The same condition as for the narrower side, written without the negation.
    if (s < 100 || (s != 200 && d0 < 100) || s < R.score) R.attributes[0] |= kDoubtWider;
  }
}
