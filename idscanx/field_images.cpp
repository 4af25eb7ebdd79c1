/*
 * Turns a grey card photograph into clean black-on-white field crops and finds where the text
 * lies. Bands of text come from row contrast, and a band is then narrowed in height and cut to the
 * columns that hold strokes. For recognition, FieldBilevel runs the chain: the field is cut out
 * and rotated level, thresholded tile by tile, cleared of specks and blocks, and, for a single
 * line, cleared of rows that do not belong. The crop keeps its angle and centre, so a box found in
 * it can be mapped back to the photograph. All rectangles here have inclusive edges, and functions
 * that find nothing usable mostly hand back their input box or zero rather than an error.
 */
#include "field_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "angle_tables.h"
#include "idscanx/idscanx.h"
#include "line_driver.h"

namespace idscanx {

namespace {

// Otsu's threshold: the level (first of the best) maximising the
// between-class variance, over every `step`-th level from `first`.
int OtsuLevel(const long* hist, int first, int step) {
  long total = 0;
  double sum = 0;
  for (int i = 0; i < 256; ++i) total += hist[i], sum += double(i) * double(hist[i]);
  double best = -1;
  int level = first;
  long w0 = 0;
  double s0 = 0;
  int next = 0;
  for (int t = first; t < 256; t += step) {
    // The running sums catch up through all levels up to t, so levels passed over by a step of 2
    // still count in the lower class. With first = 2 the first pass takes in levels 0, 1 and 2.
    for (; next <= t; ++next) w0 += hist[next], s0 += double(next) * double(hist[next]);
    const long w1 = total - w0;
    // Both class means divide by their counts, so a split with an empty side is skipped. If no
    // split has two sides, the result is `first`.
    if (w0 == 0 || w1 == 0) continue;
    const double m0 = s0 / double(w0), m1 = (sum - s0) / double(w1);
    const double v = double(w0) * double(w1) * (m0 - m1) * (m0 - m1);
    // The strict comparison keeps the first of equal levels: with pixels at 50 and 200 alone, the
    // splits from 50 to 199 all score the same and 50 is returned.
    if (v > best) best = v, level = t;
  }
  return level;
}

// Inclusive bounds, with the number of ink pixels rather than the area of the box.
struct Component {
  int left, top, right, bottom;
  long pixels;
};

// Connected ink components (runs in adjacent rows joined where their
// columns overlap).
std::vector<Component> Components(const InkImage& img) {
  // One horizontal stretch of ink, x0 to x1 inclusive. `parent` is an index into `runs`; a run
  // that is its own parent is the root of its group.
  struct Run {
    int y, x0, x1, parent;
  };
  std::vector<Run> runs;
  runs.reserve(1000);
  // Follows parents to the root, halving the path on the way so that later searches are short.
  auto find = [&](int i) {
    while (runs[size_t(i)].parent != i) {
      runs[size_t(i)].parent = runs[size_t(runs[size_t(i)].parent)].parent;
      i = runs[size_t(i)].parent;
    }
    return i;
  };
  size_t prevFirst = 0, prevEnd = 0;
  for (int y = 0; y < img.height; ++y) {
    const size_t rowFirst = runs.size();
    const uint8_t* row = &img.ink[size_t(y) * size_t(img.width)];
    for (int x = 0; x < img.width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int e = x;
      while (e + 1 < img.width && row[e + 1]) ++e;
      const int id = int(runs.size());
      runs.push_back({y, x, e, id});
      // Comparing against the previous row is enough, as a longer link is built up row by row. A
      // shared column is required: a run over columns 3 to 5 does not join one over 6 to 8 below
      // it, so a purely diagonal touch keeps components apart.
      for (size_t p = prevFirst; p < prevEnd; ++p) {
        const Run& q = runs[p];
        if (q.x1 < x || q.x0 > e) continue;
        const int a = find(int(p)), b = find(id);
        // The larger root is hung under the smaller one, so a root is the earliest run of its
        // group. The pass below therefore meets the root first and lists components by their
        // topmost row.
        if (a != b) runs[size_t(std::max(a, b))].parent = std::min(a, b);
      }
      x = e + 1;
    }
    prevFirst = rowFirst;
    prevEnd = runs.size();
  }
  std::vector<int> index(runs.size(), -1);
  std::vector<Component> comps;
  comps.reserve(1000);
  for (size_t i = 0; i < runs.size(); ++i) {
    const int root = find(int(i));
    const Run& r = runs[i];
    if (index[size_t(root)] < 0) {
      index[size_t(root)] = int(comps.size());
      comps.push_back({r.x0, r.y, r.x1, r.y, 0});
    }
    Component& c = comps[size_t(index[size_t(root)])];
    c.left = std::min(c.left, r.x0);
    c.right = std::max(c.right, r.x1);
    c.top = std::min(c.top, r.y);
    c.bottom = std::max(c.bottom, r.y);
    c.pixels += r.x1 - r.x0 + 1;
  }
  return comps;
}

// Blanks the whole rectangle, so ink of another component reaching into it goes as well.
void ClearBox(InkImage& img, const Component& c) {
  for (int y = c.top; y <= c.bottom; ++y)
    std::fill_n(&img.ink[size_t(y) * size_t(img.width) + size_t(c.left)], size_t(c.right - c.left + 1), 0);
}

// A stretch of a count profile, both ends inclusive, with the total of its counts.
struct Run1D {
  int start, end;
  long sum;
};

// Runs of entries above 3 (at most 500).
std::vector<Run1D> CountRuns(const std::vector<long>& counts) {
  std::vector<Run1D> runs;
  const int n = int(counts.size());
  for (int i = 0; i < n && runs.size() < 500;) {
    if (counts[size_t(i)] <= 3) {
      ++i;
      continue;
    }
    // The inner loop leaves i on the first entry that is 3 or less. Counts 0, 5, 9, 2, 4 give the
    // runs 1..2 with sum 14 and 4..4 with sum 4.
    Run1D r{i, i, 0};
    while (i < n && counts[size_t(i)] > 3) r.sum += counts[size_t(i)], r.end = i++;
    runs.push_back(r);
  }
  return runs;
}

// The trimmed mean of the non-zero counts (lowest and highest tenth dropped).
long TrimmedMean(std::vector<long> counts) {
  // The argument is a copy, so erasing and sorting leave the caller's profile in order.
  std::erase(counts, 0);
  std::sort(counts.begin(), counts.end());
  const size_t drop = counts.size() / 10;
  // Holds just when no non-zero count is left, and keeps the division below from dividing by zero.
  // Twenty counts drop two at either end and average sixteen; fewer than ten drop none.
  if (counts.size() <= 2 * drop) return 0;
  long sum = 0;
  for (size_t i = drop; i < counts.size() - drop; ++i) sum += counts[i];
  return sum / long(counts.size() - 2 * drop);
}

// First and last qualifying run (first and last run when none qualifies).
void SpanOfRuns(const std::vector<Run1D>& runs, long c, int n, int& first, int& last) {
  // A run qualifies when it is longer than this and its mean lies between a third of c and four
  // times c. With n = 600 and c = 30 it needs at least 21 entries and a mean from 11 to 119, which
  // passes over thin rules and solid bars. `runs` must not be empty, or `last` would end as -1.
  const int minLen = std::max(n / 100, 20);
  first = -1, last = -1;
  for (int i = 0; i < int(runs.size()); ++i) {
    const Run1D& r = runs[size_t(i)];
    const long len = r.end - r.start + 1;
    const long mean = r.sum / len;
    if (3 * mean > c && mean < 4 * c && len > minLen) {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) first = 0, last = int(runs.size()) - 1;
}

}  // namespace

// Scores a row by summing the differences between pixels three columns apart: text, with its many
// stroke edges, scores high and plain background low. The scores are then smoothed over five rows.
std::vector<long> RowContrastProfile(const GreyImage& g) {
  std::vector<long> prof(size_t(std::max(g.height, 0)), 0);
  for (int y = 0; y < g.height; ++y) {
    const uint8_t* p = &g.px[size_t(y) * size_t(g.width)];
    long s = 0;
    for (int x = 0; x + 3 < g.width; ++x) s += std::abs(int(p[x]) - int(p[x + 3]));
    prof[size_t(y)] = s;
  }
  // The averages are written into the array being read, so the rows above are already smoothed
  // when the next row is worked out. A lone 100 at row 2 of seven becomes 20, 4, 4 in rows 2 to 4.
  // A separate output array would change the peaks found later. The first two and last two rows
  // keep their raw sums.
  if (g.height >= 5)
    for (int i = 0; i + 4 < g.height; ++i)
      prof[size_t(i + 2)] = (prof[size_t(i)] + prof[size_t(i + 1)] + prof[size_t(i + 2)] +
                             prof[size_t(i + 3)] + prof[size_t(i + 4)]) / 5;
  return prof;
}

namespace {

// Mean over an inclusive range, rounded towards zero; a reversed range gives 0.
long MeanOf(const std::vector<long>& v, int first, int last) {
  if (last < first) return 0;
  long s = 0;
  for (int i = first; i <= last; ++i) s += v[size_t(i)];
  return s / (last - first + 1);
}

// The peak span of `prof` within [first, last] taken and zeroed.
void TakePeak(std::vector<long>& prof, int first, int last, long mean, int& upper, int& lower) {
  int peak = first;
  for (int i = first; i <= last; ++i)
    if (prof[size_t(i)] > prof[size_t(peak)]) peak = i;
  // The span reaches out to the first row at or below half the peak, or below the mean if that is
  // higher. For 5, 20, 60, 100, 55, 30, 5 the limit is 50 and the span is rows 1 to 5, boundary
  // rows included.
  const long t = std::max(prof[size_t(peak)] / 2, mean);
  lower = peak + 1;
  while (lower < last && prof[size_t(lower)] > t) ++lower;
  // A peak on the first or last row starts its walk outside the range; the clamps here and below
  // bring it back.
  lower = std::min(lower, last);
  upper = peak - 1;
  while (upper > first && prof[size_t(upper)] > t) --upper;
  upper = std::max(upper, first);
  // Zeroing the span makes the next call on the same profile find a different peak, which both
  // callers depend on.
  for (int i = upper; i <= lower; ++i) prof[size_t(i)] = 0;
}

}  // namespace

std::vector<CardRect> FindTextBands(const GreyImage& g, int count) {
  std::vector<long> prof = RowContrastProfile(g);
  std::vector<CardRect> bands;
  if (g.height <= 0 || g.width <= 0) return bands;
  // Taken before any peak is zeroed, so the floor is the same for all bands.
  const long mean = MeanOf(prof, 0, g.height - 1);
  for (int b = 0; b < count; ++b) {
    int upper = 0, lower = 0;
    TakePeak(prof, 0, g.height - 1, mean, upper, lower);
    // Bands come in order of contrast, strongest first, not from top to bottom. Ten rows are added
    // on either side, so neighbouring bands can overlap.
    bands.push_back({0, std::max(upper - 10, 0), g.width - 1, std::min(lower + 10, g.height - 1)});
  }
  return bands;
}

// Finds the strongest peak inside a band already chosen and shrinks the band's height to it. The
// profile is copied because TakePeak zeroes what it takes. The band's rows must lie within the
// profile.
CardRect NarrowBand(const GreyImage& g, const std::vector<long>& profile, const CardRect& band) {
  std::vector<long> prof = profile;
  const long mean = MeanOf(prof, band.top, band.bottom);
  for (int tries = 0; tries < 8; ++tries) {
    int upper = 0, lower = 0;
    TakePeak(prof, band.top, band.bottom, mean, upper, lower);
    // A span under ten rows is too thin for a line of text. It is already zeroed, so the next try
    // moves on to another peak; after eight such tries the band is returned as it came.
    if (lower - upper + 1 < 10) continue;
    return {band.left, std::max(upper - 10, 0), band.right, std::min(lower + 10, g.height - 1)};
  }
  return band;
}

// Cuts a band to the columns of its longest stretch of text: dark strokes are counted per column,
// columns above the mean form runs, and runs separated by small gaps are merged. The band comes
// back unchanged when no run or too many are found.
CardRect FindLineExtent(const GreyImage& g, const CardRect& band, bool back) {
  // The stroke scale in pixels, taken from the image height: 720 rows give 9. Insetting the box by
  // r keeps the reads at x - k and x - k + r inside the row.
  const int r = std::max(g.height / 80, 1);
  CardRect b = band;
  b.left = std::max(b.left, r);
  b.top = std::max(b.top, r);
  b.right = std::min(b.right, g.width - 1 - r);
  b.bottom = std::min(b.bottom, g.height - 1 - r);
  if (b.right - b.left < 1 || b.bottom - b.top < 1) return band;
  const int w = b.Width();
  std::vector<long> cols(size_t(w), 0);
  for (int y = b.top; y <= b.bottom; ++y) {
    const uint8_t* p = &g.px[size_t(y) * size_t(g.width)];
    for (int x = b.left; x <= b.right; ++x) {
      int best = 0;
      // Looks for a pair of pixels r apart with x between them, both brighter than x. With r = 9
      // the pairs run from x - 1 and x + 8 to x - 8 and x + 1. Taking the darker of a pair means a
      // one-sided edge, such as a shadow, does not count as a stroke.
      for (int k = 1; k <= r; ++k) best = std::max(best, int(std::min(p[x - k], p[x - k + r])));
      if (best - int(p[x]) > 25) ++cols[size_t(x - b.left)];
    }
  }
  const long mean = std::accumulate(cols.begin(), cols.end(), 0L) / w;
  struct Span {
    int start, end;
  };
  std::vector<Span> runs;
  for (int x = 0; x < w && runs.size() < 100;) {
    if (cols[size_t(x)] <= mean) {
      ++x;
      continue;
    }
    Span s{x, x};
    while (x < w && cols[size_t(x)] > mean) s.end = x++;
    runs.push_back(s);
  }
  // Reaching the cap of 100 runs means the columns are too broken up to trust, so the band is
  // kept.
  if (runs.empty() || runs.size() == 100) return band;
  // The widest gap still bridged, relative to the band's height: for a height of 60, gaps below 48
  // columns, or below 72 on the back.
  const double factor = back ? 1.2 : 0.8;
  std::vector<Span> kept{runs[0]};
  for (size_t i = 1; i < runs.size(); ++i) {
    if (runs[i].start - kept.back().end < factor * b.Height())
      kept.back().end = runs[i].end;
    else
      kept.push_back(runs[i]);
  }
  const Span* best = &kept[0];
  for (const Span& s : kept)
    if (s.end - s.start > best->end - best->start) best = &s;
  // One hundredth of the image width is added on the left, and on the right for the back alone.
  const int margin = int(0.01 * g.width);
  CardRect line{b.left + best->start - margin, b.top, b.left + best->end, b.bottom};
  if (back) line.right = std::min(line.right + margin, g.width - 1);
  line.left = std::max(line.left, 0);
  return line;
}

int GlobalThreshold(const GreyImage& g) {
  long hist[256] = {};
  for (uint8_t v : g.px) ++hist[v];
  // With nothing but black and white pixels, the first of the equally good levels would be 0, so
  // the middle is returned instead.
  if (hist[0] + hist[255] == long(g.px.size())) return 128;
  return OtsuLevel(hist, 0, 1);
}

// Works in two passes. The first gives a tile its own threshold T and a verdict D; the second
// settles them in reading order, so that a tile without contrast can follow its left and upper
// neighbours. A pixel is ink when it is strictly below the settled threshold.
InkImage ThresholdTiles(const GreyImage& g, bool methodA) {
  InkImage out(g.width, g.height);
  if (g.Empty()) return out;
  const int gt = GlobalThreshold(g);
  // Tiles are about 64 pixels wide, up to 20 a side: 700 columns make 11 tiles of 64 with a
  // shorter last one, 2000 make 20 tiles of 100.
  const int nx = std::min((g.width + 63) / 64, 20), ny = std::min((g.height + 63) / 64, 20);
  const int tw = (g.width + nx - 1) / nx, th = (g.height + ny - 1) / ny;
  struct Tile {
    // D equal to T means the tile's own threshold is used, 0 means no ink, and 255 leaves the
    // choice to the neighbours.
    int x0, y0, x1, y1, T, D;
  };
  std::vector<Tile> tiles;
  for (int ty = 0; ty < ny; ++ty)
    for (int tx = 0; tx < nx; ++tx) {
      Tile t{tx * tw, ty * th, std::min((tx + 1) * tw, g.width) - 1, std::min((ty + 1) * th, g.height) - 1, 0, 0};
      if (tx == nx - 1) t.x1 = g.width - 1;
      if (ty == ny - 1) t.y1 = g.height - 1;
      if (t.x1 < t.x0 || t.y1 < t.y0) {
        t.T = 0, t.D = 0;
        tiles.push_back(t);
        continue;
      }
      long hist[256] = {};
      for (int y = t.y0; y <= t.y1; ++y)
        for (int x = t.x0; x <= t.x1; ++x) ++hist[g.At(x, y)];
      const int level = OtsuLevel(hist, 2, 2);
      // Set a little below Otsu's level, so that faint background stays out: level 120 gives 121 *
      // 10 / 11 = 110.
      t.T = (level + 1) * 10 / 11;
      t.D = t.T;
      long n0 = 0, n1 = 0;
      double s0 = 0, s1 = 0;
      for (int i = 0; i < 256; ++i) {
        if (i <= t.T) n0 += hist[i], s0 += double(i) * double(hist[i]);
        else n1 += hist[i], s1 += double(i) * double(hist[i]);
      }
      const double m = (s0 + s1) / double(n0 + n1);
      const double m0 = n0 ? s0 / double(n0) : 0, m1 = n1 ? s1 / double(n1) : 0;
      const double d = m1 - m0;
      const bool noContrast = n0 == 0 || n1 == 0 || d < 16 || (d < 20 && m0 > 110);
      // A flat tile is blank if it is bright compared with the whole image, else left open. With
      // gt = 140 a mean of 90 is blank and a mean of 72 is open, being under 140 - 64. In the
      // second case, a darker class over ten times the size of the brighter one in a fairly bright
      // tile is taken as background, not ink.
      if (noContrast)
        t.D = (m >= gt / 2.0 && m >= gt - 64) ? 0 : 255;
      else if (n1 * 10 < n0 && m > gt - 16)
        t.D = 0;
      // An open tile, or a weakly contrasted one with a high threshold, is blanked when its four
      // border strips, a fifth of the tile deep, hold at most 7 pixels below 160 apiece.
      if ((t.D == 255 || (t.D == t.T && t.T >= 171)) && (noContrast || d < 50)) {
        const int fw = std::max((t.x1 - t.x0 + 1) / 5, 1), fh = std::max((t.y1 - t.y0 + 1) / 5, 1);
        auto dark = [&](int x0, int y0, int x1, int y1) {
          int n = 0;
          for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += g.At(x, y) < 160;
          return n;
        };
        if (dark(t.x0, t.y0, t.x1, t.y0 + fh - 1) <= 7 && dark(t.x0, t.y1 - fh + 1, t.x1, t.y1) <= 7 &&
            dark(t.x0, t.y0, t.x0 + fw - 1, t.y1) <= 7 && dark(t.x1 - fw + 1, t.y0, t.x1, t.y1) <= 7)
          t.D = 0;
      }
      tiles.push_back(t);
    }
  int lowest = 255;
  for (const Tile& t : tiles) lowest = std::min(lowest, t.T);
  std::vector<int> settled(tiles.size(), 0);
  for (int ty = 0; ty < ny; ++ty)
    for (int tx = 0; tx < nx; ++tx) {
      Tile& t = tiles[size_t(ty * nx + tx)];
      // Read before T is changed below; afterwards D would no longer equal T and the tile would
      // pass for an open one.
      const bool wasT = t.D == t.T && t.D != 0 && t.D != 255;
      // Halfway to the lowest threshold of the image, for thinner ink: 120 with a lowest of 80
      // becomes 100.
      if (methodA) t.T = (t.T + lowest) / 2;
      int thr = 0;
      if (t.D == 0) {
        thr = 0;
      } else if (wasT) {
        thr = t.T;
      } else {
        // Both neighbours are settled by now because of the reading order; -1 marks an image edge.
        // A neighbour filled with ink passes that on; otherwise a blank neighbour, or one with a
        // threshold below T, makes this tile blank.
        const int left = tx > 0 ? settled[size_t(ty * nx + tx - 1)] : -1;
        const int up = ty > 0 ? settled[size_t((ty - 1) * nx + tx)] : -1;
        if (left == 255 || up == 255) thr = 255;
        else if ((left >= 0 && (left == 0 || left < t.T)) || (up >= 0 && (up == 0 || up < t.T))) thr = 0;
        else thr = 255;
      }
      settled[size_t(ty * nx + tx)] = thr;
      for (int y = t.y0; y <= t.y1; ++y)
        for (int x = t.x0; x <= t.x1; ++x) out.At(x, y) = g.At(x, y) < thr;
    }
  return out;
}

namespace {

// Niblack's threshold (31 x 31, k = -0.5) over `box`, merged into `ink`.
void RefineLine(const GreyImage& g, const CardRect& box, InkImage& ink) {
  const int r = 15;
  const int x0 = std::max(box.left - r, 0), y0 = std::max(box.top - r, 0);
  const int x1 = std::min(box.right + r, g.width - 1), y1 = std::min(box.bottom + r, g.height - 1);
  // One extra row and column of zeros, so the sums need no special case at the borders and any
  // window total takes four reads.
  const int w = x1 - x0 + 2, h = y1 - y0 + 2;
  std::vector<double> s(size_t(w) * size_t(h), 0), q(size_t(w) * size_t(h), 0);
  for (int y = 1; y < h; ++y)
    for (int x = 1; x < w; ++x) {
      const double v = g.At(x0 + x - 1, y0 + y - 1);
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      s[i] = v + s[i - 1] + s[i - size_t(w)] - s[i - size_t(w) - 1];
      q[i] = v * v + q[i - 1] + q[i - size_t(w)] - q[i - size_t(w) - 1];
    }
  // Nearness is judged on the ink as it was. Reading the image being written would let ink spread
  // from pixel to pixel; with the copy it grows by at most one.
  InkImage old = ink;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x) {
      // Window corners in the sum tables, upper and left ones exclusive. An uncut window gives n =
      // 31 * 31 = 961.
      const int ax = std::max(x - r, x0) - x0, ay = std::max(y - r, y0) - y0;
      const int bx = std::min(x + r, x1) - x0 + 1, by = std::min(y + r, y1) - y0 + 1;
      auto at = [&](const std::vector<double>& t, int xx, int yy) { return t[size_t(yy) * size_t(w) + size_t(xx)]; };
      const double n = double(bx - ax) * double(by - ay);
      const double sum = at(s, bx, by) - at(s, ax, by) - at(s, bx, ay) + at(s, ax, ay);
      const double sq = at(q, bx, by) - at(q, ax, by) - at(q, bx, ay) + at(q, ax, ay);
      const double mean = sum / n;
      // Rounding can push the variance of an even area slightly below zero, which the square root
      // must not see.
      const double dev = std::sqrt(std::max(sq / n - mean * mean, 0.0));
      const bool nib = g.At(x, y) < mean - 0.5 * dev;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int xx = x + dx, yy = y + dy;
          near = xx >= 0 && yy >= 0 && xx < g.width && yy < g.height && old.At(xx, yy);
        }
      // Overwrites the box, so earlier ink that fails the local threshold is removed too. With
      // mean 150 and deviation 40 a pixel must be below 130.
      ink.At(x, y) = nib && near;
    }
}

}  // namespace

