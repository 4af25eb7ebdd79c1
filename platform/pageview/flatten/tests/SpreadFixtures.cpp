/*
 * Draws a synthetic photograph of a curled book with the true positions of its text lines, and
 * measures how straight the lines of a page image run. Render bends flat pages by tables of desk
 * offset and height, then uses those tables twice: from pixel back to paper for the image, and
 * from paper to pixel for the returned lines. The two directions must change together, or the
 * returned lines leave the drawn ones. The measuring functions build on LineHeightsPerStrip, whose
 * equal line counts let Bend and LineTilt follow one line by its index.
 */
#include "SpreadFixtures.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace spreadfix {
namespace {

// Height of the sheet at q = distance from the gutter / page width.
double Profile(double q) {
  // The factor 6.75 brings the peak to 1 (at q = 1/3: 6.75 * 1/3 * 4/9), so the curl alone sets
  // the sheet's height. Both ends come out at 0.
  q = std::clamp(q, 0.0, 1.0);
  // Rises steeply from the spine, peaks at a third, falls to the outer edge.
  return 6.75 * q * (1.0 - q) * (1.0 - q);
}

cv::Mat FlatPage(const Spec& s, unsigned seed) {
  cv::Mat page(s.page, CV_8UC3, cv::Scalar(222, 228, 232));
  cv::RNG rng(seed);
  const double margin = 0.08;
  // A blank page leaves before the gap divides by the line count.
  if (s.lines <= 0) return page;
  if (!s.vertical) {
    const double gap = s.page.height * (1 - 2 * margin) / s.lines;
    for (int l = 0; l < s.lines; ++l) {
      const int y = int(s.page.height * margin + gap * (l + 0.5));
      int x = int(s.page.width * margin);
      // Every seventh line stops a third of the page early: at 920 - 333 = 587 on a page 1000
      // wide.
      const int end = int(s.page.width * (1 - margin)) - (l % 7 == 6 ? s.page.width / 3 : 0);
      while (x < end) {
        const int w = std::min(end - x, int(rng.uniform(0.03, 0.12) * s.page.width));
        cv::rectangle(page, cv::Rect(x, y - int(gap * 0.22), w, std::max(2, int(gap * 0.44))),
                      cv::Scalar(50, 45, 40), cv::FILLED);
        x += w + int(gap * 0.45);
      }
    }
  } else {
    const double gap = s.page.width * (1 - 2 * margin) / s.lines;
    for (int l = 0; l < s.lines; ++l) {
      const int x = int(s.page.width * margin + gap * (l + 0.5));
      int y = int(s.page.height * margin);
      const int end = int(s.page.height * (1 - margin));
      while (y < end) {
        const int h = std::min(end - y, int(gap * 0.7));
        cv::rectangle(page, cv::Rect(x - int(gap * 0.25), y, std::max(2, int(gap * 0.5)), h),
                      cv::Scalar(50, 45, 40), cv::FILLED);
        y += h + int(gap * 0.3);
      }
    }
  }
  return page;
}

}  // namespace

