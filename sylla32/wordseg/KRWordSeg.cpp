// Word segmentation of a recognised result: the gaps of a line are taken
// together, the ones clearly wider than the line's letter spacing become word
// breaks, and the number of spaces before each word is written back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "sylla32/sylla32.h"

namespace {

// Narrowed copy of one result character; the coordinates are cut to 16 bits.
struct Glyph {
  uint16_t code;
  int16_t left, top, right, bottom;
  uint32_t flags;
};

struct Word {
  int first;  // index of its first glyph in the line
  int count;
  int spaces;
  int top, bottom, left, right;
};

// Working copy of one line. `source` points into the caller's result and is not owned. `glyphs`
// keeps the order of the source characters, because the write-back walks both in step.
struct CopyLine {
  const ResultLine* source;
  int16_t top, bottom, left, right;
  std::vector<Glyph> glyphs;
  std::vector<Word> words;
  bool segmented = false;
};

// A code above 255 matches nothing, and neither does 0, which ends the set.
bool IsOneOf(uint16_t code, const char* set) {
  for (; *set != 0; ++set) {
    if (code == static_cast<unsigned char>(*set)) return true;
  }
  return false;
}

int Width(const Glyph& g) { return g.right - g.left; }

struct LineMeasures {
  int n = 0;
  int nB0 = 0;
  int nB2 = 0;
  int nDig = 0;
  int sumW = 0;
  int sumH = 0;
  double ratio = 1.3;
  int avgH = 0;
  int cap = 0;
};

// Narrows or widens a raw gap beside thin letters and punctuation; `limit`
// belongs to the line and only shrinks.
int AdjustGap(int raw, const Glyph& c, const Glyph& p, const LineMeasures& m, int& limit) {
  // Corrections for the previous glyph and for this one add up, and each may lower `limit` for
  // later gaps, so gaps must be passed from left to right. With limit 12 and raw 9 after an 'l'
  // without flag 4, limit drops to 9 and the gap to 6; if this glyph is such an 'l' too, the gap
  // ends at 3. The result can fall below zero.
  int g = raw;
  if (3 * m.nB0 < m.n) {
    if (IsOneOf(p.code, "liI1")) {
      if (1 < raw && raw < limit) limit = raw;
      g -= ((p.flags & 4) != 0 && IsOneOf(p.code, "lI")) ? limit / 2 : limit / 3;
    } else if (p.code == 'f' && (p.flags & 4) == 0) {
      limit = std::min(limit, Width(p));
      g += limit / 3;
    }
    // At most one branch of this chain applies: punctuation on the left counts only when the right
    // glyph is in neither set.
    if (IsOneOf(c.code, "liI1")) {
      if (1 < raw && raw < limit) limit = raw;
      g -= ((c.flags & 4) != 0 && IsOneOf(c.code, "lI")) ? limit / 2 : limit / 3;
    } else if (IsOneOf(c.code, ")*+,./;")) {
      limit = std::min(limit, Width(c));
      g -= limit / 3;
    } else if (IsOneOf(p.code, "*+./")) {
      limit = std::min(limit, Width(p));
      g -= limit / 3;
    }
  }
  // When more than half the glyphs are digits, a '1' is corrected again, on top of what was taken
  // off above.
  if (m.n < 2 * m.nDig) {
    if (c.code == '1') {
      limit = std::min(limit, Width(c));
      g -= limit / 3;
    }
    if (p.code == '1') {
      limit = std::min(limit, Width(p));
      g -= limit / 2;
    }
  }
  if ((p.flags & 1) != 0 && IsOneOf(p.code, "f(")) {
    limit = std::min(limit, Width(p));
    g += limit / 2;
  }
  return g;
}

// Marks entries 1..n-1 of `gaps` that stand out from their neighbours as
// word breaks (1); entries marked 2 stay breaks.
void MarkWordGaps(const std::vector<int>& g, std::vector<int>& m, int n, int t) {
  int sum = 0;
  int count = 0;
  for (int k = 1; k < n; ++k) {
    if (m[k] != 2) {
      sum += g[k];
      ++count;
    }
  }
  // Entries marked 2 are left out, so the very wide gaps don't raise the average that the others
  // must exceed.
  const int avg = count > 0 ? sum / count : 0;

  std::vector<int> s(static_cast<size_t>(n), 0);
  for (int k = 1; k < n; ++k) {
    if (m[k] == 2) continue;
    int left = k > 1 ? g[k - 1] : avg;
    int right = k < n - 1 ? g[k + 1] : avg;
    if (g[k] > avg) {
      // Neighbours of nearly the same width are passed over, so that a row of equal word gaps
      // doesn't hide itself: for a gap of 20, widths from 17 to 23 are skipped.
      const int differs = g[k] / 5;
      for (int j = k - 1; j >= 3; --j) {
        left = g[j];
        if (std::abs(g[j] - g[k]) >= differs) break;
      }
      for (int i = k + 1; i <= n - 1; ++i) {
        right = g[i];
        if (std::abs(g[i] - g[k]) >= differs) break;
      }
    }
    left = std::min(left, avg);
    right = std::min(right, avg);
    // The score is about half the gap less a quarter of each neighbour. Gap 20 between two of 4
    // gives 20 - 12 = 8; with t = 3 and an average of 6 that is a break.
    s[k] = g[k] - static_cast<int>(std::trunc(0.25 * (left + right) + 0.5 * g[k] + 0.4));
    m[k] = (s[k] > t && g[k] > avg) ? 1 : 0;
  }

  // Prune the weakest breaks while they are clearly weaker than the rest.
  int previous = -1;
  for (;;) {
    {
      // First by score: 4 and 12 have mean 8, and 3 * 4 + 1 < 16 drops the 4. A single break is
      // never dropped here.
      int c = 0, v = 0, total = 0;
      for (int k = 1; k < n; ++k) {
        if (m[k] != 1) continue;
        v = c == 0 ? s[k] : std::min(v, s[k]);
        total += s[k];
        ++c;
      }
      if (c == 0) c = 1;
      const int mean = total / c;
      if ((c == 2 && 3 * v + 1 < 2 * mean) || (c > 2 && 2 * v < mean)) {
        for (int k = 1; k < n; ++k) {
          if (m[k] != 2 && s[k] == v) m[k] = 0;
        }
      }
    }
    // Then by width, among the breaks that the score test left.
    int c = 0, v = 0, total = 0;
    for (int k = 1; k < n; ++k) {
      if (m[k] != 1) continue;
      v = c == 0 ? g[k] : std::min(v, g[k]);
      total += g[k];
      ++c;
    }
    const int found = c;
    if (c == 0) c = 1;
    int e = 0;
    for (int k = 1; k < n; ++k) {
      if (m[k] == 1 && g[k] == v) ++e;
    }
    // When six or more breaks share the minimum, half of them leave the mean so they can't hold it
    // down. Six of 8 and two of 30 give 84 / 5 = 16 instead of 108 / 8 = 13, which is enough to
    // drop the 8s.
    const int mean = e < 6 ? total / c : (total - e * v / 2) / (c - e / 2);
    if ((c == 2 && 3 * v + 1 < 2 * mean) || (c > 2 && 2 * v < mean + 1)) {
      for (int k = 1; k < n; ++k) {
        if (m[k] != 2 && g[k] == v) m[k] = 0;
      }
    }
    // Rounds only remove breaks, so the count can't rise and the loop must end.
    if (found == previous) break;
    previous = found;
  }

  if (n < 30) {
    // In a short line the narrowest breaks go if an unmarked gap comes within 1 of them: with
    // breaks of 10 and 20, an unmarked 9 clears the 10. This is done once.
    int v = -1;
    for (int k = 1; k < n; ++k) {
      if (m[k] == 1 && (v < 0 || g[k] < v)) v = g[k];
    }
    if (v < 0) return;
    bool close = false;
    for (int k = 1; k < n; ++k) {
      if (m[k] == 0 && g[k] + 1 >= v) close = true;
    }
    if (close) {
      for (int k = 1; k < n; ++k) {
        if (m[k] == 1 && g[k] == v) m[k] = 0;
      }
    }
  }
}

void SegmentLine(CopyLine& line) {
  const std::vector<Glyph>& c = line.glyphs;
  const int n = static_cast<int>(c.size());
  if (n == 0) return;
  LineMeasures lm;
  lm.n = n;
  for (const Glyph& g : c) {
    if (g.flags & 1) ++lm.nB0;
    if (g.flags & 4) ++lm.nB2;
    if (g.code >= '0' && g.code <= '9') ++lm.nDig;
    lm.sumW += g.right - g.left + 1;
    lm.sumH += g.bottom - g.top + 1;
  }
  lm.ratio = lm.sumW != 0 ? static_cast<double>(lm.sumH) / lm.sumW : 1.3;
  if (lm.ratio < 1.3) lm.ratio = 1.3;
  lm.avgH = n > 1 ? lm.sumH / (n - 1) : lm.sumH;
  lm.cap = std::max(4 * lm.avgH / 5, (line.bottom - line.top + 1) / 2);
  int limit = lm.avgH / 3;

  std::vector<int> gaps(static_cast<size_t>(n), 0);
  std::vector<int> marks(static_cast<size_t>(n), 0);
  if (n > 1) {
    // Two very wide gaps are enough to clear the marks below 30 glyphs; 40 glyphs need four.
    int wide = 0;
    for (int k = 1; k < n; ++k) {
      const int raw = c[k].left - c[k - 1].right;
      int g = std::max(AdjustGap(raw, c[k], c[k - 1], lm, limit), 0);
      // Capping keeps one huge gap from distorting the averages. With cap 32, a gap of 50 is
      // stored as 32 and judged like the rest, while 70 is stored as 32 and forced to be a break.
      if (g > lm.cap) {
        if (g > 2 * lm.cap) {
          marks[k] = 2;
          ++wide;
        }
        g = lm.cap;
      }
      gaps[k] = g;
    }
    // Many very wide gaps are the line's normal spacing, not breaks.
    if (wide > 1 && wide >= n / 10) std::fill(marks.begin(), marks.end(), 0);

    int t = (lm.avgH + 1) / 12;
    // At ratio 1.3 and avgH 47 this gives 48 / 9.1 = 5 instead of 4; ratios above about 1.7 lower
    // the threshold instead.
    if (3 * lm.nB2 > n) t = static_cast<int>(std::trunc((lm.avgH + 1) / (lm.ratio * 7.0)));
    MarkWordGaps(gaps, marks, n, t);
  }

  int gmin = -1;
  for (int k = 1; k < n; ++k) {
    if (marks[k] != 0 && (gmin < 0 || gaps[k] < gmin)) gmin = gaps[k];
  }
  if (gmin < 0) gmin = lm.sumW;
  const int unit = gmin + 1 > 0 ? gmin + 1 : 1;

  line.words.clear();
  line.words.push_back({0, 1, 0, c[0].top, c[0].bottom, c[0].left, c[0].right});
  for (int k = 1; k < n; ++k) {
    Word& w = line.words.back();
    if (marks[k] == 0) {
      ++w.count;
      w.top = std::min(w.top, static_cast<int>(c[k].top));
      w.bottom = std::max(w.bottom, static_cast<int>(c[k].bottom));
      w.right = std::max(w.right, static_cast<int>(c[k].right));
      continue;
    }
    // Measured from the word's rightmost edge with the real distance, not the adjusted or capped
    // gap. If the narrowest break is 9, the unit is 10: a distance of 35 gives 3 spaces, and 7
    // still gives 1.
    const int spaces = std::clamp((c[k].left - w.right) / unit, 1, 100);
    line.words.push_back({k, 1, spaces, c[k].top, c[k].bottom, c[k].left, c[k].right});
  }
  line.segmented = true;
}

}  // namespace

