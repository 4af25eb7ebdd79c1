// Ruling lines of tables (see RulingLines.h).
#include "RulingLines.h"

#include <opencv2/imgproc.hpp>
#include <vector>

namespace rules {

cv::Mat Unpack(const uint8_t* bits, int width, int height) {
  return Unpack(bits, width, height, cv::Rect(0, 0, width, height));
}

cv::Mat Unpack(const uint8_t* bits, int width, int height, const cv::Rect& region) {
  const cv::Rect r = region & cv::Rect(0, 0, width, height);
  cv::Mat ink(r.height, r.width, CV_8UC1);
  const int stride = (width + 7) / 8;
  for (int y = 0; y < r.height; ++y) {
    const uint8_t* src = bits + static_cast<size_t>(y + r.y) * stride;
    uint8_t* dst = ink.ptr<uint8_t>(y);
    for (int x = 0; x < r.width; ++x) {
      const int px = x + r.x;
      dst[x] = ((src[px >> 3] >> (7 - (px & 7))) & 1) ? 255 : 0;
    }
  }
  return ink;
}

cv::Mat UnpackHalf(const uint8_t* bits, int width, int height) {
  const int stride = (width + 7) / 8;
  const int w = (width + 1) / 2, h = (height + 1) / 2;
  cv::Mat ink(h, w, CV_8UC1);
  std::vector<uint8_t> row(stride);
  const uint8_t tail = width % 8 ? static_cast<uint8_t>(0xFF << (8 - width % 8)) : 0xFF;
  for (int y = 0; y < h; ++y) {
    const uint8_t* a = bits + static_cast<size_t>(2 * y) * stride;
    const uint8_t* b = 2 * y + 1 < height ? a + stride : a;
    for (int i = 0; i < stride; ++i) row[i] = a[i] | b[i];
    row[stride - 1] &= tail;
    uint8_t* dst = ink.ptr<uint8_t>(y);
    for (int i = 0; i < stride; ++i) {
      const uint8_t v = row[i];
      for (int k = 0; k < 4; ++k) {
        const int x = i * 4 + k;
        if (x < w) dst[x] = ((v >> (6 - 2 * k)) & 3) ? 255 : 0;
      }
    }
  }
  return ink;
}

void Pack(const cv::Mat& ink, uint8_t* bits) {
  const int stride = (ink.cols + 7) / 8;
  for (int y = 0; y < ink.rows; ++y) {
    const uint8_t* src = ink.ptr<uint8_t>(y);
    uint8_t* dst = bits + static_cast<size_t>(y) * stride;
    for (int b = 0; b < stride; ++b) {
      uint8_t v = 0;
      for (int k = 0; k < 8; ++k) {
        const int x = b * 8 + k;
        if (x < ink.cols && src[x]) v |= static_cast<uint8_t>(0x80 >> k);
      }
      dst[b] = v;
    }
  }
}

LineMasks FindRulingLines(const cv::Mat& ink, int minLength) {
  LineMasks m;
  const cv::Mat across = cv::getStructuringElement(cv::MORPH_RECT, {minLength, 1});
  const cv::Mat down = cv::getStructuringElement(cv::MORPH_RECT, {1, minLength});
  cv::Mat bridged;
  cv::morphologyEx(ink, bridged, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {3, 1}));
  cv::morphologyEx(bridged, m.horizontal, cv::MORPH_OPEN, across);
  cv::morphologyEx(ink, bridged, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {1, 3}));
  cv::morphologyEx(bridged, m.vertical, cv::MORPH_OPEN, down);
  // Bridging must not add ink that was not there.
  cv::bitwise_and(m.horizontal, ink, m.horizontal);
  cv::bitwise_and(m.vertical, ink, m.vertical);
  return m;
}

std::vector<Band> RuleBands(const cv::Mat& mask, bool columns, int minInk, int join) {
  cv::Mat sums;
  cv::reduce(mask, sums, columns ? 0 : 1, cv::REDUCE_SUM, CV_32S);
  const int n = columns ? mask.cols : mask.rows;
  std::vector<Band> bands;
  for (int i = 0; i < n; ++i) {
    const int s = (columns ? sums.at<int>(0, i) : sums.at<int>(i, 0)) / 255;
    if (s < minInk) continue;
    if (!bands.empty() && i - bands.back().to <= join)
      bands.back().to = i;
    else
      bands.push_back({i, i});
  }
  return bands;
}

}  // namespace rules
