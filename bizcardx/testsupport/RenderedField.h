// Rendered text fields for the text-line tests and benchmarks: lines drawn
// one under the other in a font file's face, optional rules, and each
// line's drawn rows.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "testsupport/CardRenderer.h"

namespace cardtest {

struct RowSpan {
  int top = -1;  // -1: none
  int bottom = -1;
};

// A drawn line's rows: of all its ink (grey below 128), and of its strokes
// at least three rows thick with their edge rows. Found rows may stop short
// of the thinner strokes (hairline accents, comma tails).
struct DrawnRows {
  RowSpan all;
  RowSpan thick;
};

// found lies within 2 rows of the drawn ink at both ends, or stops short of
// it only over strokes thinner than three rows.
bool RowsMatch(const RowSpan& found, const DrawnRows& drawn);

struct FieldRule {
  int line;       // drawn under this line
  int offset;     // rows below its baseline, in hundredths of the size
  int thickness;  // rows
};

struct RenderedField {
  cv::Mat grey;  // 8-bit, white paper, black ink
  std::vector<DrawnRows> drawn;
  std::vector<TruthLine> truth;
};

RenderedField RenderField(const std::vector<std::string>& lines, const std::string& fontFile, int pixels,
                          const std::vector<FieldRule>& rules = {});

// The faces fields are drawn in: sans, serif, monospaced and bold serif.
const std::vector<std::string>& FieldFaces();

// A light camera blur (3 x 3, sigma 0.6) and Gaussian noise (sigma 12 grey
// levels, from seed) on a drawn field.
void BlurAndNoise(cv::Mat& grey, unsigned seed);

// Grey below 128 as a packed 1-bit image (rows of (width + 7) / 8 bytes,
// most significant bit leftmost, set bit ink).
std::vector<uint8_t> PackInk(const cv::Mat& grey);

}  // namespace cardtest
