// Pictures between the Qt pages the text fixtures draw and the OpenCV
// images the flattening takes (8-bit, 3 channels, BGR). Header only, for
// the Qt users of the spread fixtures.
#pragma once

#include <QImage>
#include <opencv2/core.hpp>

#include <cstring>

#include "SpreadFixtures.h"

namespace spreadfix {

inline cv::Mat MatOf(const QImage& image) {
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  cv::Mat out(bgr.height(), bgr.width(), CV_8UC3);
  for (int y = 0; y < bgr.height(); ++y) std::memcpy(out.ptr(y), bgr.constScanLine(y), size_t(bgr.width()) * 3);
  return out;
}

inline QImage ImageOf(const cv::Mat& mat) {
  QImage out(mat.cols, mat.rows, QImage::Format_BGR888);
  for (int y = 0; y < mat.rows; ++y) std::memcpy(out.scanLine(y), mat.ptr(y), size_t(mat.cols) * 3);
  return out;
}

// Two white pages of one size as a 12 MP camera sees them open on a desk:
// curled, their foot's corner bending away at the gutter and drawing the
// lines above it up.
inline cv::Mat CurledSpread(const QImage& left, const QImage& right) {
  Spec spec;
  spec.frame = {4000, 2800};
  spec.page = {left.width(), left.height()};
  spec.footLift = 0.07;
  spec.footWidth = 0.35;
  spec.footDrawsLinesUp = true;
  spec.pictures[0] = MatOf(left);
  spec.pictures[1] = MatOf(right);
  return Render(spec).image;
}

}  // namespace spreadfix
