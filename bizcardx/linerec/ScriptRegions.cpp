/*
 * Divides a line into regions and judges from the sizes and gaps of its pieces whether they hold
 * Chinese or Latin script. Card_FindScriptRegions leads: it cuts the line at wide gaps, splits
 * phrases where the glyph size changes, judges them, parting some at a colon, and joins neighbours
 * that belong together. Regions name their pieces by index, so the piece array must keep its order
 * and length throughout. Judging also writes to the pieces, changing kinds and merging boxes. The
 * regions array is used as two halves of kRegionHalfRoom, which serve in turn as input and output.
 */
#include "ScriptRegions.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <new>

#include "EngineState.h"
#include "Reorient.h"
#include "bizcardx/Card50.h"

namespace {

// a matches b within a tenth (both ways, with one of slack).
bool Matches(int a, int b) { return 9 * b < 10 * (a + 1) && 9 * a < 10 * (b + 1); }

// An empty band starts inverted, so the first Add sets both edges and Height is negative until
// then.
struct Band {
  int top = 1 << 30, bottom = -1;
  void Add(const LinePiece& p) {
    top = std::min<int>(top, p.top);
    bottom = std::max<int>(bottom, p.bottom);
  }
  int Height() const { return bottom - top + 1; }
};

// Both ends are inclusive.
Band BandOf(const LinePiece* pieces, int first, int last) {
  Band b;
  for (int k = first; k <= last; ++k) b.Add(pieces[k]);
  return b;
}

// The initialiser runs top, left, right, bottom, as in Phrase. Without pieces the last index is
// -1.
ScriptRegion WholeLine(int length, int thickness, int vertical, int pieceCount, int16_t kind) {
  return {0,
          0,
          static_cast<int16_t>(length - 1),
          static_cast<int16_t>(thickness - 1),
          static_cast<int16_t>(vertical),
          0,
          static_cast<int16_t>(pieceCount - 1),
          kind};
}

ScriptRegion Phrase(int left, int right, const Band& band, int vertical, int first, int last,
                    int16_t kind) {
  return {static_cast<int16_t>(band.top), static_cast<int16_t>(left), static_cast<int16_t>(right),
          static_cast<int16_t>(band.bottom), static_cast<int16_t>(vertical),
          static_cast<int16_t>(first), static_cast<int16_t>(last), kind};
}

// The sides may differ by a fifth of the longer one: 40 x 32 passes, 40 x 31 does not.
bool Square(int w, int h) { return 5 * std::abs(w - h) <= std::max(w, h); }

// Pieces k and k + 1 of [first, last], each a quarter taller than th,
// whose joint box is square.
bool TallSquarePair(const LinePiece* pieces, int first, int last, int k, int th) {
  // Lets callers ask about a pair that reaches past either end of the run.
  if (k < first || k + 1 > last) return false;
  const LinePiece &a = pieces[k], &b = pieces[k + 1];
  const int w = b.right - a.left + 1, h = std::max(a.bottom, b.bottom) - std::min(a.top, b.top) + 1;
  return 4 * a.height >= 5 * th && 4 * b.height >= 5 * th && Square(w, h);
}

// At most 8 wide and less than two thirds as wide as tall; a cheap test that spares other pieces
// the pixel scan for a colon.
bool NarrowTall(const LinePiece& p) { return p.width <= 8 && 3 * p.width < 2 * p.height; }

// The smoothed peak of a histogram over [from, to], ties to the value
// closest to prefer, widened over its plateau: the middle, or -1.
int SmoothedPeak(const std::array<int, 100>& hist, int from, int to, int prefer) {
  // Sums the counts within a tenth of each size that occurs: 30 collects 27 to 33. Sizes that do
  // not occur keep 0 and cannot become the peak.
  std::array<int, 100> acc{};
  for (int w = from; w <= to; ++w) {
    if (hist[w] == 0) continue;
    for (int v = w - w / 10; v <= w + w / 10 && v < 100; ++v) acc[w] += hist[v];
  }
  int peak = -1;
  for (int w = from; w <= to; ++w) {
    if (acc[w] == 0) continue;
    if (peak < 0 || acc[w] > acc[peak] ||
        (acc[w] == acc[peak] && std::abs(w - prefer) < std::abs(peak - prefer)))
      peak = w;
  }
  if (peak < 0) return -1;
  // lo and hi become the nearest sizes with a different sum. A peak shared by 30 and 31 gives 29
  // and 32, whose middle is 30.
  int lo = 0, hi = 99;
  for (int w = peak - 1; w >= 0; --w)
    if (acc[w] != acc[peak]) {
      lo = w;
      break;
    }
  for (int w = peak + 1; w < 100; ++w)
    if (acc[w] != acc[peak]) {
      hi = w;
      break;
    }
  const int size = (lo + hi) / 2;
  // Sizes under 6 are too small to be taken as glyphs.
  return size < 6 ? -1 : size;
}

}  // namespace

