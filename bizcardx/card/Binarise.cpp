/*
 * Turns the grey blocks of a card into one 1-bit image, with thresholds taken from the grey values
 * under an edge mask. Card_BinariseBlocks allocates the image and walks the region list: upright
 * blocks are scaled if need be, masked and passed to Card_ThresholdBlock, while rotated ones reach
 * it window by window through Card_ThresholdRotatedBlock. A region that is drawn gets its box
 * rewritten in output coordinates and its ink count filled in. Card_FixInverseBlocks must come
 * last, as it reads those boxes, counts and finished bits. The buffers in CardScratch are reused
 * throughout, so two calls must not share one at the same time.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bizcardx/Card50.h"
#include "EdgeMap.h"
#include "Skew.h"

namespace {

// Least grey value whose cumulative count exceeds (or, with reach, reaches) k.
int CumulativeValue(const uint32_t* hist, uint64_t k, bool reach) {
  // With 3 pixels of value 10 and 5 of value 20, k = 3 gives 10 with reach and 20 without it. If
  // the count never gets there, the answer is 255.
  uint64_t c = 0;
  for (int v = 0; v < 256; ++v) {
    c += hist[v];
    if (reach ? c >= k : c > k) return v;
  }
  return 255;
}

uint32_t RowSum(const uint8_t* g, int n) {
  uint32_t sum = 0;
  int i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time by their absolute differences from zero.
  __m128i acc = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16)
    acc = _mm_add_epi64(acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i)),
                                          _mm_setzero_si128()));
  // The accumulator holds two partial sums, one for each group of eight bytes, which are added
  // here. The loop below takes the fewer than sixteen bytes left over.
  sum = static_cast<uint32_t>(_mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8)));
#endif
  for (; i < n; ++i) sum += g[i];
  return sum;
}

// Adds the grey values under the mask bits of columns x0 .. x1 - 1 to hist;
// gives how many there were.
uint32_t MaskedHistogram(const uint8_t* g, const uint8_t* mrow, int x0, int x1, uint32_t* hist) {
  if (x1 <= x0) return 0;
  uint32_t n = 0;
  // The mask row has its own origin, with bit 0 belonging to g[0]. Columns 50 to 99 touch bytes 6
  // to 12; the first is cut with 0x3F and the last with 0xF0, so neighbouring cells do not count
  // each other's pixels.
  const int b0 = x0 >> 3;
  const int b1 = (x1 - 1) >> 3;
  for (int b = b0; b <= b1; ++b) {
    unsigned v = mrow[b];
    if (v == 0) continue;
    if (b == b0) v &= BitSpanMask(x0 & 7, 7);
    if (b == b1) v &= BitSpanMask(0, (x1 - 1) & 7);
    while (v != 0) {
      // The byte sits in the low end of a 32-bit value, hence the 24: 0x20 has 26 leading zeros
      // and gives column 2 of the byte. The count is undefined for zero, which the loop condition
      // rules out.
      const int k = __builtin_clz(v) - 24;
      v &= ~(0x80u >> k);
      ++hist[g[b * 8 + k]];
      ++n;
    }
  }
  return n;
}

// Ink where grey < t over columns x0 .. x1 - 1 of rows y0 .. y1 - 1 of the
// source box, into rec at the output box's position; gives the ink count.
int32_t InkBelow(const uint8_t* grey, int srcWidth, const CardBox& src, int x0, int x1, int y0, int y1,
                 int t, uint8_t* rec, int stride, const CardBox& output) {
  // A threshold of 0 is how the caller marks a cell as blank, since no grey value lies below it.
  if (t <= 0) return 0;
  int32_t ink = 0;
  for (int y = y0; y < y1; ++y) {
    // Rows and columns count from the block's corner and are added to both boxes alike, so the
    // output box must be at least as large as the source box.
    const uint8_t* g = grey + static_cast<size_t>(src.top + y) * srcWidth + src.left + x0;
    ink += Card_OrBitsBelow(rec + static_cast<size_t>(output.top + y) * stride, output.left + x0, g, x1 - x0, t);
  }
  return ink;
}

}  // namespace

// Thresholds one block whose mask starts at the block's own corner, not at the picture's. There
// are three outcomes: uniform with nothing drawn, one fixed threshold for a picture of few grey
// values, or a threshold for each cell. The uniform outcome still gives a grey value, which
// Card_ThresholdRotatedBlock uses to tell dark windows from light ones.
int32_t Card_ThresholdBlock(CardScratch& scratch, const uint8_t* grey, int srcWidth, int srcHeight, const CardBox& src,
                            const uint8_t* mask, uint8_t* rec, int stride, const CardBox& output,
                            int* uniform, int* value, int32_t* ink) {
  *uniform = 0;
  *value = 0;
  *ink = 0;
  if (grey == nullptr || mask == nullptr || rec == nullptr || srcWidth < 1 || srcHeight < 1)
    return kCardBadArgument;
  const int bw = src.right - src.left + 1;
  const int bh = src.bottom - src.top + 1;
  if (bw < 1 || bh < 1) return kCardBadArgument;
  const int mstride = BilevelStride(bw);
  auto greyRow = [&](int y) { return grey + static_cast<size_t>(src.top + y) * srcWidth + src.left; };
  auto maskRow = [&](int y) { return mask + static_cast<size_t>(y) * mstride; };
  // One pass gathers each cell's sum, mask count and masked histogram; the
  // block's are their totals.
  const int ncx = (bw + 63) / 64;
  // Cells are at most 64 pixels a side and share the block evenly: a width of 130 gives 3 cells of
  // 44, 44 and 42 columns. As (ncx - 1) * 64 is less than bw, the last cell has at least one
  // column, and the same holds for rows, so a cell's pixel count is not zero when it is divided
  // by.
  const int ncy = (bh + 63) / 64;
  const int cw = (bw + ncx - 1) / ncx;
  const int ch = (bh + ncy - 1) / ncy;
  const size_t cells = static_cast<size_t>(ncx) * ncy;
  std::vector<uint32_t>& cellHist = scratch.cellHist;
  std::vector<uint64_t>& cellSum = scratch.cellSum;
  std::vector<uint32_t>& cellMask = scratch.cellMask;
  try {
    // assign also clears what the previous block left in these reused buffers.
    cellHist.assign(cells * 256, 0);
    cellSum.assign(cells, 0);
    cellMask.assign(cells, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  for (int y = 0; y < bh; ++y) {
    const size_t row = static_cast<size_t>(y / ch) * ncx;
    const uint8_t* g = greyRow(y);
    const uint8_t* mrow = maskRow(y);
    for (int cx = 0; cx < ncx; ++cx) {
      const int x0 = cx * cw;
      const int x1 = std::min(x0 + cw, bw);
      cellSum[row + cx] += RowSum(g + x0, x1 - x0);
      cellMask[row + cx] += MaskedHistogram(g, mrow, x0, x1, cellHist.data() + (row + cx) * 256);
    }
  }
  uint32_t hist[256] = {};
  uint64_t n = 0;
  uint64_t total = 0;
  for (size_t k = 0; k < cells; ++k) {
    const uint32_t* h = cellHist.data() + k * 256;
    for (int v = 0; v < 256; ++v) hist[v] += h[v];
    n += cellMask[k];
    total += cellSum[k];
  }
  const uint64_t area = static_cast<uint64_t>(bw) * bh;
  // At most one pixel in 64 under the mask means too few edges to set a threshold: a 64 x 64 block
  // needs more than 64 of them. The value is then the mean grey of the whole block.
  if (n <= (area >> 6)) {
    *uniform = 1;
    *value = static_cast<int>(total / area);
    return 0;
  }
  int distinct = 0;
  for (uint32_t h : hist) distinct += h != 0;
  // Fewer than ten different grey values under the mask is close to a two-level picture already,
  // so a fixed 128 splits it without any cell statistics.
  if (distinct < 10) {
    *value = 128;
    *ink = InkBelow(grey, srcWidth, src, 0, bw, 0, bh, 128, rec, stride, output);
    return 0;
  }
  // The median of the masked pixels serves the whole block and is where each row of cells starts
  // from.
  const int t0 = CumulativeValue(hist, n / 2, true);
  *value = t0;
  // A very light or very dark median may come from faint noise on a flat surface. The values that
  // cut off about a sixteenth of the pixels at either end are compared, and less than 50 between
  // them makes the block uniform. With n = 1600, lo is the value at which the count from below
  // first passes 100, and hi the same from above.
  if (t0 > 210 || t0 < 15) {
    const int lo = CumulativeValue(hist, n / 16, false);
    uint64_t c = 0;
    int hi = 0;
    for (int v = 255; v >= 0; --v) {
      c += hist[v];
      if (c > n / 16) {
        hi = v;
        break;
      }
    }
    if (hi - lo < 50) {
      *uniform = 1;
      return 0;
    }
  }
  for (int cy = 0; cy < ncy; ++cy) {
    // prev carries the last well-supported threshold from left to right and starts afresh in each
    // row of cells, so the order of the inner loop matters.
    int prev = t0;
    for (int cx = 0; cx < ncx; ++cx) {
      const int x0 = cx * cw;
      const int y0 = cy * ch;
      const int x1 = std::min(x0 + cw, bw);
      const int y1 = std::min(y0 + ch, bh);
      const size_t k = static_cast<size_t>(cy) * ncx + cx;
      const uint32_t* ch_hist = cellHist.data() + k * 256;
      const uint32_t m = cellMask[k];
      const uint64_t sum = cellSum[k];
      int t = m > 0 ? CumulativeValue(ch_hist, m / 2, false) : 0;
      // A 32nd of a full cell, 128 for 64 x 64. With 300 masked pixels the cell's median is used
      // and handed on as prev; with 200 it is used but not handed on; with 100 it is used without
      // the test against prev.
      const uint32_t q = static_cast<uint32_t>(cw * ch) >> 5;
      const uint32_t m2 = 2 * (m / 2);
      if (q < m2) {
        // An extreme median that jumps by 20 or more from its neighbour is taken as an outlier.
        // With prev at 120, a median of 200 is replaced and one of 180 is kept.
        if (std::abs(t - prev) > 19 && (t > 190 || t < 30)) t = prev;
        if (2 * q < m2) prev = t;
      } else if (m2 < 33) {
        // With 33 masked pixels or fewer the median means little, so the cell is decided as a
        // whole by its mean. With prev at 120, a mean of 105 leaves it blank, and 104 makes every
        // pixel below 255 ink.
        const uint64_t pixels = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
        const int mean = static_cast<int>(sum / pixels);
        t = mean >= prev - 15 ? 0 : 255;
      }
      *ink += InkBelow(grey, srcWidth, src, x0, x1, y0, y1, t, rec, stride, output);
    }
  }
  return 0;
}

int32_t Card_ResampleGrey(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, float r,
                          uint8_t* out, int* outWidth, int* outHeight) {
  *outWidth = 0;
  *outHeight = 0;
  if (grey == nullptr || out == nullptr || width < 1 || height < 1) return kCardBadArgument;
  if (r == 0.0f) return kCardBadArgument;
  const double inv = -65536.0 / r;
  if (std::fabs(inv) < 1e-6) return kCardBadArgument;
  // The source step for one output pixel in 16.16 fixed point, one unit above the truncated
  // quotient: r = 0.5 gives 131073, just over two pixels.
  const int64_t step = 1 - static_cast<int64_t>(std::trunc(inv));
  const int bw = box.right - box.left + 1;
  const int bh = box.bottom - box.top + 1;
  // Sizes are truncated, so a box of 101 columns at r = 0.5 gives 50. Rows are packed w bytes
  // apart in out. A scale that leaves no column or row still returns 0, with a size of 0 that the
  // caller has to test.
  const int w = static_cast<int>(bw * r);
  const int h = static_cast<int>(bh * r);
  for (int y = 0; y < h && w >= 1; ++y) {
    const int32_t rc =
        Card_ScaledRow(scratch, grey, width, height, box.left, box.top, step, y, 0, w - 1, out + static_cast<size_t>(y) * w);
    if (rc != 0) return rc;
  }
  *outWidth = w;
  *outHeight = h;
  return 0;
}

int32_t Card_ScaleBlock(CardScratch& scratch, const uint8_t* grey, int width, int height, const CardBox& box, float r,
                        uint8_t* out, int* outWidth, int* outHeight) {
  return Card_ResampleGrey(scratch, grey, width, height, box, r, out, outWidth, outHeight);
}

namespace {

// Samples, masks and thresholds one window of a rotated block; the mask is
// made for the output part only.
int32_t RotatedWindow(CardScratch& scratch, uint8_t* rec, int stride, const CardBox& win, const CardBox& out,
                      const uint8_t* grey, int width, int height, int index,
                      RotatedSampleCache& cache, float r, int frameW, int frameH, int* uniform,
                      int* value, int32_t* ink) {
  const int w = win.right - win.left + 1;
  const int h = win.bottom - win.top + 1;
  const CardBox all{0, 0, static_cast<int16_t>(w - 1), static_cast<int16_t>(h - 1)};
  // The window is sampled in full, but thresholding covers its output part alone, given here
  // relative to the window. The pixels around that part let the edge mask see past its border.
  const CardBox outRel{static_cast<int16_t>(out.left - win.left), static_cast<int16_t>(out.top - win.top),
                       static_cast<int16_t>(out.right - win.left),
                       static_cast<int16_t>(out.bottom - win.top)};
  const int ow = outRel.right - outRel.left + 1;
  const int oh = outRel.bottom - outRel.top + 1;
  std::vector<uint8_t>& sample = scratch.sample;
  std::vector<uint8_t>& mask = scratch.mask;
  try {
    sample.resize(static_cast<size_t>(w) * h);
    // Clears the bits of the window before, as the buffer is shared by all of them.
    mask.assign(static_cast<size_t>(BilevelStride(ow)) * oh, 0);
  } catch (const std::bad_alloc&) {
    return kCardNoMemory;
  }
  int32_t rc = Card_SampleRotatedFromCache(scratch, grey, width, height, win, index, r, cache, frameW, frameH,
                                      sample.data());
  if (rc != 0) return rc;
  rc = Card_EdgeMaskWindow(scratch, sample.data(), w, h, all, mask.data(), BilevelStride(ow), outRel.left, outRel.top,
                           outRel);
  if (rc != 0) return rc;
  // The sample is the grey picture here, so its size is the window's, while the ink lands in rec
  // at the output box's place. The two boxes have the same size.
  return Card_ThresholdBlock(scratch, sample.data(), w, h, outRel, mask.data(), rec, stride, out, uniform, value, ink);
}

// Sets row y from x0 to x1 (inclusive); gives how many bits were clear.
int FillRowSpan(uint8_t* img, int stride, int y, int x0, int x1) {
  if (x1 < x0) return 0;
  // Counted before the bits are set, so the result is the gain alone. For columns 5 to 18 the
  // masks are 0x07 and 0xE0 with a full byte between; if 4 of the 14 pixels were ink already, the
  // answer is 10.
  const int before = RowInk(img, stride, y, x0, x1);
  uint8_t* row = img + static_cast<size_t>(y) * stride;
  const int b0 = x0 >> 3;
  const int b1 = x1 >> 3;
  if (b0 == b1) {
    row[b0] |= BitSpanMask(x0 & 7, x1 & 7);
  } else {
    row[b0] |= BitSpanMask(x0 & 7, 7);
    row[b1] |= BitSpanMask(0, x1 & 7);
    for (int b = b0 + 1; b < b1; ++b) row[b] = 0xFF;
  }
  return (x1 - x0 + 1) - before;
}

}  // namespace

// Takes the box in source units and gives it back in output units, cut to the output frame:
// columns 100 to 199 at r = 0.5 become 50 to 99. kCardBadArgument for a box with nothing left
// makes the caller pass over that block instead of stopping.
int32_t Card_ThresholdRotatedBlock(CardScratch& scratch, uint8_t* rec, int recWidth, int recHeight, CardBox* box,
                                   int stride, const uint8_t* grey, int width, int height,
                                   int angleIndex, RotatedSampleCache& cache, float r,
                                   int* uniform, int32_t* ink) {
  *uniform = 0;
  *ink = 0;
  if (rec == nullptr || grey == nullptr || box == nullptr || width < 1 || height < 1)
    return kCardBadArgument;
  const int bw = box->right - box->left + 1;
  const int bh = box->bottom - box->top + 1;
  int left = static_cast<int>(box->left * r);
  int top = static_cast<int>(box->top * r);
  int w = static_cast<int>(bw * r);
  int h = static_cast<int>(bh * r);
  // The corner is brought into the frame first, because the size is then limited by what remains
  // to the right of it and below it.
  left = std::clamp(left, 0, recWidth - 1);
  top = std::clamp(top, 0, recHeight - 1);
  w = std::min(w, recWidth - left);
  h = std::min(h, recHeight - top);
  if (w < 1 || h < 1) return kCardBadArgument;
  *box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w - 1),
          static_cast<int16_t>(top + h - 1)};
  struct TileResult {
    CardBox out;
    int uniform;
    int value;
  };
  std::vector<TileResult> tiles;
  bool allUniform = true;
  int bandTop = -1;
  for (const CardWindow& cw : Card_WindowGrid(w, h)) {
    // Each row of windows first fills the scaled cache under its whole band,
    // one pass a row, while the band still fits the processor's cache.
    if (cw.window.top != bandTop) {
      // This works as one fill per band only while the grid lists its windows row by row. The grid
      // counts from the block's corner, so left and top are added to reach frame coordinates.
      bandTop = cw.window.top;
      const CardBox band{static_cast<int16_t>(left), static_cast<int16_t>(cw.window.top + top),
                         static_cast<int16_t>(left + w - 1), static_cast<int16_t>(cw.window.bottom + top)};
      const int32_t rc = Card_FillRotatedCache(scratch, grey, width, height, band, angleIndex, r, cache, recWidth, recHeight);
      if (rc != 0) return rc;
    }
    const CardBox win{static_cast<int16_t>(cw.window.left + left), static_cast<int16_t>(cw.window.top + top),
                      static_cast<int16_t>(cw.window.right + left),
                      static_cast<int16_t>(cw.window.bottom + top)};
    const CardBox out{static_cast<int16_t>(cw.output.left + left), static_cast<int16_t>(cw.output.top + top),
                      static_cast<int16_t>(cw.output.right + left),
                      static_cast<int16_t>(cw.output.bottom + top)};
    int u = 0;
    int v = 0;
    int32_t n = 0;
    const int32_t rc = RotatedWindow(scratch, rec, stride, win, out, grey, width, height, angleIndex, cache,
                                     r, recWidth, recHeight, &u, &v, &n);
    if (rc != 0) return rc;
    *ink += n;
    // Kept until the end, because a uniform window can be judged dark or light only against a
    // window that did have a threshold.
    tiles.push_back({out, u, v});
    allUniform = allUniform && u != 0;
  }
  if (allUniform) {
    *uniform = 1;
    return 0;
  }
  if (tiles.size() > 1) {
    // The first window with a threshold sets the reference, and there is one, since not all are
    // uniform. With a reference of 120, a uniform window of value 60 is filled with ink and one of
    // 180 stays blank. FillRowSpan adds new bits only, so the ink total counts no pixel twice.
    int v = 0;
    for (const TileResult& t : tiles)
      if (!t.uniform) {
        v = t.value;
        break;
      }
    for (const TileResult& t : tiles) {
      if (!t.uniform || t.value >= v) continue;
      for (int y = t.out.top; y <= t.out.bottom; ++y) *ink += FillRowSpan(rec, stride, y, t.out.left, t.out.right);
    }
  }
  return 0;
}

// Finds blocks drawn as light text on a dark ground and flips them so that the text is ink.
void Card_FixInverseBlocks(uint8_t* rec, int recWidth, int recHeight, LayoutRegion* blocks) {
  if (rec == nullptr) return;
  const int stride = BilevelStride(recWidth);
  for (LayoutRegion* b = blocks; b != nullptr; b = b->next) {
    const int l = std::max<int>(0, b->left);
    const int t = std::max<int>(0, b->top);
    const int r = std::min<int>(recWidth - 1, b->right);
    const int btm = std::min<int>(recHeight - 1, b->bottom);
    if (r < l || btm < t) continue;
    int full = 0;
    int empty = 0;
    for (int y = t; y <= btm; ++y)
      for (int k = l >> 3; k <= r >> 3; ++k) {
        const uint8_t v = rec[static_cast<size_t>(y) * stride + k];
        full += v == 0xFF;
        empty += v == 0x00;
      }
    // Solid bytes must outnumber blank ones, yet some blank ones must exist. A fully inked block
    // has none and is left as it is, and so is ordinary text with more blank bytes than solid
    // ones.
    if (!(full > empty && empty > 0)) continue;
    const int width = r - l + 1;
    const int32_t area = width * (btm - t + 1);
    b->inkCount = area - b->inkCount;
    // Ink in the first and last rows tells whether the dark ground reaches those borders of the
    // box. For a width of 200, at least 100 ink pixels count as reaching it.
    const int a = RowInk(rec, stride, t, l, r);
    const int z = RowInk(rec, stride, btm, l, r);
    const int half = width / 2;
    auto invert = [&](int x, int y0, int y1) {
      for (int y = y0; y <= y1; ++y)
        rec[static_cast<size_t>(y) * stride + (x >> 3)] ^= static_cast<uint8_t>(0x80 >> (x & 7));
    };
    if (a >= half && z >= half) {
      for (int y = t; y <= btm; ++y)
        for (int x = l; x <= r; ++x) invert(x, y, y);
      continue;
    }
    // Where the ground stops short of a border, each column is flipped from its first or up to its
    // last ink pixel, so the blank margin outside does not turn into ink. A column without ink
    // ends with y0 above y1 and stays untouched.
    for (int x = l; x <= r; ++x) {
      int y0 = t;
      int y1 = btm;
      if (a < half) {
        while (y0 <= btm && !BitAt(rec, stride, x, y0)) ++y0;
      }
      if (z < half) {
        while (y1 >= t && !BitAt(rec, stride, x, y1)) --y1;
      }
      if (y0 <= y1) invert(x, y0, y1);
    }
  }
}

// Fails without an image on bad arguments or lack of memory. Once the block loop has been entered,
// the image is handed over even with an error code, so the caller must release it with free in
// both cases.
int32_t Card_BinariseBlocks(CardScratch& scratch, int recWidth, int recHeight, LayoutRegion* blocks, int count,
                            int angleIndex, const uint8_t* grey, int width, int height, float r,
                            uint8_t** rec) {
  *rec = nullptr;
  if (grey == nullptr || width < 1 || height < 1 || recWidth < 1 || recHeight < 1 || count < 0)
    return kCardBadArgument;
  const int stride = BilevelStride(recWidth);
  auto* image = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * recHeight, 1));
  if (image == nullptr) return kCardNoMemory;
  std::vector<uint8_t> work;
  RotatedSampleCache cache;
  const bool upright = Card_IsUprightIndex(angleIndex);
  try {
    // The scaled buffer is sized for the whole picture, so any clipped block fits and one
    // allocation serves them all.
    if (r != 1.0f && upright)
      work.resize(std::max<size_t>(static_cast<size_t>(recWidth) * recHeight,
                                   static_cast<size_t>(width * r + 1) * static_cast<size_t>(height * r + 1)));
    if (!upright && r != 1.0f && !cache.Reset(static_cast<int>(width * r), static_cast<int>(height * r)))
      throw std::bad_alloc();
  } catch (const std::bad_alloc&) {
    std::free(image);
    return kCardNoMemory;
  }
  int met = 0;
  int32_t rc = 0;
  for (LayoutRegion* b = blocks; b != nullptr && met < count; b = b->next, ++met) {
    int uniform = 0;
    int value = 0;
    int32_t ink = 0;
    if (upright) {
      CardBox src = b->Box();
      const uint8_t* source = grey;
      int sw = width;
      int sh = height;
      // Clipping comes before scaling, and a block that falls outside the picture is passed over,
      // though it still counts towards met.
      src.left = std::max<int16_t>(src.left, 0);
      src.top = std::max<int16_t>(src.top, 0);
      src.right = std::min<int>(src.right, width - 1);
      src.bottom = std::min<int>(src.bottom, height - 1);
      if (src.right < src.left || src.bottom < src.top) continue;
      if (r != 1.0f) {
        int w2 = 0;
        int h2 = 0;
        rc = Card_ScaleBlock(scratch, grey, width, height, src, r, work.data(), &w2, &h2);
        if (rc != 0) break;
        int left = static_cast<int>(src.left * r);
        int top = static_cast<int>(src.top * r);
        // Scaling can round past the output frame, so the size is cut to fit; a block that starts
        // beyond the frame ends up below 1 and is skipped.
        w2 = std::min(w2, recWidth - left);
        h2 = std::min(h2, recHeight - top);
        if (w2 < 1 || h2 < 1) continue;
        b->SetBox({static_cast<int16_t>(left), static_cast<int16_t>(top),
                   static_cast<int16_t>(left + w2 - 1), static_cast<int16_t>(top + h2 - 1)});
        source = work.data();
        // This is the row length Card_ScaleBlock wrote with, so it must stay the uncut width: if
        // 50 columns were written and w2 was cut to 48, rows still lie 50 bytes apart.
        sw = static_cast<int>((src.right - src.left + 1) * r);
        sh = h2;
        src = {0, 0, static_cast<int16_t>(w2 - 1), static_cast<int16_t>(h2 - 1)};
      } else {
        // At r = 1 the source is read in place and the box serves for both pictures, so it has to
        // lie inside the output frame as well.
        src.right = std::min<int>(src.right, recWidth - 1);
        src.bottom = std::min<int>(src.bottom, recHeight - 1);
        if (src.right < src.left || src.bottom < src.top) continue;
        b->SetBox(src);
      }
      uint8_t* mask = nullptr;
      rc = Card_EdgeMask(scratch, source, sw, sh, src, &mask);
      if (rc != 0) break;
      rc = Card_ThresholdBlock(scratch, source, sw, sh, src, mask, image, stride, b->Box(), &uniform,
                               &value, &ink);
      // Freed before the result is looked at, so that a failed threshold releases the mask too.
      std::free(mask);
      if (rc != 0) break;
    } else {
      CardBox box = b->Box();
      rc = Card_ThresholdRotatedBlock(scratch, image, recWidth, recHeight, &box, stride, grey, width,
                                      height, angleIndex, cache, r, &uniform, &ink);
      // A box with nothing left in the frame is no failure of the card: the error is cleared and
      // the region keeps its old box, level and ink count.
      if (rc == kCardBadArgument) {
        rc = 0;
        continue;
      }
      if (rc != 0) break;
      b->SetBox(box);
    }
    b->level = static_cast<int16_t>(uniform);
    b->inkCount = ink;
  }
  // A list that ends before count regions were met is reported as a bad argument, and the inverse
  // blocks are then left as drawn.
  if (rc == 0 && met < count) rc = kCardBadArgument;
  if (rc == 0) Card_FixInverseBlocks(image, recWidth, recHeight, blocks);
  *rec = image;
  return rc;
}
