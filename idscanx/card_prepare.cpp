/*
 * Turns a colour picture of a card into a grey image that is straight, upright and scaled by the
 * card's own size. PrepareCardImage at the end drives the rest: it tests for colour, finds the
 * skew on a small copy from gradient profiles, rescales and deskews the full picture, then has
 * text bands read to learn the side and whether it is upside down. Those readings need a loaded
 * model. Side, orientation, scale and variant go to the shared engine state, the pixels to the
 * caller.
 */
#include "card_prepare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CardOutline.h"
#include "angle_tables.h"
#include "card_steps.h"
#include "engine_state.h"
#include "field_location.h"
#include "idscanx/idscanx.h"

namespace idscanx {

// Marks pixels whose first and third channels differ by more than 35 and counts those whose whole
// 3 x 3 neighbourhood is marked, so stray noise adds nothing: a 5 x 5 marked patch counts 9, a
// line two pixels wide counts 0. The rectangle must lie inside the image; the caller checks that.
long CountColourMarks(const uint8_t* bgr, int w, int left, int top, int right, int bottom) {
  const int rw = right - left + 1, rh = bottom - top + 1;
  std::vector<uint8_t> mark(size_t(rw) * size_t(rh), 0);
  for (int y = 0; y < rh; ++y) {
    const uint8_t* p = bgr + (size_t(top + y) * size_t(w) + size_t(left)) * 3;
    for (int x = 0; x < rw; ++x, p += 3) mark[size_t(y) * size_t(rw) + size_t(x)] = std::abs(p[0] - p[2]) > 35;
  }
  long kept = 0;
  for (int y = 1; y + 1 < rh; ++y)
    for (int x = 1; x + 1 < rw; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = mark[size_t(y + dy) * size_t(rw) + size_t(x + dx)];
      kept += all;
    }
  return kept;
}

// Bilinear resize in 16.16 fixed point; out is left alone when the scale or the resulting size is
// refused.
int ResizeGrey(const GreyImage& src, double scale, GreyImage& out) {
  if (std::fabs(scale) < 0.000001 || src.Empty()) return kErrBadArgument;
  const double nw = std::floor(scale * src.width), nh = std::floor(scale * src.height);
  if (nw < 1 || nh < 1 || nw > 65535 || nh > 65535) return kErrBadArgument;
  out = GreyImage(int(nw), int(nh));
  // The source distance per output pixel: scale 0.5 gives 131073, two pixels and a 65536th.
  const int64_t step = int64_t(65536 / scale) + 1;
  int sy = 0;
  int64_t py = 0;
  for (int y = 0; y < out.height; ++y, py += step) {
    // The row index moves only while a row lies below it, so it stops at the last but one and the
    // reads stay inside the image. The columns follow the same rule.
    if (int64_t(py >> 16) + 1 < src.height) sy = int(py >> 16);
    const int fy = int((py >> 8) & 0xFF);
    const uint8_t* here = &src.px[size_t(sy) * size_t(src.width)];
    const uint8_t* below = sy + 1 < src.height ? here + src.width : here;
    int sx = 0;
    int64_t px = 0;
    for (int x = 0; x < out.width; ++x, px += step) {
      if (int64_t(px >> 16) + 1 < src.width) sx = int(px >> 16);
      const int fx = int((px >> 8) & 0xFF);
      const int sx1 = std::min(sx + 1, src.width - 1);
      // The four weights sum to 256 * 256, which the shift by 16 takes out again. With fx = fy =
      // 128 each neighbour weighs 16384, a quarter.
      const int64_t v = (int64_t(below[sx]) * fy + int64_t(here[sx]) * (256 - fy)) * (256 - fx) +
                        int64_t(fx) * (int64_t(below[sx1]) * fy + int64_t(here[sx1]) * (256 - fy));
      out.px[size_t(y) * size_t(out.width) + size_t(x)] = uint8_t(v >> 16);
    }
  }
  return 0;
}

namespace {

// max(|d|, |f|) of the eight neighbours of an interior pixel.
int EdgeStrength(const GreyImage& g, int x, int y) {
  const int tl = g.At(x - 1, y - 1), tm = g.At(x, y - 1), tr = g.At(x + 1, y - 1);
  const int ml = g.At(x - 1, y), mr = g.At(x + 1, y);
  const int bl = g.At(x - 1, y + 1), bm = g.At(x, y + 1), br = g.At(x + 1, y + 1);
  // d answers to brightness rising towards the bottom right, f towards the top right. Either alone
  // misses one diagonal: with 0 at tl, tm, ml and 255 at mr, bm, br and equal values in the other
  // two corners, d is 765 and f is 0.
  const int d = (br - tl) + (bm - tm) + (mr - ml);
  const int f = (tr - bl) + (mr - ml) - (bm - tm);
  return std::max(std::abs(d), std::abs(f));
}

}  // namespace

// Half the edge strength, capped because 765 / 2 would not fit a byte. The border has no full
// neighbourhood and stays 0.
GreyImage GradientImage(const GreyImage& g) {
  GreyImage out(g.width, g.height, 0);
  for (int y = 1; y + 1 < g.height; ++y)
    for (int x = 1; x + 1 < g.width; ++x) out.At(x, y) = uint8_t(std::min(EdgeStrength(g, x, y) >> 1, 255));
  return out;
}

// Sums the gradient along parallel lines at the given angle. At 0 degrees the bin is the row, at
// 90 the column; text lines running at the angle show up as separate high bands.
std::vector<long> ProjectionProfile(const GreyImage& gr, int angle) {
  const double s = SinDeg(angle), c = CosDeg(angle);
  const double as = std::fabs(s), ac = std::fabs(c);
  // Shifts the smallest x * s + y * c to zero: the sine is negative below 0 degrees, the cosine
  // above 90.
  const double off = angle < 0 ? (gr.width - 1) * as : angle > 90 ? (gr.height - 1) * ac : 0.0;
  std::vector<long> bins(size_t(gr.width * as + gr.height * ac + 1), 0);
  const long last = long(bins.size()) - 1;
  for (int y = 0; y < gr.height; ++y)
    for (int x = 0; x < gr.width; ++x) {
      const uint8_t v = gr.At(x, y);
      if (!v) continue;
      const long b = std::clamp(long(x * s + y * c + off + 0.5), 0L, last);
      bins[size_t(b)] += v;
    }
  return bins;
}

// Searches the profile for a band that looks like a text line and scores how steep its flanks are.
// Up to six peaks are tried, highest first, and the qualifying band with the largest mean is kept;
// without one, height and score stay 0. Peaks are taken from the copy w, where tried bins are
// erased, while runs and flanks are measured on the untouched p.
AnglePeak AnalyseProfile(int angle, const std::vector<long>& p) {
  AnglePeak best{angle, 0, 0, 0, 0};
  const int n = int(p.size());
  if (n < 12) return best;
  std::vector<long> w = p;
  const int last = n - 1;
  auto clear = [&](int a, int b) {
    // The mark -1 lies below every real sum, so an erased bin is not picked as a peak and fails
    // the test for a positive neighbour further down.
    for (int i = std::max(a, 0); i <= std::min(b, last); ++i) w[size_t(i)] = -1;
  };
  for (int round = 0; round < 6; ++round) {
    const int peak = int(std::max_element(w.begin(), w.end()) - w.begin());
    const long H = w[size_t(peak)];
    if (H <= 0) break;
    int l = peak, r = peak;
    while (l > 0 && w[size_t(l - 1)] >= 0.6 * H) --l;
    while (r < last && w[size_t(r + 1)] >= 0.6 * H) ++r;
    // A run that reaches the end of the profile has no flank there, so it is cut back to one bin
    // beside the peak.
    if (l == 0) l = std::max(peak - 1, 0);
    if (r == last) r = std::min(peak + 1, last);
    const long tenth = H / 10;
    // A side that fades out slowly is pulled in to the upper bin of the first steep step. With H =
    // 1000, a drop from 620 to 580 at the edge is below 100, so the scan moves inwards to a rise
    // of more than 100; if there is none the side stays.
    if (l > 0 && w[size_t(l)] - w[size_t(l - 1)] < tenth)
      for (int i = l; i < peak; ++i)
        if (w[size_t(i + 1)] - w[size_t(i)] > tenth) {
          l = i + 1;
          break;
        }
    if (r < last && w[size_t(r)] - w[size_t(r + 1)] < tenth)
      for (int i = r; i > peak; --i)
        if (w[size_t(i - 1)] - w[size_t(i)] > tenth) {
          r = i - 1;
          break;
        }
    const int width = r - l + 1;
    // Bands under 6 bins are not scored. Their flanks are erased up to two bins from the peak
    // where they have fallen below half its height, so they do not return as peaks of their own.
    // Bands over 17 bins are simply erased.
    if (width < 6) {
      const int right2 = std::min(peak + 2, last);
      if (w[size_t(right2)] < 0.5 * H) clear(r + 1, right2);
      const int left2 = peak <= 2 ? 0 : peak - 2;
      if (w[size_t(left2)] < 0.5 * H) clear(left2, l - 1);
    } else if (width <= 17) {
      long sum = 0;
      for (int i = l; i <= r; ++i) sum += w[size_t(i)];
      const long v = sum / width;
      const double t = 0.6 * double(v);
      // Looks for other runs at 60 percent of the band's mean or more. A run as wide as the band
      // and at most 24 bins is a companion, as further text lines would give; one over 50 bins
      // that falls off before the profile's end or the band is a plateau and rules the band out.
      // For a band of 10, a run of 12 can be a companion, runs of 8 or 30 cannot.
      int plateaus = 0, companions = 0;
      for (int i = 0; i < n;) {
        if ((i >= l && i <= r) || double(p[size_t(i)]) < t) {
          ++i;
          continue;
        }
        const int start = i;
        long rs = 0;
        while (i < n && !(i >= l && i <= r) && double(p[size_t(i)]) >= t) rs += p[size_t(i++)];
        const int len = i - start;
        const bool endsLow = i < n && !(i >= l && i <= r);
        if (endsLow && len > 50) ++plateaus;
        if (len >= width && len <= 24) {
          const long after = i < n ? p[size_t(i)] : 0;
          if (double(rs + after) / double(len + (i < n ? 1 : 0)) > t) ++companions;
        }
      }
      // Both neighbours must be unerased, above zero and clearly lower than the band, so a remnant
      // beside an erased peak does not pass.
      const bool sidesOk = l > 0 && r < last && w[size_t(l - 1)] > 0 && w[size_t(l - 1)] < 0.8 * double(v) &&
                           w[size_t(r + 1)] > 0 && w[size_t(r + 1)] < 0.8 * double(v);
      if (companions >= 1 && plateaus == 0 && double(v) > best.mean && sidesOk) {
        // The flanks are measured from the outermost bins that reach 80 percent of the peak.
        int a = l, b = r;
        while (a < peak && double(p[size_t(a)]) < 0.8 * double(H)) ++a;
        while (b > peak && double(p[size_t(b)]) < 0.8 * double(H)) --b;
        // The foot: the outer bin of the first flat pair (the end bin when none).
        int lf = 0;
        long lv = p[0];
        for (int i = l; i > 0; --i)
          if (std::labs(p[size_t(i)] - p[size_t(i - 1)]) < tenth) {
            lf = i - 1, lv = p[size_t(i)];
            break;
          }
        int rf = last;
        long rv = p[size_t(last)];
        for (int i = r; i < last; ++i)
          if (std::labs(p[size_t(i)] - p[size_t(i + 1)]) < tenth) {
            rf = i + 1, rv = p[size_t(i)];
            break;
          }
        // Rise per bin, both flanks added. A climb from 100 to 900 over a divisor of 4 gives 200 a
        // side; with v = 800 the score is 400 / 800 = 0.5. Dividing by the mean makes profiles
        // with much and little ink comparable.
        const double steep = double(p[size_t(a)] - lv) / double(a - lf + 1) +
                             double(p[size_t(b)] - rv) / double(rf - b + 1);
        best = {angle, H, double(v), width, v > 0 ? steep / double(v) : 0.0};
      }
    }
    clear(l, r);
  }
  return best;
}

namespace {

// Ascending quicksort with the first entry as pivot. It is not stable, and EstimateSkew depends on
// where equal heights end up, so another sort could change the chosen angle.
void PartitionSort(std::vector<AnglePeak>& a, int lo, int hi) {
  if (lo >= hi) return;
  const long pivot = a[size_t(lo)].height;
  int i = lo, j = hi;
  for (;;) {
    while (i < hi && a[size_t(i)].height <= pivot) ++i;
    while (a[size_t(j)].height > pivot) --j;
    if (i >= j) break;
    std::swap(a[size_t(i)], a[size_t(j)]);
  }
  std::swap(a[size_t(lo)], a[size_t(j)]);
  PartitionSort(a, lo, j - 1);
  PartitionSort(a, j + 1, hi);
}

}  // namespace

void SortByHeight(std::vector<AnglePeak>& peaks) { PartitionSort(peaks, 0, int(peaks.size()) - 1); }

// Picks from the `keep` highest peaks, which must not be empty. The highest with a usable width
// and score sets the level; a better score wins if its height is above 80 percent of that level.
// Heights 1000, 900, 700 with scores 0.3, 0.5, 0.9 and small widths give the second: 700 is too
// low.
AnglePeak ChooseAngle(std::vector<AnglePeak> peaks, int keep) {
  SortByHeight(peaks);
  const int n = int(peaks.size());
  const int first = std::max(n - keep, 0);
  int chosen = n - 1;
  for (int i = n - 1; i >= first; --i)
    if (peaks[size_t(i)].width < 25 && peaks[size_t(i)].score > 0) {
      chosen = i;
      break;
    }
  const long firstHeight = peaks[size_t(chosen)].height;
  for (int i = n - 1; i >= first; --i) {
    const AnglePeak& p = peaks[size_t(i)];
    if (p.width < 25 && double(p.height) > 0.8 * double(firstHeight) && p.score > peaks[size_t(chosen)].score)
      chosen = i;
  }
  return peaks[size_t(chosen)];
}

int EstimateSkew(const GreyImage& small, int& angle) {
  angle = 0;
  if (small.width < 8 || small.height < 8) return kErrBadArgument;
  const GreyImage gr = GradientImage(small);
  std::vector<AnglePeak> coarse;
  // Steps of 3 degrees first, then single degrees round the winner. The fine angles run from -48
  // to 134 at the extremes, just inside the range of the angle tables.
  for (int a = -45; a <= 132; a += 3) coarse.push_back(AnalyseProfile(a, ProjectionProfile(gr, a)));
  const AnglePeak c = ChooseAngle(coarse, 3);
  // When no profile has a qualifying band the heights are all 0, and the first swap of the sort
  // moves the first entry, -45, to the end, where ChooseAngle takes it. A -45 without a score
  // therefore means nothing was found, and the search centres on 0.
  const int centre = c.angle == -45 && c.score == 0 ? 0 : c.angle;
  std::vector<AnglePeak> fine;
  for (int a = centre - 3; a <= centre + 2; ++a) fine.push_back(AnalyseProfile(a, ProjectionProfile(gr, a)));
  angle = ChooseAngle(fine, 6).angle;
  return 0;
}

// Rotates by looking up a source pixel for each output pixel, which leaves no holes. The source
// position satisfies x * s + y * c = dy about the centres, so the pixels of one profile bin land
// on one row, up to rounding. The smoothing softens the nearest-pixel sampling; corners outside
// the source repeat its border pixels.
GreyImage Deskew(const GreyImage& src, int angle) {
  const GreyImage g = SmoothGrey(src);
  const double c = CosDeg(angle), s = SinDeg(angle);
  const int W = int(g.width * std::fabs(c) + g.height * std::fabs(s) + 1);
  const int H = int(g.width * std::fabs(s) + g.height * std::fabs(c) + 1);
  GreyImage out(W, H);
  for (int y = 0; y < H; ++y) {
    const int dy = y - H / 2;
    for (int x = 0; x < W; ++x) {
      const int dx = x - W / 2;
      const int sx = std::clamp(int(std::lround(dx * c + dy * s)) + g.width / 2, 0, g.width - 1);
      const int sy = std::clamp(int(std::lround(dy * c - dx * s)) + g.height / 2, 0, g.height - 1);
      out.px[size_t(y) * size_t(W) + size_t(x)] = g.At(sx, sy);
    }
  }
  return out;
}

// The share of pixels whose whole 3 x 3 neighbourhood has weak edges. A rectangle outside the
// image collapses in the clamping and gives 0.
double RegionSmoothness(const GreyImage& g, int left, int top, int right, int bottom) {
  left = std::clamp(left, 0, g.width - 1), right = std::clamp(right, 0, g.width - 1);
  top = std::clamp(top, 0, g.height - 1), bottom = std::clamp(bottom, 0, g.height - 1);
  if (right <= left || bottom <= top) return 0.0;
  long count = 0;
  auto flat = [&](int x, int y) {
    // The bounds come first because EdgeStrength reads all eight neighbours.
    return x > 0 && y > 0 && x + 1 < g.width && y + 1 < g.height && EdgeStrength(g, x, y) < 21;
  };
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      bool all = true;
      for (int dy = -1; dy <= 1 && all; ++dy)
        for (int dx = -1; dx <= 1 && all; ++dx) all = flat(x + dx, y + dy);
      count += all;
    }
  return double(count) / (double(right - left + 1) * double(bottom - top + 1));
}