// Finds the commonest width first, then the commonest height among pieces of about that width.
// Both results stay -1 unless both are found; that is no error, and 0 is returned.
int32_t Card_TypicalGlyphSize(int* tw, int* th, const LinePiece* pieces, int n) {
  *tw = *th = -1;
  std::array<int, 100> widths{};
  bool any = false;
  for (int k = 0; k < n; ++k)
    if (pieces[k].width >= 0 && pieces[k].width < 100) {
      ++widths[pieces[k].width];
      any = true;
    }
  if (!any) return 0;
  const int H = BandOf(pieces, 0, n - 1).Height();
  // Ties go to the width nearest the height of the line, and below to the height nearest that
  // width, which favours square glyphs.
  const int w = SmoothedPeak(widths, 10, 89, H);
  if (w < 0) return 0;
  std::array<int, 100> heights{};
  for (int k = 0; k < n; ++k) {
    const LinePiece& p = pieces[k];
    // Within a quarter of the typical width: for w = 40 these are widths 33 to 49.
    if (4 * w < 5 * p.width && 4 * p.width < 5 * w && p.height >= 0 && p.height < 100)
      ++heights[p.height];
  }
  const int h = SmoothedPeak(heights, w / 2, std::min(2 * w - 1, 89), w);
  if (h < 0) return 0;
  *tw = w;
  *th = h;
  return 0;
}

// Merges neighbouring pieces whose joint box has the typical size, as when a hanzi falls into left
// and right parts. On success the first piece takes the joint box; the others stay in the array,
// so the caller has to step over them. On failure nothing changes.
int Card_TryMergePieces(LinePiece* first, int count, int tw, int th) {
  Band band;
  for (int k = 0; k < count; ++k) band.Add(first[k]);
  const int h = band.Height();
  const int w = first[count - 1].right - first[0].left + 1;
  // A typical size of 20 accepts 18 to 23.
  if (!Matches(w, tw) || !Matches(h, th)) return 0;
  first->top = static_cast<int16_t>(band.top);
  first->bottom = static_cast<int16_t>(band.bottom);
  first->right = first[count - 1].right;
  first->height = static_cast<int16_t>(h);
  first->width = static_cast<int16_t>(w);
  first->kind = kPieceTiny;
  return 1;
}

