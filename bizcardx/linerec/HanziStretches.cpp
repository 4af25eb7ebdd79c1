// Hanzi the Latin recogniser could not read: stretches of a Latin word that
// lay over a placeholder (digit-rich runs around odd characters, runs of
// unreadable characters), and the merge of their Chinese readings back into
// the word.
#include <algorithm>
#include <cstring>

#include "CharKinds.h"
#include "LatinWords.h"
#include "bizcardx/Card50.h"

namespace {

bool Bracket(const CharView& v, int i) {
  return v.Is(i, '(') || v.Is(i, ')') || v.Is(i, '{') || v.Is(i, '}');
}

// Collects stretches in the caller's array. Positions handed to Add count from the run's start,
// while the stored indices have base added and so count from the word's start. They are stored in
// a byte, so base + b must stay below 256.
struct Stretches {
  const CharView& v;
  LatinWordSpan* out;
  int base;
  int k = 0;

  // Adds positions a..b of the run; a stretch starting inside the one
  // before joins it. The stretch's index, or -1 when the room is full.
  int Add(int a, int b, bool* joined) {
    *joined = k > 0 && base + a <= out[k - 1].lastIndex;
    if (*joined) {
      LatinWordSpan& prev = out[k - 1];
      // Only the right edge and last index move, and only outward, so a stretch ending inside the
      // one before changes nothing.
      if (base + b > prev.lastIndex) {
        prev.right = static_cast<int16_t>(v.Right(b));
        prev.lastIndex = static_cast<uint8_t>(base + b);
      }
      return k - 1;
    }
    if (k >= kSpanRoom) return -1;
    const CharRecord& f = v.records[a];
    // The box takes the full row height of the first character, not its ink height, so taller
    // parts of a hanzi are cut out with it.
    out[k] = {f.rowTop, f.left, static_cast<int16_t>(v.Right(b)),
              static_cast<int16_t>(f.rowTop + f.rowExtent - 1), 0, 0,
              static_cast<uint8_t>(base + a), static_cast<uint8_t>(base + b), -1, 0, -1, -1};
    return k++;
  }
};

}  // namespace