// Measures flatness at fixed places relative to the box, whose width stands for 234 units. A box
// 468 pixels wide makes a unit 2 pixels, so the first upright region starts 44 pixels above the
// box and spans 240 x 32. A region off the picture measures 0 and leads to 1.
int VariantFlag(const GreyImage& g, const CardRect& box, bool front, bool turned) {
  const int bw = box.right - box.left + 1;
  if (bw <= 0) return 1;
  const double px = double(bw) / 234.0;  // pixels per reference unit
  auto region = [&](double x, double y, double w, double h) {
    const int l = int(box.left + x * px), t = int(box.top + y * px);
    return RegionSmoothness(g, std::max(l, 0), std::max(t, 0), int(l + w * px) - 1, int(t + h * px) - 1);
  };
  // The turned x offsets mirror the upright ones: 234 - 0 - 120 = 114, and below 234 - 15 - 110 =
  // 109.
  const double r1 = turned ? region(114, 38, 120, 16) : region(0, -22, 120, 16);
  if (!front) return r1 > 0.55 ? 2 : 1;
  const double r2 = turned ? region(109, 188, 110, 25) : region(15, -197, 110, 25);
  return r1 > 0.55 && r2 > 0.55 ? 2 : 1;
}

double FlatShare(const GreyImage& g) {
  long flat = 0, all = 0;
  for (int y = 1; y + 1 < g.height; ++y)
    for (int x = 1; x + 1 < g.width; ++x, ++all) flat += EdgeStrength(g, x, y) < 21;
  return all > 0 ? double(flat) / double(all) : 0.0;
}

