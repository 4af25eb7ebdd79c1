/*
 * Cuts recognised lines in two by rewriting the row bookkeeping of their records; no record is
 * moved, added or dropped. Each pass walks the lines, asks a decision function for a cut position
 * and then renumbers the rows. The gap pass runs three times, then one pass cuts at a change of
 * character size and one between Chinese and Latin text. A pass steps over both pieces of a line
 * it has cut, so only the next pass looks at them. A line the gap decision leaves whole is flagged
 * kCharNoSplit, which later gap passes obey and the size and script passes ignore.
 */
#include "fields/LineSplitting.h"

#include <algorithm>
#include <vector>

#include "bizcardx/Card50.h"
#include "fields/ContextInternals.h"
#include "fields/FieldContext.h"
#include "fields/Fields.h"
#include "fields/TextCoding.h"

namespace {

const uint8_t* CodeAt(const CharBuffer& r, int i) { return r.codes + 2 * i; }
bool Wide(const CharBuffer& r, int i) { return Field_IsWide(CodeAt(r, i)); }
uint8_t Byte(const CharBuffer& r, int i) { return Field_Byte(CodeAt(r, i)); }
bool Digit(const CharBuffer& r, int i) { return Field_IsDigit(Byte(r, i)); }
bool Letter(const CharBuffer& r, int i) { return Field_IsLetter(Byte(r, i)); }
bool Vertical(const CharBuffer& r, int first) {
  return (r.chars[first].flags & kCharVerticalLine) != 0;
}

// Cuts the line of n records from first after position p.
void SplitAfter(CharBuffer* r, int first, int n, int p) {
  // With n 10 and p 3 the pieces get rowLength 4 and 6, and the fifth record restarts at
  // indexInRow 0. The first piece keeps its indexes.
  for (int i = first; i < first + n; ++i) {
    CharRecord& c = r->chars[i];
    if (i - first <= p) {
      c.rowLength = static_cast<uint8_t>(p + 1);
    } else {
      c.rowLength = static_cast<uint8_t>(n - p - 1);
      c.indexInRow = static_cast<uint8_t>(i - first - p - 1);
    }
  }
}

void Renumber(CharBuffer* r) {
  int row = 0;
  for (int first = 0;; ++row) {
    const int n = Card_LineLengthAt(*r, first);
    if (n == 0) break;
    for (int i = first; i < first + n; ++i) r->chars[i].row = static_cast<uint8_t>(row);
    first += n;
  }
}

// Walks the lines as they stand, handing each to decide; a result p >= 0
// cuts after p.
template <typename Decide>
void SplitPass(CharBuffer* r, Decide decide) {
  for (int first = 0;;) {
    const int n = Card_LineLengthAt(*r, first);
    if (n == 0) break;
    const int p = decide(first, n);
    // A p of n - 1 would leave the second piece empty, so it counts as no cut.
    if (p >= 0 && p < n - 1) SplitAfter(r, first, n, p);
    first += n;
  }
  Renumber(r);
}

// Smallest g >= 1 whose cumulative count reaches need.
int CumulativeReach(std::vector<int> values, int need) {
  // After sorting, the need-th smallest value is the answer: {3, 5, 9, 9} with need 2 gives 5, the
  // lower middle. need must not exceed the number of values.
  std::sort(values.begin(), values.end());
  if (values.empty() || need <= 0) return values.empty() ? 0 : std::max(values.front(), 1);
  return std::max(values[static_cast<size_t>(need - 1)], 1);
}

int SizeOf(const CharBuffer& r, int i, bool vertical) {
  // Size is measured across the reading direction, so a column is compared by width and a row by
  // height.
  return vertical ? r.chars[i].width : r.chars[i].height;
}

}  // namespace

