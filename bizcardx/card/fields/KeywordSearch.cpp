// Exact and approximate keyword search in a line's spaced text, and the
// hit lists the passes fill.
#include "fields/KeywordSearch.h"

#include <algorithm>
#include <new>

#include "bizcardx/Card50.h"

// A word is the stretch between two neighbouring gap entries, so hyphens and marks belong to it. A
// position on a gap is returned as a span of itself.
WordSpan Field_WordAt(const FieldLine& l, int p) {
  const int gaps = std::clamp<int>(l.gapCount, 0, kMaxGaps);
  for (int j = 0; j <= gaps; ++j)
    if (l.gapTable[j] < p && p < l.gapTable[j + 1]) return {l.gapTable[j] + 1, l.gapTable[j + 1] - 1};
  return {p, p};
}

// Turns the search's 1-based positions into an inclusive 0-based span. Backward results are
// negative and swap roles: in 20 codes, start -4 and end -8 give 12 to 16.
MatchSpan Field_MatchSpan(const ApproxResult& r, int spacedLength) {
  if (r.start < 0) return {spacedLength + r.end, spacedLength + r.start};
  return {r.start - 1, r.end - 1};
}

// Returns the position just behind the last exact occurrence. Not found and bad arguments are both
// negative, so callers test for >= 0.
int32_t Field_FindKeyword(const KeywordEntry* entry, const FieldLine* line) {
  if (entry == nullptr || line == nullptr) return kCardBadArgument;
  const int n = entry->length;
  const int L = Field_SpacedLength(*line);
  int W = L;
  if (entry->position == 'a') {
    W = entry->script == 'c' ? n + 1 : n < 4 ? n + 2 : n < 10 ? n + 3 : n < 16 ? n + 4 : n + 5;
    W = std::min(W, L);
  }
  int found = -1;
  for (int s = 0; s < W; ++s) {
    if (n > W - s) break;
    bool same = true;
    for (int j = 0; j < n && same; ++j) same = line->spacedText[s + j] == Field_EntryCode(*entry, j);
    if (same) found = s + n;
  }
  if (found < 0 || entry->script != 'e') return found;
  const int s = found - n;
  const int e = found - 1;
  if (s > 0 && Field_CodeIsLetter(line->spacedText[s - 1])) {
    const WordSpan w = Field_WordAt(*line, s);
    // An English find may start one letter into a longer word but no deeper, and below at most one
    // letter may follow it.
    if (s >= w.first + 2 || (s == w.first + 1 && s != w.last)) return -1;
  }
  if (e + 1 < L && Field_CodeIsLetter(line->spacedText[e + 1])) {
    const WordSpan w = Field_WordAt(*line, e);
    if (w.last - e > 1) return -1;
  }
  return found;
}

// A replacement must hand out objects made with new, because Field_FreeMatchMatrix uses delete.
// Null stands for no memory.
MatchMatrix* (*Field_MatchMatrixAllocator)() = [] { return new (std::nothrow) MatchMatrix{}; };

MatchMatrix* Field_AllocMatchMatrix() {
  MatchMatrix* m = Field_MatchMatrixAllocator();
  if (m == nullptr) return nullptr;
  // The row pointers refer to this object's own cells, so a plain copy of the matrix would still
  // point into the original.
  for (int r = 0; r < kMatchRows; ++r) m->rows[r] = m->cells + r * kMatchColumns;
  return m;
}

void Field_FreeMatchMatrix(MatchMatrix* m) { delete m; }