// Variant 1 pulls the tile thresholds down, and variant 2 with `refine` redoes the found lines
// with a local threshold. Only an empty crop is an error; where refinement cannot be done, the
// tiled result stands and 0 is returned.
int BinariseField(const FieldCrop& crop, int variant, bool refine, InkImage& out) {
  const GreyImage& g = crop.grey;
  if (g.Empty()) return kErrEmptyCrop;
  out = ThresholdTiles(g, variant == 1);
  CleanField(out);
  const CardRect& f = crop.field;
  if (variant != 2 || !refine || f.left < 16 || f.top < 16 || f.right > g.width - 17 ||
      f.bottom > g.height - 17)
    return 0;
  const std::vector<uint8_t> bits = PackInk(out);
  CharBox boxes[64];
  int n = 0;
  if (FindFieldLines(bits.data(), g.width, g.height, boxes, 64, &n) != 0) return 0;
  for (int i = 0; i < n; ++i) {
    const CharBox& b = boxes[i];
    // Lines closer to the edge than the window's reach of 15 pixels keep their tiled ink.
    if (b.left < 15 || b.top < 15 || b.right > g.width - 16 || b.bottom > g.height - 16) continue;
    RefineLine(g, {b.left, b.top, b.right, b.bottom}, out);
  }
  // The local threshold can break strokes into new specks, so cleaning runs again.
  CleanField(out);
  return 0;
}

