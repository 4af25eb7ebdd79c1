// Latin word spotting: in each text row of a line read by the Chinese pass,
// the stretches the Latin recogniser should read again, grown around ASCII
// letters and digits, or whole rows when the hanzi give no reference.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "CharKinds.h"
#include "EngineState.h"
#include "LatinWords.h"
#include "bizcardx/Card50.h"
#include "win/codepage.h"

namespace {

// No entry is the prefix of another, so the order has no effect today. The matcher takes the first
// hit, so a longer word that begins with an existing entry would have to come before it.
const char16_t* const kUnitWords[] = {
    u"路", u"层", u"楼", u"栋", u"室", u"号", u"座", u"幢", u"道", u"街", u"段",
    u"小区", u"中心", u"大厦", u"邮编", u"电邮", u"信箱", u"邮局", u"转", u"或", u"办",
    u"宅", u"电话", u"手机", u"传真", u"分机", u"直线", u"总机", u"台北", u"台中", u"北京"};

// The unit words in code page 936, two bytes a character.
const std::vector<std::string>& UnitWordCodes() {
  // Converted once, on the first call. The function-local static lives until program exit, so the
  // returned reference stays valid for callers.
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> out;
    for (const char16_t* w : kUnitWords) out.push_back(win::FromUtf16(std::u16string_view(w), 936));
    return out;
  }();
  return codes;
}

// f and l index the row's characters, both inclusive. Top, bottom, flags and row come from the
// first character, the right edge from the last. The bottom is inclusive: rowTop 100 with
// rowExtent 20 gives 119. Callers pass -1 for pitch and height when the span is a whole row taken
// without a search.
LatinWordSpan SpanOf(const CharView& v, int f, int l, int pitch, int hanziHeight) {
  const CharRecord& a = v.records[f];
  return {a.rowTop,
          a.left,
          static_cast<int16_t>(v.Right(l)),
          static_cast<int16_t>(a.rowTop + a.rowExtent - 1),
          a.flags,
          a.row,
          a.indexInRow,
          v.records[l].indexInRow,
          -1,
          0,
          static_cast<int16_t>(pitch),
          static_cast<int16_t>(hanziHeight)};
}

