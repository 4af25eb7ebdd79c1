#include "flatten/Dewarp.h"

#include "flatten/Polyfit.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pageview::flatten {
namespace {

constexpr int kFieldTerms = 9;
constexpr double kMaxField = 0.15;  // a fit that moves rows further is a misreading
constexpr double kMargin = 0.04;    // desk kept on each side without remove-edge
constexpr int kGridStep = 8;        // the remap is computed on this grid, then interpolated
constexpr int kBendRows = 33;       // heights the bend's correction is kept at
constexpr double kMaxBend = 0.05;   // a residual further off is a misreading

double PageX(const PageOutline& p, double x) { return 2.0 * (x - p.x0) / std::max(1, p.width() - 1) - 1.0; }

double NormalisedHeight(const PageOutline& p, const cv::Point2f& q) {
  const double t = p.TopAt(q.x), b = p.BottomAt(q.x);
  return (q.y - t) / std::max(1.0, b - t);
}

void FieldTerms(double x, double v, double* t) {
  int k = 0;
  double xi = x;
  for (int i = 1; i <= 3; ++i, xi *= x) {
    double vj = 1;
    for (int j = 0; j <= 2; ++j, vj *= v) t[k++] = xi * vj;
  }
}

// Least squares for the field and one level per line; two rounds drop
// samples far off their line's level.
std::vector<double> FitField(const PageOutline& page, const std::vector<Polyline>& lines) {
  std::vector<double> field(kFieldTerms, 0.0);
  struct Sample {
    double x, v;
    int line;
  };
  std::vector<Sample> samples;
  int nLines = 0;
  for (const Polyline& l : lines) {
    bool any = false;
    for (const cv::Point2f& q : l) {
      if (q.x < page.x0 || q.x >= page.x1) continue;
      const double v = NormalisedHeight(page, q);
      if (v < -0.05 || v > 1.05) continue;
      samples.push_back({PageX(page, q.x), v, nLines});
      any = true;
    }
    if (any) ++nLines;
  }
  if (nLines < 2 || samples.size() < 20) return field;

  std::vector<uint8_t> use(samples.size(), 1);
  for (int round = 0; round < 3; ++round) {
    int rows = 0;
    for (uint8_t u : use) rows += u;
    const int cols = kFieldTerms + nLines;
    cv::Mat a = cv::Mat::zeros(rows + kFieldTerms, cols, CV_64F), b = cv::Mat::zeros(rows + kFieldTerms, 1, CV_64F);
    int r = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
      if (!use[i]) continue;
      double t[kFieldTerms];
      FieldTerms(samples[i].x, samples[i].v, t);
      for (int k = 0; k < kFieldTerms; ++k) a.at<double>(r, k) = t[k];
      a.at<double>(r, kFieldTerms + samples[i].line) = -1.0;
      b.at<double>(r, 0) = -samples[i].v;
      ++r;
    }
    // A light ridge keeps the field small where lines say little.
    const double ridge = 0.02 * std::sqrt(double(rows));
    for (int k = 0; k < kFieldTerms; ++k) a.at<double>(r + k, k) = ridge;
    cv::Mat sol;
    cv::solve(a, b, sol, cv::DECOMP_SVD);
    for (int k = 0; k < kFieldTerms; ++k) field[size_t(k)] = sol.at<double>(k, 0);
    if (round == 2) break;
    std::vector<double> res;
    for (size_t i = 0; i < samples.size(); ++i) {
      double t[kFieldTerms];
      FieldTerms(samples[i].x, samples[i].v, t);
      double s = samples[i].v - sol.at<double>(kFieldTerms + samples[i].line, 0);
      for (int k = 0; k < kFieldTerms; ++k) s += t[k] * field[size_t(k)];
      res.push_back(std::fabs(s));
    }
    std::vector<double> sorted = res;
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
    const double limit = std::max(0.002, 3.0 * 1.4826 * sorted[sorted.size() / 2]);
    for (size_t i = 0; i < samples.size(); ++i) use[i] = res[i] <= limit;
  }
  // Refuse a field that would move rows by more than a page's sliver.
  PageModel probe;
  probe.field = field;
  for (double x = -1; x <= 1.0001; x += 0.1)
    for (double v = 0; v <= 1.0001; v += 0.1)
      if (std::fabs(probe.Field(x, v)) > kMaxField) return std::vector<double>(kFieldTerms, 0.0);
  return field;
}