// The outline's area in pixels, or the whole picture's when no outline is found.
double CardArea(const GreyImage& g) {
  const CardOutline outline = Card_FindOutline(g.px.data(), g.width, g.height, size_t(g.width));
  if (outline.found) return outline.width * outline.height;
  return double(g.width) * double(g.height);
}

namespace {

// The back's labels in one probe band: 1 when found, with the validity box.
int BackProbe(const GreyImage& g, const CardRect& band, bool turned, bool& found, CardRect& box) {
  found = false;
  const CardRect probe{g.width / 6, band.top, g.width * 5 / 6, band.bottom};
  FieldCrop crop;
  InkImage ink;
  int rc = FieldBilevel(g, probe, 0, 0, false, false, ink, crop);
  if (rc != 0) return rc;
  // The reader needs upright glyphs, so a turned band is turned here and the box is mapped back at
  // the end.
  if (turned) ink = TurnInk(ink);
  Reading rd;
  rc = ReadTextRect(ink, TextBoxOfBilevel(ink), 4, false, rd);
  if (rc != 0) return rc;
  static constexpr char16_t kLabels[2][4] = {{u'有', u'效', u'期', u'限'}, {u'签', u'发', u'机', u'关'}};
  static constexpr int kHalfWidths[4] = {12, 9, 5, 3};
  struct Label {
    bool marked[4] = {};
    int finds = 0;
    long widths = 0;
    int last = -1;
    CharBox lastBox{};
  } labels[2];
  // The tallies live outside this loop, so characters of one label split over several lines still
  // count together. Two different characters of a label are enough.
  for (int i = 0; i < rd.LineCount() && !found; ++i) {
    const TextLineResult& l = rd.Line(i);
    for (int which = 0; which < 2 && !found; ++which) {
      Label& lab = labels[which];
      for (int j = 0; j < 4; ++j) {
        int k = 0;
        while (k < l.count && l.codes[k] != kLabels[which][j]) ++k;
        if (k == l.count || l.distances[k] > 100) continue;
        lab.marked[j] = true;
        ++lab.finds;
        lab.widths += l.boxes[k].right - l.boxes[k].left + 1;
        if (j >= lab.last) lab.last = j, lab.lastBox = l.boxes[k];
      }
      if (lab.finds > 0) lab.widths /= lab.finds;
      if (std::count(std::begin(lab.marked), std::end(lab.marked), true) < 2) continue;
      found = true;
      const double w = double(lab.widths);
      const CharBox& c = lab.lastBox;
      CardRect b;
      // Steps over the label characters that were not read: with w = 20 the box starts 30 pixels
      // right of the fourth character but 120 right of the first, and is 300 wide.
      b.left = int(c.right + kHalfWidths[lab.last] * w / 2);
      b.right = int(b.left + 30 * w / 2);
      if (which == 0) {
        b.top = c.top, b.bottom = c.bottom;
      } else {
        b.top = int(c.bottom + 2 * w), b.bottom = int(c.bottom + 3.5 * w);
      }
      // Mirrors the box back into the unturned probe: in an ink map 600 wide, columns 100..399
      // become 200..499.
      if (turned) b = {ink.width - 1 - b.right, ink.height - 1 - b.bottom, ink.width - 1 - b.left, ink.height - 1 - b.top};
      box = {b.left + probe.left, b.top + probe.top, b.right + probe.left, std::min(b.bottom + probe.top, band.bottom)};
    }
  }
  return 0;
}

}  // namespace