// Judges the pieces first to last by how many fit the typical glyph size in both measures, in one
// or in neither. An output size of -1 tells Card_JudgeRegionScripts that no dependable size was
// found. Runs under 4 pieces count as Chinese without a size.
int32_t Card_JudgeRunScript(int* kind, int* twOut, int* thOut, LinePiece* pieces, int first,
                            int last) {
  const int n = last - first + 1;
  *kind = kRegionChinese;
  *twOut = *thOut = -1;
  if (n < 4) return 0;
  int tw = -1, th = -1;
  if (int32_t rc = Card_TypicalGlyphSize(&tw, &th, pieces + first, n); rc < 0) return rc;
  // With no typical size both are -1; then no piece matches below and the run ends as Chinese with
  // size -1. Glyphs over 40 both ways are taken as Chinese at once.
  if (tw > 40 && th > 40) return 0;
  // Pieces no larger than this both ways, such as dots, are left out of counted: 30 x 36 gives 16.
  const int small = std::max(5, std::min(tw, th) / 2 + 1);
  int W = 0, squares = 0, squareH = 0, squareW = 0, counted = 0, countedW = 0;
  int widthMatches = 0, widthMatchH = 0, heightMatches = 0, heightMatchW = 0, narrow = 0;
  int latinCount = 0, latinH = 0, plainLatinCount = 0, plainLatinH = 0;
  for (int i = first; i <= last; ++i) {
    LinePiece& p = pieces[i];
    W += p.width;
    // This overwrites earlier kinds, colon marks included, which is why Card_JudgeRegionScripts
    // looks for its colon before judging.
    p.kind = kRegionLatin;
    const bool wm = Matches(p.width, tw), hm = Matches(p.height, th);
    bool square = false;
    if (wm && hm) {
      p.kind = kPieceChinese;
      square = true;
    } else if (i + 1 <= last && Card_TryMergePieces(&p, 2, tw, th)) {
      square = true;
      // Steps over the piece that was merged into p, so it is not counted again.
      i += 1;
    } else if (i + 2 <= last && Card_TryMergePieces(&p, 3, tw, th)) {
      square = true;
      i += 2;
    }
    if (square) {
      squareH += p.height;
      squareW += p.width;
      ++squares;
      countedW += p.width;
      ++counted;
    } else {
      // Pieces that did not match are sorted by the one measure that fits, if there is one.
      if (p.height > small || p.width > small) {
        ++counted;
        countedW += p.width;
      }
      if (wm) {
        ++widthMatches;
        widthMatchH += p.height;
      } else if (hm) {
        ++heightMatches;
        heightMatchW += p.width;
      } else if (3 * p.width < tw + 2) {
        // For th = 32, a slim piece of height 40 or more counts as narrow, and one of height 10 or
        // less is marked tiny.
        if (5 * th < 4 * p.height + 4)
          ++narrow;
        else if (3 * p.height < th)
          p.kind = kPieceTiny;
      }
    }
    if (p.kind == kRegionLatin) {
      latinH += p.height;
      ++latinCount;
      // Beside narrow typical glyphs (digits), a square piece a quarter
      // taller than they are is a hanzi, and so are two such pieces that
      // together fill a square (邮 in two); no Latin height.
      const bool hanziShaped = (Square(p.width, p.height) && 4 * p.height >= 5 * th) ||
                               TallSquarePair(pieces, first, last, i - 1, th) ||
                               TallSquarePair(pieces, first, last, i, th);
      // Leaving such pieces out keeps them from raising the mean Latin height that the mixed case
      // below compares with the square ones.
      if (!(5 * tw < 4 * th && hanziShaped)) {
        plainLatinH += p.height;
        ++plainLatinCount;
      }
    }
  }
  // An empty group has mean 0, so the comparisons below need no separate test for it.
  auto mean = [](int sum, int count) { return count > 0 ? sum / count : 0; };
  const int avgWidthMatchH = mean(widthMatchH, widthMatches);
  const int avgHeightMatchW = mean(heightMatchW, heightMatches);
  const int avgSquareH = mean(squareH, squares);
  const int avgLatinH = mean(latinH, latinCount);
  const int avgPlainLatinH = mean(plainLatinH, plainLatinCount);
  const int heightMatchWidths = avgHeightMatchW * heightMatches;
  *twOut = tw;
  *thOut = th;
  // Typical glyphs as slender as 20 x 30 point to letters or digits. The verdict is Latin if the
  // unmatched pieces are clearly lower and the matching ones cover under a quarter of the width,
  // or if the matching pieces make up enough of both count and width.
  if (7 * tw < 5 * th && squares > 1 && counted > 6 &&
      ((6 * avgLatinH + 5 < 5 * avgSquareH && 4 * squareW < W) ||
       (2 * countedW < 3 * (heightMatchWidths + squareW) && heightMatches > 0 &&
        2 * heightMatches <= squares + 1 && 2 * counted <= 3 * (heightMatches + squares)))) {
    *kind = kRegionLatin;
    return 0;
  }
  // A mixed run, with many unmatched pieces and some that fit in one measure alone; it is settled
  // here if matching or slim pieces account for enough of it.
  if (counted > 5 && squares + 1 < 4 * latinCount && widthMatches > 0 && heightMatches > 0) {
    const int t = heightMatches + squares;
    if (3 * counted <= 4 * (t + narrow + widthMatches) ||
        counted - narrow <= 2 * (squares + widthMatches) || counted - narrow <= 2 * t ||
        W < 2 * squareW) {
      // Chinese needs plain Latin pieces at most about a quarter taller than the square ones: for
      // a mean of 32, up to 39. One group of half-matching pieces must also stay within about a
      // quarter of the typical size in its other measure.
      const bool chinese = 4 * avgPlainLatinH + 4 <= 5 * avgSquareH &&
                           (4 * avgWidthMatchH + 4 <= 5 * th + 2 || 4 * avgHeightMatchW <= 5 * tw + 2);
      *kind = chinese ? kRegionChinese : kRegionLatin;
      return 0;
    }
  }
  *kind = kRegionChinese;
  // The verdict stays Chinese, but the size is withdrawn when the glyphs are slender or too few
  // pieces fit it.
  if (7 * tw < 5 * th || 3 * (heightMatchWidths + squareW) < 2 * countedW ||
      squares + 1 < 2 * heightMatches || 3 * (heightMatches + squares) < 2 * counted)
    *twOut = *thOut = -1;
  return 0;
}