LineGapStats Card_LineGapStats(const CharBuffer& r, int first, int n) {
  LineGapStats s{};
  std::vector<int> gaps(static_cast<size_t>(std::max(n - 1, 0)));
  std::vector<int> counted;
  int wideSum = 0, wideN = 0, narrowSum = 0, narrowN = 0;
  for (int i = 0; i < n; ++i) {
    const int k = first + i;
    if (Wide(r, k)) {
      wideSum += r.chars[k].width;
      ++wideN;
    } else if (Letter(r, k) || Digit(r, k)) {
      narrowSum += r.chars[k].width;
      ++narrowN;
    }
    if (Digit(r, k)) ++s.digitCount;
    if (i + 1 < n && Byte(r, k) == '@') ++s.atCount;
    if (i + 1 < n && (Byte(r, k) | 0x20) == 'w' && (Byte(r, k + 1) | 0x20) == 'w') s.hasWW = 1;
    if (i + 1 >= n) continue;
    // A gap beside a colon stays 0 and out of the median, so it cannot become the widest gap and
    // part a label from its value. Other gaps count as at least 1, even where boxes overlap.
    if (Byte(r, k) == ':' || Byte(r, k + 1) == ':') continue;
    const CharRecord& a = r.chars[k];
    const int g = std::max(r.chars[k + 1].left - a.left - a.width, 1);
    gaps[static_cast<size_t>(i)] = g;
    counted.push_back(g);
  }
  s.meanWide = wideN > 0 ? wideSum / wideN : 0;
  s.meanNarrow = narrowN > 0 ? narrowSum / narrowN : 0;
  for (int i = 0; i + 1 < n; ++i)
    if (gaps[static_cast<size_t>(i)] > s.widestGap) {
      s.widestGap = gaps[static_cast<size_t>(i)];
      s.widestIndex = i;
    }
  const int countedN = static_cast<int>(counted.size());
  s.medianGap = countedN > 0 ? CumulativeReach(counted, (countedN + 1) / 2) : 0;
  // Big gaps are gathered only with fewer than two wide characters; otherwise their count and
  // median stay 0. With a mean narrow width of 20 and a median gap of 3 the limit is 10, so a gap
  // of 11 is big.
  if (wideN < 2) {
    const int limit = std::max(s.meanNarrow / 2, 2 * s.medianGap);
    std::vector<int> big;
    for (int i = 0; i + 1 < n; ++i)
      if (gaps[static_cast<size_t>(i)] > limit) {
        big.push_back(gaps[static_cast<size_t>(i)]);
        s.lastBigGapIndex = i;
      }
    s.bigGapCount = static_cast<int>(big.size());
    s.bigGapMedian = big.empty() ? 0 : CumulativeReach(big, (s.bigGapCount + 1) / 2);
  }
  return s;
}

