// Profiles, column runs and their vertical extents of one band copy.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "chinese/RegionRecognition.h"

namespace {

bool Inked(const ChineseBandState& b, int x) { return b.ColInk[x] >= 1; }

}  // namespace

// Neighbours are tested on a copy of the bitmap, so clearing one pixel can't change the verdict on
// the next. The edits go into the band's own bits through the const_cast. If the copy can't be
// allocated, the band stays as it was.
void Card_CleanBandNoise(ChineseBandState& b, int width, int height) {
  if ((width < 3 && height < 3) || width >= 4000 || height >= 200) return;
  const size_t bytes = static_cast<size_t>(b.stride) * height;
  std::unique_ptr<uint8_t[]> was(new (std::nothrow) uint8_t[bytes]);
  if (!was) return;
  std::memcpy(was.get(), b.bitmap, bytes);
  auto* bits = const_cast<uint8_t*>(b.bitmap);
  auto ink = [&](int x, int y) {
    return y >= 0 && y < height && x >= 0 && x < width &&
           (was[y * b.stride + (x >> 3)] & (0x80 >> (x & 7))) != 0;
  };
  auto clear = [&](int x, int y) {
    bits[y * b.stride + (x >> 3)] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
  };
  for (int y = 0; y < height; ++y)
    for (int x = 1; x <= width - 2; ++x) {
      if (!ink(x, y)) continue;
      const bool up = ink(x - 1, y - 1) && ink(x, y - 1) && ink(x + 1, y - 1);
      const bool down = ink(x - 1, y + 1) && ink(x, y + 1) && ink(x + 1, y + 1);
      const bool left = ink(x - 1, y - 1) && ink(x - 1, y) && ink(x - 1, y + 1);
      const bool right = ink(x + 1, y - 1) && ink(x + 1, y) && ink(x + 1, y + 1);
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx != 0 || dy != 0) && ink(x + dx, y + dy)) ++n;
      // Exactly three neighbours, lying together on one side, mark a one-pixel bump on a straight
      // edge. The end of a thin stroke has fewer and is kept.
      if (n == 3 && (up || down || left || right)) clear(x, y);
    }
  const int y = height - 1;
  if (ink(0, y) && static_cast<int>(ink(0, y - 1)) + ink(1, y - 1) + ink(1, y) < 2) clear(0, y);
}

void Card_RowProfile(ChineseBandState& b, int height) {
  // -1 stands for no inked row yet. A blank band falls back to its full height, so textHeight
  // still serves as a measure. Ink from row 4 to row 30 gives 27.
  b.textTop = -1;
  b.textBottom = -1;
  for (int y = 0; y < height; ++y) {
    int n = 0;
    for (int x = 0; x < b.width; ++x) n += Card_BandInk(b, x, y);
    b.RowInk[y] = static_cast<uint16_t>(n);
    if (n > 0) {
      if (b.textTop < 0) b.textTop = y;
      b.textBottom = y;
    }
  }
  if (b.textTop < 0) {
    b.textTop = 0;
    b.textBottom = height - 1;
  }
  b.textHeight = b.textBottom - b.textTop + 1;
}

void Card_ColumnInkCounts(ChineseBandState& b, int width, int height) {
  for (int x = 0; x < width; ++x) {
    int n = 0;
    for (int y = 0; y < height; ++y) n += Card_BandInk(b, x, y);
    b.ColInk[x] = static_cast<uint16_t>(n);
  }
}

void Card_ColumnExtents(ChineseBandState& b, int width) {
  for (int x = 0; x < width; ++x) {
    int top = 0, bottom = 0;
    for (int y = 0; y < b.height; ++y)
      if (Card_BandInk(b, x, y)) {
        top = y;
        break;
      }
    for (int y = b.height - 1; y >= 0; --y)
      if (Card_BandInk(b, x, y)) {
        bottom = y;
        break;
      }
    b.ColTop[x] = static_cast<uint16_t>(top);
    b.ColBottom[x] = static_cast<uint16_t>(bottom);
    b.ColExtent[x] = static_cast<uint16_t>(bottom == 0 ? 0 : bottom - top + 1);
  }
}

void Card_InkColumnRange(ChineseBandState& b, int width) {
  b.inkLeft = -1;
  b.inkRight = -1;
  for (int x = 0; x < width; ++x)
    if (b.ColInk[x] >= 3) {
      if (b.inkLeft < 0) b.inkLeft = x;
      b.inkRight = x;
    }
  if (b.inkLeft < 0) {
    b.inkLeft = 0;
    b.inkRight = width - 1;
  }
  b.inkWidth = b.inkRight - b.inkLeft + 1;
}

// Reads ColInk and not the bitmap, so a column zeroed by the cutting passes below splits a run
// while its pixels remain. Counts 0, 0, 4, 5, 0, 3 give runs 2-3 and 5-5 with gaps 2 and 1.
void Card_FindColumnRuns(ChineseBandState& b, int width) {
  int n = 0, gap = 0;
  for (int x = 0; x < width && n < kMaxRuns;) {
    if (!Inked(b, x)) {
      ++gap;
      ++x;
      continue;
    }
    int e = x;
    while (e + 1 < width && Inked(b, e + 1)) ++e;
    b.RunStart[n] = x;
    b.RunEnd[n] = e;
    b.RunWidth[n] = e - x + 1;
    b.RunGap[n] = gap;
    ++n;
    gap = 0;
    x = e + 1;
  }
  b.runCount = n;
  // Sentinels: wider and farther than any pitch; only measured.
  int end = n > 0 ? b.RunEnd[n - 1] : -1;
  // If the last run ends at column 5, the first sentinel spans 66 to 320. The run arrays need room
  // for three entries past runCount.
  for (int k = n; k < n + 3; ++k) {
    b.RunWidth[k] = 255;
    b.RunGap[k] = 60;
    b.RunStart[k] = end + 61;
    b.RunEnd[k] = b.RunStart[k] + 254;
    b.RunHeight[k] = 0;
    end = b.RunEnd[k];
  }
  // A rebuild wipes the vertical extents, so Card_RunVerticalExtent has to be called after it.
  for (int k = 0; k < kRunRoom; ++k) b.RunTop[k] = b.RunBottom[k] = 0;
}