bool AsciiLetterOrDigit(uint8_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Row statistics and the character tests of the word search.
struct RowSearch {
  CharView v;
  CharRecord* rec;
  int H, P, vertical;
  int t = 0, hanzi = 0, hanziA = 0, letters = 0, capitals = 0, xLetters = 0, digits = 0;
  int capMean = 0, xMean = 0, tg = 0;
  bool placeholder = false, unit = false, capEvidence = false, digitsWord = true, refValid = true;

  int Side(int i) const { return std::max(v.Width(i), v.Height(i)); }
  // 'l' and 'I' count with the digits because they are easily confused with 1. The test is off for
  // the entire row once digitsWord is false.
  bool W(int i) const {
    return digitsWord && (v.Digit(i) || v.Is(i, 'l') || v.Is(i, 'I'));
  }
  // With capital evidence, a character of another kind also passes on height alone: for capMean 20
  // the difference may be at most 2.
  bool WordLike(int i) const {
    return W(i) || (capEvidence && 10 * std::abs(v.Height(i) - capMean) < capMean + 10);
  }
  // Heights match within about a tenth plus the slack t. With t = 3, a height of 20 matches 22
  // (203 > 198) but not 23 (203 <= 207).
  bool EqualHeight(int a, int b) const {
    const int h1 = v.Height(a), h2 = v.Height(b);
    return !(10 * h1 + t <= 9 * h2) && !(10 * h2 + t <= 9 * h1);
  }
  // Hanzi-sized against the row reference: width within about a quarter of P, height likewise
  // against H. For P = H = 20 both run from 16 to 26. A glyph flatter than a fifth of H passes on
  // width alone, so a single horizontal stroke still counts.
  bool HR(int i) const {
    const int w = v.Width(i), h = v.Height(i);
    return refValid && 4 * P < 5 * w + 5 && 4 * w < 5 * P + 5 &&
           (5 * h < H || (4 * H < 5 * h + 5 && 4 * h < 5 * H + 5));
  }
  // The test that needs no row reference: an accepted, roughly square character that stands taller
  // than the row's Latin letters. Capitals set the bar if there are some, otherwise the x-height
  // letters plus t; with neither, the shape alone decides.
  bool LS(int i) const {
    const int w = v.Width(i), h = v.Height(i);
    return v.Accepted(i) && 4 * h <= 5 * w + 2 * t && 4 * w <= 5 * h + 2 * t &&
           ((capitals == 0 && xLetters == 0) || (capitals > 0 && h > capMean) ||
            (capitals == 0 && xLetters > 0 && h >= xMean + t));
  }
  bool HanziLike(int i) const { return HR(i) || LS(i); }
  bool Small(int i) const { return H >= 12 && v.Width(i) <= 11 && v.Height(i) <= 11; }
  bool DigitOrColon(int i) const { return i >= 0 && i < v.n && (v.Digit(i) || v.Is(i, ':')); }
  // The gap has to exceed the larger side of both characters and twice the typical gap. Sides 20
  // and 12 with tg 4 need a gap of at least 21.
  bool FarApart(int a, int b) const {
    const int g = v.Gap(a, b);
    return g > std::max(Side(b), 2 * tg) && g > std::max(Side(a), 2 * tg);
  }
  // Neither hanzi-sized nor square (the row's last character).
  bool PlainLast(int i) const {
    const int w = v.Width(i), h = v.Height(i);
    const bool hanziSized = refValid && 4 * P <= 5 * w + 2 * t && 4 * w <= 5 * P + 2 * t &&
                            (H > 2 * h + 2 || (4 * H <= 5 * h + 2 * t && 4 * h <= 5 * H + 2 * t));
    const bool square = w >= 12 && 4 * h <= 5 * w + 2 * t && 4 * w <= 5 * h + 2 * t;
    return !hanziSized && !square;
  }

  void Measure();
  bool IsolatedStarts(int p) const;
  int GrowLeft(int p, int s);
  int GrowRight(int p);
};

void RowSearch::Measure() {
  const int n = v.n;
  // The first record's extent stands for the whole row; 24 gives t = 3. It is at least 1 for a
  // non-negative extent.
  t = (rec[0].rowExtent + 5) / 10 + 1;
  int capSum = 0, xSum = 0;
  for (int i = 0; i < n; ++i) {
    if (v.DoubleByte(i)) {
      ++hanzi;
      hanziA += v.Accepted(i);
    }
    if (v.Letter(i)) ++letters;
    if (v.Capital(i)) {
      ++capitals;
      capSum += v.Height(i);
    }
    if (v.XHeight(i)) {
      ++xLetters;
      xSum += v.Height(i);
    }
    digits += v.Digit(i);
    placeholder = placeholder || v.Placeholder(i);
    unit = unit || v.UnitMarked(i);
  }
  capMean = capitals > 0 ? capSum / capitals : 0;
  xMean = xLetters > 0 ? xSum / xLetters : 0;
  // Gaps between neighbours; a row of one character has mean gap 0.
  int sum = 0;
  for (int i = 1; i < n; ++i) sum += v.Left(i) - v.Left(i - 1) - v.Width(i - 1);
  const int g0 = n > 1 ? sum / (n - 1) : 0;
  // Outliers are left out of the typical gap: those from two thirds of the mean up to about twice
  // it are kept. A mean of 6 gives lo = 4 and keeps 4 to 11. A zero or negative mean keeps none,
  // which leaves tg at 0.
  const int lo = 2 * g0 / 3;
  int S = 0, c = 1;
  for (int i = 1; i < n; ++i) {
    const int g = v.Left(i) - v.Left(i - 1) - v.Width(i - 1);
    if (g >= lo && g < 3 * lo) {
      S += g;
      ++c;
    }
  }
  // c starts at 1, so this cannot divide by zero, and the extra count pulls the result slightly
  // down: gaps 5, 6 and 7 give (2 + 18) / 4 = 5.
  tg = (c / 2 + S) / c;
  // Needs at least six capitals, and capitals plus digits above four fifths of letters plus
  // digits. With 10 letters and 2 digits, 8 capitals pass (48 < 50) and 7 do not (48 against 45).
  capEvidence = capitals > 5 && 4 * (letters + digits) < 5 * (capitals + digits);
  // In a row that is mostly letters a digit is weak evidence: 30 letters with 14 digits turn the
  // digit test off, with 15 it stays on.
  digitsWord = !(letters > 20 && 2 * digits < letters);
  // For H = 20 this branch covers pitches up to 27. The reference is dropped when letters and
  // digits outnumber the accepted hanzi, digits are few, and the letters are about as tall as H,
  // since size then no longer separates the two scripts.
  if (7 * P + 10 < 10 * H) {
    if (hanziA < letters + digits && 2 * digits < letters + 2 &&
        ((capitals < xLetters && xLetters > 0 && 5 * xMean > 4 * H) ||
         (capitals >= xLetters && capitals > 0 && capMean > H)))
      refValid = false;
  } else {
    // f counts the double-byte characters whose width and height both lie within a quarter of P
    // and H.
    int f = 0;
    for (int i = 0; i < n; ++i)
      if (v.DoubleByte(i) && 4 * P < 5 * v.Width(i) && 4 * v.Width(i) < 5 * P &&
          4 * H < 5 * v.Height(i) && 4 * v.Height(i) < 5 * H)
        ++f;
    // Accepted hanzi that mostly fit keep the reference and shield it from the test below, which
    // would reject a long row where few characters fit: n = 30 with f = 8 is rejected (32 < 35),
    // with f = 9 it is kept.
    if (hanzi >= 2 && hanziA == hanzi && 3 * f > 2 * hanzi)
      refValid = true;
    else if ((n > 10 && 4 * f < n + 5) || (placeholder && 4 * f < n + 20))
      refValid = false;
  }
}

// True when the neighbourhood supports a lone digit, 'l' or 'I' as the start of a word: a digit or
// colon two places away, or a close neighbour of equal height that is wider and not tall. For a
// neighbour 24 wide, p may be at most 20 wide. The caller skips p on false.
bool RowSearch::IsolatedStarts(int p) const {
  const int w = v.Width(p);
  auto close = [&](int a, int b, int other) {
    return 2 * (v.Gap(a, b) - 1) < std::max(w, v.Height(other)) && EqualHeight(p, other) &&
           6 * w < 5 * v.Width(other) + 5 && 4 * v.Height(other) < 5 * v.Width(other) + 5;
  };
  if (p > 0 && close(p - 1, p, p - 1)) return true;
  if (p >= 2 && DigitOrColon(p - 2)) return true;
  if (p + 1 < v.n && close(p, p + 1, p + 1)) return true;
  return p + 1 < v.n - 1 && DigitOrColon(p + 2);
}

// The word's first character.
int RowSearch::GrowLeft(int p, int s) {
  while (p > s) {
    const int cur = p;
    int nb = p - 1;
    if (FarApart(nb, cur)) return p;
    // In a vertical row a colon whose flags are 0 ends the word and stays outside it.
    if (vertical != 0 && v.Is(nb, ':') && rec[nb].flags == 0) return p;
    if (WordLike(cur)) {
      Card_SetMarker(rec[cur], kWordMarker);
      // A bracket or sign directly before a digit belongs to the number and is taken without
      // further tests. cur stays on the digit, so the gap and height tests below still measure
      // against it.
      if (W(cur) && (v.Is(nb, '(') || v.Is(nb, '-') || v.Is(nb, '+'))) {
        p = nb;
        if (p == s) return p;
        if (v.SingleByte(p - 1)) {
          --p;
          continue;
        }
        nb = p - 1;
      }
      // Digit-like characters reach twice as far: a side of 20 allows gaps below 42, other
      // word-like characters below 22.
      const int thr = (W(cur) ? 2 : 1) * Side(cur) + 2;
      if (v.Gap(nb, nb + 1) < thr) {
        int joined = 0;
        // Takes up to two neighbours of equal height that the Chinese pass read as something other
        // than single-byte characters. From nb = 5 with both joined, the next pass starts at p =
        // 4.
        for (int j = nb; j >= s && j > nb - 2; --j) {
          if (v.SingleByte(j) || v.UnitMarked(j) || !EqualHeight(j, cur) || v.Gap(j, j + 1) >= thr) break;
          Card_SetMarker(rec[j], kWordMarker);
          ++joined;
        }
        const int r = nb - joined;
        // A unit word ends the growth, so the word starts just after it. This has to precede the
        // bound test, which would otherwise take in a unit standing at s.
        if (r >= 0 && v.UnitMarked(r)) return r + 1;
        if (r <= s) return s;
        if (joined > 0) {
          p = nb - joined + 1;
          continue;
        }
        if (nb - 1 >= 0 && v.Is(nb - 1, ':')) {
          p = nb;
          continue;
        }
        // No neighbour joined, and the row is mostly accepted hanzi, so the neighbour is presumed
        // to be one too.
        if (hanziA >= 6 && 2 * hanziA > v.n) return p;
      }
    }
    // Neighbour tests for nb.
    const int q = nb;
    // Single-byte, tiny, or directly after a colon: these join without a look at hanzi shape.
    if (v.SingleByte(nb) || Small(nb) || (q - 1 >= s && v.Is(q - 1, ':'))) {
      p = nb;
      continue;
    }
    if (s == 0 && p == 2 && v.Doubtful(0) && 5 * (v.Gap(0, 1) - 1) < 4 * tg) return 0;
    if (v.SingleByte(cur) && v.Gap(nb, cur) < 3 && !v.UnitMarked(nb)) {
      p = nb;
      continue;
    }
    // Only the row's first character is left; it joins, and carries the marker on if the word has
    // one.
    if (p == 1) {
      if (v.WordMarked(cur)) Card_SetMarker(rec[0], kWordMarker);
      return 0;
    }
    if (q - 1 >= 0 && v.UnitMarked(nb) && v.UnitMarked(q - 1)) return p;
    // From here on the neighbour must show itself to be a hanzi to stop the growth; without such
    // evidence it is taken at the end of the loop.
    if (HanziLike(nb)) {
      if (v.WordMarked(cur) || v.UnitMarked(nb)) return p;
      // A hanzi-shaped character between two letters is taken as part of the word.
      if (v.Letter(cur) && q - 1 >= 0 && v.Letter(q - 1)) {
        p = nb;
        continue;
      }
      // The next character out is close enough to judge both as a pair: with a smaller side of 20,
      // gaps up to 30 qualify. Two hanzi in a row are stronger evidence than one.
      if (q - 1 >= 0 && 2 * (v.Gap(q - 1, nb) - 1) < 3 * std::min(v.Width(nb), v.Height(nb))) {
        const bool colonBefore = p - 3 >= 0 && v.Is(p - 3, ':');
        if ((HR(nb) && HR(q - 1) && (v.Accepted(nb) || v.Accepted(q - 1))) ||
            (LS(nb) && LS(q - 1) && !colonBefore))
          return p;
      } else if (v.Accepted(nb) && v.RunCount(nb) < 3) {
        return p;
      }
    }
    p = nb;
  }
  return p;
}

// The word's last character.
int RowSearch::GrowRight(int e) {
  const int n = v.n;
  while (e < n - 1) {
    const int cur = e;
    int nb = e + 1;
    // A full stop just before the row's last character takes that character along untested.
    if (e == n - 2 && v.Is(cur, '.')) return n - 1;
    if (FarApart(cur, nb)) return e;
    if (WordLike(cur)) {
      Card_SetMarker(rec[cur], kWordMarker);
      if (W(cur) && (v.Is(nb, ')') || v.Is(nb, '-') || v.Is(nb, '+'))) {
        e = nb;
        if (e == n - 1) return e;
        if (v.SingleByte(e + 1)) {
          ++e;
          continue;
        }
        nb = e + 1;
      }
      const int thr = (W(cur) ? 2 : 1) * Side(cur) + 2;
      if (v.Gap(nb - 1, nb) < thr) {
        // A digit may pull in three neighbours instead of two when exactly three characters
        // remain, or when what follows them looks like more of the same. With n = 10 and e = 6 the
        // window is 7 to 9, up to the row's end.
        const int x = W(cur) && (e == n - 4 || (e < n - 4 && (v.Doubtful(e + 3) || v.SingleByte(e + 4)))) ? 1 : 0;
        int joined = 0;
        for (int j = nb; j < n && j < nb + 2 + x; ++j) {
          // The unit test comes before the gap test, so a unit word ends the word however near it
          // stands.
          if (v.UnitMarked(j)) return j - 1;
          if (v.SingleByte(j) || !EqualHeight(j, cur) || v.Gap(j - 1, j) >= thr) break;
          Card_SetMarker(rec[j], kWordMarker);
          ++joined;
        }
        if (joined > 0) {
          e = nb + joined - 1;
          continue;
        }
        if (hanziA > 5 && 2 * hanziA > n) return e;
      }
    }
    // Neighbour tests for nb.
    if (v.SingleByte(nb) || Small(nb)) {
      e = nb;
      continue;
    }
    // Two characters remain. A last one that is doubtful, or looks unlike a hanzi, takes both into
    // the word, since a lone leftover at the row's end is unlikely to be Chinese text.
    if (e == n - 3 && (v.Doubtful(n - 1) || (!v.UnitMarked(nb) && PlainLast(n - 1)))) return n - 1;
    if (v.SingleByte(cur) && v.Gap(cur, nb) <= 2 && !v.UnitMarked(nb)) {
      e = nb;
      continue;
    }
    // A marked word stops here even at a neighbour without hanzi shape, unless that neighbour's
    // run count is 3 or more.
    if ((v.WordMarked(cur) && v.RunCount(nb) < 3) || (e + 2 < n && v.UnitMarked(nb) && v.UnitMarked(cur)))
      return e;
    if (HanziLike(nb)) {
      if (v.WordMarked(cur) || v.UnitMarked(nb)) return e;
      if (nb == n - 1) {
        if (v.Accepted(nb) && v.RunCount(nb) < 3) return e;
        return nb;
      }
      const int after = nb + 1;
      // Letters on both sides, or a colon before and a letter after, skip the pair test and take
      // the hanzi-shaped character in.
      if (!((v.Letter(cur) || v.Is(cur, ':')) && v.Letter(after))) {
        if (2 * (v.Gap(nb, after) - 1) >= 3 * std::min(v.Width(after), v.Height(after))) {
          if (v.Accepted(nb) && v.RunCount(nb) < 3) return e;
        } else if ((HR(nb) && HR(after) && (v.Accepted(nb) || v.Accepted(after))) ||
                   (LS(nb) && LS(after))) {
          return e;
        }
      }
    }
    e = nb;
  }
  return e;
}

}  // namespace

