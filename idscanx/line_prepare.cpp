/*
 * Turns the byte image of a line into column runs with measured heights. Pixels are first reduced
 * to per-column profiles, and runs are then read from the ink counts alone, so zeroing a count
 * splits a run without touching the image. PrepareLineRuns drives the order: profiles, runs, cuts
 * at thin joins, underline removal, final runs. All steps share the workspace band, the rows that
 * measuring looks at, so the band must be set before each measurement.
 */
#include "line_prepare.h"

#include <algorithm>
#include <cstring>


namespace idscanx {

// A blank column gets 0 for top and bottom as well, so test inkCount before trusting those rows.
// Extent spans first to last ink, inner gaps included.
void MeasureColumn(SegmentWorkspace& ws, int c) {
  int n = 0, top = -1, bottom = -1;
  for (int y = ws.bandTop; y <= ws.bandBottom; ++y)
    if (ws.image[size_t(y) * size_t(ws.stride) + size_t(c)]) {
      ++n;
      if (top < 0) top = y;
      bottom = y;
    }
  ws.inkCount[c] = int16_t(n);
  ws.topInk[c] = int16_t(std::max(top, 0));
  ws.bottomInk[c] = int16_t(std::max(bottom, 0));
  ws.extent[c] = int16_t(n ? bottom - top + 1 : 0);
}

void BuildColumnProfiles(SegmentWorkspace& ws, int width) {
  width = std::min(width, kMaxProfileColumns);
  std::fill_n(ws.inkCount, width, int16_t(0));
  // -1 marks a column with no ink seen yet, since row 0 is a valid top; the last loop turns
  // leftovers into 0.
  std::fill_n(ws.topInk, width, int16_t(-1));
  std::fill_n(ws.bottomInk, width, int16_t(-1));
  std::fill_n(ws.erased, width, uint8_t(0));
  for (int y = ws.bandTop; y <= ws.bandBottom; ++y) {
    const uint8_t* row = ws.image.data() + size_t(y) * size_t(ws.stride);
    for (int x = 0; x < width; ++x)
      if (row[x]) {
        ws.inkCount[x]++;
        if (ws.topInk[x] < 0) ws.topInk[x] = int16_t(y);
        ws.bottomInk[x] = int16_t(y);
      }
  }
  for (int x = 0; x < width; ++x) {
    ws.extent[x] = int16_t(ws.inkCount[x] ? ws.bottomInk[x] - ws.topInk[x] + 1 : 0);
    if (!ws.inkCount[x]) ws.topInk[x] = ws.bottomInk[x] = 0;
  }
}

// Runs under 3 columns are dropped, but their columns stay counted in the entry of the next kept
// run: 2 ink, 4 blank, then 5 ink columns give gap 4 and width 7, while start and end cover only
// the 5.
int FindColumnRuns(SegmentWorkspace& ws, int width) {
  width = std::min(width, kMaxProfileColumns);
  for (RunEntry& r : ws.runs) r = {0, 0, 0, 0, 0, 0, 0, int16_t(ws.imageHeight - 1)};
  int n = 0;
  int runStart = -1;
  auto close = [&](int lastInk) {
    if (lastInk - runStart + 1 >= 3) {
      ws.runs[n].start = int16_t(runStart);
      ws.runs[n].end = int16_t(lastInk);
      ++n;
    }
    runStart = -1;
  };
  for (int x = 0; x < width && n < kMaxRuns; ++x) {
    if (ws.inkCount[x] > 0) {
      if (runStart < 0) runStart = x;
      ws.runs[n].width++;
    } else {
      if (runStart >= 0) close(x - 1);
      if (n < kMaxRuns) ws.runs[n].gap++;
    }
  }
  if (runStart >= 0 && n < kMaxRuns) close(width - 1);
  // Entries past the last run: a dropped tail must not leak into sentinels.
  for (int i = n; i < n + kRunSentinels; ++i)
    ws.runs[i] = {0, 0, 60, 255, 0, 0, 0, int16_t(ws.imageHeight - 1)};
  ws.runCount = n;
  return n;
}

// Finds top and bottom by adding up row ink from each side until a pixels are reached, then going
// back to the last empty row. A 4-pixel speck above a blank row is thus skipped when a is 6. Less
// than a pixels in the band gives height 0.
int MeasureRunHeight(int start, int run, int end, SegmentWorkspace& ws) {
  RunEntry& r = ws.runs[run];
  if (start < 0 || end < 0 || start >= ws.stride || end >= ws.stride || end < start) {
    r.height = 0;
    return 0;
  }
  int ink = 0;
  for (int x = start; x <= end; ++x) ink += ws.inkCount[x];
  const int a = ink > 9 ? 6 : 2;
  auto rowInk = [&](int y) {
    const uint8_t* row = ws.image.data() + size_t(y) * size_t(ws.stride);
    int n = 0;
    for (int x = start; x <= end; ++x) n += row[x] != 0;
    return n;
  };
  int top = -1, bottom = -1;
  {
    int sum = 0, lastEmpty = ws.bandTop - 1;
    for (int y = ws.bandTop; y <= ws.bandBottom; ++y) {
      const int n = rowInk(y);
      if (n == 0) lastEmpty = y;
      sum += n;
      if (sum >= a) {
        top = lastEmpty + 1;
        break;
      }
    }
  }
  if (top < 0) {
    r.height = 0;
    return 0;
  }
  {
    int sum = 0, lastEmpty = ws.bandBottom + 1;
    for (int y = ws.bandBottom; y >= ws.bandTop; --y) {
      const int n = rowInk(y);
      if (n == 0) lastEmpty = y;
      sum += n;
      if (sum >= a) {
        bottom = lastEmpty - 1;
        break;
      }
    }
  }
  // The two scans can cross: 5-pixel blobs in rows 0..4 and 6..10 give top 6 and bottom 4, which
  // counts as height 0.
  const int h = std::max(0, bottom - top + 1);
  r.top = int16_t(top);
  r.bottom = int16_t(bottom);
  r.height = int16_t(h);
  return h;
}

void MeasureAllRuns(SegmentWorkspace& ws) {
  for (int i = 0; i < ws.runCount; ++i) MeasureRunHeight(ws.runs[i].start, i, ws.runs[i].end, ws);
}

bool ColumnBlankInRows(const SegmentWorkspace& ws, int c, int r0, int r1) {
  r0 = std::max(r0, 0);
  r1 = std::min(r1, ws.imageHeight - 1);
  for (int y = r0; y <= r1; ++y)
    if (ws.image[size_t(y) * size_t(ws.stride) + size_t(c)]) return false;
  return true;
}

// Only runs over 35 columns and at least 1.5 text heights wide are cut. The cut clears just the
// ink count, so rebuilding the profiles would join the pieces again.
void PreCutThinJoins(SegmentWorkspace& ws) {
  for (int i = 0; i < ws.runCount; ++i) {
    const RunEntry& r = ws.runs[i];
    const int w = r.end - r.start + 1;
    if (w <= 35 || 2 * w < 3 * ws.textHeight) continue;
    for (int k = r.start + 6; k <= r.end - 7; ++k) {
      if (ws.inkCount[k] > 2) continue;
      if (ws.inkCount[k - 1] == 0 && ws.inkCount[k + 1] == 0) {
        ws.inkCount[k] = 0;
        continue;
      }
      // The candidate column must hold a single pixel with ink in two columns on both sides. A cut
      // zeroes its count, so the next two columns cannot be cut as well.
      if (ws.inkCount[k] >= 2 || !ws.inkCount[k - 2] || !ws.inkCount[k - 1] ||
          !ws.inkCount[k + 1] || !ws.inkCount[k + 2])
        continue;
      // Looks one row above and below the pixel: at row 20, a neighbour blank in rows 19..21
      // allows the cut, while a level bar running through all five columns stays whole.
      const int t0 = ws.topInk[k] - 1, t1 = ws.bottomInk[k] + 1;
      if (ws.bottomInk[k + 1] < ws.topInk[k] || ColumnBlankInRows(ws, k + 1, t0, t1) ||
          ColumnBlankInRows(ws, k - 1, t0, t1) || ColumnBlankInRows(ws, k - 2, t0, t1) ||
          ColumnBlankInRows(ws, k + 2, t0, t1))
        ws.inkCount[k] = 0;
    }
  }
}

// Follows the stroke up to 64 columns each way and stops at a column without ink. Columns whose
// lowest ink is over 2 rows from base are passed over untouched.
void EraseStrokeAlongRow(SegmentWorkspace& ws, int c, int t) {
  const int base = ws.bottomInk[c];
  auto erase = [&](int x) {
    // Clears at most t + 1 pixels upwards and stops at paper, so most of a character standing on
    // the stroke survives.
    for (int y = ws.bottomInk[x], n = 0; y >= 0 && n <= t; --y, ++n) {
      uint8_t& px = ws.image[size_t(y) * size_t(ws.stride) + size_t(x)];
      if (!px) break;
      px = 0;
    }
    ws.erased[x] = 1;
    MeasureColumn(ws, x);
  };
  auto walk = [&](int x) {
    if (ws.inkCount[x] == 0) return false;
    if (!ws.erased[x] && std::abs(ws.bottomInk[x] - base) <= 2) erase(x);
    return true;
  };
  for (int x = c + 1; x < std::min(ws.stride, c + 65); ++x)
    if (!walk(x)) break;
  for (int x = c - 1; x >= std::max(0, c - 64); --x)
    if (!walk(x)) break;
}

int RemoveUnderline(int start, int end, int /*stride*/, SegmentWorkspace& ws) {
  // Histogram of column extents, bin 9 taking 9 and more; the commonest one is taken as the stroke
  // thickness. Nothing is erased if that is 1 or fewer than 8 columns share it.
  int count[10] = {};
  for (int c = start; c <= end; ++c) {
    const int e = ws.extent[c];
    if (e >= 1) count[std::min(e, 9)]++;
  }
  int best = 1, bestCount = std::max(count[1], 5);
  for (int e = 2; e <= 8; ++e)
    if (count[e] >= bestCount) best = e, bestCount = count[e];
  if (count[9] > bestCount) best = 9, bestCount = count[9];
  if (best == 1 || bestCount <= 7) return 1;
  const int t = best + 1;
  // The stroke must end in the lowest quarter of the band: with 40 rows, at most 10 above its
  // bottom.
  const int near = (ws.bandBottom - ws.bandTop + 1) / 4;
  for (int c = start; c <= end; ++c) {
    if (ws.erased[c] || ws.extent[c] == 0 || ws.extent[c] > t) continue;
    if (ws.bandBottom - ws.bottomInk[c] > near) continue;
    // The column holds only the stroke: clear it, then follow the stroke.
    for (int y = ws.topInk[c]; y <= ws.bottomInk[c]; ++y)
      ws.image[size_t(y) * size_t(ws.stride) + size_t(c)] = 0;
    ws.erased[c] = 1;
    // Reads bottomInk[c] as its base row, so column c must not be re-measured before this call.
    EraseStrokeAlongRow(ws, c, t);
    ws.extent[c] = 0;
    ws.inkCount[c] = 0;
  }
  return 1;
}

void PrepareLineRuns(SegmentWorkspace& ws) {
  const int width = std::min(ws.lineWidth, kMaxProfileColumns);
  ws.bandTop = 0;
  ws.bandBottom = ws.imageHeight - 1;
  BuildColumnProfiles(ws, width);
  FindColumnRuns(ws, width);
  MeasureAllRuns(ws);
  PreCutThinJoins(ws);
  // Runs are found again from the changed counts, which is what makes the cuts take effect.
  FindColumnRuns(ws, width);
  MeasureAllRuns(ws);
  // Heights within the text rows decide which runs may carry an underline: 130 columns by 40 rows
  // qualifies, as 130 > 120.
  ws.bandTop = ws.textTop;
  ws.bandBottom = ws.textBottom;
  MeasureAllRuns(ws);
  for (int i = 0; i < ws.runCount; ++i) {
    const RunEntry& r = ws.runs[i];
    const int w = r.end - r.start + 1;
    if (w > 3 * r.height && r.height >= 20) RemoveUnderline(r.start, r.end, ws.stride, ws);
  }
  // The final band takes in the rows above the text again but not those below; later measurements
  // inherit it.
  ws.bandTop = 0;
  ws.bandBottom = ws.textBottom;
  FindColumnRuns(ws, width);
  MeasureAllRuns(ws);
}

}  // namespace idscanx