// Removes specks first, then oversized pieces and solid blocks near the border. The order matters:
// specks counted in the average height would lower h, and with it the size at which a block
// becomes suspect.
void CleanField(InkImage& img) {
  std::vector<Component> comps = Components(img);
  if (comps.empty()) return;
  std::vector<Component> rest;
  for (const Component& c : comps) {
    if (c.pixels <= 12) ClearBox(img, c);
    else rest.push_back(c);
  }
  if (rest.empty()) return;
  long hs = 0;
  int maxRight = 0, maxBottom = 0;
  for (const Component& c : rest) {
    hs += c.bottom - c.top + 1;
    maxRight = std::max(maxRight, c.right);
    maxBottom = std::max(maxBottom, c.bottom);
  }
  const int h = int(hs / long(rest.size()));
  // At least 210 pixels, so small print does not make ordinary merged strokes count as huge.
  const int limit = 3 * std::max(h, 70);
  for (const Component& c : rest) {
    const int cw = c.right - c.left + 1, ch = c.bottom - c.top + 1;
    const bool huge = cw > limit || ch > limit;
    // A block counts as dense when it fills over 80% of its box, exceeds the average height both
    // ways and lies within that height of the top or left edge or of the outermost remaining ink.
    // With h = 30, a 60 by 50 block near the top needs more than 2400 ink pixels.
    const bool dense = double(c.pixels) > 0.8 * double(cw) * double(ch) && cw > h && ch > h &&
                       (c.top < h || c.left < h || maxRight - c.right < h || maxBottom - c.bottom < h);
    if (huge || dense) ClearBox(img, c);
  }
}