// Judges only the widest gap, between records a and b. Signs standing off at either end come
// first, then a minimum gap, then rules by the kinds of a and b, and last the vetoes that can only
// take a cut back. L and R are the digits on each side.
bool Card_DecideGapSplit(const CharBuffer& r, int first, int n, const LineGapStats& s) {
  const int i = s.widestIndex, G = s.widestGap, W = s.meanWide, S = s.meanNarrow;
  const int M = s.medianGap, B = s.bigGapCount, Bm = s.bigGapMedian;
  const int a = first + i, b = a + 1, rest = n - i - 1;
  const bool aWide = Wide(r, a), bWide = Wide(r, b);
  const uint8_t ac = Byte(r, a), bc = Byte(r, b);
  const bool aPlain = !aWide && !Field_IsLetter(ac) && !Field_IsDigit(ac);
  const bool bPlain = !bWide && !Field_IsLetter(bc) && !Field_IsDigit(bc);
  const auto digitsIn = [&](int from, int to) {
    int d = 0;
    for (int k = from; k < to; ++k) d += Digit(r, k) ? 1 : 0;
    return d;
  };
  const int L = digitsIn(first, a + 1), R = digitsIn(b, first + n);
  bool split = false;
  // A lone sign at the start, or one opening the last one or two records, needs only a gap above
  // 20 and skips the minimum tests below.
  if (i == 0 && G > 20 && aPlain) {
    split = true;
  } else if (rest < 3 && G > 20 && bPlain) {
    split = true;
  } else if (i > 10 && rest == 2 && G > 2 * W && aWide && bWide) {
    split = true;
  } else if (G < 13 || i < 1 || G <= 2 * M) {
    // Below 13, after the first record, or at no more than twice the median, the gap is ordinary
    // spacing.
    split = false;
  } else if (!aWide && !bWide) {
    // If any gap is big, the widest one is too. So with B at 1, Bm equals G, and tests that want G
    // well above Bm need at least two big gaps to succeed.
    if (Field_IsLetter(ac) && Field_IsLetter(bc)) {
      split = (B == 1 && i + 1 >= 16 && rest >= 16 && G > 1.5 * S) ||
              (G > 2 * S && i + 1 >= 11 && rest >= 11);
      if (!split && B != 0) split = 2 * Bm < G && i + 1 > 10 && rest > 10;
      else if (!split) split = 2 * G > 3 * S && G > 5 * M && i + 1 >= 11 && rest >= 11;
      int lettersAfter = 0;
      for (int k = b; k < first + n; ++k) lettersAfter += Letter(r, k) ? 1 : 0;
      // A tail of letters with at most one other character stays on the line when no big gap
      // follows this one and the gap is below 60.
      if (split && (s.lastBigGapIndex == i || (rest < 10 && s.lastBigGapIndex == 0)) && G < 60 &&
          lettersAfter > rest - 2)
        split = false;
    } else if (ac == '.' || ac == ',' || ac == ')') {
      // After closing punctuation the second piece must hold at least eight digits, as a number
      // would, unless the gap exceeds 2.5 times Bm with 15 records on each side.
      if (B == 0)
        split = G > 4 * M && R >= 8 && i + 1 >= 11 && rest >= 9;
      else
        split = (G > static_cast<int>(1.4 * Bm) && R > 7 && i + 1 > 10 && rest > 8) ||
                (G > 2.5 * Bm && i + 1 >= 15 && rest >= 15);
      // An area code in brackets stays with the number after it.
      if (ac == ')' && i >= 1 && Digit(r, a - 1) && Field_IsDigit(bc)) split = false;
    } else if (bc == '(') {
      // A single big gap never cuts here, because Bm is then G itself.
      split = G > 2 * std::max({W, S, Bm});
    } else if (!Field_IsDigit(ac) && !Field_IsDigit(bc)) {
      if (i + 1 < 6 || rest < 11) split = false;
      else if (B == 0) split = 2 * G >= 3 * S;
      else split = !(G < 2 * Bm && (Bm < S || G < 2 * S));
    } else {
      // A side that meets the gap with a digit must look like a whole number: at least 7 digits
      // before it, or 7 to 14 after it. With S 20 and one big gap, a gap of 30 is enough to cut.
      const bool before = Field_IsDigit(ac) ? i + 1 >= 8 && L >= 7 : i + 1 >= 6;
      const bool after = Field_IsDigit(bc) ? rest >= 6 && R >= 7 && R <= 14 : rest >= 9;
      if (before && after) {
        if (B == 1 && 2 * G >= 3 * S) split = true;
        else if (B != 0) split = 3 * Bm <= 2 * G || (S <= Bm && 3 * S <= 2 * G);
        else split = 2 * G >= 3 * S;
      }
    }
    // Long text with a few digits and no sign of an e-mail or web address is kept whole unless the
    // gap reaches twice the mean narrow width.
    if (n >= 31 && n <= 49 && s.digitCount >= 2 && s.digitCount <= 5 && s.atCount == 0 &&
        s.hasWW == 0 && 2 * S > G)
      split = false;
    if (ac == '-' || bc == '-') split = false;
  } else {
    if (ac == '.' || ac == ',' || ac == ')' || ac == '~') {
      split = (i >= 6 && G > static_cast<int>(1.5 * W) && rest > 6) ||
              (i >= 3 && G > 2 * W && rest >= 3 && W >= 101);
    } else if (aWide && bWide) {
      // At least three records must stand on each side. With W 40 and M 5 the gap must reach 40;
      // with M 12 it must reach 48.
      split = i >= 2 && G >= std::max(4 * M, W) && rest >= 3;
    } else if ((Field_IsDigit(ac) && bWide) || (aWide && Field_IsDigit(bc))) {
      // With more than five digits on both sides the narrow width S replaces W as the measure,
      // which lets a smaller gap part two numbers.
      if (L > 5 && R > 5 && G >= std::max(4 * M, S)) split = true;
      else if (i < 2 || rest < 6) split = false;
      else split = G >= 2 * W || G >= std::max(W, 4 * M);
    } else {
      if (i < 2 || (G < 2 * W && G < std::max(W, 4 * M))) split = false;
      else split = aWide ? rest >= 3 : rest >= 4;
    }
    // Numerals written as Chinese characters are spaced like digits and must not be torn apart
    // either.
    if (Card_IsChineseNumeral(CodeAt(r, a)) && Card_IsChineseNumeral(CodeAt(r, b))) split = false;
  }
  // Applies after every rule above, so a gap between two digits never cuts, however wide.
  if (Field_IsDigit(ac) && Field_IsDigit(bc)) split = false;
  return split;
}