// Height of the sheet above the desk per column, from the bulge of its top
// and bottom edges against their chords: a point raised by z appears moved
// away from the optical centre by distance * z / camera height.
std::vector<float> SheetHeight(const PageOutline& p, int rows, int cols) {
  const int w = p.width();
  std::vector<float> z(size_t(w), 0.0f);
  if (w < 3) return z;
  const double camera = 1.1 * cols;  // a document camera sees the desk at about 50 degrees
  const double cy = rows / 2.0;
  const double t0 = p.top.front(), t1 = p.top.back(), b0 = p.bottom.front(), b1 = p.bottom.back();
  for (int i = 0; i < w; ++i) {
    const double f = double(i) / (w - 1);
    const double chordTop = t0 + (t1 - t0) * f, chordBottom = b0 + (b1 - b0) * f;
    double sum = 0;
    int n = 0;
    const double dTop = cy - p.top[size_t(i)], dBottom = p.bottom[size_t(i)] - cy;
    if (dTop > 0.15 * rows) {
      sum += camera * std::max(0.0, chordTop - p.top[size_t(i)]) / dTop;
      ++n;
    }
    if (dBottom > 0.15 * rows) {
      sum += camera * std::max(0.0, p.bottom[size_t(i)] - chordBottom) / dBottom;
      ++n;
    }
    z[size_t(i)] = n ? float(std::min(sum / n, 0.5 * camera)) : 0.0f;
  }
  return MovingAverage(z, std::max(1, w / 150));
}

// The height of a line at column x (linear between its samples); false
// when the line does not reach x.
bool LineAt(const Polyline& line, double x, double& y) {
  if (line.size() < 2 || x < line.front().x || x > line.back().x) return false;
  const auto next = std::lower_bound(line.begin(), line.end(), x, [](const cv::Point2f& q, double v) { return q.x < v; });
  if (next == line.begin()) {
    y = next->y;
    return true;
  }
  const cv::Point2f& a = *std::prev(next);
  const cv::Point2f& b = *next;
  y = b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
  return true;
}