// Keeps the one tall stretch of rows that holds the line and blanks the rest, provided it stands
// clear of its neighbours. If it does not, just the faint rows are removed.
void CleanSingleLine(InkImage& img) {
  std::vector<long> rows(size_t(img.height), 0);
  long sum = 0, inked = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) rows[size_t(y)] += img.At(x, y);
    if (rows[size_t(y)]) sum += rows[size_t(y)], ++inked;
  }
  if (inked == 0) return;
  // Rows with less than a third of the mean ink are blanked: 3000 pixels over 30 inked rows give a
  // limit of 33. The row totals are zeroed with the pixels, so the search below sees them as gaps.
  const long third = (sum / inked) / 3;
  auto clearRow = [&](int y) {
    std::fill_n(&img.ink[size_t(y) * size_t(img.width)], size_t(img.width), 0);
    rows[size_t(y)] = 0;
  };
  for (int y = 0; y < img.height; ++y)
    if (rows[size_t(y)] && rows[size_t(y)] < third) clearRow(y);
  struct Span {
    int first, last;
  };
  std::vector<Span> runs;
  bool in = false;
  int empty = 0;
  for (int y = 0; y < img.height; ++y) {
    const bool ink = rows[size_t(y)] > 0;
    if (!in) {
      if (!ink || runs.size() >= 100) continue;
      in = true, empty = 0;
      runs.push_back({y, y});
    } else if (ink) {
      if (empty >= 1 && empty <= 3) empty = 0;
    } else if (empty == 4) {
      runs.back().last = y;
      in = false;
      continue;
    } else {
      ++empty;
    }
    runs.back().last = y;
  }
  if (runs.empty()) return;
  size_t t = 0;
  for (size_t i = 1; i < runs.size(); ++i)
    if (runs[i].last - runs[i].first > runs[t].last - runs[t].first) t = i;
  const Span& s = runs[t];
  const bool tall = s.last - s.first + 1 > 14;
  // As `last` already takes in the blank rows that closed a run, a run ending at 45 needs the next
  // to start at 55 or later.
  const bool apartAbove = t == 0 || s.first > runs[t - 1].last + 9;
  const bool apartBelow = t + 1 == runs.size() || runs[t + 1].first > s.last + 9;
  if (!(tall && apartAbove && apartBelow)) return;
  for (int y = 0; y < img.height; ++y)
    if (y < s.first || y > s.last) clearRow(y);
}