void Card_SplitAtWidestGap(CharBuffer* r) {
  SplitPass(r, [r](int first, int n) {
    // Vertical lines are left out because the gaps are measured from left and width.
    if (n <= 2 || (r->chars[first].flags & (kCharNoSplit | kCharVerticalLine)) != 0) return -1;
    const LineGapStats s = Card_LineGapStats(*r, first, n);
    if (Card_DecideGapSplit(*r, first, n, s)) return s.widestIndex;
    // The decision would come out the same in the next pass, so the line is marked as settled.
    // Pieces of a cut line stay unmarked and are tried again.
    for (int k = first; k < first + n; ++k) r->chars[k].flags |= kCharNoSplit;
    return -1;
  });
}

namespace {

int ChineseSizeChange(const CharBuffer& r, int first, int n, bool vertical) {
  const auto size = [&](int p) { return SizeOf(r, first + p, vertical); };
  const auto wideBig = [&](int p) { return Wide(r, first + p) && size(p) > 4; };
  int f = -1;
  for (int p = 0; p < n && f < 0; ++p)
    if (wideBig(p)) f = p;
  if (f < 0) return -1;
  int sum1 = size(f), n1 = 1, sum2 = 0, n2 = 0;
  for (int p = f + 1; p < n; ++p)
    if (wideBig(p)) {
      sum2 += size(p);
      ++n2;
    }
  // True when x is at most 0.8 or at least 1.2 times y: against 50, sizes up to 40 or from 60
  // differ.
  const auto differ = [](int x, int y) { return 5 * x <= 4 * y || 6 * y <= 5 * x; };
  for (int p = f + 1; p <= n - 3; ++p) {
    // At least one big wide character must remain on the right, which also keeps n2 above 0 for
    // the mean below.
    if (!wideBig(p) || n2 <= 1) continue;
    sum1 += size(p);
    ++n1;
    sum2 -= size(p);
    --n2;
    const int next = size(p + 1);
    if (Digit(r, first + p + 1) || next <= 4 || !differ(size(p), next)) continue;
    // The means must differ as well as the two neighbours, so one odd character does not cut.
    // Three characters of 60 before four of 40 fail after the second, where both neighbours are
    // 60, and cut after the third.
    if (!differ(sum1 / n1, sum2 / n2)) continue;
    // The largest wide characters are compared last; in a row one of the pieces must also be
    // short, at most four records.
    int x1 = 0, x2 = 0;
    for (int k = 0; k < n; ++k)
      if (Wide(r, first + k)) (k <= p ? x1 : x2) = std::max(k <= p ? x1 : x2, size(k));
    if (vertical) {
      if (differ(x1, x2)) return p;
    } else if ((20 * x1 <= 17 * x2 || 23 * x2 <= 20 * x1) && (p < 4 || n - p - 1 < 5)) {
      return p;
    }
  }
  return -1;
}

int LatinSizeChange(const CharBuffer& r, int first, int n) {
  std::vector<int> gaps(static_cast<size_t>(n - 1));
  int sum = 0, small = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const CharRecord& a = r.chars[first + i];
    gaps[static_cast<size_t>(i)] = std::max(r.chars[first + i + 1].left - a.left - a.width, 0);
    if (gaps[static_cast<size_t>(i)] < 10) {
      sum += gaps[static_cast<size_t>(i)];
      ++small;
    }
  }
  // Mean letter gap, rounded, from gaps below 10 only, so word gaps do not inflate it. A mean of 3
  // makes any gap above 6 a word break.
  const int m = small > 0 ? (sum + small / 2) / small : 4;
  const int brk = std::max(2 * m, 4);
  struct Word {
    int start, end, cap;
  };
  std::vector<Word> words;
  int start = 0;
  for (int i = 0; i < n; ++i) {
    if (i + 1 < n && gaps[static_cast<size_t>(i)] <= brk) continue;
    Word w{start, i, 0};
    for (int k = start; k <= i && w.cap == 0; ++k) {
      const uint8_t c = Byte(r, first + k);
      if (c < 'A' || c > 'Z') continue;
      const CharRecord& ch = r.chars[first + k];
      w.cap = ch.height;
      // Q and J may reach below the baseline. If one ends more than 2 below its neighbour, its
      // height is taken down to the neighbour's bottom: top 10, height 40 and a neighbour ending
      // at 42 give 32.
      if ((c == 'Q' || c == 'J') && k < i) {
        const CharRecord& nx = r.chars[first + k + 1];
        if (ch.top + ch.height > nx.top + nx.height + 2) w.cap = nx.top + nx.height - ch.top;
      }
    }
    if (w.cap > 0) words.push_back(w);
    start = i + 1;
  }
  if (words.size() < 2) return -1;
  int sum1 = words[0].cap, n1 = 1, sum2 = 0, n2 = 0;
  for (size_t k = 1; k < words.size(); ++k) {
    sum2 += words[k].cap;
    ++n2;
  }
  int last = words[0].cap;
  int cut = -1;
  for (size_t k = 1; k < words.size(); ++k) {
    const int h = words[k].cap;
    // A word joins the left group if its capital is near the previous word's, or if the means of
    // both groups are near. Capitals 30, 30, 20, 20 cut before the third word: 20 is far from 30,
    // and the left mean 30 lies outside 16 to 24 around the right mean 20.
    bool move = 17 * h < 20 * last && 20 * last < 23 * h;
    if (!move) {
      const int m1 = (sum1 + n1 / 2) / n1, m2 = (sum2 + n2 / 2) / n2;
      const int lo = std::min(static_cast<int>(0.85 * m2 + 0.5), m2 - 4);
      const int hi = std::max(static_cast<int>(1.15 * m2 + 0.5), m2 + 4);
      move = lo < m1 && m1 < hi;
    }
    if (!move) {
      cut = words[k].start - 1;
      break;
    }
    sum1 += h;
    ++n1;
    sum2 -= h;
    --n2;
    last = h;
  }
  // Leaves at least four records before the cut and three after it.
  return cut > 2 && n - cut - 1 > 2 ? cut : -1;
}

}  // namespace