// Marks unit words that directly follow a digit, as 号 does in "12号". Elsewhere the same characters
// stay unmarked. The markers bound the growth of words, so this must run before the row is
// measured and searched.
void Card_MarkUnitWords(CharRecord* records, const uint8_t* codes, int n) {
  const CharView v{records, codes, nullptr, n};
  for (int i = 1; i < n;) {
    if (!v.Digit(i - 1)) {
      ++i;
      continue;
    }
    int matched = 0;
    for (const std::string& w : UnitWordCodes()) {
      const int cells = static_cast<int>(w.size()) / 2;
      if (i + cells > n) continue;
      bool same = true;
      for (int k = 0; k < cells && same; ++k) {
        const uint8_t a = codes[2 * (i + k)], b = codes[2 * (i + k) + 1];
        // A zero second byte in the row's code matches on the first byte alone.
        same = a == static_cast<uint8_t>(w[2 * k]) && (b == 0 || b == static_cast<uint8_t>(w[2 * k + 1]));
      }
      if (same) {
        matched = cells;
        break;
      }
    }
    if (matched == 0) {
      ++i;
      continue;
    }
    for (int k = 0; k < matched; ++k) Card_SetMarker(records[i + k], kUnitMarker);
    i += matched;
  }
}

// Returns -1 when the row has no double-byte character, which later makes it a whole-row span.
// Otherwise the height comes from accepted hanzi, then from double-byte characters of similar
// height, and finally from the row extent.
int Card_RowHanziHeight(const CharRecord* records, const uint8_t* codes, const uint8_t* marks, int n) {
  const CharView v{records, codes, marks, n};
  int D = 0;
  for (int i = 0; i < n; ++i) D += v.DoubleByte(i);
  if (D == 0) return -1;
  auto neighbourDouble = [&](int i) {
    return (i > 0 && v.DoubleByte(i - 1)) || (i + 1 < n && v.DoubleByte(i + 1));
  };
  // Mean height and count of the qualifying characters, and whether two
  // stand side by side.
  auto count = [&](bool needMark, int h0, int* c, bool* adjacent) {
    int sum = 0;
    *c = 0;
    *adjacent = false;
    bool prev = false;
    for (int i = 0; i < n; ++i) {
      const int h = v.Height(i);
      bool q = v.DoubleByte(i) && h > 15 && v.Width(i) < 2 * h && neighbourDouble(i);
      // The second pass drops the need for acceptance but wants a height within a quarter of h0.
      // If the first pass found none, h0 is 0, nothing qualifies, and the row extent is used.
      q = q && (needMark ? v.Accepted(i) : 4 * h0 < 5 * h && 4 * h < 5 * h0);
      if (q) {
        sum += h;
        ++*c;
        if (prev || i == 1) *adjacent = true;
      }
      prev = q;
    }
    return *c > 0 ? sum / *c : 0;
  };
  int c = 0;
  bool adjacent = false;
  const int H0 = count(true, 0, &c, &adjacent);
  // The mean is used when it rests on every double-byte character, on more than eight, or on a
  // side-by-side sample of about half: 3 of 7 is enough, 3 of 8 is not.
  if (c == D || c > 8 || (c > 1 && adjacent && D <= 2 * c + 1)) return H0;
  if (2 * c < D || c < 3) {
    int c1 = 0;
    const int H1 = count(false, H0, &c1, &adjacent);
    if (c1 == D || c1 > 8 || (c1 > 1 && adjacent && D < 2 * c1 + 1)) return H1;
  }
  return records[0].rowExtent;
}

