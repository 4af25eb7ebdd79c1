// Merging a line into the card buffer: rows without a Latin reading copied
// as read, rows with spans rebuilt, each Chinese character of a span weighed
// against the Latin characters over it.
#include <algorithm>
#include <vector>

#include "CharKinds.h"
#include "LatinWords.h"
#include "bizcardx/Card50.h"

namespace {

bool Matches(int h, int m) { return 9 * m < 10 * (h + 1) && 9 * h < 10 * (m + 1); }

// Counts and mean heights of one part of a Latin reading.
struct PartStats {
  int nd = 0, nl = 0, ng = 0, caps = 0, capMean = 0, digitMean = 0, xs = 0, xMean = 0;
  int medianWidth = 0;
  bool LW = false, DW = false, LM = false, CW = false;
};

PartStats Measure(const CharView& L, int from, int to, int R) {
  PartStats p;
  int counts[6];
  p.digitMean = Card_CountCharKinds(counts, L.records + from, L.marks + from, L.codes + 2 * from, to - from);
  p.nd = counts[0];
  p.nl = counts[1];
  p.ng = counts[4];
  int capSum = 0, xSum = 0;
  for (int j = from; j < to; ++j) {
    if (L.Capital(j)) {
      ++p.caps;
      capSum += L.Height(j);
    }
    if (L.XHeight(j) && L.Accepted(j)) {
      ++p.xs;
      xSum += L.Height(j);
    }
  }
  std::vector<int> widths;
  for (int j = from; j < to; ++j) widths.push_back(L.Width(j));
  std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
  p.medianWidth = widths.empty() ? 0 : widths[widths.size() / 2];
  p.capMean = p.caps > 0 ? capSum / p.caps : 0;
  p.xMean = p.xs > 0 ? xSum / p.xs : 0;
  p.LW = (p.nl >= 10 || 2 * p.nl > R) && 2 * p.ng > p.nl && p.nl + 5 > 2 * p.nd;
  p.DW = p.nd >= 4 && p.nd + 5 > 2 * p.nl;
  p.LM = !p.LW && !p.DW && p.nd + p.nl >= 15;
  p.CW = p.LW && 9 * p.nl <= 10 * p.caps + 10 && 4 * p.nd < p.caps;
  return p;
}

// One text row of the work buffer being rebuilt into the card buffer's free
// room; nothing counts until the row is ended.
struct RowBuild {
  CharBuffer* card;
  const CharBuffer* work;
  const CharBuffer* latin;
  int first;  // the row's first record in the work buffer
  int R;
  CharView C, L;
  int base, w = 0;
  int bandTop, bandBottom, bandLeft;

  RowBuild(CharBuffer* c, const CharBuffer* wk, const CharBuffer* lt, int k, int n)
      : card(c), work(wk), latin(lt), first(k), R(n),
        C{wk->chars + k, wk->codes + 2 * k, wk->classes + k, n},
        L{lt->chars, lt->codes, lt->classes, lt->count}, base(c->count) {
    const CharRecord& r = C.records[0];
    bandTop = r.rowTop;
    bandBottom = r.rowTop + r.rowExtent - 1;
    bandLeft = r.rowLeft;
  }
  void Widen(const CharRecord& r) {
    bandTop = std::min<int>(bandTop, r.rowTop);
    bandBottom = std::max(bandBottom, r.rowTop + r.rowExtent - 1);
    bandLeft = std::min<int>(bandLeft, r.rowLeft);
  }
  bool Put(const CharBuffer& from, int i) {
    const int at = base + w;
    if (at + 1 > kCharRoom) return false;
    card->chars[at] = from.chars[i];
    card->codes[2 * at] = from.codes[2 * i];
    card->codes[2 * at + 1] = from.codes[2 * i + 1];
    card->classes[at] = from.classes[i];
    ++w;
    return true;
  }
  // A Chinese character as it stands; an unread placeholder as a space.
  bool PutChinese(int i) {
    if (!Put(*work, first + i)) return false;
    if (C.Placeholder(i)) {
      card->codes[2 * (base + w - 1)] = 0x20;
      card->codes[2 * (base + w - 1) + 1] = 0;
    }
    return true;
  }
  bool PutLatin(int j, uint16_t codeWord) {
    if (!Put(*latin, j)) return false;
    card->chars[base + w - 1].codeWord = codeWord;
    return true;
  }
  const CharRecord& LastWritten() const { return card->chars[base + w - 1]; }
  bool LastDoubleByte() const {
    return w > 0 && card->codes[2 * (base + w - 1)] != 0 && card->codes[2 * (base + w - 1) + 1] != 0;
  }
  bool LastWordMarked() const { return w > 0 && (LastWritten().codeWord & 0xFF00) == kWordMarker; }
  // Ends the row: its fields, then the count; the next row number back.
  int End(int b) {
    CharRecord* r = card->chars + base;
    for (int i = 0; i < w; ++i) {
      r[i].row = static_cast<uint8_t>(b + i / 255);
      r[i].rowTop = static_cast<int16_t>(bandTop);
      r[i].rowExtent = static_cast<int16_t>(bandBottom - bandTop + 1);
      r[i].rowLeft = static_cast<int16_t>(bandLeft);
      r[i].codeWord = 0;
    }
    Card_NumberRow(r, w);
    card->count = static_cast<uint16_t>(card->count + w);
    return b + (w + 254) / 255;
  }