// Accepts a piece whose rows show ink, one gap and ink again. rowCounts needs room for the piece's
// rows, and the kind changes just on success.
int Card_IsColonPiece(const uint8_t* bitmap, LinePiece* piece, int stride, int* rowCounts) {
  const int rows = piece->bottom - piece->top + 1;
  if (rows < 1) return 0;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bitmap + static_cast<ptrdiff_t>(piece->top + y) * stride;
    int c = 0;
    for (int x = piece->left; x <= piece->right; ++x) c += (row[x >> 3] >> (7 - (x & 7))) & 1;
    rowCounts[y] = c;
  }
  int y = 0;
  while (y < rows && rowCounts[y] > 0) ++y;
  const int h1 = y;
  while (y < rows && rowCounts[y] == 0) ++y;
  // No ink in the top row, or no second part.
  if (h1 == 0 || y >= rows) return 0;
  const int second = y;
  while (y < rows && rowCounts[y] > 0) ++y;
  if (y < rows) return 0;  // a third part
  const int h2 = y - second, w = piece->width;
  // The parts must be alike in height and not much taller than wide. With width 4, heights 4 and 5
  // pass, while a dot of 3 over a stem of 14 fails.
  if (h2 <= 2 * h1 && h1 <= 2 * h2 && h2 <= 2 * w && h1 <= 2 * w) {
    piece->kind = kPieceColon;
    return 1;
  }
  return 0;
}