// The page's top and bottom edge as its text lines place them. Each line
// keeps its level (its height between the outline's edges across the middle
// of the page); in every column the lines that reach it give the edges by a
// straight fit of height against level, so that the columns where the
// outline leaves the sheet (the foot's corner curling away at the gutter)
// follow the lines down to the foot. Columns past the lines' ends keep the
// nearest fitted column's edges; with too few lines the outline stays.
PageOutline EdgesFromLines(const PageOutline& page, const std::vector<Polyline>& lines) {
  constexpr size_t kLeastLines = 6;
  const int w = page.width();
  std::vector<const Polyline*> usable;
  std::vector<double> levels;
  for (const Polyline& l : lines) {
    std::vector<double> v;
    for (const cv::Point2f& q : l)
      if (std::fabs(PageX(page, q.x)) <= 0.5) v.push_back(NormalisedHeight(page, q));
    if (v.size() < 3) continue;
    std::nth_element(v.begin(), v.begin() + ptrdiff_t(v.size() / 2), v.end());
    usable.push_back(&l);
    levels.push_back(v[v.size() / 2]);
  }
  if (usable.size() < kLeastLines) return page;
  std::vector<float> top(size_t(w), 0.0f), bottom(size_t(w), 0.0f);
  std::vector<uint8_t> fitted(size_t(w), 0);
  double lowest = 1, highest = 0;
  for (double v : levels) {
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  for (int i = 0; i < w; ++i) {
    const double x = page.x0 + i;
    double sl = 0, sy = 0, sll = 0, sly = 0, lo = 1, hi = 0;
    size_t n = 0;
    for (size_t k = 0; k < usable.size(); ++k) {
      double y;
      if (!LineAt(*usable[k], x, y)) continue;
      const double l = levels[k];
      sl += l;
      sy += y;
      sll += l * l;
      sly += l * y;
      lo = std::min(lo, l);
      hi = std::max(hi, l);
      ++n;
    }
    // The lines there span most of the text's height.
    if (n < kLeastLines || (hi - lo) * 3 < (highest - lowest) * 2) continue;
    const double det = n * sll - sl * sl;
    if (det <= 1e-9) continue;
    const double scale = (n * sly - sl * sy) / det, offset = (sy - scale * sl) / n;
    if (scale <= 0) continue;
    top[size_t(i)] = float(offset);
    bottom[size_t(i)] = float(offset + scale);
    fitted[size_t(i)] = 1;
  }
  const auto first = std::find(fitted.begin(), fitted.end(), 1);
  if (first == fitted.end()) return page;
  const auto last = std::find(fitted.rbegin(), fitted.rend(), 1).base() - 1;
  for (auto it = fitted.begin(); it != fitted.end(); ++it) {
    const size_t i = size_t(it - fitted.begin());
    if (*it) continue;
    // Past the lines' ends, or a column between fitted ones.
    const size_t from = it < first ? size_t(first - fitted.begin()) : it > last ? size_t(last - fitted.begin()) : i - 1;
    top[i] = top[from];
    bottom[i] = bottom[from];
  }
  const int r = std::max(2, w / 60);
  PageOutline out = page;
  out.top = MovingAverage(top, r);
  out.bottom = MovingAverage(bottom, r);
  for (int i = 0; i < w; ++i) out.bottom[size_t(i)] = std::max(out.bottom[size_t(i)], out.top[size_t(i)] + 1);
  return out;
}

// The lines' residual bends after the field, column by column: each
// line's offset from its own level, smoothed along the line, interpolated
// between the lines that reach a column and held beyond the outermost ones,
// then smoothed across the columns. Columns that no line reaches keep the
// nearest column's correction.
cv::Mat FitBend(const PageModel& m, const std::vector<Polyline>& lines) {
  const PageOutline& p = m.outline;
  const int w = p.width();
  struct Mark {
    double v, e;
  };
  std::vector<std::vector<Mark>> columns(size_t(std::max(0, w)));
  int used = 0;
  for (const Polyline& l : lines) {
    std::vector<double> xs, vs, es;
    for (const cv::Point2f& q : l) {
      if (q.x < p.x0 || q.x >= p.x1) continue;
      const double v = NormalisedHeight(p, q);
      if (v < -0.05 || v > 1.05) continue;
      xs.push_back(q.x);
      vs.push_back(v);
      es.push_back(v + m.Field(PageX(p, q.x), v));
    }
    if (xs.size() < 5) continue;
    std::vector<double> sorted = es;
    std::nth_element(sorted.begin(), sorted.begin() + ptrdiff_t(sorted.size() / 2), sorted.end());
    const double level = sorted[sorted.size() / 2];
    std::vector<float> off(es.size());
    for (size_t k = 0; k < es.size(); ++k) off[k] = float(level - es[k]);
    off = MovingAverage(off, 5);
    // Offsets within half a pixel are the line's own unsteadiness: left alone.
    const float mid = float(xs[xs.size() / 2]);
    const float still = float(0.5 / std::max(1.0, double(p.BottomAt(mid) - p.TopAt(mid))));
    for (float& o : off) o = o > still ? o - still : o < -still ? o + still : 0.0f;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
      const int a = int(std::ceil(xs[k])), b = int(std::ceil(xs[k + 1]));
      for (int x = std::max(a, p.x0); x < std::min(b, p.x1); ++x) {
        const double f = (x - xs[k]) / std::max(1e-6, xs[k + 1] - xs[k]);
        const double e = std::clamp(off[k] + (off[k + 1] - off[k]) * f, -kMaxBend, kMaxBend);
        columns[size_t(x - p.x0)].push_back({vs[k] + (vs[k + 1] - vs[k]) * f, e});
      }
    }
    ++used;
  }
  if (used < 3) return {};
  cv::Mat bend(kBendRows, w, CV_32FC1, cv::Scalar(0));
  std::vector<uint8_t> known(size_t(w), 0);
  for (int i = 0; i < w; ++i) {
    std::vector<Mark>& c = columns[size_t(i)];
    if (c.size() < 2) continue;
    std::sort(c.begin(), c.end(), [](const Mark& a, const Mark& b) { return a.v < b.v; });
    size_t k = 0;
    for (int r = 0; r < kBendRows; ++r) {
      const double v = double(r) / (kBendRows - 1);
      while (k + 1 < c.size() && c[k + 1].v < v) ++k;
      double e;
      if (v <= c.front().v) {
        e = c.front().e;
      } else if (v >= c.back().v) {
        e = c.back().e;
      } else {
        const Mark& a = c[k];
        const Mark& b = c[k + 1];
        e = b.v > a.v ? a.e + (b.e - a.e) * (v - a.v) / (b.v - a.v) : a.e;
      }
      bend.at<float>(r, i) = float(e);
    }
    known[size_t(i)] = 1;
  }
  const auto first = std::find(known.begin(), known.end(), 1);
  if (first == known.end()) return {};
  size_t from = size_t(first - known.begin());
  for (size_t i = 0; i < known.size(); ++i) {
    if (known[i]) {
      from = i;
      continue;
    }
    bend.col(int(from)).copyTo(bend.col(int(i)));
  }
  const int r = std::max(2, w / 25);
  for (int row = 0; row < kBendRows; ++row) {
    std::vector<float> v(bend.ptr<float>(row), bend.ptr<float>(row) + w);
    v = MovingAverage(v, r);
    std::copy(v.begin(), v.end(), bend.ptr<float>(row));
  }
  return bend;
}

}  // namespace