// The pitch is the most common width of accepted hanzi, found as the peak of a smoothed histogram.
// It falls back to H when the evidence is thin; a negative return means memory ran out.
int32_t Card_RowHanziPitch(int* pitch, const CharRecord* records, const uint8_t* codes,
                           const uint8_t* marks, int n, int H) {
  *pitch = H;
  const CharView v{records, codes, marks, n};
  const int L = 20 * H / 11;
  // Widths below 2H; the smoothing reaches 11/10 of L.
  const size_t size = static_cast<size_t>(std::max(2 * H, L + L / 10 + 1)) + 1;
  std::unique_ptr<int[]> hist(new (std::nothrow) int[size]());
  std::unique_ptr<int[]> acc(new (std::nothrow) int[size]());
  if (!hist || !acc) return kCardNoMemory;
  int q = 0;
  for (int i = 0; i < n; ++i) {
    const int w = v.Width(i);
    const bool neighbour = (i > 0 && v.DoubleByte(i - 1)) || (i + 1 < n && v.DoubleByte(i + 1));
    // The bound w < 2H also keeps the histogram index inside the array.
    if (v.DoubleByte(i) && v.Accepted(i) && neighbour && H < 2 * w && w < 2 * H) {
      ++hist[w];
      ++q;
    }
  }
  for (int w = 10; w < L; ++w) {
    if (hist[w] == 0) continue;
    // Each width that occurs collects the counts within a tenth either side, so 25 sums 23 to 27.
    // That lets slightly uneven widths of one size add up.
    for (int u = w - w / 10; u <= w + w / 10; ++u) acc[w] += hist[u];
  }
  // The peak from k, widened over a plateau of equal counts to its right.
  auto peak = [&](int from, int* count) {
    int best = -1;
    for (int k = from; 5 * k < 9 * H && k < L; ++k)
      if (best < 0 || acc[k] > acc[best]) best = k;
    if (best < 0) {
      *count = 0;
      return -1;
    }
    // Equal counts to the right are averaged in: a plateau over 24, 25 and 26 gives 25.
    int last = best;
    while (last + 1 < L && acc[last + 1] == acc[best]) ++last;
    *count = acc[best];
    return (best + last) / 2;
  };
  int count = 0;
  int P = peak(std::max(H / 2, 16), &count);
  // A second, wider peak wins if it is at least 1.3 times the first, has more than half its count
  // and at least four hits. For P = 20 with count 10, that means 26 or more with count 6.
  if (P >= 0 && 5 * (P + 5) < 9 * H) {
    int count2 = 0;
    const int P2 = peak(P + 5, &count2);
    if (P2 >= 0 && 13 * P <= 10 * P2 && 2 * count2 > count && count2 > 3) {
      P = P2;
      count = count2;
    }
  }
  // Too few samples for the row's length, a lone hit far from H, or an implausibly narrow peak all
  // fall back to H. With n = 40, seven samples are too few (37 < 40) and eight are enough.
  if (P < 0 || count == 0 || (5 * q + 2 < n && n > 30) || (count < 2 && std::abs(H - P) > 5 && n > 5) ||
      P < 6 || (P < H / 2 && count < 6))
    P = H;
  *pitch = P;
  return 0;
}

