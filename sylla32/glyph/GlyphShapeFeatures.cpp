/*
 * Turns the one-bit picture of a line piece into the numbers that describe its shape.
 * NormalizeGlyph64 must run first: it crops the ink and stretches it to a 64 x 64 glyph with an
 * empty border. ReduceGlyph32 and MeasureGlyphRuns both work from that glyph, while
 * MeasureGlyphProfiles needs the 32 x 32 reduction. Results go into the shared feature record and,
 * for the ink count and the edge profiles, into the work context, which also holds the classifier
 * that ClassifyGlyph64 calls.
 */
#include "glyph/GlyphShapeFeatures.h"

#include <algorithm>
#include <cstring>

#include "recog/GlyphkEntries.h"
#include "recog/WorkContext.h"

namespace sylla32 {
namespace {

// Looks at whole bytes, so the unused bits at the end of a row must be 0 or the row counts as
// inked.
bool RowHasInk(const uint8_t* bits, int rowBytes, int y) {
  const uint8_t* row = bits + static_cast<size_t>(y) * rowBytes;
  return std::any_of(row, row + rowBytes, [](uint8_t b) { return b != 0; });
}

// The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted right by 5.
bool Bit(const uint8_t* bits, int rowBytes, int x, int y) {
  return (bits[static_cast<size_t>(y) * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1;
}

bool ColumnHasInk(const uint8_t* bits, int rowBytes, int x, int top, int bottom) {
  for (int y = top; y <= bottom; ++y)
    if (Bit(bits, rowBytes, x, y)) return true;
  return false;
}

}  // namespace

int NormalizeGlyph64(const uint8_t* bits, GlyphFeatureRecord* record, int width, int height) {
  // Cleared before the size check, so a piece without width or height gives a blank glyph.
  std::memset(record->glyph64, 0, sizeof record->glyph64);
  if (width <= 0 || height <= 0) return 0;
  const int rowBytes = (width + 7) / 8;
  int top = 0;
  while (top < height && !RowHasInk(bits, rowBytes, top)) ++top;
  if (top == height) top = 0;
  int bottom = height - 1;
  for (int y = height - 1; y > height / 2; --y)
    if (RowHasInk(bits, rowBytes, y)) {
      bottom = y;
      break;
    }
  // A piece whose ink lies only in its upper half keeps bottom at its last row;
  // top never passes bottom for the sampling below.
  top = std::min(top, bottom);
  int left = 0;
  while (left < width && !ColumnHasInk(bits, rowBytes, left, top, bottom)) ++left;
  if (left == width) left = 0;
  int right = width - 1;
  for (int x = width - 1; x >= 1; --x)
    if (ColumnHasInk(bits, rowBytes, x, top, bottom)) {
      right = x;
      break;
    }
  left = std::min(left, right);
  const int spanX = right - left + 1, spanY = bottom - top + 1;
  for (int r = 1; r <= 62; ++r) {
    // Only rows 1 to 62 are filled. With a span of 31 rows, r = 1 and 2 both take the first source
    // row and r = 3 the second.
    const int sy = top + ((r - 1) * spanY) / 62;
    uint8_t* out = record->glyph64[r];
    for (int i = 0; i < 64; ++i) out[i] = Bit(bits, rowBytes, left + (i * spanX) / 64, sy) ? 1 : 0;
    // Ink in the outer columns moves one column inwards before they are cleared. The empty border
    // lets MeasureGlyphRuns look at all four neighbours without range checks and closes every run.
    if (out[0]) out[1] = 1;
    if (out[63]) out[62] = 1;
    out[0] = out[63] = 0;
  }
  return 0;
}

void ReduceGlyph32(GlyphFeatureRecord* record) {
  for (int r = 0; r < 32; ++r)
    for (int c = 0; c < 32; ++c) {
      const auto& g = record->glyph64;
      const int sum = g[2 * r][2 * c] + g[2 * r][2 * c + 1] + g[2 * r + 1][2 * c] + g[2 * r + 1][2 * c + 1];
      // Two inked pixels out of four are enough, so a line one pixel wide survives within its
      // block.
      record->glyph32[r][c] = sum >= 2 ? 1 : 0;
    }
}

void MeasureGlyphRuns(GlyphFeatureRecord* rec, WorkContext* ctx) {
  const auto& g = rec->glyph64;
  // Counting starts at 1, so inkCount is one more than the number of inked pixels and 1 for a
  // blank glyph.
  int ink = 1;
  std::fill(std::begin(rec->RowCount), std::end(rec->RowCount), 0);
  std::fill(std::begin(rec->ColCount), std::end(rec->ColCount), 0);
  std::fill(std::begin(rec->ColRunCount), std::end(rec->ColRunCount), 0);
  std::fill(std::begin(rec->RowRunCount), std::end(rec->RowRunCount), 0);
  // -1 means no ink found; real positions run from 1 to 62.
  std::fill(std::begin(rec->ColTop), std::end(rec->ColTop), -1);
  std::fill(std::begin(rec->ColFirstRunEnd), std::end(rec->ColFirstRunEnd), -1);
  std::fill(std::begin(rec->RowLeft), std::end(rec->RowLeft), -1);
  std::fill(std::begin(rec->RowFirstRunEnd), std::end(rec->RowFirstRunEnd), -1);
  for (int y = 1; y <= 62; ++y)
    for (int x = 1; x <= 62; ++x) {
      if (!g[y][x]) continue;
      ++ink;
      ++rec->RowCount[y];
      ++rec->ColCount[x];
      // An empty pixel on the left marks the start of a run. The scan goes left to right and
      // downwards, so the first start or end met is the one to keep.
      if (!g[y][x - 1]) {
        ++rec->RowRunCount[y];
        if (rec->RowLeft[y] == -1) rec->RowLeft[y] = x;
      }
      if (!g[y - 1][x]) {
        ++rec->ColRunCount[x];
        if (rec->ColTop[x] == -1) rec->ColTop[x] = y;
      }
      if (!g[y + 1][x] && rec->ColFirstRunEnd[x] == -1) rec->ColFirstRunEnd[x] = y;
      if (!g[y][x + 1] && rec->RowFirstRunEnd[y] == -1) rec->RowFirstRunEnd[y] = x;
    }
  std::fill(std::begin(rec->RowRunHistogram), std::end(rec->RowRunHistogram), 0);
  std::fill(std::begin(rec->ColRunHistogram), std::end(rec->ColRunHistogram), 0);
  for (int k = 1; k <= 61; ++k) {
    // Rows and columns without ink go to bucket 0, and those with 15 or more runs share the last
    // one.
    ++rec->RowRunHistogram[std::min(rec->RowRunCount[k], 15)];
    ++rec->ColRunHistogram[std::min(rec->ColRunCount[k], 15)];
  }
  rec->reserved0 = 0;
  rec->CornerSum = g[61][61] + g[61][62] + g[62][61] + g[62][62];
  rec->BandCount = 0;
  int stretch = 0;
  for (int y = 1; y <= 62; ++y) {
    // Row 62 always counts as a gap, so a stretch that reaches row 61 is still closed. Ink in rows
    // 5 to 7 makes a band, ink in rows 5 and 6 does not.
    if (y <= 61 && rec->RowCount[y] > 0) {
      ++stretch;
      continue;
    }
    if (stretch >= 3) ++rec->BandCount;
    stretch = 0;
  }
  ctx->inkCount = ink;
}

void MeasureGlyphProfiles(const GlyphFeatureRecord& rec, WorkContext* ctx) {
  GlyphProfiles& p = ctx->profiles;
  const auto& g = rec.glyph32;
  for (int r = 0; r < 32; ++r) {
    int first = 0;
    while (first < 32 && !g[r][first]) ++first;
    p.RowLeftMargin[r] = first;
    p.RowLeftRun[r] = 0;
    p.RowRightRun[r] = 0;
    p.RowRightRun2[r] = 0;
    // An empty row keeps margin 32 and zero runs; leaving here also guarantees that the search
    // from the right below finds ink.
    if (first == 32) continue;
    if (first < 22) {
      int x = first;
      while (x < 32 && g[r][x]) ++x;
      p.RowLeftRun[r] = x - first;
    }
    int e = 31;
    while (!g[r][e]) --e;
    // Runs from the right are measured only if they end beyond column 9. For ink in columns 12 to
    // 15, e is 15, x stops at 11 and the run is 4.
    if (e > 9) {
      int x = e;
      while (x >= 0 && g[r][x]) --x;
      p.RowRightRun[r] = e - x;
      while (x >= 0 && !g[r][x]) --x;  // the end of the second run
      if (x > 9) {
        const int e2 = x;
        while (x >= 0 && g[r][x]) --x;
        p.RowRightRun2[r] = e2 - x;
      }
    }
  }
  for (int c = 0; c < 32; ++c) {
    int last = 31;
    while (last >= 0 && !g[last][c]) --last;
    if (last < 0) {
      p.ColBottomMargin[c] = 32;
      p.ColBottomRun[c] = 0;
      continue;
    }
    // Counted from the bottom edge: with the lowest ink in row 29 the margin is 2.
    p.ColBottomMargin[c] = 31 - last;
    int y = last;
    while (y >= 0 && g[y][c]) --y;
    p.ColBottomRun[c] = last - y;
  }
}

int ClassifyGlyph64(const uint8_t* glyph, int partWidth, int partHeight, GlyphCandidates* candidates,
                    WorkContext* ctx) {
  auto* handle = static_cast<GlyphkHandle*>(ctx->classifier);
  // The division is a whole-number one: with splitAcross at 100, parts from 33 wide on use the
  // first entry.
  const GlyphkEntry entry = partWidth >= ctx->splitAcross / 3 ? Glyphk().recgAPntEx : Glyphk().recgCPntEx;
  const int n = entry(handle, glyph, 64, 64, candidates, 72);
  // A negative result is turned into 0, so callers need no separate error case.
  return n < 0 ? 0 : n;
}

}  // namespace sylla32