int Card_FindSizeChange(const CharBuffer& r, int first, int n) {
  int w = 0, d = 0, colons = 0;
  for (int i = first; i < first + n; ++i) {
    w += Wide(r, i) ? 1 : 0;
    d += Digit(r, i) ? 1 : 0;
    colons += Byte(r, i) == ':' ? 1 : 0;
  }
  const bool vertical = Vertical(r, first);
  int p = -1;
  // The Chinese search allows at most three records that are neither wide nor digits; the Latin
  // one allows at most one wide character.
  if (w >= 2 && d < 5 && n - d - 3 <= w && n < 16) p = ChineseSizeChange(r, first, n, vertical);
  else if (w < 2 && d <= 5 && colons == 0 && n <= 39 && !vertical) p = LatinSizeChange(r, first, n);
  if (p < 0 || p + 1 >= n) return -1;
  // A colon ties a label to its value, and a full stop may end an abbreviation, so neither cut is
  // made.
  if (Byte(r, first + p) == ':' || Byte(r, first + p + 1) == ':' || Byte(r, first + p) == '.')
    return -1;
  return p;
}

int Card_FindScriptChange(const CharBuffer& r, int first, int n) {
  if (Vertical(r, first) || n < 3) return -1;
  int w = 0, l = 0, d = 0;
  for (int i = first; i < first + n; ++i) {
    w += Wide(r, i) ? 1 : 0;
    l += Letter(r, i) ? 1 : 0;
    d += Digit(r, i) ? 1 : 0;
  }
  // Needs a short Chinese run of two to four characters, at least four letters and few digits.
  if (w < 2 || w > 4 || l <= 3 || d >= 4) return -1;
  const bool wide0 = Wide(r, first), wide1 = Wide(r, first + 1);
  int q = -1;
  if (wide0 && wide1) {
    // k stops at the first record that is not wide. Three Chinese characters before nine letters
    // give k 3 and a cut after index 2. One stray wide character further on is tolerated.
    int k = 2;
    while (k < n && Wide(r, first + k)) ++k;
    if (k >= n || n - k < 5) return -1;
    int after = 0;
    for (int j = k + 1; j < n; ++j) after += Wide(r, first + j) ? 1 : 0;
    if (after > 1) return -1;
    q = k - 1;
  } else if (!wide0 && !wide1) {
    int k = 2;
    while (k < n && !Wide(r, first + k)) ++k;
    // The mirrored case: Latin text first, with at most one record that is not wide after the
    // Chinese begins.
    if (k >= n) return -1;
    int after = 0;
    for (int j = k + 1; j < n; ++j) after += Wide(r, first + j) ? 0 : 1;
    if (after > 1) return -1;
    q = k - 1;
  } else {
    return -1;
  }
  if (Byte(r, first + q) == ':' || Byte(r, first + q + 1) == ':') return -1;
  // An e-mail or web address is not cut by script.
  for (int k = 2; k <= n - 3; ++k) {
    if (Byte(r, first + k) == '@') return -1;
    if (k + 1 < n && (Byte(r, first + k) | 0x20) == 'w' && (Byte(r, first + k + 1) | 0x20) == 'w')
      return -1;
  }
  return q;
}

void Card_SplitAtSizeChange(CharBuffer* r) {
  SplitPass(r, [r](int first, int n) { return n >= 3 ? Card_FindSizeChange(*r, first, n) : -1; });
}

void Card_SplitScripts(CharBuffer* r) {
  SplitPass(r, [r](int first, int n) {
    if (n <= 2) return -1;
    const int q = Card_FindScriptChange(*r, first, n);
    return q > 0 ? q : -1;
  });
}

int32_t Card_SplitRecognisedLines(CharBuffer* result) {
  if (result == nullptr) return kCardBadArgument;
  if (result->chars == nullptr || result->codes == nullptr) return 0;
  // Each pass can at most double the pieces, so one line yields up to eight here.
  for (int pass = 0; pass < 3; ++pass) Card_SplitAtWidestGap(result);
  Card_SplitAtSizeChange(result);
  Card_SplitScripts(result);
  return 0;
}
