/*
 * Cuts the regions of a 1-bit image into text lines. SplitRegionsIntoLines walks the region list
 * and either makes one strip of a single-line region or has BuildLineBlock make strips from the
 * lines TrackTextLines finds. Those lines start as row bands from FindRowBands; when one is tall,
 * FindBandsStrict tries to cut it at valleys of the ink profile. Bands are half-open and relative
 * to the rectangle until TrackTextLines turns them into inclusive image rows. Blocks and strips
 * are heap-allocated linked lists, released by FreeLineBlocks.
 */
#include "line_split.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

#include "SelectKth.h"

namespace idscanx {
namespace {

constexpr std::array<uint8_t, 256> kBitCount = [] {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(__builtin_popcount(unsigned(i)));
  return t;
}();

int RowBytes(int width) { return (width + 7) / 8; }

// Cuts an inclusive rectangle to the image; false means nothing is left, because it lies outside
// or is inverted.
bool Clamp(const CharBox& in, int width, int height, CharBox& out) {
  out = {std::max(in.left, 0), std::max(in.top, 0), std::min(in.right, width - 1),
         std::min(in.bottom, height - 1)};
  return out.left <= out.right && out.top <= out.bottom;
}

// Mask of the bits of byte `byteIndex` that lie within columns l..r.
uint8_t ByteMask(int byteIndex, int l, int r) {
  // The top bit is the leftmost column. For byte 1 and columns 10..13, 0xFF >> 2 gives 0x3F and
  // 0xFF << 2 gives 0xFC, so the mask is 0x3C.
  const int first = byteIndex * 8;
  uint8_t m = 0xFF;
  if (l > first) m &= uint8_t(0xFF >> (l - first));
  if (r < first + 7) m &= uint8_t(0xFF << (first + 7 - r));
  return m;
}

bool Ink(const uint8_t* bits, int stride, int x, int y) {
  return (bits[size_t(y) * size_t(stride) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

// Mean of the middle third of a profile in value order (0 below 3 values).
int MiddleThirdMean(std::vector<int16_t> p) {
  const int n = int(p.size());
  // Ten values give d = 3 and average ranks 3 to 5. The profile is a copy, so the caller's rows
  // keep their order whatever the selection does.
  const int d = n / 3;
  if (d < 1) return 0;
  SelectKthShort(p.data(), n, d, std::max(d, 2 * d - 1));
  long sum = 0;
  for (int i = d; i <= 2 * d - 1; ++i) sum += p[size_t(i)];
  return int(sum / d);
}

// Searches every gap longer than f again (shrunk by f / 6 at both ends):
// rows of dense ink runs form new bands, inserted in place.
void SearchGaps(BandList& bands, int f, int n, const std::vector<int16_t>& meanRun) {
  BandList out;
  int prevEnd = 0;
  auto search = [&](int from, int to) {
    if (to - from <= f) return;
    // With f = 30 a gap from row 100 to 140 is searched from 105 to 135, so the rows next to
    // neighbouring bands cannot seed a band.
    from += f / 6;
    to -= f / 6;
    int start = -1;
    for (int r = from; r < to; ++r) {
      const bool dense = meanRun[size_t(r)] >= 2;
      if (dense && start < 0) start = r;
      if (!dense && start >= 0) out.push_back({start, r}), start = -1;
    }
    if (start >= 0) out.push_back({start, to});
  };
  for (const Band& b : bands) {
    // Searching the gap before adding the band keeps the list in row order, which MergeCloseBands
    // depends on.
    search(prevEnd, b.first);
    out.push_back(b);
    prevEnd = b.end;
  }
  search(prevEnd, n);
  bands.swap(out);
}

// With f = 30 and g = 20 bands below 10 rows go; with f = 24 and g = 16 the 32 is not above 35 and
// the limit is 8.
int FinalDropHeight(int f, int g) { return 2 * f - g > 35 ? (2 * f - g) / 4 : 8; }

// Column bands of rows `rows` of the rectangle: runs of columns with more
// than 2 ink pixels, at least 8 wide, merged and cleared of outliers.
BandList ColumnBands(const uint8_t* bits, int width, int height, const CharBox& rect,
                     const Band& rows) {
  const CharBox r{rect.left, rect.top + rows.first, rect.right, rect.top + rows.end - 1};
  std::vector<int16_t> cols = ColumnInkCounts(bits, width, height, r);
  for (auto& c : cols) c = c > 2 ? 1 : 0;
  BandList bands = BandsAboveThreshold(cols.data(), int(cols.size()), 0);
  DropShortBands(bands, 8);
  const int f = TypicalBandHeight(bands);
  // For f = 40 the slack is 5: neighbours merge when their gap is under 13 columns and the result
  // is under 45 wide.
  MergeCloseBands(bands, f, f - 7 * f / 8);
  if (bands.size() > 3) DropOutlierBands(bands);
  return bands;
}

// Whether a band holds one line of large square characters: its column
// bands are about as wide as it is high and at least `minGap` apart.
bool SquareCharacters(const BandList& cols, int bandHeight, int minGap) {
  // An empty list passes as square, so FindBandsStrict leaves a band without column bands unsplit.
  for (size_t i = 0; i < cols.size(); ++i) {
    const int w = cols[i].Height();
    // The difference must stay below 35 percent of the larger side: at height 100 a width of 70
    // passes and 60 fails.
    if (std::abs(w - bandHeight) >= 0.35 * std::max(w, bandHeight)) return false;
    if (i > 0 && cols[i].first - cols[i - 1].end < minGap) return false;
  }
  return true;
}

// Split rows of one tall band of the row profile p (m its middle-third mean).
std::vector<int> SplitRows(const std::vector<int16_t>& p, const Band& band, int m) {
  std::vector<int> splits;
  const int lo = band.first, hi = band.end - 1;
  // The peak reached walking from j in direction dir while the profile does
  // not fall, passing dips of at most 2 rows.
  auto peak = [&](int j, int dir) {
    int k = j;
    for (;;) {
      const int nk = k + dir;
      if (nk < lo || nk > hi) break;
      if (p[size_t(nk)] >= p[size_t(k)]) {
        k = nk;
        continue;
      }
      int resume = -1;
      // Looks two and three rows ahead for a value strictly above the current one, which lets the
      // walk cross a dip of one or two rows.
      for (int s = 2; s <= 3; ++s) {
        const int q = k + s * dir;
        if (q < lo || q > hi) break;
        if (p[size_t(q)] > p[size_t(k)]) {
          resume = q;
          break;
        }
      }
      if (resume < 0) break;
      k = resume;
    }
    return k;
  };
  // Starting two rows in and stopping two rows short keeps both neighbours of j inside the band.
  for (int j = band.first + 2; j <= band.end - 3; ++j) {
    const int v = p[size_t(j)];
    // A valley is no higher than either neighbour and lies under two thirds of m. For m = 150 that
    // means v below 100, and the peaks on both sides must then rise more than 50 above it.
    if (v > p[size_t(j - 1)] || v > p[size_t(j + 1)] || 3 * v >= 2 * m) continue;
    const int left = peak(j, -1), right = peak(j, +1);
    if (p[size_t(left)] - v > m / 3 && p[size_t(right)] - v > m / 3) {
      splits.push_back(j);
      // The loop's increment resumes at the right-hand peak, so a flat valley yields one split and
      // not one for each of its rows.
      j = right - 1;
    }
  }
  return splits;
}

LineStrip MakeStrip(int left, int top, int right, int bottom) {
  LineStrip s{};
  s.left = left, s.top = top, s.right = right, s.bottom = bottom;
  // The strip begins as a single piece covering all of it, and TrackTextLines must keep the two in
  // step when it extends a strip.
  s.pieces[0] = {left, top, right, bottom};
  s.pieceCount = 1;
  s.next = nullptr;
  return s;
}

// Returns null when memory runs out, which callers turn into their own error codes.
LineBlock* NewBlock(int ordinal, int vertical, int left, int top, int right, int bottom) {
  auto* b = new (std::nothrow) LineBlock{};
  if (!b) return nullptr;
  b->ordinal = int16_t(ordinal);
  b->vertical = int16_t(vertical);
  b->left = left, b->top = top, b->right = right, b->bottom = bottom;
  return b;
}

}  // namespace

std::vector<int16_t> RowInkCounts(const uint8_t* bits, int width, int height, const CharBox& rect) {
  CharBox r;
  // No image, or a rectangle that misses it, gives an empty profile; the band searches test for
  // that before indexing.
  if (!bits || !Clamp(rect, width, height, r)) return {};
  const int stride = RowBytes(width);
  std::vector<int16_t> out(size_t(r.bottom - r.top + 1), 0);
  const int b0 = r.left >> 3, b1 = r.right >> 3;
  for (int y = r.top; y <= r.bottom; ++y) {
    const uint8_t* row = bits + size_t(y) * size_t(stride);
    int n = 0;
    for (int b = b0; b <= b1; ++b) n += kBitCount[row[b] & ByteMask(b, r.left, r.right)];
    out[size_t(y - r.top)] = int16_t(n);
  }
  return out;
}

std::vector<int16_t> ColumnInkCounts(const uint8_t* bits, int width, int height,
                                     const CharBox& rect) {
  CharBox r;
  if (!bits || !Clamp(rect, width, height, r)) return {};
  const int stride = RowBytes(width);
  std::vector<int16_t> out(size_t(r.right - r.left + 1), 0);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x) out[size_t(x - r.left)] += Ink(bits, stride, x, y);
  return out;
}

std::vector<int16_t> MeanRunRowProfile(const uint8_t* bits, int width, int height,
                                       const CharBox& rect) {
  CharBox r;
  if (!bits || !Clamp(rect, width, height, r)) return {};
  const int stride = RowBytes(width);
  std::vector<int16_t> out(size_t(r.bottom - r.top + 1), 0);
  const int b0 = r.left >> 3, b1 = r.right >> 3;
  for (int y = r.top; y <= r.bottom; ++y) {
    const uint8_t* row = bits + size_t(y) * size_t(stride);
    // Twelve ink pixels spread over three inked bytes give 4, while scattered single pixels give 1
    // and stay below the 2 that SearchGaps asks for.
    int n = 0, inked = 0;
    for (int b = b0; b <= b1; ++b) {
      const int c = kBitCount[row[b] & ByteMask(b, r.left, r.right)];
      n += c;
      inked += c > 0;
    }
    out[size_t(y - r.top)] = int16_t(inked ? n / inked : 0);
  }
  return out;
}

std::vector<int16_t> MeanRunColumnProfile(const uint8_t* bits, int width, int height,
                                          const CharBox& rect) {
  CharBox r;
  if (!bits || !Clamp(rect, width, height, r)) return {};
  const int stride = RowBytes(width);
  std::vector<int16_t> out(size_t(r.right - r.left + 1), 0);
  for (int x = r.left; x <= r.right; ++x) {
    int n = 0, inked = 0;
    // Groups of eight rows are counted from the top of the rectangle, not from multiples of 8 in
    // the image, and the last may be shorter.
    for (int y0 = r.top; y0 <= r.bottom; y0 += 8) {
      int c = 0;
      for (int y = y0; y <= std::min(r.bottom, y0 + 7); ++y) c += Ink(bits, stride, x, y);
      n += c;
      inked += c > 0;
    }
    out[size_t(x - r.left)] = int16_t(inked ? n / inked : 0);
  }
  return out;
}

BandList BandsAboveThreshold(const int16_t* profile, int length, int threshold) {
  BandList bands;
  int start = -1;
  for (int i = 0; i < length; ++i) {
    const bool above = profile[i] > threshold;
    if (above && start < 0) start = i;
    if (!above && start >= 0) bands.push_back({start, i}), start = -1;
  }
  // A run still open at the end is closed at length, one past its last entry.
  if (start >= 0) bands.push_back({start, length});
  return bands;
}

void DropShortBands(BandList& bands, int minimum) {
  std::erase_if(bands, [minimum](const Band& b) { return b.Height() < minimum; });
}

int TypicalBandHeight(const BandList& bands) {
  std::vector<int> h;
  for (const Band& b : bands)
    if (b.Height() > 8) h.push_back(b.Height());
  // With no band above 8 rows there is nothing to measure, and 40 stands in.
  if (h.empty()) return 40;
  const int i = int(h.size());
  if (bands.size() > 4) {
    // One or two heights would make i / 3 zero in the division below, so the first height is taken
    // instead.
    if (i <= 2) return h[0];
    std::sort(h.begin(), h.end());
    long sum = 0;
    // Averages a third of the sorted heights from the median upwards: for seven heights, entries 3
    // and 4.
    for (int k = i / 2; k <= i / 2 + i / 3 - 1; ++k) sum += h[size_t(k)];
    return int(sum / (i / 3));
  }
  long sum = 0;
  for (int v : h) sum += v;
  const int mean = int(sum / i);
  // Four bands or fewer give their plain mean, capped at 40 so that a few tall blocks do not raise
  // the estimate.
  return mean < 41 ? mean : 40;
}

void MergeCloseBands(BandList& bands, int typical, int slack) {
  BandList out;
  for (const Band& b : bands) {
    if (!out.empty()) {
      Band& last = out.back();
      // With typical 30 and slack 10, bands 0..14 and 18..33 merge: the gap is 4, under 10, and
      // the result 33, under 40. Further bands are measured against the merged one, so a chain
      // cannot grow beyond the limit. Bands must come in order.
      if (b.first - last.end < typical / 3 && b.end - last.first < typical + slack) {
        last.end = b.end;
        continue;
      }
    }
    out.push_back(b);
  }
  bands.swap(out);
}

void DropOutlierBands(BandList& bands) {
  const int count = int(bands.size());
  std::vector<int> w;
  for (const Band& b : bands) w.push_back(b.Height());
  std::sort(w.begin(), w.end());
  // For eight bands lo is the second smallest height and hi the sixth, so up to one small and two
  // large ones go; heights equal to a limit stay. The list must not be empty, as an entry is read
  // regardless.
  const int lo = w[size_t(std::max(0, count / 4 - 1))];
  const int hi = w[size_t(std::max(0, count - count / 4 - 1))];
  std::erase_if(bands, [&](const Band& b) { return b.Height() < lo || b.Height() > hi; });
}

BandList FindRowBands(const uint8_t* bits, int width, int height, const CharBox& rect) {
  std::vector<int16_t> p = RowInkCounts(bits, width, height, rect);
  const int n = int(p.size());
  if (n == 0) return {};
  const int threshold = MiddleThirdMean(p) / 6;
  // Clearing the last row after the threshold is taken ends a band that touches the bottom at n -
  // 1, leaving that row out.
  p[size_t(n - 1)] = 0;
  BandList bands = BandsAboveThreshold(p.data(), n, threshold);
  DropShortBands(bands, 8);
  if (bands.empty()) return {};
  int f = TypicalBandHeight(bands);
  int g;
  if (bands.size() == 1) {
    // A lone band is its own measure, and with g = 8 the next drop cannot remove it, since it
    // already has 8 rows.
    f = bands[0].Height();
    g = std::min(f, 8);
  } else {
    g = 2 * f / 3;
  }
  // Dropping weak bands first turns their rows into gaps, which SearchGaps then examines by ink
  // density.
  DropShortBands(bands, g);
  SearchGaps(bands, f, n, MeanRunRowProfile(bits, width, height, rect));
  MergeCloseBands(bands, f, f - g);
  DropShortBands(bands, FinalDropHeight(f, g));
  return bands;
}

BandSearch FindBandsStrict(const uint8_t* bits, int width, int height, const CharBox& rect) {
  BandSearch result;
  std::vector<int16_t> p = RowInkCounts(bits, width, height, rect);
  const int n = int(p.size());
  if (n == 0) return result;
  // The threshold is a quarter of the typical ink, against a sixth in FindRowBands, so lines
  // joined by faint ink come apart more readily.
  BandList bands = BandsAboveThreshold(p.data(), n, MiddleThirdMean(p) / 4);
  DropShortBands(bands, 8);

  if (bands.size() == 1 && bands[0].Height() > 90) {
    const BandList cols = ColumnBands(bits, width, height, rect, bands[0]);
    // A single band over 90 rows whose columns look like large square characters is kept whole as
    // status 2, before any cutting.
    if (cols.empty() || SquareCharacters(cols, bands[0].Height(), 9)) {
      result.bands = bands;
      result.status = 2;
      return result;
    }
  }

  bool split = false;
  BandList out;
  for (const Band& b : bands) {
    if (b.Height() > 39) {
      const int m = MiddleThirdMean(std::vector<int16_t>(p.begin() + b.first, p.begin() + b.end));
      if (m > 100) {
        const std::vector<int> rows = SplitRows(p, b, m);
        if (!rows.empty()) {
          BandList pieces;
          int from = b.first;
          // The valley row itself goes to the lower piece, so the pieces cover the band without
          // gap or overlap.
          for (int r : rows) pieces.push_back({from, r}), from = r;
          pieces.push_back({from, b.end});
          bool even = true;
          for (size_t i = 0; i < pieces.size() && even; ++i) {
            if (pieces[i].Height() < 8) even = false;
            for (size_t j = i + 1; j < pieces.size() && even; ++j) {
              const int a = pieces[i].Height(), c = pieces[j].Height();
              // Pieces must be close to equal in height: 48 and 54 differ by 6 and pass, 48 and 55
              // do not. One mismatch leaves the band uncut.
              if (std::abs(a - c) > std::max(6, std::min(a, c) / 8)) even = false;
            }
          }
          if (even && !SquareCharacters(ColumnBands(bits, width, height, rect, b), b.Height(), 3)) {
            out.insert(out.end(), pieces.begin(), pieces.end());
            split = true;
            continue;
          }
        }
      }
    }
    out.push_back(b);
  }
  // Without a split the status stays 0 and TrackTextLines keeps the bands it already had; the same
  // holds when a band over 90 rows remains.
  if (!split) return result;
  for (const Band& b : out)
    if (b.Height() > 90) return result;
  const int f = TypicalBandHeight(out);
  const int g = 2 * f / 3;
  DropShortBands(out, std::max(g, 8));
  SearchGaps(out, f, n, MeanRunRowProfile(bits, width, height, rect));
  MergeCloseBands(out, f, f - g);
  DropShortBands(out, FinalDropHeight(f, g));
  result.bands = out;
  result.status = 1;
  return result;
}

std::vector<LineStrip> TrackTextLines(const CharBox& region, const uint8_t* bits, int width,
                                      int height) {
  BandList tracks = FindRowBands(bits, width, height, region);
  int largest = 0;
  for (const Band& b : tracks) largest = std::max(largest, b.Height());
  if (largest > 45) {
    const BandSearch strict = FindBandsStrict(bits, width, height, region);
    // Split bands replace the first result only if there are enough of them: against nine tracks,
    // at least six.
    if (strict.status == 2 ||
        (strict.status == 1 && strict.bands.size() >= (2 * tracks.size()) / 3))
      tracks = strict.bands;
  }
  std::vector<LineStrip> lines;
  for (const Band& b : tracks)
    lines.push_back(MakeStrip(region.left, region.top + b.first, region.right,
                              region.top + b.end - 1));
  if (lines.size() > 2) {
    LineStrip& a = lines[lines.size() - 2];
    const LineStrip& z = lines.back();
    const int firstHeight = lines[0].bottom - lines[0].top + 1;
    // Two short last lines are joined when together they stay under 60 percent of the first line's
    // height: with a first line of 50 rows, under 30.
    if (10 * (z.bottom - a.top + 1) < 6 * firstHeight && a.pieceCount == z.pieceCount) {
      a.bottom = z.bottom;
      for (int i = 0; i < a.pieceCount; ++i) a.pieces[i].bottom = z.pieces[i].bottom;
      lines.pop_back();
    }
  }
  return lines;
}

int BuildLineBlock(LineBlock** out, const uint8_t* bits, int width, int height, int vertical,
                   int left, int top, int right, int bottom) {
  *out = nullptr;
  const std::vector<LineStrip> lines = TrackTextLines({left, top, right, bottom}, bits, width, height);
  if (lines.empty()) return 0;
  LineBlock* block = NewBlock(0, vertical, left, top, right, bottom);
  if (!block) return 1;
  LineStrip** tail = &block->strips;
  for (const LineStrip& l : lines) {
    auto* s = new (std::nothrow) LineStrip(l);
    if (!s) {
      // Strips made so far already hang on the block, so freeing it releases them too.
      FreeLineBlocks(block);
      return 1;
    }
    s->next = nullptr;
    *tail = s;
    tail = &s->next;
  }
  *out = block;
  return 0;
}

int SplitRegionsIntoLines(const RegionNode* regions, const uint8_t* bits, int width, int height,
                          LineBlock** out) {
  *out = nullptr;
  LineBlock* head = nullptr;
  LineBlock** tail = &head;
  int ordinal = 0;
  // The ordinal advances for skipped regions as well, so it stays the region's position in the
  // list and may have gaps among the blocks.
  for (const RegionNode* r = regions; r; r = r->next, ++ordinal) {
    if (r->bottom - r->top < 3) continue;
    LineBlock* block = nullptr;
    if (r->singleLine) {
      block = NewBlock(ordinal, r->vertical, r->left, r->top, r->right, r->bottom);
      auto* s = block ? new (std::nothrow) LineStrip(MakeStrip(r->left, r->top, r->right, r->bottom))
                      : nullptr;
      // Covers a failed block and a failed strip alike, since FreeLineBlocks accepts null.
      if (!s) {
        FreeLineBlocks(block);
        FreeLineBlocks(head);
        return -2;
      }
      block->strips = s;
    } else {
      if (BuildLineBlock(&block, bits, width, height, r->vertical, r->left, r->top, r->right,
                         r->bottom) != 0) {
        FreeLineBlocks(head);
        return -2;
      }
      if (!block) continue;
      block->ordinal = int16_t(ordinal);
    }
    *tail = block;
    // A block joins the list only once complete, so an error can free everything from head while
    // the caller's pointer stays null.
    tail = &block->next;
  }
  *out = head;
  return 0;
}

void FreeLineBlocks(LineBlock* blocks) {
  while (blocks) {
    // The links are read before each delete, as they live in the memory being released.
    LineBlock* next = blocks->next;
    for (LineStrip* s = blocks->strips; s;) {
      LineStrip* n = s->next;
      delete s;
      s = n;
    }
    delete blocks;
    blocks = next;
  }
}

}  // namespace idscanx