// Cuts where the gap is wider than the text on both sides is tall. The phrases come out in order,
// provisionally marked Chinese.
int32_t Card_CutLineIntoPhrases(ScriptRegion* regions, int* count, const uint8_t* bitmap,
                                int length, const LinePieceSpan* span, LinePiece* pieces,
                                int vertical, int thickness) {
  *count = 0;
  const int n = span->pieceCount;
  const int stride = (length + 7) / 8;
  std::unique_ptr<int[]> rowCounts(new (std::nothrow) int[static_cast<size_t>(thickness) + 1]);
  // The extra entry at n stays an empty band, from which the loop below builds the others
  // backwards.
  std::unique_ptr<Band[]> rest(new (std::nothrow) Band[static_cast<size_t>(n) + 1]);
  if (!rowCounts || !rest) return kCardNoMemory;
  // The band of the pieces from q to the line's end.
  for (int k = n - 1; k >= 0; --k) {
    rest[k] = rest[k + 1];
    rest[k].Add(pieces[k]);
  }
  // The test also marks the piece as a colon, which Card_JudgeRegionScripts relies on later.
  auto colon = [&](int k) {
    return NarrowTall(pieces[k]) && Card_IsColonPiece(bitmap, &pieces[k], stride, rowCounts.get());
  };
  Band running;
  int first = 0, left = 0, cuts = 0;
  // Stopping one cut early leaves room for the closing phrase.
  for (int p = 0; p + 1 < n && cuts < kPhraseRoom - 1; ++p) {
    const int q = p + 1;
    running.Add(pieces[p]);
    // No cut is made directly before or after a colon, so a label and its value stay in one phrase
    // however wide the gap.
    if (colon(p)) continue;
    if (colon(q)) {
      running.Add(pieces[q]);
      // Together with the loop's own step this passes over the gap behind the colon as well.
      ++p;
      continue;
    }
    const int gap = pieces[q].left - pieces[p].right;
    // With heights 30 and 34 to the two sides, the gap must be at least 35.
    if (gap > 15 && gap > running.Height() && gap > rest[q].Height()) {
      // The phrase reaches an eighth into the gap: right edge 100 and gap 40 end it at 105. A
      // phrase of 15 columns or fewer is not cut off.
      const int c = pieces[p].right + gap / 8;
      if (c - left + 1 > 15) {
        regions[(*count)++] = Phrase(left, std::min(c, length - 1), BandOf(pieces, first, p),
                                     vertical, first, p, kRegionChinese);
        ++cuts;
        first = q;
        left = pieces[q].left;
      }
    }
  }
  regions[*count] = Phrase(left, length - 1, BandOf(pieces, first, n - 1), vertical, first, n - 1,
                           kRegionChinese);
  const ScriptRegion& last = regions[*count];
  // A short remainder goes back to the phrase before it: 50 wide and 30 high is under twice its
  // height.
  if (cuts > 0 && last.right - last.left + 1 < 2 * (last.bottom - last.top + 1)) {
    ScriptRegion& before = regions[*count - 1];
    before.right = last.right;
    before.lastPiece = last.lastPiece;
    before.top = std::min(before.top, last.top);
    before.bottom = std::max(before.bottom, last.bottom);
  } else {
    ++*count;
  }
  return 0;
}

