/*
 * Repairs a window's list of text bands: it estimates the typical band height, adds bands found in
 * wide gaps, folds thin bands into a neighbour their strokes reach, and joins a small band to the
 * taller one below when both look like one line of text. The merges rest on tracing strokes out of
 * a band, the joining test also on runs rebuilt from ink profiles. Band rows are relative to the
 * top of the box, so box->top is added to read the image and taken off the results. The gap and
 * merge steps need the list ordered from top to bottom.
 */
#include "BandRepair.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

#include "BandMeasures.h"
#include "BitRect.h"
#include "SelectKth.h"

namespace {

int Rows(const LatinTextBand* b) { return b->end - b->start + 1; }
int BoxHeight(const LatinBox* b) { return b->bottom - b->top + 1; }
int BoxWidth(const LatinBox* b) { return b->right - b->left + 1; }

// The estimate with a scratch buffer of its own.
int Estimate(const LatinTextBands& bands) {
  const int32_t count = static_cast<int32_t>(bands.size());
  const auto scratch = std::make_unique_for_overwrite<int16_t[]>(std::max(count, 1));
  return Latin_BandHeightEstimate(bands, scratch.get(), count);
}

// Follows the strokes that leave row r0 towards dir (-1 up, +1 down) for up
// to limit rows inside the window's columns and rows [rowMin, rowMax]; the
// farthest row reached, absolute.
int Trace(const uint8_t* image, int width, const LatinBox* box, int r0, int dir, int limit, int rowMin, int rowMax) {
  const int stride = Latin_BytesPerRow(width);
  const int left = std::max<int>(box->left, 0), right = std::min<int>(box->right, width - 1);
  auto ink = [&](int x, int y) {
    return x >= left && x <= right && y >= rowMin && y <= rowMax &&
           Latin_BitAt(image + static_cast<size_t>(y) * stride, x);
  };
  int result = r0;
  for (int x = left; x <= right; ++x) {
    // A stroke leaves the row only where ink continues straight or diagonally into the next one.
    if (!ink(x, r0) || !(ink(x - 1, r0 + dir) || ink(x, r0 + dir) || ink(x + 1, r0 + dir))) continue;
    int extentLeft = x, extentRight = x, reached = r0 + dir, resume = x;
    for (int k = 1; k <= limit; ++k) {
      const int y = r0 + dir * k;
      int first = -1, last = -1;
      // The search reaches one column past the last extent on both sides, so diagonal steps are
      // followed; the loops after it widen the extent to the ends of the ink.
      for (int c = extentLeft - 1; c <= extentRight + 1; ++c)
        if (ink(c, y)) {
          if (first < 0) first = c;
          last = c;
        }
      if (first < 0) break;
      while (ink(first - 1, y)) --first;
      while (ink(last + 1, y)) ++last;
      extentLeft = first;
      extentRight = last;
      reached = y;
      // Start columns up to the end of the run in the first traced row are skipped, as that run
      // has just been followed.
      if (k == 1) resume = std::max(x, last);
    }
    result = dir < 0 ? std::min(result, reached) : std::max(result, reached);
    x = resume;
  }
  return result;
}

}  // namespace

int Latin_BandHeightEstimate(const LatinTextBands& bands, int16_t* heights, int32_t n) {
  int k = 0;
  // Only bands of 18 rows or more count; if there are none the estimate is 40.
  for (auto b = bands.begin(); b != bands.end() && k < n; ++b)
    if (b->end - b->start > 16) heights[k++] = static_cast<int16_t>(Rows(&*b));
  if (k == 0) return 40;
  // For a short list, the mean of the heights at least two thirds of the tallest: 30, 28 and 18
  // give 29, as 18 is left out. The tallest passes its own test, so used is never 0.
  if (n < 5) {
    const int m = *std::max_element(heights, heights + k);
    int sum = 0, used = 0;
    for (int i = 0; i < k; ++i)
      if (2 * m <= 3 * heights[i]) {
        sum += heights[i];
        ++used;
      }
    return sum / used;
  }
  if (k == 1) return heights[0];
  if (k == 2) return heights[1];
  // Averages t heights from the middle position on: k = 6 gives t = 2 and h = 3, so positions 3
  // and 4. Only these need to be in sorted place.
  const int t = k / 3, h = k / 2, s = std::max(1, t + h);
  SelectKthShort(heights, k, h, std::min(s - 1, k));
  int sum = 0;
  for (int i = h; i < s; ++i) sum += heights[i];
  return sum / t;
}

