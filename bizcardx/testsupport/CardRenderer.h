// Rendered business cards for the engine's tests and benchmarks: FreeType
// text on a light card lying on a darker desk, optionally skewed, turned by
// quarter turns, ruled, or with one light-on-dark line.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace cardtest {

struct CardScene {
  int imageWidth = 1600;
  int imageHeight = 1200;
  // Card size as a share of the image (the desk shows around it).
  double cardShare = 0.86;
  std::vector<std::string> lines = {"Jane Doe", "Sales Manager", "Tel 555 0100 2200",
                                    "Example Trading Ltd"};
  // Text height in image pixels; 0 picks one from the card height.
  int textPixels = 0;
  // Positive: text descends to the right.
  double skewDegrees = 0.0;
  int quarterTurns = 0;  // clockwise
  bool rules = false;    // a long horizontal rule under the first line, a vertical one at the left
  bool invertLast = false;
  int desk = 70;
  int paper = 235;
  int ink = 25;
};

// 8-bit grey, top row first, no padding.
cv::Mat RenderCard(const CardScene& scene);

// Text drawn into a grey image at (x, baseline y) in the given pixel height.
void DrawText(cv::Mat& grey, const std::string& text, int x, int baseline, int pixels, int value);

// Width in pixels the text would take.
int TextWidth(const std::string& text, int pixels);

}  // namespace cardtest