CardRect TextBoxOfBilevel(const InkImage& img) {
  CardRect box{0, 0, img.width - 1, img.height - 1};
  if (img.width <= 0 || img.height <= 0) return box;
  std::vector<long> rows(size_t(img.height), 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) rows[size_t(y)] += img.At(x, y);
  const std::vector<Run1D> rr = CountRuns(rows);
  if (rr.empty()) return box;
  int f = 0, l = 0;
  SpanOfRuns(rr, TrimmedMean(rows), img.height, f, l);
  box.top = rr[size_t(f)].start;
  box.bottom = std::min(rr[size_t(l)].end, img.height - 1);

  // Columns are counted inside the chosen rows alone, so ink above or below the text cannot widen
  // the box.
  std::vector<long> cols(size_t(img.width), 0);
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = 0; x < img.width; ++x) cols[size_t(x)] += img.At(x, y);
  const std::vector<Run1D> cr = CountRuns(cols);
  if (cr.empty()) return box;
  SpanOfRuns(cr, TrimmedMean(cols), img.width, f, l);
  // A gap wider than three text heights separates stray ink from the text: over 120 columns for 40
  // rows.
  const long gapLimit = 3L * box.Height();
  const int mid = int(cr.size()) / 2;
  // Left half: the run after the rightmost wide gap.
  for (int i = std::min(mid, l); i > f; --i)
    if (cr[size_t(i)].start - cr[size_t(i - 1)].end - 1 > gapLimit) {
      f = i;
      break;
    }
  // The search goes outwards from the middle run, or from f if that lies further right, and the
  // first wide gap cuts off what follows.
  for (int i = std::max(mid, f) + 1; i <= l; ++i)
    if (cr[size_t(i)].start - cr[size_t(i - 1)].end - 1 > gapLimit) {
      l = i - 1;
      break;
    }
  box.left = cr[size_t(f)].start;
  box.right = std::min(cr[size_t(l)].end, img.width - 1);
  return box;
}

