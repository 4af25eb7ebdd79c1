// Ruling lines of tables (see RulingLines.h).
#include "RulingLines.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Runs of ink along one row or column of `length` pixels, as inclusive
// intervals in order. The morphology below is OpenCV's on binary lines: an
// element of n pixels anchored at n / 2 takes, for erosion and dilation
// alike, the window [x - n / 2, x - n / 2 + n - 1], and pixels off the image
// count for neither.
struct Interval {
  int from, to;
};
using Runs = std::vector<Interval>;

// Erosion by the window [x + lo, x + hi] (lo <= 0 <= hi).
void Erode(Runs& runs, int lo, int hi, int length) {
  size_t kept = 0;
  for (const Interval& r : runs) {
    const Interval e{r.from == 0 ? 0 : r.from - lo, r.to == length - 1 ? r.to : r.to - hi};
    if (e.from <= e.to) runs[kept++] = e;
  }
  runs.resize(kept);
}

// Dilation by the same window; runs that meet become one.
void Dilate(Runs& runs, int lo, int hi, int length) {
  size_t kept = 0;
  for (const Interval& r : runs) {
    const Interval d{std::max(0, r.from - hi), std::min(length - 1, r.to - lo)};
    if (kept > 0 && d.from <= runs[kept - 1].to + 1)
      runs[kept - 1].to = std::max(runs[kept - 1].to, d.to);
    else
      runs[kept++] = d;
  }
  runs.resize(kept);
}

// Gaps of a pixel or two bridged (closing by 3), then the runs of at least
// `minLength` (opening by minLength).
void RulesOf(Runs& runs, int minLength, int length) {
  Dilate(runs, -1, 1, length);
  Erode(runs, -1, 1, length);
  const int lo = -(minLength / 2), hi = minLength - 1 - minLength / 2;
  Erode(runs, lo, hi, length);
  Dilate(runs, lo, hi, length);
}

}  // namespace

int NextInk(const uint8_t* row, int x, int width, bool ink) {
  if (ink) {
    while (x + 8 <= width) {
      uint64_t word;
      std::memcpy(&word, row + x, 8);
      if (word != 0) break;
      x += 8;
    }
    while (x < width && row[x] == 0) ++x;
  } else {
    while (x < width && row[x] != 0) ++x;
  }
  return x;
}

LineMasks FindRulingLines(const cv::Mat& ink, int minLength) {
  CV_Assert(ink.type() == CV_8UC1);
  LineMasks m;
  m.horizontal = cv::Mat::zeros(ink.size(), CV_8UC1);
  m.vertical = cv::Mat::zeros(ink.size(), CV_8UC1);
  const int width = ink.cols, height = ink.rows;
  // Across: the runs of each row. The result keeps the ink's own value
  // where a rule lies (bridging adds no ink).
  Runs runs;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = ink.ptr<uint8_t>(y);
    runs.clear();
    for (int x = NextInk(row, 0, width, true); x < width; x = NextInk(row, x, width, true)) {
      const int to = NextInk(row, x, width, false);
      runs.push_back({x, to - 1});
      x = to;
    }
    RulesOf(runs, minLength, width);
    uint8_t* out = m.horizontal.ptr<uint8_t>(y);
    for (const Interval& r : runs) std::memcpy(out + r.from, row + r.from, static_cast<size_t>(r.to - r.from + 1));
  }
  // Down: the runs of each column, from where a row differs from the one
  // above it.
  std::vector<Runs> columns(static_cast<size_t>(width));
  std::vector<int> starts(static_cast<size_t>(width), 0);
  const std::vector<uint8_t> paper(static_cast<size_t>(width), 0);
  const uint8_t* above = paper.data();
  for (int y = 0; y <= height; ++y) {
    const uint8_t* row = y < height ? ink.ptr<uint8_t>(y) : paper.data();
    for (int x = 0; x < width; ++x) {
      if (x + 8 <= width && std::memcmp(row + x, above + x, 8) == 0) {
        x += 7;
        continue;
      }
      const bool now = row[x] != 0, before = above[x] != 0;
      if (now && !before) starts[static_cast<size_t>(x)] = y;
      if (!now && before) columns[static_cast<size_t>(x)].push_back({starts[static_cast<size_t>(x)], y - 1});
    }
    above = row;
  }
  for (int x = 0; x < width; ++x) {
    Runs& column = columns[static_cast<size_t>(x)];
    RulesOf(column, minLength, height);
    for (const Interval& r : column)
      for (int y = r.from; y <= r.to; ++y) m.vertical.at<uint8_t>(y, x) = ink.at<uint8_t>(y, x);
  }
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