Rendered Render(const Spec& s) {
  Rendered out;
  const double W = s.page.width, H = s.page.height;
  const double cx = s.frame.width / 2.0, cy = s.frame.height / 2.0;
  const double camera = s.camera * s.frame.width;
  const double peak = s.curl * W;
  // Arc length from the gutter to desk offset and height, by a fine table.
  const int steps = int(W * 4);
  std::vector<double> dx(size_t(steps) + 1), dz(size_t(steps) + 1);
  dx[0] = 0;
  dz[0] = peak * Profile(0);
  for (int i = 1; i <= steps; ++i) {
    const double s1 = i * W / steps;
    const double z1 = peak * Profile(s1 / W);
    const double dzs = z1 - dz[size_t(i - 1)];
    const double ds = W / steps;
    // Paper bends but does not stretch, so each step of arc length splits into rise and desk
    // advance by Pythagoras. The clamp keeps the root real when the rise exceeds the step, which
    // starts at a curl of about 1 / 6.75 = 0.148.
    dx[size_t(i)] = dx[size_t(i - 1)] + std::sqrt(std::max(0.0, ds * ds - dzs * dzs));
    dz[size_t(i)] = z1;
  }
  // Page side: +1 right of the gutter, -1 left of it. Desk x of the gutter:
  // the middle for a spread, the page's left edge for a single page.
  const double gutterDesk = cx - (s.spread ? 0.0 : dx.back() / 2);
  // The sheet's height is 0 here, so the magnification is 1 and the desk position is already the
  // image column.
  out.gutterX = gutterDesk;
  // The page's lower quarter drawn up into the lifted foot: page height t
  // to the height it shows at, and back.
  const double band = H - 1 - 0.25 * H;
  // Falls off quadratically: a lift of 0.07 on 1380 rows is 96.6 at the gutter, a quarter of that
  // halfway along the foot's width, and 0 beyond it.
  const auto lift = [&](double arc) {
    const double nearGutter = std::max(0.0, 1.0 - arc / (W * s.footWidth));
    return s.footLift * H * nearGutter * nearGutter;
  };
  const auto shown = [&](double arc, double t) {
    if (!s.footDrawsLinesUp || t <= band) return t;
    return band + (t - band) * (H - 1 - lift(arc) - band) / (H - 1 - band);
  };
  // Exact inverse of shown: the image looks paper up through this one, the returned lines go
  // through the other.
  const auto unshown = [&](double arc, double t) {
    if (!s.footDrawsLinesUp || t <= band) return t;
    return band + (t - band) * (H - 1 - band) / (H - 1 - lift(arc) - band);
  };
  // Points nearer the camera move away from the frame's centre: with the defaults the peak of 120
  // gives 2692.8 / 2572.8, about 1.047.
  auto project = [&](int side, double arc, double t) {
    t = shown(arc, t);
    const int i = std::clamp(int(arc / W * steps), 0, steps);
    const double X = gutterDesk + side * dx[size_t(i)], Y = cy - H / 2 + t, Z = dz[size_t(i)];
    const double m = camera / (camera - Z);
    return cv::Point2f(float(cx + (X - cx) * m), float(cy + (Y - cy) * m));
  };

  // Image column to (side, arc): invert the monotonic projection of each side.
  cv::Mat desk(s.frame, CV_8UC3);
  // This grain comes from OpenCV's default generator; the seed in the Spec governs only the word
  // widths.
  cv::randn(desk, cv::Scalar(50, 52, 56), cv::Scalar(5, 5, 5));
  // A single page is drawn as the right side, so it takes the second picture and returns its lines
  // in out.right.
  const cv::Mat pages[2] = {s.pictures[0].empty() ? FlatPage(s, s.seed) : s.pictures[0],
                            s.pictures[1].empty() ? FlatPage(s, s.seed + 1) : s.pictures[1]};
  cv::Mat mapX(s.frame, CV_32FC1, cv::Scalar(-1)), mapY(s.frame, CV_32FC1, cv::Scalar(-1));
  cv::Mat which(s.frame, CV_8UC1, cv::Scalar(0));
  // The gutter's own column can fall in both sides' range; the right side runs last and keeps it.
  for (int side : {-1, 1}) {
    if (!s.spread && side < 0) continue;
    const int page = side < 0 ? 0 : 1;
    std::vector<double> xi(size_t(steps) + 1), mag(size_t(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
      const double X = gutterDesk + side * dx[size_t(i)];
      mag[size_t(i)] = camera / (camera - dz[size_t(i)]);
      xi[size_t(i)] = cx + (X - cx) * mag[size_t(i)];
    }
    for (int x = 0; x < s.frame.width; ++x) {
      // Find arc index with xi nearest x (xi is monotonic in i per side).
      int lo = 0, hi = steps;
      const bool rising = xi[size_t(steps)] > xi[0];
      if ((rising && (x < xi[0] || x > xi[size_t(steps)])) || (!rising && (x > xi[0] || x < xi[size_t(steps)])))
        continue;
      // Halves the range while x stays between the entries at lo and hi. Comparing with rising
      // lets the same test serve the left page, whose columns fall as the arc grows.
      while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if ((xi[size_t(mid)] < x) == rising) lo = mid; else hi = mid;
      }
      const double f = (x - xi[size_t(lo)]) / (xi[size_t(hi)] - xi[size_t(lo)]);
      const double arc = (lo + f) * W / steps;
      const double m = mag[size_t(lo)] * (1 - f) + mag[size_t(hi)] * f;
      const double u = side > 0 ? arc : W - arc;  // page texture column
      for (int y = 0; y < s.frame.height; ++y) {
        // Undoes the magnification that project applies, using the value between the two table
        // entries.
        const double Y = cy + (y - cy) / m;
        const double seen = Y - (cy - H / 2);
        // The foot's corner at the gutter bends away: paper below the
        // rising edge does not show.
        if (seen < 0 || seen > H - 1 - lift(arc)) continue;
        const double t = unshown(arc, seen);
        mapX.at<float>(y, x) = float(u);
        mapY.at<float>(y, x) = float(t);
        which.at<uint8_t>(y, x) = uint8_t(page + 1);
      }
    }
  }
  out.image = desk.clone();
  for (int page = 0; page < 2; ++page) {
    cv::Mat warped;
    cv::remap(pages[page], warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    warped.copyTo(out.image, which == page + 1);
  }
  // The spine's shadow.
  for (int x = 0; x < s.frame.width; ++x) {
    const double d = std::fabs(x - out.gutterX) / (0.025 * W);
    // Brightness is 0.65 at the gutter and about 0.87 at 25 pixels for a page 1000 wide; a single
    // page gets no shadow.
    const double k = s.spread ? 1.0 - 0.35 * std::exp(-d) : 1.0;
    if (k > 0.999) continue;
    for (int y = 0; y < s.frame.height; ++y) {
      if (!which.at<uint8_t>(y, x)) continue;
      cv::Vec3b& p = out.image.at<cv::Vec3b>(y, x);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(p[c] * k);
    }
  }
  // The lines as they appear.
  const double margin = 0.08;
  for (int side : {-1, 1}) {
    if (!s.spread && side < 0) continue;
    auto& lines = side < 0 ? out.left : out.right;
    for (int l = 0; l < s.lines; ++l) {
      std::vector<cv::Point2f> line;
      if (!s.vertical) {
        const double t = H * margin + H * (1 - 2 * margin) / s.lines * (l + 0.5);
        for (double u = W * margin; u <= W * (1 - margin) - (l % 7 == 6 ? W / 3 : 0); u += W / 50) {
          // Mirrors the left page, so points run left to right on both pages.
          const double arc = side > 0 ? u : W - u;
          line.push_back(project(side, arc, t));
        }
      } else {
        const double u = W * margin + W * (1 - 2 * margin) / s.lines * (l + 0.5);
        const double arc = side > 0 ? u : W - u;
        for (double t = H * margin; t <= H * (1 - margin); t += H / 50) line.push_back(project(side, arc, t));
      }
      lines.push_back(std::move(line));
    }
  }
  if (s.tilt != 0) {
    // Image and lines turn by the same matrix about the frame's centre; gutterX keeps its value
    // from before.
    const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(cx), float(cy)), s.tilt, 1.0);
    cv::Mat turned;
    cv::warpAffine(out.image, turned, turn, s.frame, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(50, 52, 56));
    out.image = turned;
    for (auto* side : {&out.left, &out.right})
      for (auto& line : *side) cv::transform(line, line, turn);
  }
  return out;
}