// Reads the text bands from the bottom up and stops at the first clear proof: a label of the back
// or a whole number of the front. Weaker finds are kept for the end. Returning 0 with side 0 means
// undecided; other returns are errors from the readers.
int DecideSide(const GreyImage& g, int& side, bool& turned, CardRect& box, bool& haveBox) {
  side = 0, turned = false, haveBox = false;
  std::vector<CardRect> bands = FindTextBands(g, 4);
  std::stable_sort(bands.begin(), bands.end(), [](const CardRect& a, const CardRect& b) { return a.bottom > b.bottom; });
  NumberLineResult best[2];  // upright, turned
  bool have[2] = {false, false};
  NumberLineResult validity;  // the first band that reads as a period of validity
  bool validityTurned = false;
  for (const CardRect& band : bands) {
    if (band.Height() <= g.height / 60) continue;
    // A band that ends above the lower third may belong to a card upside down, so it is tried
    // turned, then upright. At height 900 this holds for a band ending at row 500; one ending at
    // 700 is tried upright alone.
    const bool turnedFirst = band.bottom < 2 * g.height / 3;
    const bool order[2] = {turnedFirst, false};
    const int tries = turnedFirst ? 2 : 1;
    for (int t = 0; t < tries; ++t) {
      bool found = false;
      const int rc = BackProbe(g, band, order[t], found, box);
      if (rc != 0) return rc;
      if (found) {
        side = 2, turned = order[t], haveBox = true;
        return 0;
      }
    }
    for (int t = 0; t < tries; ++t) {
      NumberLineResult r;
      const int rc = ReadNumberLine(g, band, 0, false, order[t], true, r);
      if (rc != 0) return rc;
      if (!r.found) continue;
      if (r.validity && !validity.validity) validity = r, validityTurned = order[t];
      const int k = order[t] ? 1 : 0;
      // A strictly better score is needed, so on a tie the lower band stays.
      if (!have[k] || r.score > best[k].score) best[k] = r, have[k] = true;
      if (r.score == 2 || (r.score == 1 && r.afterStart == 18)) {
        side = 1, turned = order[t], box = r.box, haveBox = true;
        return 0;
      }
    }
  }
  // No label and no whole number decided: the validity's dates decide the
  // back, a number window of its own the front; otherwise nothing is
  // decided and nothing is read.
  if (validity.validity) {
    side = 2, turned = validityTurned, box = validity.box, haveBox = true;
    return 0;
  }
  const bool windows[2] = {have[0] && best[0].score >= 1, have[1] && best[1].score >= 1};
  if (!windows[0] && !windows[1]) return 0;
  side = 1;
  // On a full tie the upright reading wins.
  if (windows[1] && (!windows[0] || best[1].score > best[0].score ||
                     (best[1].score == best[0].score && best[1].afterStart > best[0].afterStart)))
    turned = true;
  box = best[turned ? 1 : 0].box, haveBox = true;
  return 0;
}