// Splits a phrase where tall text meets clearly lower text or the reverse. in and out must be
// different arrays; count goes in as the phrases given and comes out as those written.
void Card_SplitPhrasesBySize(ScriptRegion* out, int* count, const ScriptRegion* in,
                             const LinePiece* pieces) {
  const int phrases = *count;
  int made = 0;
  for (int r = 0; r < phrases; ++r) {
    ScriptRegion cur = in[r];
    const int last = cur.lastPiece;
    if (cur.bottom - cur.top + 1 > 40) {
      for (int k = cur.firstPiece + 1; k <= last; ++k) {
        const int hp = BandOf(pieces, cur.firstPiece, k - 1).Height();
        const int hk = pieces[k].height;
        // Piece k must differ by over a quarter from the band before it: against 48, heights under
        // 36 or over 64.
        if (!(4 * hk < 3 * hp || 4 * hp < 3 * hk)) continue;
        const int hs = BandOf(pieces, k, last).Height();
        // The rest of the phrase must differ the same way, so one odd piece does not cause a
        // split.
        const bool restLower = 4 * hs < 3 * hp, restTaller = 4 * hp < 3 * hs;
        if (!restLower && !restTaller) continue;
        if (restTaller && !(3 * hp <= 4 * hk)) continue;
        const LinePiece &a = pieces[k - 1], &b = pieces[k];
        const int h = restLower ? hp : hs;
        // The two pieces at the border must be wide together, or have a gap of at least a fifth of
        // the taller height.
        if (!(4 * (b.right - a.left + 1) >= 5 * h || h <= 5 * (b.left - a.right))) continue;
        int s = k;
        // A flat stroke, such as a dash or 一, says little about text size. The border moves so
        // that flat pieces beside it go with the taller side.
        auto flat = [&](const LinePiece& p) {
          return restLower ? 5 * p.height < p.width && 4 * hs < 3 * p.width && 4 * p.width < 5 * hp
                           : p.width > 5 * p.height && 3 * p.width > 4 * hs && 4 * p.width < 5 * hp;
        };
        if (restLower)
          while (s <= last && flat(pieces[s])) ++s;
        else
          while (s - 1 > cur.firstPiece && flat(pieces[s - 1])) --s;
        if (s <= cur.firstPiece || s > last) continue;
        const Band before = BandOf(pieces, cur.firstPiece, s - 1), after = BandOf(pieces, s, last);
        const int bp = before.Height(), bs = after.Height();
        const int wp = pieces[s - 1].right - pieces[cur.firstPiece].left + 1;
        const int ws = pieces[last].right - pieces[s].left + 1;
        const int g = pieces[s].left - pieces[s - 1].right + 1;
        // The gap must be large against the lower side: a band of 30 needs g of at least 20. Both
        // bands must be over 9 high, and a much taller or narrow side is refused.
        const bool split = std::min(bp, bs) + 10 <= 2 * g && bp > 9 && bs > 9 &&
                           (bp < 2 * bs || wp > 9) && (bs < 2 * bp || ws > 9) &&
                           (bs <= bp || bp <= wp) && (bp <= bs || bs <= ws);
        // A split that would pass the room is not made.
        if (!split || made + 1 + (phrases - r) > kRegionHalfRoom) continue;
        ScriptRegion head = cur;
        head.right = pieces[s - 1].right;
        head.lastPiece = static_cast<int16_t>(s - 1);
        head.top = static_cast<int16_t>(before.top);
        head.bottom = static_cast<int16_t>(before.bottom);
        out[made++] = head;
        // The rest becomes the current phrase and is searched on from its second piece, so one
        // phrase can be split several times.
        cur.left = pieces[s].left;
        cur.firstPiece = static_cast<int16_t>(s);
        cur.top = static_cast<int16_t>(after.top);
        cur.bottom = static_cast<int16_t>(after.bottom);
        k = s;
      }
    }
    out[made++] = cur;
  }
  *count = made;
}

