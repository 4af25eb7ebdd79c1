/*
 * Turns an image a quarter by copying 64 x 64 tiles, so that row-wise reads and column-wise writes
 * both stay in a small stretch of memory. TurnQuarter sizes the destination and picks the pixel
 * type. Turn then shares bands of source rows among OpenCV's workers.
 */
#include "imaging/core/QuarterTurn.h"

#include <algorithm>
#include <opencv2/core/utility.hpp>

namespace imaging {
namespace {

constexpr int kTile = 64;

template <typename Pixel>
void Turn(const cv::Mat& src, cv::Mat& dst, bool clockwise) {
  const int w = src.cols, h = src.rows;
  // Rounded up: 130 rows make 3 bands, the last with 2 rows. Each band fills its own destination
  // columns, so workers never write the same pixel.
  const int bands = (h + kTile - 1) / kTile;
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
    for (int band = range.start; band < range.end; ++band) {
      const int y0 = band * kTile, y1 = std::min(h, y0 + kTile);
      for (int x0 = 0; x0 < w; x0 += kTile) {
        const int x1 = std::min(w, x0 + kTile);
        for (int y = y0; y < y1; ++y) {
          const Pixel* s = src.ptr<Pixel>(y);
          if (clockwise) {
            // (x, y) goes to row x, column h - 1 - y.
            const int col = h - 1 - y;
            for (int x = x0; x < x1; ++x) dst.ptr<Pixel>(x)[col] = s[x];
          } else {
            // (x, y) goes to row w - 1 - x, column y.
            for (int x = x0; x < x1; ++x) dst.ptr<Pixel>(w - 1 - x)[y] = s[x];
          }
        }
      }
    }
  });
}

}  // namespace

void TurnQuarter(const cv::Mat& src, cv::Mat& dst, bool clockwise) {
  // A shared buffer goes to cv::rotate too, since Turn would overwrite pixels still to be read.
  if (src.empty() || (src.type() != CV_8UC3 && src.type() != CV_8UC1) || src.data == dst.data) {
    cv::rotate(src, dst, clockwise ? cv::ROTATE_90_CLOCKWISE : cv::ROTATE_90_COUNTERCLOCKWISE);
    return;
  }
  dst.create(src.cols, src.rows, src.type());
  if (src.type() == CV_8UC3)
    Turn<cv::Vec3b>(src, dst, clockwise);
  else
    Turn<uchar>(src, dst, clockwise);
}

}  // namespace imaging