// The dark ground around a photographed card, where one lies round it, set
// to the card's own level: a band of text that reaches past the card's
// edge (a card turned or seen in perspective) would binarise against the
// ground and lose its ink. The ground is what is darker than halfway to the
// card's level and joins the picture's border. The side is decided before,
// on the picture as it came.
void FillGround(GreyImage& g) {
  const int w = g.width, h = g.height;
  if (w < 16 || h < 16) return;
  std::vector<uint8_t> edge, middle;
  for (int x = 0; x < w; ++x) edge.push_back(g.At(x, 0)), edge.push_back(g.At(x, h - 1));
  for (int y = 0; y < h; ++y) edge.push_back(g.At(0, y)), edge.push_back(g.At(w - 1, y));
  for (int y = h / 4; y < 3 * h / 4; y += 4)
    for (int x = w / 4; x < 3 * w / 4; x += 4) middle.push_back(g.At(x, y));
  // Medians, so that a few bright border pixels or the print in the middle do not shift the
  // levels.
  std::nth_element(edge.begin(), edge.begin() + edge.size() / 2, edge.end());
  std::nth_element(middle.begin(), middle.begin() + middle.size() / 2, middle.end());
  const int ground = edge[edge.size() / 2], card = middle[middle.size() / 2];
  // The ground must be at most 60 percent of the card's level: for a card at 200, up to 120, which
  // puts the threshold at 160.
  if (5 * ground > 3 * card) return;  // no dark ground round the card
  const int threshold = (ground + card) / 2;
  std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
  std::vector<int> stack;
  const auto visit = [&](int x, int y) {
    const size_t i = size_t(y) * size_t(w) + size_t(x);
    if (seen[i] || g.px[i] >= threshold) return;
    // Marked when pushed, so a pixel enters the stack at most once. The explicit stack keeps large
    // grounds from recursing deeply.
    seen[i] = 1;
    stack.push_back(int(i));
  };
  // The fill starts from the four borders, so dark print enclosed by brighter card is not reached.
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    g.px[size_t(i)] = uint8_t(card);
    const int x = i % w, y = i / w;
    if (x > 0) visit(x - 1, y);
    if (x + 1 < w) visit(x + 1, y);
    if (y > 0) visit(x, y - 1);
    if (y + 1 < h) visit(x, y + 1);
  }
}

