// Watermark rendering: the text (or the current time) in the style's font
// size, colour, angle and transparency, as a patch centred on the page,
// drawn live over the view and burnt into the image on request.
#pragma once

#include <QImage>
#include <QPoint>
#include <opencv2/core.hpp>
#include <string>

#include "win/types.h"

namespace pageview {

struct WatermarkStyle {
  int type = 0;  // 0 none, 1 text, 2 time
  int size = 0;  // 0..200; in thousandths of the page width
  COLORREF colour = 0x0000FF;
  float angle = 0;  // degrees, counter-clockwise
  int alpha = 0;    // 0 opaque .. 255 invisible
  std::string text;
};

struct WatermarkPatch {
  QImage image;  // premultiplied ARGB; null when nothing is drawn
  QPoint origin;  // top-left corner on the page
};

// The patch for a page of `pageSize`; `now` is the text of type 2.
WatermarkPatch RenderWatermark(const WatermarkStyle& style, const cv::Size& pageSize, const QString& now);
// Blends the patch into a BGR page.
void BurnWatermark(const WatermarkPatch& patch, cv::Mat& bgr);

}  // namespace pageview
