/*
 * Carries an image through the whole flattening: the layout is found on a reduced copy, then each
 * page gets its lines, a model fitted to them and a rendering from the full-size source. Lines are
 * handled in analysis pixels, so the operator's curves are converted on the way in and proposed
 * ones on the way out.
 */
#include "flatten/Flatten.h"

#include "flatten/Dewarp.h"
#include "flatten/FingerRemoval.h"
#include "flatten/SpreadLayout.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace pageview::flatten {
namespace {

constexpr int kDotsPerLine = 9;

cv::Mat ThreeChannels(const cv::Mat& src) {
  if (src.channels() == 3) return src;
  cv::Mat out;
  cv::cvtColor(src, out, src.channels() == 4 ? cv::COLOR_BGRA2BGR : cv::COLOR_GRAY2BGR);
  return out;
}

// Curves from source to analysis pixels.
std::vector<Polyline> ToAnalysis(const std::vector<Polyline>& curves, const SpreadLayout& l) {
  std::vector<Polyline> out;
  for (const Polyline& c : curves) {
    if (c.size() < 2) continue;
    // Dense samples along the curve, so few dots still weigh as a line.
    Polyline dense;
    for (size_t i = 0; i + 1 < c.size(); ++i) {
      const cv::Point2f a = l.FromSource(c[i]), b = l.FromSource(c[i + 1]);
      // About one sample per 4 analysis pixels: a segment 40 long gives 10. Its end point is left
      // to the next segment, so joints are not doubled.
      const int n = std::max(1, int(std::hypot(b.x - a.x, b.y - a.y) / 4));
      for (int k = 0; k < n; ++k) dense.push_back(a + (b - a) * (float(k) / n));
    }
    dense.push_back(l.FromSource(c.back()));
    out.push_back(std::move(dense));
  }
  return out;
}

}  // namespace

bool FlattenImage(const cv::Mat& src, const FlattenOptions& options, const std::vector<Polyline>* curves,
                  FlattenOutput& out) {
  // Cleared first and filled only at the end, so a false return leaves both pages empty.
  out = FlattenOutput{};
  SpreadLayout layout;
  if (!AnalyseSpread(src, options.spread, layout)) return false;
  const cv::Mat colour = ThreeChannels(src);
  std::vector<Polyline> marked;
  if (curves) marked = ToAnalysis(*curves, layout);

  std::vector<cv::Mat> pages;
  for (const PageOutline& page : layout.pages) {
    // The same marked curves go to both pages of a spread. An empty but non-null list does not
    // fall back to the text lines.
    const std::vector<Polyline> lines = curves ? marked : FindTextLines(layout, page);
    const PageModel model = BuildPageModel(layout, page, lines);
    cv::Mat flat = RenderPage(colour, model, !options.removeEdge);
    if (flat.empty()) return false;
    if (options.removeFinger) RemoveFingers(flat, options.seal);
    pages.push_back(std::move(flat));
  }
  if (pages.size() == 2) {
    out.first = options.rightToLeft ? pages[1] : pages[0];
    out.second = options.rightToLeft ? pages[0] : pages[1];
  } else {
    out.first = pages[0];
  }
  return true;
}

std::vector<Polyline> ProposeCurves(const cv::Mat& src, bool spread) {
  std::vector<Polyline> curves;
  SpreadLayout layout;
  if (!AnalyseSpread(src, spread, layout)) return curves;
  for (const PageOutline& page : layout.pages) {
    for (const Polyline& line : FindTextLines(layout, page)) {
      Polyline dots;
      const size_t n = std::min<size_t>(kDotsPerLine, line.size());
      for (size_t k = 0; k < n; ++k) {
        // Spreads the dots evenly by index, both ends included: 100 points and 9 dots pick 0, 12,
        // 24 and so on to 99. The inner max avoids dividing by zero for a one-point line.
        const cv::Point2f& q = line[k * (line.size() - 1) / std::max<size_t>(1, n - 1)];
        dots.push_back(layout.ToSource(q));
      }
      curves.push_back(std::move(dots));
    }
  }
  return curves;
}

}  // namespace pageview::flatten