int PrepareCardImage(const uint8_t* bgr, int w, int h, int left, int top, int right, int bottom,
                     PreparedCard& out) {
  // Cleared first, so failures leave it empty. The exit for pictures without even ground also
  // returns 0 with it empty; a zero return alone does not promise an image.
  out = {};
  EngineState& s = Engine();
  if (!bgr || w < 1 || h < 1) return kErrBadArgument;
  if (left < 0 || top < 0 || right >= w || bottom >= h || right < left || bottom < top) return kErrBadArgument;
  // The colour test asks for 0.3 percent of the area, at most 100 marks: 60 for 20,000 pixels, 100
  // from about 33,334 on.
  const double area = double(right - left + 1) * double(bottom - top + 1);
  if (double(CountColourMarks(bgr, w, left, top, right, bottom)) < std::min(100.0, 0.003 * area))
    return kErrNotColour;
  if (!s.ModelLoaded()) return kErrNotInitialised;  // the probes need the recogniser
  s.orientation = 1;
  GreyImage grey(right - left + 1, bottom - top + 1);
  for (int y = 0; y < grey.height; ++y) {
    const uint8_t* p = bgr + (size_t(top + y) * size_t(w) + size_t(left)) * 3;
    uint8_t* q = &grey.px[size_t(y) * size_t(grey.width)];
    // The brightest channel serves as grey, so coloured print turns pale while black text stays
    // dark: (250, 120, 90) becomes 250.
    for (int x = 0; x < grey.width; ++x, p += 3) q[x] = std::max({p[0], p[1], p[2]});
  }
  int angle = 0;
  {
    // Shrinks to about 50,000 pixels and never enlarges; the root is there because the scale acts
    // on both sides. 800 x 500 gives 0.354 and a copy of 282 x 176.
    const double s1 = std::min(1.0, std::sqrt(50000.0 / area));
    GreyImage small;
    int rc = ResizeGrey(grey, s1, small);
    if (rc == 0) rc = EstimateSkew(small, angle);
    if (rc != 0) return rc;
    // A picture with no even printed ground anywhere (noise) shows no card.
    if (FlatShare(small) < kLeastFlatShare) return 0;
  }
  // The scale follows the card's own size: a tight crop, a loose scan and
  // a photo give the line engine the same glyphs.
  const double s2 = std::sqrt(kCardPixels / CardArea(grey));
  s.scale = s2;
  GreyImage card;
  int rc = ResizeGrey(grey, s2, card);
  if (rc != 0) return rc;
  grey = {};
  // At angle 0 the smoothing inside Deskew is skipped as well.
  if (angle != 0) card = Deskew(card, angle);

  int side = 0;
  bool turned = false, haveBox = false;
  CardRect box;
  rc = DecideSide(card, side, turned, box, haveBox);
  if (rc != 0) return rc;
  s.side = side;
  // The regions are measured before the turn, where the deciding box lies.
  const int variant = haveBox ? VariantFlag(card, box, side == 1, turned) : 1;
  // The box is not mapped along with the turn, so it must not be used on the card after this.
  if (turned) {
    card = TurnGrey(card);
    s.orientation = 2;
  }
  s.variant = variant;
  FillGround(card);
  out.width = card.width;
  out.height = card.height;
  out.grey = std::move(card.px);
  return 0;
}

}  // namespace idscanx