// Edit-distance search with one row per text code and one column per keyword code, limited to
// columns that can stay within k errors. Finding nothing also returns 0, with errors left at 999,
// so callers must compare errors with their limit.
int32_t Field_ApproxSearch(ApproxResult* result, MatchMatrix* table, const uint16_t* text, int T, int S,
                           const uint16_t* keyword, int m, int k, int direction) {
  if (result == nullptr || table == nullptr || text == nullptr || keyword == nullptr || T < 1 || S < 1 ||
      m < 1 || m > 255 || k > 255 || k >= m)
    return kCardBadArgument;
  // The table's bounds, and no scan past the text.
  if (m >= kMatchColumns || S >= kMatchRows || S > T || k < 0) return kCardBadArgument;
  *result = {999, 0, 0, 0};
  const bool forwards = direction == 0;
  // Backward search reads text and keyword from their ends, so the rest of the algorithm needs no
  // second form.
  const auto textAt = [&](int i) { return forwards ? text[i - 1] : text[T - i]; };
  const auto keyAt = [&](int j) { return forwards ? keyword[j - 1] : keyword[m - j]; };
  uint8_t** row = table->rows;
  for (int j = 0; j <= m; ++j) row[0][j] = static_cast<uint8_t>(j);
  // Last active column of each row; cells past it read as k + 1.
  int activeOf[kMatchRows];
  activeOf[0] = m;
  int active = k + 1;
  bool grew = false;
  int best = 999, end = 0;
  for (int i = 1; i <= S; ++i) {
    uint8_t* prev = row[i - 1];
    uint8_t* cur = row[i];
    // The column just added was not computed in the previous row; k + 1 marks it as too costly.
    if (grew && active <= activeOf[i - 1] + 1) prev[active] = static_cast<uint8_t>(k + 1);
    // A cost of 0 here lets a match begin at any text position.
    cur[0] = 0;
    const uint16_t c = textAt(i);
    for (int j = 1; j <= active; ++j) {
      const int up = j <= activeOf[i - 1] || (grew && j == active) ? prev[j] : k + 1;
      if (keyAt(j) == c) cur[j] = prev[j - 1];
      else cur[j] = static_cast<uint8_t>(1 + std::min({static_cast<int>(prev[j - 1]), static_cast<int>(cur[j - 1]), up}));
    }
    while (active > 0 && cur[active] > k) --active;
    activeOf[i] = active;
    grew = false;
    if (active == m) {
      // Among equal costs the later end wins, but an exact match stops the scan at once.
      if (cur[m] <= best) {
        best = cur[m];
        end = i;
        if (best == 0) break;
      }
    } else {
      ++active;
      grew = true;
    }
  }
  if (best > k) return 0;
  const auto cell = [&](int i, int j) {
    if (j == 0) return 0;
    if (i == 0) return j;
    return j <= activeOf[i] ? static_cast<int>(row[i][j]) : k + 1;
  };
  const auto counts = [&](int i, int j) {
    const uint16_t t = textAt(i);
    return t == keyAt(j) && (Field_CodeIsLetter(t) || Field_CodeIsDigit(t)) ? 1 : 0;
  };
  int matched = 0, start = end;
  if (m == 1 || end == 1) {
    matched = counts(end, m);
  } else {
    // Walks back from the end to find the start and count matching letters and digits. The
    // diagonal is preferred; a side step is taken only when strictly cheaper.
    int i = end, j = m;
    for (;;) {
      matched += counts(i, j);
      if (j == 1) {
        start = i;
        break;
      }
      int ni = i - 1, nj = j - 1;
      const int diag = cell(i - 1, j - 1);
      if (cell(i - 1, j) < diag) nj = j;
      else if (cell(i, j - 1) < diag) ni = i;
      // The text ran out before the keyword's first code, so the match starts at the first
      // position.
      if (ni < 1) {
        start = 1;
        break;
      }
      i = ni;
      j = nj;
    }
  }
  result->errors = static_cast<int16_t>(best);
  result->matched = static_cast<int16_t>(matched);
  result->start = static_cast<int16_t>(forwards ? start : -start);
  result->end = static_cast<int16_t>(forwards ? end : -end);
  return 0;
}

KeywordHit Field_Hit(const FieldLine& l, int t, int i) {
  return {l.hitScore[t][i], l.hitStart[t][i], l.hitEnd[t][i], l.hitLength[t][i], l.hitWeight[t][i]};
}

namespace {

void PutHit(FieldLine& l, int t, int i, const KeywordHit& h) {
  l.hitScore[t][i] = h.score;
  l.hitStart[t][i] = h.start;
  l.hitEnd[t][i] = h.end;
  l.hitLength[t][i] = h.length;
  l.hitWeight[t][i] = h.weight;
}

// Whether stored hit a is worse than new hit b under the pass's rule.
bool Worse(const KeywordHit& a, const KeywordHit& b, HitRule rule) {
  // The exact pass ignores weight; the others compare shifted scores, so 48 with weight 2 (192)
  // beats 64 with weight 1 (128). On ties fuzzy favours the longer keyword, label the shorter.
  if (rule == HitRule::Exact)
    return a.score < b.score || (a.score == b.score && a.length < b.length);
  const long sa = static_cast<long>(a.score) << a.weight;
  const long sb = static_cast<long>(b.score) << b.weight;
  if (sa != sb) return sa < sb;
  return rule == HitRule::Fuzzy ? a.length < b.length : a.length > b.length;
}

}  // namespace

// Keeps at most 8 hits per type, with one per place: the first stored hit sharing more than half
// of the shorter span is replaced or kept. False means only that the list is full.
bool Field_RememberHit(FieldLine& l, int t, const KeywordHit& hit, HitRule rule) {
  const int n = std::clamp<int>(l.hitCount[t], 0, 8);
  for (int i = 0; i < n; ++i) {
    const KeywordHit stored = Field_Hit(l, t, i);
    const int common = std::min(stored.end, hit.end) - std::max(stored.start, hit.start) + 1;
    if (common <= 0) continue;
    const int a = stored.end - stored.start + 1;
    const int b = hit.end - hit.start + 1;
    const int shorter = a <= b ? a : b;
    if (2 * common <= shorter) continue;
    if (Worse(stored, hit, rule)) PutHit(l, t, i, hit);
    return true;
  }
  if (n >= 8) return false;
  PutHit(l, t, n, hit);
  l.hitCount[t] = static_cast<int16_t>(n + 1);
  return true;
}
