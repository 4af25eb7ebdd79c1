/*
 * Corrects the first distance of a classified span by its box measured against the reference size
 * Z; lower is better. Tests on the box pick one of four branches, and the last hands the code to
 * an ordered list of shape rules in which the first match returns. Since a branch may replace the
 * code, the rewrites by position run last, on the code it settled. The stored distances stay as
 * they were.
 */
#include "recog/SymbolScore.h"

#include <algorithm>
#include <initializer_list>

#include "recog/ClassCodes.h"

namespace sylla32 {
namespace {

bool In(int c, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), c) != set.end(); }

bool AmongFirst(const GlyphCandidates& cand, int cls, int n) {
  for (int k = 0; k < n; ++k)
    if (cand.code[k] == cls) return true;
  return false;
}

// The rules that apply when the box is neither tiny nor small across.
int ShapeScore(GlyphCandidates* cand, int& c, int d, int Z, int w, int h, int t, bool vertical) {
  if ((c == 7338 || c == 7339) && t < Z / 3 && h < Z / 2 && w < Z / 2) return d - 70;
  if (In(c, {7257, 7356, 7239, 7285, 7283, 7344, 7256, 7357, 7359}) && h < Z / 3) {
    // The first runner-up from 7336 to 7339 takes over with its own distance: 90 gives 60,
    // whatever the first distance was.
    for (int k = 1; k <= 7; ++k)
      if (cand->code[k] >= 7336 && cand->code[k] <= 7339) {
        c = cand->code[k];
        return cand->dist[k] - 30;
      }
    return d;
  }
  if (c >= kFirstUpper && c < kFirstLower) return d - 20;
  if (c >= kFirstDigit && c < kFirstUpper) return d - 60;
  if (c == 7354) return d - 20;
  if (c == 7355 && t > Z / 3) return d - 20;
  if (c == 7341 && h > Z / 2 && w < Z) return d - 30;
  if (In(c, {7329, 7345, 7344, 7383, 7241, 7341}) && w < Z && (c != 7341 || h <= Z / 2)) return d - 30;
  // Codes 51 and 1155 stand in this list and the next: a distance of 40 becomes 10 here, one of
  // 120 becomes 70 there.
  if (In(c, {1031, 51, 1155, 1603}) && d < 50) return 10;
  if (In(c, {159, 1547, 51, 1155, 773, 0, 1410, 1353}) && d >= 51 && d < 150) return d - 50;
  if (In(c, {7369, 7321, 7395})) return 2 * d;
  if ((c == 7311 || c == 7374) && t > Z - t) {
    c = 7302;
    return d;
  }
  if (c == 7310 && t > Z - t && vertical) {
    c = 7301;
    return d;
  }
  struct LookAlike {
    int from, to;
  };
  for (const LookAlike& l : {LookAlike{2344, 2210}, {1563, 1685}, {2342, 2208}, {159, 0}, {889, 773}})
    if (c == l.from) {
      // Only the second reading is replaced; the first code and the cost stay as they are.
      cand->code[1] = static_cast<uint16_t>(l.to);
      return d;
    }
  if (c == 4 && cand->aux[0] == 4) {
    cand->code[1] = 15;
    return d;
  }
  if (In(c, {2208, 2210, 1561})) return d - 30;
  return d;
}

}  // namespace

int AdjustSymbolScore(GlyphCandidates* cand, int Z, int left, int right, int top, int bottom, WorkContext* ctx) {
  int c = cand->code[0];
  const int d = cand->dist[0];
  const int w = right - left + 1, h = bottom - top + 1, t = top;
  int score = d;
  if (w <= 3 && h <= 3) {
    score = d + 20;
  } else if (w < 2 * (Z / 3) && AmongFirst(*cand, 7381, 3)) {
    c = 7381;
    score = d / 3;
  } else if (h < Z / 3 && (In(c, {7335, 7336, 7337, 7326, 7302, 7303, 7304, 7381, 7345, 7344, 7334, 7310}) ||
                           (c == 7300 && t > 2 * (Z / 3)))) {
    score = d - 30;
    if (c == 7310 && t > Z / 3) c = 7301;
  } else {
    score = ShapeScore(cand, c, d, Z, w, h, t, ctx != nullptr && ctx->modeLetter == 'V');
  }
  if (c == 7304 && t > 2 * (Z / 3)) c = 7303;
  else if (c == 7302 && t < Z / 3) c = 7312;
  else if (c == 7336 && t > Z / 3) c = 7303;
  else if (c == 7337 && t > Z / 3) c = 7302;
  cand->code[0] = static_cast<uint16_t>(c);
  // A distance of 20 less 30 comes back as 10, not -10.
  return score < 0 ? 10 : score;
}

}  // namespace sylla32