// Gives each region its kind and may part it behind a colon. On failure the input is copied to out
// and count stays as it was, so the caller still has valid regions.
int32_t Card_JudgeRegionScripts(ScriptRegion* out, const ScriptRegion* in, int* count,
                                LinePiece* pieces) {
  const int regions = *count;
  int made = 0;
  for (int r = 0; r < regions; ++r) {
    ScriptRegion g = in[r];
    const int first = g.firstPiece, last = g.lastPiece;
    // Too low to judge by glyph size: a lone dash or compact piece becomes a mark, the rest Latin.
    if (g.bottom - g.top + 1 < 12) {
      const LinePiece& p = pieces[first];
      const bool mark = first == last && ((p.width > 12 && p.width > 4 * p.height) || p.width < 2 * p.height);
      g.kind = mark ? kRegionMark : kRegionLatin;
      out[made++] = g;
      continue;
    }
    // The inner colon followed by the widest gap.
    int c = -1, widest = -1 << 30;
    for (int k = first + 1; k < last; ++k)
      if (pieces[k].kind == kPieceColon && pieces[k + 1].left - pieces[k].right > widest) {
        widest = pieces[k + 1].left - pieces[k].right;
        c = k;
      }
    // Splitting adds one region, so it needs a spare place beyond those the remaining regions will
    // take.
    const bool room = made + 1 + (regions - r) <= kRegionHalfRoom;
    int kind = 0, tw = 0, th = 0;
    if (c < 0 || !room) {
      if (int32_t rc = Card_JudgeRunScript(&kind, &tw, &th, pieces, first, last); rc < 0) {
        std::copy(in, in + regions, out);
        return rc;
      }
      g.kind = static_cast<int16_t>(kind);
      out[made++] = g;
      continue;
    }
    int kindA = 0, wA = 0, hA = 0, kindB = 0, wB = 0, hB = 0;
    // The colon is left out of both runs; as an inner piece it has at least one piece on either
    // side.
    int32_t rc = Card_JudgeRunScript(&kindA, &wA, &hA, pieces, first, c - 1);
    if (rc >= 0) rc = Card_JudgeRunScript(&kindB, &wB, &hB, pieces, c + 1, last);
    if (rc < 0) {
      std::copy(in, in + regions, out);
      return rc;
    }
    bool split = false;
    // Without dependable sizes, with under 4 pieces behind the colon, or with a Latin label, the
    // two verdicts decide: equal kinds stay together, Latin before Chinese becomes one Chinese
    // region, and Chinese before Latin is split.
    if (wA == -1 || wB == -1 || last - c < 4 || kindA != kRegionChinese) {
      if (kindA == kRegionLatin && kindB == kRegionChinese)
        g.kind = kRegionChinese;
      else if (kindA == kindB)
        g.kind = static_cast<int16_t>(kindA);
      else
        split = true;
    } else if (kindB == kRegionChinese &&
               (5 * hA <= 4 * wA || 5 * wA <= 4 * hA || (7 * wA <= 10 * wB && 7 * hB <= 10 * wB))) {
      g.kind = kRegionChinese;
    } else {
      // The right side becomes Latin even if judged Chinese: beside hanzi of 32 x 32, glyphs of 16
      // x 30 are too slim, since 7 * 32 exceeds 10 * 16.
      kindB = kRegionLatin;
      split = true;
    }
    if (!split) {
      out[made++] = g;
      continue;
    }
    const Band a = BandOf(pieces, first, c), b = BandOf(pieces, c + 1, last);
    // The colon stays with the label, and the gap behind it belongs to neither region.
    out[made++] = Phrase(g.left, pieces[c].right, a, g.vertical, first, c, static_cast<int16_t>(kindA));
    out[made++] = Phrase(pieces[c + 1].left, g.right, b, g.vertical, c + 1, last,
                         static_cast<int16_t>(kindB));
  }
  *count = made;
  return 0;
}

// Tries to join a with the region stored right after it, which must exist. The joined region is
// kept in b, so that the scan in Card_JoinScriptRegions can go on joining from there.
int Card_TryJoinRegions(ScriptRegion* a, int* bandTop, int* bandBottom) {
  ScriptRegion* b = a + 1;
  if (a->kind != b->kind && a->kind != kRegionMark && b->kind != kRegionMark) return 0;
  const int running = *bandBottom - *bandTop + 1;
  const int ha = a->bottom - a->top + 1, hb = b->bottom - b->top + 1;
  const int wa = a->right - a->left + 1, wb = b->right - b->left + 1;
  // Latin regions and marks join freely. Two Chinese regions need similar heights, or heights
  // within a factor of two with one region narrower than 9/5 of its height.
  const bool join = a->kind == kRegionLatin || a->kind == kRegionMark || b->kind == kRegionMark ||
                    (4 * running >= 3 * hb && 4 * hb >= 3 * running) ||
                    (2 * ha >= hb && 2 * hb >= ha && (5 * wa < 9 * ha || 5 * wb < 9 * hb));
  if (!join) return 0;
  // A mark takes the kind of the region it joins.
  if (a->kind != kRegionMark) b->kind = a->kind;
  b->left = a->left;
  b->firstPiece = a->firstPiece;
  b->top = static_cast<int16_t>(std::min<int>({b->top, *bandTop}));
  b->bottom = static_cast<int16_t>(std::max<int>({b->bottom, *bandBottom}));
  // Marked for removal; Card_JoinScriptRegions drops it afterwards.
  a->kind = kRegionAbsorbed;
  *bandTop = std::min<int>(*bandTop, b->top);
  *bandBottom = std::max<int>(*bandBottom, b->bottom);
  return 1;
}

