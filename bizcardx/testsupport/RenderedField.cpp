/*
 * Draws lines of text on white sheets and measures which rows their ink takes, so that a finder's
 * rows can be held against them. RenderField draws and measures each line alone, then merges it
 * into the field, so neighbours and rules never enter a line's rows. Blur, noise and packing work
 * on the finished sheet and leave the truth as measured.
 */
#include "testsupport/RenderedField.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <random>

namespace cardtest {

namespace {

DrawnRows InkRows(const cv::Mat& grey) {
  DrawnRows d;
  // Rows outside the sheet count as paper; x is not checked.
  auto ink = [&](int x, int y) { return y >= 0 && y < grey.rows && grey.at<uint8_t>(y, x) < 128; };
  auto take = [](RowSpan& r, int top, int bottom) {
    if (r.top < 0) r.top = top;
    r.bottom = bottom;
  };
  for (int y = 0; y < grey.rows; ++y) {
    bool any = false, thick = false;
    for (int x = 0; x < grey.cols && !thick; ++x) {
      any = any || ink(x, y);
      thick = ink(x, y - 1) && ink(x, y) && ink(x, y + 1);
    }
    if (any) take(d.all, y, y);
    // Ink in rows 10 to 12 is thick only at y = 11, which records all three rows.
    if (thick) take(d.thick, y - 1, y + 1);
  }
  return d;
}

}  // namespace

// With all ink in 10..40 and thick strokes in 14..36, a top of 8..16 and a bottom of 34..42 pass.
bool RowsMatch(const RowSpan& found, const DrawnRows& d) {
  return found.top >= d.all.top - 2 && found.top <= d.thick.top + 2 && found.bottom >= d.thick.bottom - 2 &&
         found.bottom <= d.all.bottom + 2;
}

RenderedField RenderField(const std::vector<std::string>& lines, const std::string& fontFile, int pixels,
                          const std::vector<FieldRule>& rules) {
  const int pitch = pixels * 17 / 10, margin = 20;
  int width = 0;
  // TextWidth is not told the font file, so the extra half leaves room for a wider face.
  for (const std::string& l : lines) width = std::max(width, TextWidth(l, pixels) * 3 / 2);
  RenderedField f;
  f.grey = cv::Mat(margin * 2 + pitch * static_cast<int>(lines.size()), width + 2 * margin, CV_8UC1, cv::Scalar(255));
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line also alone, for its own rows; rules go into the field only.
    const int baseline = margin + pitch * static_cast<int>(i) + pixels;
    cv::Mat alone(f.grey.size(), CV_8UC1, cv::Scalar(255));
    f.truth.push_back(DrawTextInFace(alone, lines[i], margin, baseline, pixels, 0, fontFile));
    f.drawn.push_back(InkRows(alone));
    // The darker pixel wins, which keeps earlier lines and rules.
    f.grey = cv::min(f.grey, alone);
    for (const FieldRule& r : rules) {
      if (r.line != static_cast<int>(i)) continue;
      const cv::Rect& ink = f.truth.back().ink;
      // Offset 15 at 40 pixels starts the rule 6 rows below the baseline; OpenCV throws if it
      // leaves the sheet.
      f.grey(cv::Rect(ink.x - 4, baseline + pixels * r.offset / 100, ink.width + 8, r.thickness)).setTo(0);
    }
  }
  return f;
}

const std::vector<std::string>& FieldFaces() {
  static const std::vector<std::string> faces = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
      "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
  };
  return faces;
}

void BlurAndNoise(cv::Mat& grey, unsigned seed) {
  cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0.6);
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 12.0);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x) grey.at<uint8_t>(y, x) = cv::saturate_cast<uint8_t>(grey.at<uint8_t>(y, x) + noise(rng));
}

// At width 10 a row has 2 bytes, and x = 9 sets 0x40 in the second; padding bits stay 0.
std::vector<uint8_t> PackInk(const cv::Mat& grey) {
  const int stride = (grey.cols + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(stride) * grey.rows, 0);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x)
      if (grey.at<uint8_t>(y, x) < 128)
        bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

}  // namespace cardtest
