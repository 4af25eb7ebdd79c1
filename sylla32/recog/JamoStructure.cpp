/*
 * Adjusts candidate distances by fixed amounts, according to whether the strokes a class should
 * show can be measured in the glyph. RescoreByJamoStructure looks up the keys of each class and
 * runs the checks those keys select; many count rising edges in the row or column profiles, while
 * the bar-based ones find a long horizontal run and follow ink up or down from it. The bar-based
 * checks read the bitmap through ctx->jamoRecord, which is set just for the duration of the
 * re-scoring, so they can't run outside it. The lists are not re-sorted here.
 */
#include "recog/JamoStructure.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "recog/ComponentLabels.h"
#include "recog/SyllableKeyTables.h"

namespace sylla32 {
namespace {

struct Keys {
  int I, V, T, K;
};

// Indexes the key tables directly, so cls must lie in 0..kSyllableCount - 1;
// RescoreByJamoStructure filters its candidates before calling.
Keys KeysOf(int cls) {
  return {kSyllableKeys.initialKey[cls], kSyllableKeys.vowelKey[cls], kSyllableKeys.thirdKey[cls],
          kSyllableKeys.keyCount[cls]};
}

bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// One profile of the 32 x 32 glyph (taken by reference so that its bounds
// are known to the sanitizers).
using Profile = int32_t[32];

// Rising edges of P at threshold t over rows lo..hi (lo >= 1); last gets the
// row of the last one.
int RisingEdges(const Profile& P, int lo, int hi, int t, int* last = nullptr) {
  // A run already at t in row lo - 1 is no edge until it has dropped below t. With t = 8 the
  // values 3, 9, 9, 2, 8 give two edges, and last gets the row of the final 8. Without an edge,
  // last keeps its old value.
  int n = 0;
  for (int r = lo; r <= hi; ++r)
    if (P[r] >= t && P[r - 1] < t) {
      ++n;
      if (last != nullptr) *last = r;
    }
  return n;
}

const GlyphProfiles& Prof(const WorkContext* ctx) { return ctx->profiles; }

// The first row in 12..22 whose leftmost run spans 29 columns, or -1.
int BarRow(const WorkContext* ctx) {
  for (int r = 12; r <= 22; ++r)
    if (Prof(ctx).RowLeftRun[r] >= 29) return r;
  return -1;
}

// Ink run of column c through bar row b, going up (dir -1) or down (+1).
int StrokeRun(const WorkContext* ctx, int b, int c, int dir) {
  const auto& g = ctx->jamoRecord->glyph32;
  int n = 0;
  // Row b itself counts, so the bar's own thickness on that side is part of the result. Only the
  // row is bounds-checked; c must be 0..31.
  for (int r = b; r >= 0 && r <= 31 && g[r][c] != 0; r += dir) ++n;
  return n;
}

// Columns c in lo..hi where the stroke run reaches t and that of c - 1 does
// not; column lo - 1 counts as 0 when it lies before the measured columns.
int StrokeStarts(const WorkContext* ctx, int b, int dir, int first, int lo, int hi, int t) {
  int n = 0;
  for (int c = lo; c <= hi; ++c) {
    // Comparing with the column before counts a thick stroke once: runs of 2, 6, 7, 3, 6 with t =
    // 6 give two starts.
    const int prev = c - 1 < first ? 0 : StrokeRun(ctx, b, c - 1, dir);
    if (StrokeRun(ctx, b, c, dir) >= t && prev < t) ++n;
  }
  return n;
}

}  // namespace

int CheckVowelEo(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  int lo = 0, hi = 0;
  // The key count and the V and T keys choose the row window. Outside the two-key case, a class
  // with 'j' in neither V nor T has nothing to measure and passes.
  if (k.K == 2) {
    lo = 12, hi = 21;
  } else if (k.V != 'j') {
    if (k.T != 'j') return 1;
    if (k.K == 3)
      lo = 12, hi = 21;
    else
      lo = 4, hi = 15;
  } else {
    lo = 6, hi = k.K == 3 && k.T == 's' ? 18 : 15;
  }
  const Profile& P = Prof(ctx).RowRightRun;
  int e = 0;
  const int n = RisingEdges(P, lo, hi, 8, &e);
  // Moves e from the edge to the lower rows of the same stroke, two at most, so that the final
  // test looks at where the stroke reaches. An edge at row 7 passes if rows 8 and 9 also hold 8 or
  // more (e = 9), and fails if row 8 doesn't (e = 7).
  if (n >= 1 && P[e + 1] >= 8) {
    const int found = e;
    ++e;
    if (P[found + 2] >= 8) ++e;
  }
  return n == 1 && e >= 9 ? 1 : 0;
}

int CheckVowelYeo(int cls, const WorkContext* ctx) {
  const bool two = KeysOf(cls).K == 2;
  // Two or more edges pass, whereas CheckVowelYae uses the same threshold but insists on exactly
  // two.
  return RisingEdges(Prof(ctx).RowRightRun, two ? 12 : 4, two ? 21 : 18, 8) >= 2 ? 1 : 0;
}

int CheckVowelYae(int cls, const WorkContext* ctx) {
  const bool two = KeysOf(cls).K == 2;
  return RisingEdges(Prof(ctx).RowRightRun, two ? 12 : 4, two ? 21 : 16, 8) == 2 ? 1 : 0;
}

int CheckVowelAe(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  const bool low = k.K == 2 || (k.K == 3 && k.T == 'o');
  return RisingEdges(Prof(ctx).RowRightRun, low ? 12 : 4, low ? 21 : 16, 8) == 1 ? 1 : 0;
}

int CheckConsonantDigeut(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  if (k.I != 'e') return 1;
  const bool tall = k.K == 2 && OneOf(cls, {432, 450, 459, 460, 474, 483, 549});
  const int lo = tall ? 5 : 0;
  int hi = tall ? 24 : 18;
  const GlyphProfiles& p = Prof(ctx);
  // Cuts the window at the first row from 10 on that starts 10 or more columns in, so that strokes
  // further down aren't counted. A margin of 12 first met at row 14 makes the window end at 14.
  for (int r = 10; r < hi; ++r)
    if (p.RowLeftMargin[r] >= 10) {
      hi = r;
      break;
    }
  if (lo > hi) return 0;
  int n = 0;
  for (int r = lo; r <= hi; ++r)
    if (p.RowLeftRun[r] >= 10 && (r == 0 || p.RowLeftRun[r - 1] < 10)) ++n;
  return n == 2 ? 1 : 0;
}

int CheckConsonantTieut(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  if (k.I != 'x') return 1;
  const bool tall = k.K == 2 && OneOf(cls, {1997, 2007, 2016, 2018, 2028, 2036, 2039, 2095});
  const GlyphProfiles& p = Prof(ctx);
  int n = 0;
  for (int r = tall ? 4 : 2; r <= (tall ? 29 : 18); ++r) {
    // A wide margin ends the scan only after a stroke has been counted, so indented or blank rows
    // above the first stroke don't stop it early.
    if (p.RowLeftMargin[r] > 10 && n >= 1) break;
    if (p.RowLeftRun[r] >= 10 && p.RowLeftRun[r - 1] < 10) ++n;
  }
  return n == 3 ? 1 : 0;
}

int CheckFinalTieut(int cls, const WorkContext* ctx) {
  if (KeysOf(cls).T != 'x') return 1;
  const GlyphProfiles& p = Prof(ctx);
  int n = 0;
  for (int c = 2; c <= 18; ++c)
    if (p.ColBottomMargin[c] < 8 && p.ColBottomRun[c] >= 10 && p.ColBottomRun[c - 1] < 10) ++n;
  return n == 1 ? 1 : 0;
}

int CheckVowelI(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  if (k.I == 'x' || k.I == 'e' || (k.I == 'f' && k.V == 'l') || cls == 1498) return 1;
  const bool low = (k.K == 2 && k.V == 'l') || (k.K == 3 && k.T == 'l');
  const Profile& P = Prof(ctx).RowRightRun;
  // Looks for a wide run that ends: 10 or more in row r and less in the next. A run still wide in
  // the row after the window is not a fall and passes.
  for (int r = low ? 5 : 4; r <= (low ? 19 : 16); ++r)
    if (P[r] >= 10 && P[r + 1] < 10) return 0;
  return 1;
}

int CheckVowelE(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  const bool low = (k.K == 2 && k.V == 'p') || (k.K == 3 && k.T == 'p');
  return RisingEdges(Prof(ctx).RowRightRun2, low ? 8 : 5, low ? 24 : 16, 10) == 1 ? 1 : 0;
}

int CheckVowelYe(int cls, const WorkContext* ctx) {
  const bool two = KeysOf(cls).K == 2;
  const int lo = two ? 8 : 5, hi = two ? 24 : 16;
  if (RisingEdges(Prof(ctx).RowRightRun2, lo, hi, 10) != 2) return 0;
  const Profile& P = Prof(ctx).RowRightRun;
  for (int r = lo; r <= hi; ++r)
    if (P[r] >= 11 && P[r - 1] < 9) return 0;
  return 1;
}

int CheckVowelO(int, WorkContext* ctx) {
  // Labelling overwrites glyph64 in place. This touches only the copy held by
  // RescoreByJamoStructure, and nonzero values left from an earlier candidate are turned back to
  // 255 first.
  const int found = LabelSmallComponents(&ctx->jamoRecord->glyph64[0][0], ctx->jamoComponents, 64, 64);
  // A first component nearly as wide as the 64-column glyph and at most 10 high is a bar standing
  // apart, with no stroke joined to it.
  if (found > 0 && ctx->jamoComponents[0].width >= 58 && ctx->jamoComponents[0].height <= 10) return 0;
  const int r = BarRow(ctx);
  if (r < 0) return 0;
  const Profile& L = Prof(ctx).RowLeftRun;
  // Steps to the lower bar row if its run is no shorter, so the 6 rows asked for below include
  // both. Runs of 29 at row 15 and 30 at row 16 give b = 16.
  const int b = L[r + 1] >= L[r] ? r + 1 : r;
  return StrokeStarts(ctx, b, -1, 2, 2, 29, 6) == 1 ? 1 : 0;
}

int CheckVowelYo(int, const WorkContext* ctx) {
  const int b = BarRow(ctx);
  if (b < 0) return 0;
  return StrokeStarts(ctx, b, -1, 2, 2, 29, 5) >= 2 ? 1 : 0;
}

int CheckVowelU(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  if (k.K != 3 || OneOf(k.T, {'p', 'l', 'j'})) return 1;
  int b = BarRow(ctx);
  if (b < 0) return 0;
  const Profile& L = Prof(ctx).RowLeftRun;
  // Moves down through at most two more bar rows so that bar thickness isn't taken for a downward
  // stroke. With equal runs in rows 14..16, b becomes 16 and a column without a stroke measures 1
  // instead of 3.
  for (int i = 0; i < 2 && L[b + 1] >= L[b]; ++i) ++b;
  return StrokeStarts(ctx, b, +1, 10, 10, 25, 5) == 1 ? 1 : 0;
}

int CheckVowelYu(int cls, const WorkContext* ctx) {
  const Keys k = KeysOf(cls);
  if (k.K != 3 || OneOf(k.T, {'p', 'l', 'j'})) return 1;
  const int b = BarRow(ctx);
  if (b < 0) return 0;
  return StrokeStarts(ctx, b, +1, 10, 10, 27, 7) >= 2 ? 1 : 0;
}

int LabelSmallComponents(uint8_t* image, ComponentRecord* components, int width, int height) {
  const size_t size = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < size; ++i)
    if (image[i] != 0) image[i] = 255;
  const LabelImage li{image, width, width, height};
  int n = 0, sx = 0, sy = 0;
  // Labels start at 1 and so stay distinct from the 255 of untouched ink. The count is tested
  // first: components needs room for kMaxSmallComponents entries, and further components are left
  // unlabelled.
  while (n < kMaxSmallComponents && FindComponentSeed(li, &sx, &sy)) {
    components[n] = GrowComponentLabel(li, n + 1, sx, sy, true, height - 2);
    ++n;
  }
  return n;
}