// Chooses between two searches by the run's mix of characters. Ordinary runs grow stretches around
// each '~'; digit-rich ones grow them around characters whose size does not fit the accepted
// digits, and also mark the records they cover. Returns the number of stretches written.
int Card_FindHanziStretches(CharRecord* records, const uint8_t* codes, const uint8_t* marks, int n,
                            LatinWordSpan* stretches, int base) {
  if (n < 1) return 0;
  const CharView v{records, codes, marks, n};
  int counts[6];
  Card_CountCharKinds(counts, records, marks, codes, n);
  const int d = counts[0], l = counts[1], dA = counts[3], lA = counts[4], oA = counts[5];
  Stretches st{v, stretches, base};
  bool joined = false;
  // The last clause serves short runs: three digits and one letter pass (4 > 2), one digit and one
  // letter do not (2 > 2 fails).
  const bool digitRich = (d >= 6 && d >= 2 * l) || (dA >= 6 && dA >= 2 * lA) ||
                         (d + l >= 1 && d + l <= 7 && d + 1 > 2 * l);
  if (!digitRich) {
    for (int i = 0; i < n; ++i) {
      if (!v.Is(i, '~')) continue;
      // A sure character ends the growth only when it stands clear of its neighbour: beside one 9
      // columns wide, a gap of 4 stops it and a gap of 3 does not.
      auto keepsLeft = [&](int j) {
        return !v.Doubtful(j) && !v.Is(j, '~') && v.Gap(j, j + 1) > 2 && v.Gap(j, j + 1) >= v.Width(j + 1) / 2;
      };
      auto keepsRight = [&](int j) {
        return !v.Doubtful(j) && !v.Is(j, '~') &&
               (v.Is(j, ':') || (v.Gap(j - 1, j) > 2 && v.Gap(j - 1, j) >= v.Width(j - 1) / 2));
      };
      int a = i, b = i;
      while (a - 1 >= 0 && !keepsLeft(a - 1)) --a;
      while (b + 1 < n && !keepsRight(b + 1)) ++b;
      const int at = st.Add(a, b, &joined);
      if (at < 0) break;
      // A long stretch of mostly readable characters is dropped.
      const int f = stretches[at].firstIndex - base, e = stretches[at].lastIndex - base;
      int doubtful = 0;
      for (int j = f; j <= e; ++j) doubtful += v.Doubtful(j);
      // Of 12 characters, 3 doubtful ones drop the stretch (9 < 12) and 4 keep it. Add returned
      // the last index in use, so setting the count to it removes just that stretch.
      if (e - f + 1 > 10 && 3 * doubtful < e - f + 1) st.k = at;
      i = b;
    }
    int covered = 0;
    for (int s = 0; s < st.k; ++s) covered += stretches[s].right - stretches[s].left + 1;
    const int runWidth = v.Right(n - 1) + 1 - v.Left(0);
    const int m = lA + oA;
    // When the stretches cover over two thirds of the run and few letters or other marks are
    // accepted, the whole run becomes one stretch. With 8 characters, 4 such accepted ones still
    // pass through the short-run clause (8 <= 9).
    if (3 * covered > 2 * runWidth && (4 * m < n || (n <= 10 && 2 * m <= n + 1))) {
      st.k = 0;
      st.Add(0, n - 1, &joined);
    }
    return st.k;
  }
  // Digit-rich: odd characters among digits of the accepted digits' height.
  int sum = 0, accepted = 0;
  for (int i = 0; i < n; ++i)
    if (v.Digit(i) && v.Accepted(i)) {
      sum += v.Height(i);
      ++accepted;
    }
  // Without an accepted digit there is no height to measure against, and the division below would
  // be by zero.
  if (accepted == 0) return 0;
  const int mh = sum / accepted;
  auto odd = [&](int i) {
    const int w = v.Width(i), h = v.Height(i);
    // With a mean digit height of 20, a width of 19 is odd and 18 is not; a character other than a
    // digit or bracket is odd from a height of 23.
    if (10 * w > 9 * mh || v.Is(i, '~') || (!v.Digit(i) && 9 * h > 10 * mh && !Bracket(v, i))) return true;
    // A doubtful digit standing taller than the sure ones is a hanzi part
    // (转 read "59").
    if (v.Digit(i) && v.Doubtful(i) && 9 * h > 10 * mh) return true;
    if (v.Digit(i) || Bracket(v, i) || i == n - 1) return false;
    // With the characters touching it on the right.
    int j = i, top = v.records[i].top, bottom = top + h - 1;
    bool doubtful = v.Doubtful(i);
    while (j + 1 < n && v.Gap(j, j + 1) <= 0) {
      ++j;
      top = std::min<int>(top, v.records[j].top);
      bottom = std::max(bottom, v.records[j].top + v.Height(j) - 1);
      doubtful = doubtful || v.Doubtful(j);
    }
    // Touching characters are judged as one glyph: at a joint height of 20 the joint width may be
    // at most 29, and the group must still outgrow a digit in width or height.
    const int W = v.Right(j) - v.Left(i) + 1, Ht = bottom - top + 1;
    return doubtful && 2 * W + 2 <= 3 * Ht && (10 * W > 9 * mh || 9 * Ht > 10 * mh);
  };
  // A digit that stops the growth, with its gap toward the stretch.
  auto stops = [&](int j, int gap) {
    return v.Accepted(j) && ((v.Digit(j) && !v.Is(j, '1') && gap >= 0) || (v.Is(j, '1') && gap > 2));
  };
  for (int i = 0; i < n; ++i) {
    if (!odd(i)) continue;
    // Growth is measured from the odd character's own edges, so a row 20 high lets a stretch reach
    // less than 40 columns to either side.
    const int reach = 2 * v.records[i].rowExtent;
    int a = i, b = i;
    for (int j = i - 1; j >= 0 && v.Left(i) - v.Left(j) < reach && !stops(j, v.Gap(j, j + 1)); --j) a = j;
    for (int j = i + 1; j < n && v.Right(j) - v.Right(i) < reach && !stops(j, v.Gap(j - 1, j)); ++j) b = j;
    const int at = st.Add(a, b, &joined);
    if (at < 0) break;
    if (joined) {
      // Walks back from the joined stretch's end to the part already marked, so just the added
      // characters get the marker. The merge later counts marked characters and turns the marker
      // back into the placeholder word.
      for (int x = stretches[at].lastIndex - base; x >= 0 && records[x].codeWord != kStretchMarker; --x)
        records[x].codeWord = kStretchMarker;
    } else {
      for (int x = a; x <= b; ++x) records[x].codeWord = kStretchMarker;
    }
    i = b;
  }
  return st.k;
}