// Tries whole degrees and keeps the one at which the ink, projected across the line direction,
// covers the smallest span. Positive means rising to the right. A box under two pixels either way,
// or one without ink, gives 0.
int MeasureLineSkew(const GreyImage& g, const CardRect& boxIn) {
  const CardRect box = ClampToImage(g, boxIn);
  if (box.Width() < 2 || box.Height() < 2) return 0;
  InkImage ink = ThresholdTiles(SmoothGrey(CutGrey(g, box)), false);
  CleanField(ink);
  int best = 0;
  long bestSpan = -1;
  std::vector<long> bins;
  for (int a = kLineFirstDegree; a <= kLineLastDegree; ++a) {
    const double s = LineSinDeg(a), c = LineCosDeg(a);
    // For negative angles x * s falls below zero; the shift keeps positions at zero or above, so
    // that adding 0.5 and truncating rounds correctly.
    const double off = a < 0 ? (ink.width - 1) * std::fabs(s) : 0.0;
    bins.assign(size_t(ink.width * std::fabs(s) + ink.height * c + 2), 0);
    long lo = long(bins.size()), hi = -1;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x)
        if (ink.At(x, y)) {
          const long b = long(x * s + y * c + off + 0.5);
          lo = std::min(lo, b), hi = std::max(hi, b);
        }
    if (hi < 0) return 0;
    // Equal spans keep the earlier, lower angle.
    if (bestSpan < 0 || hi - lo < bestSpan) bestSpan = hi - lo, best = a;
  }
  return best;
}