int Latin_FindBandsInGaps(const LatinBandWindow* window, LatinTextBands* bands, int16_t* profile,
                          const LatinBox* box) {
  // The estimate is returned in any case; with fewer than 6 bands or a box narrower than 200
  // columns the list stays as it is.
  const int typical = Estimate(*bands);
  if (bands->size() < 6 || BoxWidth(box) < 200) return typical;
  const int height = BoxHeight(box);
  // Each gap lies between the band before it (none for the first) and the
  // band closing it (none past the last); rows found in it go in between.
  int previousEnd = 0;
  for (size_t closing = 0;; ++closing) {
    const bool last = closing == bands->size();
    const int nextStart = !last ? (*bands)[closing].start : height;
    // Rows profiled stay inside the window; the profile holds one entry
    // more than the window has rows.
    const int first = std::max(0, previousEnd + typical / 6);
    const int lastRow = std::min(height - 1, nextStart - typical / 6);
    if (nextStart - previousEnd > typical && first <= lastRow) {
      Latin_RowInkDensity(window, LatinPoint{box->left, static_cast<int16_t>(box->top + first)},
                          LatinPoint{box->right, static_cast<int16_t>(box->top + lastRow)}, profile);
      // The closing 0 stops the inner while loop at the end of the profile.
      profile[lastRow - first + 1] = 0;
      for (int i = 0; i <= lastRow - first; ++i) {
        if (profile[i] < 2) continue;
        const int s = i;
        while (profile[i + 1] >= 2) ++i;
        bands->insert(bands->begin() + static_cast<std::ptrdiff_t>(closing), LatinTextBand{first + s, first + i, -1, 0});
        // Moves past the inserted band, so closing again points at the band that ends the gap and
        // further finds land in row order.
        ++closing;
      }
    }
    if (last) break;
    previousEnd = (*bands)[closing].end;
  }
  return typical;
}

int Latin_InkReachAbove(const uint8_t* image, int width, const LatinTextBand* band, const LatinBox* box, int limit) {
  const int r0 = box->top + band->start;
  return Trace(image, width, box, r0, -1, limit, std::max<int>(box->top, 0), box->bottom) - box->top;
}

int Latin_InkReachBelow(const uint8_t* image, int width, int height, const LatinTextBand* band, const LatinBox* box,
                        int limit) {
  const int r0 = box->top + band->end;
  return Trace(image, width, box, r0, 1, limit, std::max<int>(box->top, 0), std::min<int>(box->bottom, height - 1)) -
         box->top;
}

void Latin_MergeThinBands(const LatinBandWindow* window, LatinTextBands* bands, int limit, const LatinBox* box) {
  const int windowLast = BoxHeight(box) - 1;
  LatinTextBands& b = *bands;
  for (size_t i = 0; i < b.size();) {
    LatinTextBand* p = &b[i];
    if (Rows(p) < limit) {
      // The limit p->start lets the trace climb to the top of the box. When it meets the band
      // above, that band takes over p's end and i stays, so the next band is tested against the
      // enlarged one.
      if (i > 0 && Latin_InkReachAbove(window->image, window->width, p, box, p->start) <= b[i - 1].end) {
        b[i - 1].end = p->end;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(i));
        continue;  // the band before, with its new successor
      }
      // Folding downwards lets p swallow its successor. The loop then moves on, so the merged band
      // is not tested again as a thin one.
      if (i + 1 < b.size() &&
          Latin_InkReachBelow(window->image, window->width, window->height, p, box, windowLast - p->end) >=
              b[i + 1].start) {
        p->end = b[i + 1].end;
        b.erase(b.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
    }
    ++i;
  }
}

int Latin_MergeCloseBands(const LatinBandWindow* window, LatinTextBands* bands, int typical, const LatinBox* box) {
  if (window == nullptr || bands == nullptr || bands->empty()) return 0;
  LatinTextBands& b = *bands;
  size_t i = 0;  // p is b[i], q the band after it, before the one above it
  int gapAbove = b[0].start;
  while (i + 1 < b.size()) {
    LatinTextBand* p = &b[i];
    LatinTextBand* q = &b[i + 1];
    const LatinTextBand* before = i > 0 ? &b[i - 1] : nullptr;
    const int gap = q->start - p->end - 1;
    // With typical = 30, a q of 30 rows, a p of 8 and a gap of 5 qualify: 5 < 15, 40 < 60, 129 >
    // 60 and 60 > 30.
    const int apart = std::max(typical / 3, Rows(q) / 2);
    if (gap < apart && 5 * Rows(p) < 2 * Rows(q) && 3 * (q->end - p->start + 1) > 2 * typical &&
        2 * Rows(q) > typical) {
      LatinTextBand grown = *p;
      // Two rows beyond the gap let the trace enter the neighbour: p starting at 20 under a band
      // ending at 14 has gapAbove = 5 and may reach row 13, which passes the test against
      // before->end.
      grown.start = Latin_InkReachAbove(window->image, window->width, p, box, gapAbove + 2);
      grown.end = Latin_InkReachBelow(window->image, window->width, window->height, p, box, gap + 2);
      if (before != nullptr && grown.start < before->end) {
        q->grown = 1;
      } else if (box->top + grown.start > 0) {
        const bool stillApart = q->start - grown.end - 1 >= apart;
        const bool tooShort = 2 * Rows(q) <= 5 * Rows(&grown) && grown.end + 1 < q->start;
        if (!stillApart && !tooShort && Latin_BandsFormOneLine(window, &grown, q, typical, box)) {
          // p keeps its own start, not the traced one, so gapAbove still holds when p is tried
          // with its next successor.
          p->end = q->end;
          p->grown = 1;
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(i) + 1);
          continue;  // p again, with its new successor
        }
      }
    }
    gapAbove = gap;
    ++i;
  }
  return 1;
}