void KRWordSeg(_regioninfo* result) try {
  if (result == nullptr) return;
  try {
    // All lines are copied and segmented before the first write, so running out of memory can't
    // leave the result half changed.
    std::vector<std::vector<CopyLine>> regions;
    for (const _regioninfo* r = result; r != nullptr; r = r->next) {
      std::vector<CopyLine>& lines = regions.emplace_back();
      for (const ResultLine* l = r->first; l != nullptr; l = l->next) {
        CopyLine& line = lines.emplace_back();
        line.source = l;
        line.top = static_cast<int16_t>(l->top);
        line.bottom = static_cast<int16_t>(l->bottom);
        line.left = static_cast<int16_t>(l->left);
        line.right = static_cast<int16_t>(l->right);
        for (const ResultChar* ch = l->first; ch != nullptr; ch = ch->next) {
          line.glyphs.push_back({ch->codes[0], static_cast<int16_t>(ch->left), static_cast<int16_t>(ch->top),
                                 static_cast<int16_t>(ch->right), static_cast<int16_t>(ch->bottom), ch->flags});
        }
      }
    }
    for (auto& lines : regions) {
      for (CopyLine& line : lines) {
        if (line.bottom - line.top < 501) SegmentLine(line);
      }
    }
    // Lines are written back up to the first short line of each region; a
    // line that was not segmented keeps its spaces.
    for (auto& lines : regions) {
      for (CopyLine& line : lines) {
        if (line.source->charCount <= 10) break;
        if (!line.segmented) continue;
        ResultChar* ch = line.source->first;
        // Words cover the glyphs in order without holes, so one walk over the characters reaches
        // them all; those inside a word get 0.
        for (const Word& w : line.words) {
          for (int i = 0; i < w.count && ch != nullptr; ++i, ch = ch->next)
            ch->spaces = static_cast<int16_t>(i == 0 ? w.spaces : 0);
        }
        if (line.source->first != nullptr) line.source->first->spaces = 0;
      }
    }
  } catch (const std::bad_alloc&) {
    // Nothing has been written back yet: the result keeps its spaces.
  }
} catch (...) {}