FieldCrop CropFieldDeskewed(const GreyImage& g, const CardRect& field, int skew) {
  FieldCrop out;
  // The margin of 17 gives an unskewed field the 16 pixels BinariseField asks for before it
  // refines. At the image edge the clamp cuts the margin and refinement is skipped.
  const CardRect w = ClampToImage(g, {field.left - 17, field.top - 17, field.right + 17, field.bottom + 17});
  const int W = w.Width(), H = w.Height();
  if (W <= 0 || H <= 0 || field.right < field.left || field.bottom < field.top) return out;
  const double C = LineCosDeg(skew), S = LineSinDeg(skew), aS = std::fabs(S);
  const int cw = int(W * C + H * aS + 1), ch = int(W * aS + H * C + 1);
  // Extra source pixels for the corners that rotation brings in, so that smoothing is limited to
  // the part needed.
  const int mx = (cw - W) / 2 + 2, my = (ch - H) / 2 + 2;
  const CardRect cover = ClampToImage(g, {w.left - mx, w.top - my, w.right + mx, w.bottom + my});
  const GreyImage src = SmoothGrey(CutGrey(g, cover));
  const int cx = w.left + W / 2 - cover.left, cy = w.top + H / 2 - cover.top;
  out.grey = GreyImage(cw, ch);
  for (int y = 0; y < ch; ++y) {
    const int dy = y - ch / 2;
    for (int x = 0; x < cw; ++x) {
      const int dx = x - cw / 2;
      // Walks the output and fetches the nearest source pixel, which leaves no holes. Clamping
      // repeats edge pixels where the rotated window leaves the source.
      const int sx = std::clamp(int(std::lround(dx * C + dy * S)) + cx, 0, src.width - 1);
      const int sy = std::clamp(int(std::lround(dy * C - dx * S)) + cy, 0, src.height - 1);
      out.grey.At(x, y) = src.At(sx, sy);
    }
  }
  out.skew = skew;
  // The centre is stored in coordinates of the full image, as ToSource needs it.
  out.centreX = cx + cover.left;
  out.centreY = cy + cover.top;
  const int ox = (cw - W) / 2 - w.left, oy = (ch - H) / 2 - w.top;
  out.field = {std::max(field.left + ox, 0), std::max(field.top + oy, 0), std::min(field.right + ox, cw - 1),
               std::min(field.bottom + oy, ch - 1)};
  return out;
}