void Card_RemoveThinLinks(ChineseBandState& b, int width) {
  int wide = 0, narrow = 0;
  // Starts at 1 because the gap of run 0 is the left margin. The pass goes on only when gaps of
  // one or two columns outnumber the wider ones.
  for (int k = 1; k < b.runCount; ++k) {
    if (b.RunGap[k] >= 3) ++wide;
    else if (b.RunGap[k] >= 1) ++narrow;
  }
  if (narrow <= wide) return;
  if (width >= 11) {
    uint16_t* c = b.ColInk.get();
    for (int x = 5; x <= width - 6; ++x) {
      if (c[x] <= 2 && c[x - 1] == 0 && c[x + 1] == 0) c[x] = 0;
      bool all = true;
      // Four inked columns are required on both sides. A column zeroed here fails that test for
      // the next four, so such cuts lie at least five apart.
      for (int d = 1; d <= 4 && all; ++d) all = c[x - d] >= 1 && c[x + d] >= 1;
      // A neighbour whose ink ends above this column with a blank row between isn't joined to it.
      // Bottom 10 against top 12 cuts; bottom 10 against top 11 touches diagonally and stays.
      if (all && (b.ColBottom[x + 1] + 1 < b.ColTop[x] || b.ColBottom[x - 1] + 1 < b.ColTop[x]))
        c[x] = 0;
    }
  }
  Card_FindColumnRuns(b, width);
}

void Card_CutWideRuns(ChineseBandState& b, int width) {
  uint16_t* c = b.ColInk.get();
  bool cut = false;
  for (int k = 0; k < b.runCount; ++k) {
    // With textHeight 30, a run is examined from 45 columns on; for text of 24 rows or less the
    // floor of 36 decides.
    if (b.RunWidth[k] < 36 || 2 * b.RunWidth[k] < 3 * b.textHeight) continue;
    const int end = std::min(b.RunEnd[k] + 6, width - 1);
    for (int x = std::max(0, b.RunStart[k] - 6); x < end; ++x) {
      if (x - 1 >= 0 && x + 1 <= width - 1 && c[x] <= 2 && c[x - 1] == 0 && c[x + 1] == 0) c[x] = 0;
      if (x - 2 < 0 || x + 2 > width - 1 || c[x] > 5) continue;
      if (c[x - 2] < 1 || c[x - 1] < 1 || c[x + 1] < 1 || c[x + 2] < 1) continue;
      const int t = b.ColTop[x], bo = b.ColBottom[x];
      // The rows from one above to one below this column's ink include diagonal contact. If one of
      // the four nearest columns has no ink there, the strokes don't run through and the column
      // becomes a cut.
      if (b.ColBottom[x + 1] < t || b.ColBottom[x - 1] < t ||
          Card_ColumnRangeEmpty(b, t - 1, x + 1, b.bitmap, bo + 1) ||
          Card_ColumnRangeEmpty(b, t - 1, x - 1, b.bitmap, bo + 1) ||
          Card_ColumnRangeEmpty(b, t - 1, x - 2, b.bitmap, bo + 1) ||
          Card_ColumnRangeEmpty(b, t - 1, x + 2, b.bitmap, bo + 1)) {
        c[x] = 0;
        cut = true;
      }
    }
  }
  // Rebuilt after the loop, since the loop still walks the old run arrays.
  if (cut) Card_FindColumnRuns(b, width);
}

int Card_ColumnRangeEmpty(const ChineseBandState& b, int first, int column, const uint8_t* bitmap, int last) {
  // An inverted range, or one ending above row 1, counts as not empty and so causes no cut. Rows
  // are clamped to the band but the column isn't; callers must keep it inside.
  if (first > last || last < 1) return 0;
  first = std::max(first, 0);
  last = std::min(last, b.height - 1);
  for (int y = first; y <= last; ++y)
    if (bitmap[y * b.stride + (column >> 3)] & (0x80 >> (column & 7))) return 0;
  return 1;
}

int Card_RunVerticalExtent(ChineseBandState& b, int last, int first, int run) {
  b.RunTop[run] = b.RunBottom[run] = 0;
  b.RunHeight[run] = 1;
  auto rowInk = [&](int y) {
    int n = 0;
    for (int x = first; x <= last; ++x) n += Card_BandInk(b, x, y);
    return n;
  };
  int total = 0, empty = -1, top = -1;
  for (int y = 0; y < b.height && top < 0; ++y) {
    const int n = rowInk(y);
    if (n == 0) empty = y;
    total += n;
    // The top is the row after the last blank one seen when the second pixel turns up. A lone
    // speck in row 2, blank rows to 7 and a stroke in row 8 give top 8.
    if (total > 1) top = empty + 1;
  }
  if (top < 0) return 1;
  total = 0;
  empty = b.height;
  int bottom = -1;
  for (int y = b.height - 1; y >= 0 && bottom < 0; --y) {
    const int n = rowInk(y);
    if (n == 0) empty = y;
    total += n;
    if (total > 1) bottom = empty - 1;
  }
  b.RunTop[run] = top;
  b.RunBottom[run] = bottom;
  b.RunHeight[run] = bottom - top + 1;
  return b.RunHeight[run];
}