// Searches the word's first unbroken run of placeholder records and passes its start as the base,
// so the stretches can be used directly as positions in the word.
int Card_FindUnreadRun(LatinWordSpan* stretches, const uint8_t* codes, const uint8_t* marks,
                       CharRecord* records, int n) {
  int start = 0;
  while (start < n && records[start].codeWord != kPlaceholderWord) ++start;
  int end = start;
  while (end < n && records[end].codeWord == kPlaceholderWord) ++end;
  if (end == start) return 0;
  return Card_FindHanziStretches(records + start, codes + 2 * start, marks + start, end - start,
                                 stretches, start);
}

// Walks the word and the Chinese readings left to right by their boxes and keeps one or the other
// at each place. The word must be the last in the Latin buffer, since its new length sets that
// buffer's count. Returns the new length, or kCardNoCharacter when the scratch room runs out.
int32_t Card_MergeHanziIntoWord(CharBuffer* card, CharBuffer* latin, int word, int n,
                                const CharBuffer* hanzi, const LatinWordSpan* stretches, int k) {
  if (k == 0 || hanzi->count == 0) return n;
  CharRecord* rec = latin->chars + word;
  const CharView L{rec, latin->codes + 2 * word, latin->classes + word, n};
  const CharView Hz{hanzi->chars, hanzi->codes, hanzi->classes, hanzi->count};
  // Built in the card buffer's free room.
  const int at = card->count;
  int m = 0;
  auto put = [&](const CharBuffer& from, int i) {
    if (at + m + 1 > kCharRoom) return false;
    card->chars[at + m] = from.chars[i];
    card->codes[2 * (at + m)] = from.codes[2 * i];
    card->codes[2 * (at + m) + 1] = from.codes[2 * i + 1];
    card->classes[at + m] = from.classes[i];
    ++m;
    return true;
  };
  auto putLatin = [&](int j) { return put(*latin, word + j); };
  int j = 0;
  bool done = false;
  for (int s = 0; s < k && !done; ++s) {
    const LatinWordSpan& st = stretches[s];
    // Here latinFirst and latinCount index the hanzi buffer; a negative first means no accepted
    // reading, and the Latin characters stay.
    if (st.latinFirst < 0) continue;
    while (j < n && j < st.firstIndex)
      if (!putLatin(j++)) return kCardNoCharacter;
    if (j == n) break;
    // Statistics of the word's characters over the placeholder.
    int caps = 0, capSum = 0, digits = 0, digitSum = 0, xs = 0, xSum = 0;
    for (int i = j; i < n; ++i) {
      if (rec[i].codeWord != kStretchMarker && rec[i].codeWord != kPlaceholderWord) break;
      rec[i].codeWord = kPlaceholderWord;
      if (L.Doubtful(i)) continue;
      const int h = L.Height(i);
      if (L.Capital(i)) {
        ++caps;
        capSum += h;
      } else if (L.Digit(i)) {
        ++digits;
        digitSum += h;
      } else if (L.XHeight(i)) {
        ++xs;
        xSum += h;
      }
    }
    const int capMean = caps > 0 ? capSum / caps : 0, digitMean = digits > 0 ? digitSum / digits : 0;
    const int xMean = xs > 0 ? xSum / xs : 0;
    int h = st.latinFirst;
    const int hEnd = std::min<int>(st.latinFirst + st.latinCount, hanzi->count);
    while (j <= st.lastIndex && j < n && h < hEnd) {
      if (L.Right(j) < Hz.Left(h)) {
        if (!putLatin(j++)) return kCardNoCharacter;
      } else if (Hz.Right(h) + 2 < L.Right(j)) {
        // One Latin box may cover several hanzi: with its right edge at 50, hanzi ending at 30 and
        // 52 both go in. The branch's condition ensures at least one is copied, so the loop
        // advances.
        const int reach = L.Right(j) + 2;
        int last = h;
        while (h < hEnd && Hz.Right(h) <= reach) {
          last = h;
          if (!put(*hanzi, h++)) return kCardNoCharacter;
        }
        while (j < n && (h < hEnd ? L.Right(j) <= Hz.Left(h) : L.Centre(j) - 1 <= Hz.Right(last) + 1)) ++j;
      } else {
        const int w = Hz.Width(h), hh = Hz.Height(h);
        // The Latin reading stays over a hanzi that is unsure, single-byte, badly proportioned or
        // too small for its surroundings. Among digits averaging 30 high, a hanzi whose longer
        // side is 27 or less loses.
        const bool latinStays =
            !Hz.DoubleByte(h) || !Hz.Accepted(h) || 2 * hh + 2 < w || 2 * w + 2 < hh ||
            (digits <= xs + caps && xs > 0 && caps > 0 && 5 * xMean + 5 < 4 * capMean && 6 * hh < 5 * capMean + 5) ||
            (digits > xs + caps && (10 * std::max(w, hh) <= 9 * digitMean || 5 * hh < 4 * digitMean));
        const int reach = Hz.Right(h) + 2;
        if (latinStays) {
          if (!putLatin(j++)) return kCardNoCharacter;
          while (j < n && L.Right(j) <= reach)
            if (!putLatin(j++)) return kCardNoCharacter;
        } else {
          if (!put(*hanzi, h)) return kCardNoCharacter;
          while (j < n && L.Right(j) <= reach) ++j;
        }
        ++h;
      }
    }
    while (h < hEnd)
      if (!put(*hanzi, h++)) return kCardNoCharacter;
    done = j == n;
  }
  while (j < n)
    if (!putLatin(j++)) return kCardNoCharacter;
  // One row over the merged word, copied back over it within the Latin room.
  if (m == 0) return 0;
  CharRecord* merged = card->chars + at;
  int top = merged[0].rowTop, bottom = merged[0].rowTop + merged[0].rowExtent - 1;
  for (int i = 1; i < m; ++i) {
    top = std::min<int>(top, merged[i].rowTop);
    bottom = std::max(bottom, merged[i].rowTop + merged[i].rowExtent - 1);
  }
  // The merged word may be longer than the old one, so it is trimmed to what the Latin buffer
  // holds from this word on.
  m = std::min(m, kLatinBufferRoom - word);
  for (int i = 0; i < m; ++i) {
    merged[i].row = 0;
    merged[i].rowTop = static_cast<int16_t>(top);
    merged[i].rowExtent = static_cast<int16_t>(bottom - top + 1);
    merged[i].rowLeft = merged[0].rowLeft;
  }
  Card_NumberRow(merged, m);
  // The card buffer's count was never raised, so the scratch copy there is simply overwritten by
  // later use.
  std::memcpy(rec, merged, sizeof(CharRecord) * static_cast<size_t>(m));
  std::memcpy(latin->codes + 2 * word, card->codes + 2 * at, 2 * static_cast<size_t>(m));
  std::memcpy(latin->classes + word, card->classes + at, static_cast<size_t>(m));
  latin->count = static_cast<uint16_t>(word + m);
  return m;
}