void RescoreByJamoStructure(int32_t* classes, int32_t* distances, GlyphFeatureRecord record, WorkContext* ctx) {
  // Points at the by-value parameter, so it is valid only until this function returns and is
  // cleared at the end.
  ctx->jamoRecord = &record;
  for (int i = 0; i < 5 && classes[i] != -1; ++i) {
    const int cls = classes[i];
    if (cls < 0 || cls >= kSyllableCount) continue;
    const Keys k = KeysOf(cls);
    int32_t& d = distances[i];
    auto either = [&](int key) { return k.V == key || k.T == key; };
    // Penalties add up: a class with V 'j' and T 'p' that fails both checks rises by 28.
    if (either('j') && !CheckVowelEo(cls, ctx)) d += 14;
    if (either('u') && !CheckVowelYeo(cls, ctx)) d += 14;
    if (either('o') && !CheckVowelAe(cls, ctx)) d += 14;
    if ((k.I == 'e' || k.T == 'e') && !CheckConsonantDigeut(cls, ctx)) d += 14;
    if (k.I == 'x' && !CheckConsonantTieut(cls, ctx)) d += 14;
    if (k.T == 'x' && k.K == 3) d += CheckFinalTieut(cls, ctx) ? -7 : 7;
    if (either('l') && !CheckVowelI(cls, ctx)) d += 7;
    if (either('p') && !CheckVowelE(cls, ctx)) d += 14;
    if (k.V == 'P' && !CheckVowelYe(cls, ctx)) d += 14;
    if (k.V == 'h' && k.K == 3 && !OneOf(k.T, {'O', 'o', 'P', 'p', 'j', 'k', 'u', 'i', 'l'}) && !CheckVowelO(cls, ctx))
      d += 14;
    if (k.V == 'y' && k.K == 3 && !CheckVowelYo(cls, ctx)) d += 14;
    // A class that CheckVowelU passes without measuring also gets the bonus, so distance 90 with T
    // 'l' becomes 88.
    if (k.V == 'n' && k.K == 3) d += CheckVowelU(cls, ctx) ? -2 : 14;
    if (k.V == 'b' && k.K == 3 && !CheckVowelYu(cls, ctx)) d += 14;
    if (k.V == 'O' && !CheckVowelYae(cls, ctx)) d += 14;
  }
  ctx->jamoRecord = nullptr;
}

}  // namespace sylla32