// Repeats the crop's rotation for the four corners and returns the upright box around them. It
// relies on `grey` keeping its size, since the centre is half of it. At skew 0, with a 101 by 41
// crop centred at (300, 200), the point (60, 25) maps to (310, 205). The result is not clamped to
// the image.
CardRect FieldCrop::ToSource(const CardRect& r) const {
  const double C = LineCosDeg(skew), S = LineSinDeg(skew);
  CardRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const int x : {r.left, r.right})
    for (const int y : {r.top, r.bottom}) {
      const int dx = x - grey.width / 2, dy = y - grey.height / 2;
      const int sx = int(dx * C + dy * S) + centreX, sy = int(dy * C - dx * S) + centreY;
      b.left = std::min(b.left, sx), b.right = std::max(b.right, sx);
      b.top = std::min(b.top, sy), b.bottom = std::max(b.bottom, sy);
    }
  return b;
}

// `crop` is filled as well as `out`, so the caller can map boxes found in the ink back with
// ToSource. On an error `out` is left untouched.
int FieldBilevel(const GreyImage& g, const CardRect& field, int skew, int variant, bool refine,
                 bool singleLine, InkImage& out, FieldCrop& crop) {
  crop = CropFieldDeskewed(g, field, skew);
  const int rc = BinariseField(crop, variant, refine, out);
  if (rc != 0) return rc;
  if (singleLine) CleanSingleLine(out);
  return 0;
}

}  // namespace idscanx