  // The decision for double-byte (or empty) C against G = L's characters
  // from j to g - 1: true keeps the Chinese reading.
  bool KeepChinese(int ci, int j, int g, const PartStats& p, const LatinWordSpan& span) const;
};

bool RowBuild::KeepChinese(int ci, int j, int g, const PartStats& p, const LatinWordSpan& span) const {
  const int k = g - j;
  const int cw = C.Width(ci), ch = C.Height(ci);
  int sumH = 0, doubtful = 0, doubtfulH = 0, digitLike = 0, ones = 0, capLike = 0;
  bool readable = true;
  int top = 1 << 30, bottom = -(1 << 30);
  for (int i = j; i < g; ++i) {
    const int h = L.Height(i);
    const bool tilde = L.Is(i, '~');
    sumH += h;
    if (tilde || !L.Accepted(i)) {
      ++doubtful;
      doubtfulH += h;
    }
    readable = readable && !tilde;
    if (!tilde && (L.Digit(i) || L.Is(i, 'I') || L.Is(i, 'O')) && Matches(h, p.digitMean)) {
      ++digitLike;
      if (L.Is(i, '1') || L.Is(i, 'I')) ++ones;
    }
    if (!tilde && (L.Capital(i) || L.Is(i, '&')) && Matches(h, p.capMean)) ++capLike;
    top = std::min<int>(top, L.records[i].top);
    bottom = std::max(bottom, L.records[i].top + h - 1);
  }
  const int gWidth = L.Right(g - 1) + 1 - L.Left(j), gBand = bottom - top + 1;
  const int gapBefore = w > 0 && ci > 0 ? C.Left(ci) - C.Right(ci - 1) : 4096;
  const int gapAfter = ci + 1 < R ? C.Left(ci + 1) - C.Right(ci) : 4096;
  const bool lastDouble = LastDoubleByte();
  const int pw = w > 0 ? LastWritten().width : 0;
  const bool cMarked = C.WordMarked(ci);
  // The override: no gap after a single-byte character.
  if (gapBefore <= 0 && !lastDouble) return false;
  // A one-stroke figure or letter as wide as the accepted hanzi under it,
  // and wider by half than its part's characters, is that hanzi (元 read '1').
  if (k == 1 && C.DoubleByte(ci) && C.Accepted(ci) && 3 * L.Width(j) > 2 * L.Height(j) &&
      (L.Is(j, '1') || L.Is(j, 'l') || L.Is(j, 'I') || L.Is(j, 'i') || L.Is(j, '|') || L.Is(j, '!')) &&
      4 * L.Width(j) > 3 * cw && 2 * L.Width(j) > 3 * p.medianWidth)
    return true;
  if (!p.CW && (p.LW || (p.LM && p.xs > 1)) && k == 1 && L.XHeight(j) && p.xMean > 0 &&
      4 * p.capMean > 5 * p.xMean + 5 && 6 * L.Height(j) < 5 * p.capMean + 5)
    return false;
  const bool widthLikeLast = w > 0 && lastDouble && 4 * cw < 5 * pw + 5 && 5 * cw + 5 > 4 * pw;
  const bool keepInWord = !p.CW &&
                          (digitLike + capLike == 0 || (digitLike == ones && w > 0 && lastDouble && LastWordMarked())) &&
                          cMarked && !p.LW;
  const bool capHeight = p.CW && digitLike + capLike == 0 && Matches(ch, p.capMean);
  const bool apart = (p.CW ? p.DW : (p.LW || p.DW)) && 2 * gapBefore + 2 > cw && 2 * gapAfter + 2 > cw;
  const bool close = w > 0 && lastDouble && 2 * gapBefore + 2 < cw;
  const bool split = k >= 4 && doubtful >= 1 &&
                     ((2 * cw < 3 * ch && 2 * gWidth < 3 * gBand) ||
                      (k == 4 && w > 0 && 2 * doubtfulH + 2 > sumH && widthLikeLast));
  bool shape = false;
  if (!(((p.DW || cMarked) && digitLike == k) || !C.Accepted(ci))) {
    const bool tested = doubtful == k || (k == 2 && doubtful == 1) ||
                        (k == 3 && ((doubtful == 2 && 2 * doubtfulH + 2 > sumH) || (cMarked && digitLike == ones)));
    shape = tested && ((7 * cw < 10 * ch + 10 && 10 * cw + 10 > 7 * ch && cw > 12) || widthLikeLast);
  }
  const int P = span.pitch, H = span.hanziHeight;
  const bool unreadable = !readable && cw > 12 &&
                          ((7 * cw < 10 * ch && 5 * cw + 5 > 4 * ch) ||
                           (5 * cw > 4 * P && 4 * cw < 5 * P && 5 * ch > 4 * H && 4 * ch < 5 * H));
  // Close before an accepted hanzi of its size: a word of hanzi (分 of 分机).
  const bool closeBeforeHanzi = ci + 1 < R && C.DoubleByte(ci + 1) && C.Accepted(ci + 1) &&
                                2 * gapAfter + 2 < cw && 5 * C.Width(ci + 1) > 4 * cw && 5 * cw > 4 * C.Width(ci + 1);
  return keepInWord || capHeight ||
         ((split || shape || unreadable) &&
          (apart || close || closeBeforeHanzi || (p.DW && digitLike == ones) || (!p.LW && !p.DW && !p.LM)));
}

// The Latin characters from j whose centres lie left of `right` (one glyph
// of the line's reading) are two or more, one of them a figure, and each
// overlaps the one before by more than a column (letters of a slanted word
// hold no figure); *last gets the last of them.
bool CutAlongACurve(const CharView& L, int j, int end, int right, int* last) {
  int k = j;
  while (k + 1 < end && L.Centre(k + 1) <= right) ++k;
  if (k == j || L.Centre(j) > right) return false;
  bool figure = false;
  for (int t = j; t <= k; ++t) figure = figure || L.Digit(t);
  if (!figure) return false;
  for (int t = j + 1; t <= k; ++t)
    if (L.Right(t - 1) <= L.Left(t) + 1) return false;
  *last = k;
  return true;
}

}  // namespace