// Appends this row's spans from spansSoFar on and returns how many it added, without going past
// kSpanRoom. It also leaves unit and word markers on the records.
int Card_SpotWordsInRow(LatinWordSpan* spans, int spansSoFar, CharRecord* records,
                        const uint8_t* codes, const uint8_t* marks, int n, int H, int P,
                        int vertical) {
  if (n < 1 || spansSoFar >= kSpanRoom) return 0;
  Card_MarkUnitWords(records, codes, n);
  RowSearch rs{{records, codes, marks, n}, records, H, P, vertical};
  rs.Measure();
  const CharView& v = rs.v;
  // Without a usable height or pitch, or when the row is largely Latin with little hanzi support,
  // searching for word limits makes no sense and the whole row becomes one span.
  const bool searched =
      H >= 1 && P >= 1 &&
      (rs.letters + rs.digits < 30 || (rs.letters <= 4 * rs.digits && rs.unit) || 10 * rs.hanziA >= n + 10) &&
      (rs.letters + rs.digits == 0 || rs.hanziA > 0 || 2 * rs.hanzi <= rs.letters + rs.digits);
  if (!searched) {
    spans[spansSoFar] = SpanOf(v, 0, n - 1, -1, -1);
    return 1;
  }
  int added = 0, lastEnd = -1;
  int s = 0, from = 0;
  while (spansSoFar + added < kSpanRoom) {
    int p = from;
    while (p < n && !(v.SingleByte(p) && AsciiLetterOrDigit(v.First(p)))) ++p;
    if (p >= n) break;
    const bool lone = v.Digit(p) || v.Is(p, 'l') || v.Is(p, 'I');
    if (rs.hanziA >= 8 && lone && p < n - 1 && (p == 0 || v.DoubleByte(p - 1)) && v.DoubleByte(p + 1) &&
        !rs.IsolatedStarts(p)) {
      // Only the search start moves; s stays, so a later word may still grow left over the skipped
      // character.
      from = p + 1;
      continue;
    }
    int f = rs.GrowLeft(p, s);
    // A label's colon before the word stays the Chinese reading: cut with
    // the bracket after it, the Latin recogniser reads the pair as one
    // letter ("：(" read 'K').
    if (vertical == 0 && f < p && v.Is(f, ':') && (f == 0 || v.DoubleByte(f - 1))) ++f;
    const int l = std::max(rs.GrowRight(p), f);
    // A word right after the row's previous span, or one character on,
    // extends it.
    bool extended = false;
    if (added > 0) {
      LatinWordSpan& prev = spans[spansSoFar + added - 1];
      const int prevLast = lastEnd;
      if (f == prevLast + 1) {
        extended = true;
      } else if (f == prevLast + 2) {
        const int m = f - 1;
        const bool bothMarked = v.WordMarked(m - 1) && v.WordMarked(m + 1);
        // One character m lies between the two words. It is absorbed unless it belongs to a unit
        // word or the gap after it is wide; with an extent of 20 the gap may be at most 30.
        if (!v.UnitMarked(m) && 2 * (v.Gap(m, f) - 1) < 3 * records[f].rowExtent &&
            (rs.placeholder || rs.letters > rs.digits || bothMarked)) {
          extended = true;
          if (bothMarked) Card_SetMarker(records[m], kWordMarker);
        }
      }
      if (extended) {
        prev.right = static_cast<int16_t>(v.Right(l));
        prev.lastIndex = records[l].indexInRow;
      }
    }
    if (!extended) spans[spansSoFar + added++] = SpanOf(v, f, l, P, H);
    lastEnd = l;
    // Starting past the span guarantees progress and keeps the next word from growing back into
    // it.
    s = from = l + 1;
  }
  // A single character left over at the row's end joins the last span if letters outnumber digits
  // and it stands close: with an extent of 20, a gap of at most 10.
  if (added > 0 && lastEnd == n - 2 && rs.digits < rs.letters &&
      2 * (v.Gap(n - 2, n - 1) - 1) < records[n - 2].rowExtent) {
    LatinWordSpan& last = spans[spansSoFar + added - 1];
    last.right = static_cast<int16_t>(v.Right(n - 1));
    last.lastIndex = records[n - 1].indexInRow;
  }
  return added;
}