double PageModel::Field(double x, double v) const {
  if (field.empty()) return 0;
  double t[kFieldTerms];
  FieldTerms(x, v, t);
  double s = 0;
  for (int k = 0; k < kFieldTerms; ++k) s += t[k] * field[size_t(k)];
  return s;
}

double PageModel::Correction(int i, double x, double v) const {
  double s = Field(x, v);
  if (bend.empty()) return s;
  const int col = std::clamp(i, 0, bend.cols - 1);
  const double f = std::clamp(v, 0.0, 1.0) * (kBendRows - 1);
  const int r = std::min(int(f), kBendRows - 2);
  const double t = f - r;
  return s + bend.at<float>(r, col) * (1 - t) + bend.at<float>(r + 1, col) * t;
}

PageModel BuildPageModel(const SpreadLayout& layout, const PageOutline& outline, const std::vector<Polyline>& lines) {
  PageModel m;
  // The edges the lines give, over the page's whole height.
  const PageOutline page = EdgesFromLines(outline, lines);
  m.outline = page;
  m.toSource = layout.toSource;
  m.field = FitField(page, lines);
  m.bend = FitBend(m, lines);

  // The optical centre stays the middle of the upright canvas; the camera's
  // height goes by the frame as captured.
  const int rows = layout.grey.rows, cols = layout.frame.width;
  const double camera = 1.1 * cols;
  // The sheet's height from the bulge of its edges as the camera sees them,
  // except where the outline runs inside the edges its text lines give (a
  // corner curling away at the gutter): there the lines' edge stands in.
  // The lines' edges alone are too unsteady for the height, whose slope
  // stretches the columns.
  PageOutline seen = outline;
  for (int i = 0; i < seen.width(); ++i) {
    seen.top[size_t(i)] = std::min(seen.top[size_t(i)], page.top[size_t(i)]);
    seen.bottom[size_t(i)] = std::max(seen.bottom[size_t(i)], page.bottom[size_t(i)]);
  }
  const std::vector<float> z = SheetHeight(seen, rows, cols);
  const int w = page.width();
  m.arc.assign(size_t(w), 0.0);
  for (int i = 1; i < w; ++i) {
    const double dz = z[size_t(i)] - z[size_t(i - 1)];
    const double dx = 1.0 - 0.5 * (z[size_t(i)] + z[size_t(i - 1)]) / camera;
    m.arc[size_t(i)] = m.arc[size_t(i - 1)] + std::sqrt(dx * dx + dz * dz);
  }
  m.width = std::max(1.0, m.arc.back() + 1.0);

  // Height where the sheet lies lowest (least magnified).
  std::vector<float> sorted = z;
  std::sort(sorted.begin(), sorted.end());
  const float low = sorted[sorted.size() / 5];
  std::vector<double> heights;
  for (int i = 0; i < w; ++i)
    if (z[size_t(i)] <= low)
      heights.push_back((page.bottom[size_t(i)] - page.top[size_t(i)] + 1) * (1.0 - z[size_t(i)] / camera));
  std::nth_element(heights.begin(), heights.begin() + ptrdiff_t(heights.size() / 2), heights.end());
  m.height = std::max(1.0, heights[heights.size() / 2]);
  return m;
}