namespace {

// Runs of a profile by the band threshold, over a sorted copy.
void ProfileRuns(const int16_t* profile, int n, LatinTextBands* runs) {
  runs->clear();
  const auto sorted = std::make_unique_for_overwrite<int16_t[]>(n);
  std::copy(profile, profile + n, sorted.get());
  // For n < 3 the upper position would come to -1; max lifts it to n / 3.
  SelectKthShort(sorted.get(), n, n / 3, std::max(2 * (n / 3) - 1, n / 3));
  Latin_ThresholdBands(profile, n, sorted.get(), runs);
}

bool Overlaps(const LatinTextBand* r, int start, int end) { return r->start <= end && r->end >= start; }

}  // namespace

// Splits the upper band into groups of inked columns and checks each against the ink below it. One
// failing group gives 0; 1 needs at least one group clear of both box edges that passes all tests.
int Latin_BandsFormOneLine(const LatinBandWindow* window, const LatinTextBand* upper, const LatinTextBand* lower,
                           int typical, const LatinBox* box) {
  const int w = BoxWidth(box), h = BoxHeight(box);
  if (w < 1 || h < 1) return 0;
  const auto counts = std::make_unique_for_overwrite<uint16_t[]>(w);
  // The buffer holds a column profile first and row profiles later, hence the larger of the two
  // sizes.
  const auto profile = std::make_unique_for_overwrite<int16_t[]>(std::max(w, h));
  const int rowTop = std::max(box->top + upper->start, 0);
  const int rowBottom = std::min(box->top + upper->end, window->height - 1);
  if (!Latin_ColumnCounts(window->image, window->width, Latin_PackPair(box->left, box->right),
                          Latin_PackPair(rowTop, rowBottom), counts.get()))
    return 0;
  for (int i = 0; i < w; ++i) profile[i] = static_cast<int16_t>(std::min<int>(counts[i], INT16_MAX));
  LatinTextBands groups;
  ProfileRuns(profile.get(), w, &groups);
  if (groups.empty()) return 0;
  int answer = 0;
  for (const LatinTextBand& group : groups) {
    const LatinTextBand* g = &group;
    const bool atLeft = g->start == 0, atRight = g->end == w - 1;
    // A group at the box edge is skipped when the window's ink goes on beyond that edge, since its
    // full width is not known here.
    if ((atLeft && window->inkLeft < box->left) || (atRight && window->inkRight > box->right)) continue;
    const int groupWidth = Rows(g);
    if (groupWidth > 2 * (upper->end - upper->start) + 2) return 0;
    const bool interior = !atLeft && !atRight;
    Latin_RowInkDensity(window, LatinPoint{static_cast<int16_t>(box->left + g->start), box->top},
                        LatinPoint{static_cast<int16_t>(box->left + g->end), box->bottom}, profile.get());
    LatinTextBands runs;
    ProfileRuns(profile.get(), h, &runs);
    int acrossLower = 0;
    // previous ends as the last run overlapping the upper band, or the band itself when none does;
    // below is the first later run that reaches the lower band.
    const LatinTextBand* previous = upper;
    const LatinTextBand* below = nullptr;
    for (const LatinTextBand& run : runs) {
      const LatinTextBand* r = &run;
      if (Overlaps(r, lower->start, lower->end)) ++acrossLower;
      if (Overlaps(r, upper->start, upper->end)) previous = r;
      if (below == nullptr && r->start > upper->end && Overlaps(r, lower->start, lower->end)) below = r;
    }
    if (interior && (acrossLower < 1 || acrossLower > 2)) return 0;
    // This is one more than the number of blank rows, hence the gap - 1 in the tests below.
    const int gap = below != nullptr ? below->start - previous->end : lower->start - upper->end;
    const int previousRows = Rows(previous);
    if (2 * previousRows < groupWidth) return 0;
    if (!atLeft) {
      // The last test wants the mark under two fifths of the part below it: 8 rows over 20 fail
      // (40 <= 40), 8 over 21 pass.
      if ((interior && typical / 2 <= gap - 1) || 5 * previousRows <= 2 * (gap - 1) ||
          (below != nullptr && 2 * (lower->end - below->start) + 2 <= 5 * previousRows))
        return 0;
      if (interior) answer = 1;
    }
  }
  return answer;
}