std::vector<std::vector<double>> LineHeightsPerStrip(const cv::Mat& page, int lines, int strips) {
  cv::Mat grey, ink;
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  cv::threshold(grey, ink, 128, 1, cv::THRESH_BINARY_INV);
  std::vector<std::vector<double>> out;
  const int x0 = page.cols / 10, x1 = page.cols - page.cols / 10;
  const int sw = (x1 - x0) / strips;
  for (int s = 0; s < strips; ++s) {
    std::vector<double> profile(size_t(page.rows), 0);
    for (int y = 0; y < page.rows; ++y)
      profile[size_t(y)] = cv::sum(ink(cv::Rect(x0 + s * sw, y, sw, 1)))[0];
    // Runs of inked rows are the lines; centre of mass of each run.
    std::vector<double> centres;
    double sum = 0, mass = 0;
    const double floor = 0.05 * sw;
    // One row past the end counts as empty, which closes a run touching the bottom edge.
    for (int y = 0; y <= page.rows; ++y) {
      const double v = y < page.rows ? profile[size_t(y)] : 0;
      if (v > floor) {
        sum += v * y;
        mass += v;
      } else if (mass > 0) {
        centres.push_back(sum / mass);
        sum = mass = 0;
      }
    }
    // Strips beyond a short line's end show fewer lines and drop out here, so index l means the
    // same line in each strip kept.
    if (lines < 0 || int(centres.size()) == lines) out.push_back(centres);
  }
  if (lines < 0 && !out.empty()) {
    // The most common count across the strips.
    std::vector<size_t> counts;
    for (const auto& c : out) counts.push_back(c.size());
    std::sort(counts.begin(), counts.end());
    // Takes the middle of the sorted counts: 28, 28, 32, 32, 32 gives 32.
    const size_t common = counts[counts.size() / 2];
    std::vector<std::vector<double>> same;
    for (auto& c : out)
      if (c.size() == common) same.push_back(std::move(c));
    return same;
  }
  return out;
}