int32_t Card_MergeLineIntoCard(CharBuffer* card, const CharBuffer* work, const CharBuffer* latin,
                               const LatinWordSpan* spans, int spanCount) {
  int b = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  const CharView all{work->chars, work->codes, work->classes, work->count};
  if (spanCount == 0 || latin->count == 0) {
    if (card->count + work->count > kCharRoom) return kCardNoCharacter;
    for (int i = 0; i < work->count; ++i) {
      const int at = card->count + i;
      card->chars[at] = work->chars[i];
      card->chars[at].row = static_cast<uint8_t>(work->chars[i].row + b);
      card->chars[at].codeWord = 0;
      card->codes[2 * at] = all.Placeholder(i) ? 0x20 : work->codes[2 * i];
      card->codes[2 * at + 1] = all.Placeholder(i) ? 0 : work->codes[2 * i + 1];
      card->classes[at] = work->classes[i];
    }
    card->count = static_cast<uint16_t>(card->count + work->count);
    return 0;
  }
  const LatinWordObserver& observer = Card_LatinWordObserver();
  for (int k = 0; k < work->count;) {
    const int end = Card_RowEnd(*work, k), R = end - k;
    const uint8_t rowNo = work->chars[k].row;
    const bool read = std::any_of(spans, spans + spanCount, [&](const LatinWordSpan& s) {
      return s.row == rowNo && s.latinFirst >= 0 && s.latinCount > 0;
    });
    if (!read) {
      if (card->count + R > kCharRoom) return kCardNoCharacter;
      for (int i = 0; i < R; ++i) {
        const int at = card->count + i;
        card->chars[at] = work->chars[k + i];
        card->chars[at].row = static_cast<uint8_t>(b);
        card->chars[at].codeWord = 0;
        const bool ph = all.Placeholder(k + i);
        card->codes[2 * at] = ph ? 0x20 : work->codes[2 * (k + i)];
        card->codes[2 * at + 1] = ph ? 0x20 : work->codes[2 * (k + i) + 1];
        card->classes[at] = work->classes[k + i];
      }
      card->count = static_cast<uint16_t>(card->count + R);
      ++b;
      k = end;
      continue;
    }
    RowBuild rb(card, work, latin, k, R);
    const CharView& C = rb.C;
    const CharView& L = rb.L;
    int ci = 0;
    for (int s = 0; s < spanCount; ++s) {
      const LatinWordSpan& span = spans[s];
      if (span.row != rowNo || span.latinFirst < 0 || span.latinCount <= 0) continue;
      while (ci < R && ci < span.firstIndex)
        if (!rb.PutChinese(ci++)) return kCardNoCharacter;
      const int spanEnd = std::min<int>(span.latinFirst + span.latinCount, latin->count);
      int j = span.latinFirst;
      bool chineseOut = false;
      while (j < spanEnd && !chineseOut) {
        const int partEnd = std::min(j + std::max<int>(L.records[j].rowLength, 1), spanEnd);
        const PartStats stats = Measure(L, j, partEnd, R);
        if (ci < R) rb.Widen(C.records[ci]);
        rb.Widen(L.records[j]);
        int runFirst = -1, runLast = -1;  // a skipped single-byte run
        while (ci <= span.lastIndex && ci < R && j < partEnd) {
          const bool pending = runFirst >= 0;
          bool keepRun = false;
          if (ci > 0 && L.Left(j) > C.Right(ci - 1) + 1 && L.Right(j) + 1 < C.Left(ci)) {
            while (j < partEnd && L.Right(j) + 1 < C.Left(ci))
              if (!rb.PutLatin(j++, 0)) return kCardNoCharacter;
          } else if (C.Right(ci) <= L.Left(j)) {
            for (; ci < R && C.Right(ci) <= L.Left(j); ++ci)
              if (!C.Placeholder(ci) && !rb.PutChinese(ci)) return kCardNoCharacter;
          } else if (C.SingleByte(ci)) {
            int re = ci;
            while (re + 1 <= span.lastIndex && re + 1 < R && C.SingleByte(re + 1)) ++re;
            if (L.Centre(j) > C.Right(re)) {
              runFirst = ci;
              runLast = re;
              keepRun = true;
              ci = re + 1;
            } else if (int last = j; CutAlongACurve(L, j, partEnd, C.Right(ci), &last)) {
              // One glyph the line's reading read whole, cut by the Latin
              // reading into pieces whose boxes overlap (a Kai '9' read
              // "c7"): the whole reading stays.
              if (!rb.PutChinese(ci++)) return kCardNoCharacter;
              j = last + 1;
            } else {
              const uint16_t word = C.Word(ci);
              while (j < partEnd && L.Centre(j) <= C.Right(re))
                if (!rb.PutLatin(j++, word)) return kCardNoCharacter;
              const int centre = L.Centre(j - 1);
              while (ci < R && C.Left(ci) < centre) ++ci;
            }
          } else {
            int g = j;
            while (g < partEnd && L.Centre(g) <= C.Right(ci)) ++g;
            if (g == j) g = j + 1;
            const bool chinese = rb.KeepChinese(ci, j, g, stats, span);
            if (observer.decided != nullptr) observer.decided(rowNo, ci, j, g - j, chinese ? 1 : 0);
            if (chinese) {
              for (int r = runFirst; pending && r <= runLast; ++r)
                if (!rb.PutChinese(r)) return kCardNoCharacter;
              if (!rb.PutChinese(ci)) return kCardNoCharacter;
              j = g;
            } else {
              const uint16_t word = C.Word(ci);
              for (; j < g; ++j)
                if (!rb.PutLatin(j, word)) return kCardNoCharacter;
            }
            ++ci;
          }
          if (!keepRun) runFirst = runLast = -1;
          if (rb.w > 0) {
            const CharRecord& last = rb.LastWritten();
            while (ci < R && C.Centre(ci) <= last.left + last.width) ++ci;
          }
        }
        if (j < partEnd) {
          // The span's Chinese characters ran out first. The Latin reading
          // right of all that is written is the word's end the line's
          // reading passed over (the stop of "Ltd."); it stays.
          for (int t = j; t < spanEnd; ++t) {
            const uint16_t word = rb.w > 0 ? rb.LastWritten().codeWord : 0;
            if ((rb.w == 0 || L.Left(t) >= rb.LastWritten().left + rb.LastWritten().width) && !rb.PutLatin(t, word))
              return kCardNoCharacter;
          }
          chineseOut = true;
          break;
        }
        if (partEnd < spanEnd && ci > 0 && C.Placeholder(ci - 1) && C.Right(ci - 1) > L.Left(partEnd)) --ci;
        j = partEnd;
      }
      if (!chineseOut)
        for (; ci <= span.lastIndex && ci < R; ++ci)
          if (!C.Placeholder(ci) && !rb.PutChinese(ci)) return kCardNoCharacter;
    }
    for (; ci < R; ++ci)
      if (!C.Placeholder(ci) && !rb.PutChinese(ci)) return kCardNoCharacter;
    b = rb.End(b);
    k = end;
  }
  return 0;
}