void Card_JoinScriptRegions(ScriptRegion* regions, int* count) {
  if (*count < 1) return;
  int top = regions[0].top, bottom = regions[0].bottom;
  for (int k = 0; k + 1 < *count; ++k)
    if (!Card_TryJoinRegions(&regions[k], &top, &bottom)) {
      // After a failed join the running band starts afresh with the next region.
      top = regions[k + 1].top;
      bottom = regions[k + 1].bottom;
    }
  // Compacts in place; kept cannot overtake k, so no unread region is overwritten.
  int kept = 0;
  for (int k = 0; k < *count; ++k)
    if (regions[k].kind != kRegionAbsorbed) regions[kept++] = regions[k];
  *count = kept;
}

// Finds the regions of one line. A line treated as Latin from the start is returned whole, without
// looking at its bitmap.
int32_t Card_FindScriptRegions(const CardRun& run, ScriptRegion* regions, int* count, LineImage* line,
                               LinePiece* pieces, const LinePieceSpan* span, int length,
                               int thickness, int vertical) {
  const int n = span->pieceCount;
  *count = 1;
  const int32_t scriptMode = run.settings.scriptMode;
  if ((run.script == 16 && vertical == 0) || scriptMode == 16) {
    const bool dense = span->density > 400 && scriptMode != 16;
    regions[0] = WholeLine(length, thickness, vertical, n, dense ? kRegionDenseLatin : kRegionLatin);
    return 0;
  }
  // Set up before the steps that can fail, so that an early return leaves one usable region with
  // count 1.
  regions[0] = WholeLine(length, thickness, vertical, n, kRegionChinese);
  TextRowBox rows[kTextRowRoom];
  int rowCount = 0;
  if (int32_t rc = Card_SplitTextRows(rows, &rowCount, kTextRowRoom, line->bits, length, thickness);
      rc < 0)
    return rc;
  line->rowCount = static_cast<uint16_t>(rowCount);
  // Vertical lines, lines without pieces, dense lines and those with several text rows stay whole.
  if (vertical != 0 || n < 1 || span->density > 300 || rowCount > 1) return 0;
  // Phrases are cut into the first half, split by size into the second and judged back into the
  // first, so no step reads what it is overwriting.
  ScriptRegion* scratch = regions + kRegionHalfRoom;
  int made = 0;
  int32_t rc = Card_CutLineIntoPhrases(regions, &made, line->bits, length, span, pieces, vertical,
                                       thickness);
  if (rc >= 0) {
    Card_SplitPhrasesBySize(scratch, &made, regions, pieces);
    rc = Card_JudgeRegionScripts(regions, scratch, &made, pieces);
  }
  if (rc < 0) {
    // The cutting step may already have overwritten the whole-line region, so it is restored;
    // count is still 1.
    regions[0] = WholeLine(length, thickness, vertical, n, kRegionChinese);
    return rc;
  }
  const bool allLatin =
      std::all_of(regions, regions + made, [](const ScriptRegion& r) { return r.kind == kRegionLatin; });
  // Purely Latin verdicts are not accepted above this density, and the line falls back to one
  // Chinese region.
  if (allLatin && span->density > 200) {
    regions[0] = WholeLine(length, thickness, vertical, n, kRegionChinese);
    return 0;
  }
  Card_JoinScriptRegions(regions, &made);
  *count = made;
  return 0;
}