double LineTilt(const cv::Mat& page, int lines, int strips) {
  const int x0 = page.cols / 10, sw = (page.cols - 2 * x0) / strips;
  std::vector<double> xs;
  std::vector<std::vector<double>> heights;
  for (int k = 0; k < strips; ++k) {
    // Measured one strip at a time, because the x of each strip found is needed for the fit.
    const auto one = LineHeightsPerStrip(page.colRange(x0 + k * sw, x0 + (k + 1) * sw), lines, 1);
    if (one.empty()) continue;
    xs.push_back(x0 + (k + 0.5) * sw);
    heights.push_back(one[0]);
  }
  // NaN fails any upper bound a test sets, so lines not found cannot pass as level.
  if (heights.size() * 2 < size_t(strips) || heights.size() < 2) return std::nan("");
  const double n = double(xs.size());
  double sum = 0;
  for (size_t l = 0; l < size_t(lines); ++l) {
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t k = 0; k < xs.size(); ++k) {
      sx += xs[k];
      sy += heights[k][l];
      sxx += xs[k] * xs[k];
      sxy += xs[k] * heights[k][l];
    }
    // Image rows grow downwards, hence the minus for counter-clockwise angles.
    sum += -std::atan((n * sxy - sx * sy) / (n * sxx - sx * sx)) * 180 / CV_PI;
  }
  return sum / lines;
}

double Bend(const std::vector<std::vector<double>>& perStrip) {
  // Two points always fit a straight line and would report no bend, so too few strips give a huge
  // value instead.
  if (perStrip.size() < 3) return 1e9;
  const size_t lines = perStrip[0].size();
  const double n = double(perStrip.size());
  double worst = 0;
  for (size_t l = 0; l < lines; ++l) {
    // Straight trend over the strips, then the largest residual spread.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t s = 0; s < perStrip.size(); ++s) {
      sx += double(s);
      sy += perStrip[s][l];
      sxx += double(s * s);
      sxy += double(s) * perStrip[s][l];
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double icpt = (sy - slope * sx) / n;
    double lo = 1e9, hi = -1e9;
    for (size_t s = 0; s < perStrip.size(); ++s) {
      // Heights 10, 13, 10 have a flat trend at 11 and residuals -1, 2, -1, a bend of 3.
      const double r = perStrip[s][l] - (icpt + slope * double(s));
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
    worst = std::max(worst, hi - lo);
  }
  return worst;
}

double ColumnBend(const cv::Mat& page, int columns, int strips) {
  cv::Mat t;
  // The turn makes each column's x its row, with the leftmost column on top.
  cv::rotate(page, t, cv::ROTATE_90_CLOCKWISE);
  return Bend(LineHeightsPerStrip(t, columns, strips));
}

double SourceBend(const std::vector<std::vector<cv::Point2f>>& lines) {
  double worst = 0;
  for (const auto& l : lines) {
    if (l.size() < 3) continue;
    // Distance of the middle from the chord of the ends.
    const cv::Point2f a = l.front(), b = l.back();
    for (const auto& p : l) {
      // Distance at right angles to the chord, so a tilted but straight line gives 0.
      const double d = std::fabs((b.x - a.x) * (a.y - p.y) - (a.x - p.x) * (b.y - a.y)) / std::hypot(b.x - a.x, b.y - a.y);
      worst = std::max(worst, d);
    }
  }
  return worst;
}

}  // namespace spreadfix