// Goes through the buffer row by row and collects the spans of all rows in one array. If a pitch
// cannot be computed for lack of memory, the count is 0 and entries already written must be
// ignored.
int32_t Card_FindLatinWords(LatinWordSpan* spans, int* count, CharBuffer* work, int vertical, int32_t script) {
  *count = 0;
  int made = 0;
  for (int k = 0; k < work->count && made < kSpanRoom;) {
    const int end = Card_RowEnd(*work, k), n = end - k;
    CharRecord* rec = work->chars + k;
    const uint8_t* codes = work->codes + 2 * k;
    const uint8_t* marks = work->classes + k;
    const CharView v{rec, codes, marks, n};
    int added = 0;
    if (script == 16 && vertical == 0) {
      spans[made] = SpanOf(v, 0, n - 1, -1, -1);
      added = 1;
    } else {
      bool ascii = false;
      // Rows without an ASCII letter or digit produce no span, and are passed over before the
      // height and pitch are worked out.
      for (int i = 0; i < n && !ascii; ++i) ascii = AsciiLetterOrDigit(codes[2 * i]);
      if (ascii) {
        const int H = Card_RowHanziHeight(rec, codes, marks, n);
        int P = -1;
        if (H >= 1) {
          if (int32_t rc = Card_RowHanziPitch(&P, rec, codes, marks, n, H); rc < 0) {
            *count = 0;
            return rc;
          }
        }
        added = Card_SpotWordsInRow(spans, made, rec, codes, marks, n, H, P, vertical);
      }
    }
    if (vertical != 0 && added > 0) {
      // Vertical rows stand when turned single-byte glyphs outnumber the others.
      int turned = 0, upright = 0;
      for (int s = made; s < made + added; ++s)
        for (int i = spans[s].firstIndex; i <= spans[s].lastIndex && i < n; ++i)
          if (v.SingleByte(i)) ++(rec[i].flags != 0 ? turned : upright);
      // A tie also drops the row's spans. Their slots are reused by the next row because made does
      // not advance. The count above uses firstIndex and lastIndex as offsets from rec, so
      // indexInRow has to start at 0 in each row.
      if (turned <= upright) added = 0;
    }
    made += added;
    k = end;
  }
  *count = made;
  return 0;
}