cv::Mat RenderPage(const cv::Mat& src, const PageModel& m, bool keepMargin) {
  const PageOutline& p = m.outline;
  const cv::Matx23d& a = m.toSource;
  // Source pixels per analysis pixel along and across the page.
  const double sx = std::hypot(a(0, 0), a(1, 0)), sy = std::hypot(a(0, 1), a(1, 1));
  const double margin = keepMargin ? kMargin : 0.0;
  const int outW = std::max(1, int(std::lround(m.width * sx * (1 + 2 * margin))));
  const int outH = std::max(1, int(std::lround(m.height * sy * (1 + 2 * margin))));
  const int gw = std::max(2, (outW + kGridStep - 1) / kGridStep), gh = std::max(2, (outH + kGridStep - 1) / kGridStep);

  // Column of the source for each grid column: arc length inverted.
  const double total = m.arc.back();
  std::vector<double> colX(static_cast<size_t>(gw));
  size_t j = 0;
  for (int k = 0; k < gw; ++k) {
    const double u = ((k + 0.5) * outW / gw - 0.5) / std::max(1, outW - 1);
    const double s = (u * (1 + 2 * margin) - margin) * total;
    double x;
    if (s <= 0) {
      x = p.x0 + s;
    } else if (s >= total) {
      x = p.x1 - 1 + (s - total);
    } else {
      while (j + 1 < m.arc.size() && m.arc[j + 1] < s) ++j;
      while (j > 0 && m.arc[j] > s) --j;
      const double a = m.arc[j], b = m.arc[std::min(j + 1, m.arc.size() - 1)];
      x = p.x0 + double(j) + (b > a ? (s - a) / (b - a) : 0.0);
    }
    colX[size_t(k)] = x;
  }

  cv::Mat gridX(gh, gw, CV_32FC1), gridY(gh, gw, CV_32FC1);
  for (int r = 0; r < gh; ++r) {
    const double vo = (((r + 0.5) * outH / gh - 0.5) / std::max(1, outH - 1)) * (1 + 2 * margin) - margin;
    float* gx = gridX.ptr<float>(r);
    float* gy = gridY.ptr<float>(r);
    for (int k = 0; k < gw; ++k) {
      const double x = colX[size_t(k)];
      const double px = PageX(p, x);
      double v = vo;
      const int col = int(std::lround(x)) - p.x0;
      for (int it = 0; it < 4; ++it) v = vo - m.Correction(col, std::clamp(px, -1.0, 1.0), std::clamp(v, 0.0, 1.0));
      const double t = p.TopAt(float(x)), b = p.BottomAt(float(x));
      const double y = t + v * (b - t);
      gx[k] = float(a(0, 0) * x + a(0, 1) * y + a(0, 2));
      gy[k] = float(a(1, 0) * x + a(1, 1) * y + a(1, 2));
    }
  }
  // The maps are interpolated from the grid a band of rows at a time, so
  // that they stay small and in cache while the band is remapped.
  struct Tap {
    int a, b;
    float w;
  };
  auto taps = [](int out, int grid) {
    std::vector<Tap> t(static_cast<size_t>(out));
    const double k = double(grid) / out;
    for (int i = 0; i < out; ++i) {
      const double f = std::clamp((i + 0.5) * k - 0.5, 0.0, double(grid - 1));
      const int a = std::min(int(f), grid - 1);
      t[size_t(i)] = {a, std::min(a + 1, grid - 1), float(f - a)};
    }
    return t;
  };
  const std::vector<Tap> tx = taps(outW, gw), ty = taps(outH, gh);
  cv::Mat out(outH, outW, src.type());
  constexpr int kBand = 32;
  cv::Mat bandX(kBand, outW, CV_32FC1), bandY(kBand, outW, CV_32FC1);
  std::vector<float> rowX(static_cast<size_t>(gw)), rowY(static_cast<size_t>(gw));
  for (int y0 = 0; y0 < outH; y0 += kBand) {
    const int rows = std::min(kBand, outH - y0);
    for (int r = 0; r < rows; ++r) {
      const Tap& t = ty[size_t(y0 + r)];
      const float* xa = gridX.ptr<float>(t.a);
      const float* xb = gridX.ptr<float>(t.b);
      const float* ya = gridY.ptr<float>(t.a);
      const float* yb = gridY.ptr<float>(t.b);
      for (int k = 0; k < gw; ++k) {
        rowX[size_t(k)] = xa[k] + (xb[k] - xa[k]) * t.w;
        rowY[size_t(k)] = ya[k] + (yb[k] - ya[k]) * t.w;
      }
      float* mx = bandX.ptr<float>(r);
      float* my = bandY.ptr<float>(r);
      for (int x = 0; x < outW; ++x) {
        const Tap& c = tx[size_t(x)];
        mx[x] = rowX[size_t(c.a)] + (rowX[size_t(c.b)] - rowX[size_t(c.a)]) * c.w;
        my[x] = rowY[size_t(c.a)] + (rowY[size_t(c.b)] - rowY[size_t(c.a)]) * c.w;
      }
    }
    cv::Mat dst = out.rowRange(y0, y0 + rows);
    cv::remap(src, dst, bandX.rowRange(0, rows), bandY.rowRange(0, rows), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  }
  return out;
}

double ResidualBend(const PageModel& m, const std::vector<Polyline>& lines) {
  double worst = 0;
  for (const Polyline& l : lines) {
    std::vector<double> level;
    for (const cv::Point2f& q : l) {
      if (q.x < m.outline.x0 || q.x >= m.outline.x1) continue;
      const double v = NormalisedHeight(m.outline, q);
      level.push_back(v + m.Correction(int(q.x) - m.outline.x0, PageX(m.outline, q.x), v));
    }
    if (level.size() < 2) continue;
    const auto [lo, hi] = std::minmax_element(level.begin(), level.end());
    worst = std::max(worst, (*hi - *lo) * m.height);
  }
  return worst;
}

}  // namespace pageview::flatten
