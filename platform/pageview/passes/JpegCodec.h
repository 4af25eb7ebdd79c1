// JPEG through libjpeg-turbo directly: decoded straight into BGR and
// encoded from BGR or grey, with the JFIF density as the resolution stamp.
// A page that is cut short (the decoder warns of a premature end) or
// corrupt is refused rather than shown half grey.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <string_view>

#include "pageview/passes/Resolution.h"
#include "win/types.h"

namespace pageview {

enum class JpegDecodeResult { kOk, kBroken, kUnsupported };

// kUnsupported for colour spaces this path does not convert (CMYK).
JpegDecodeResult DecodeJpeg(std::string_view bytes, cv::Mat* bgr, Resolution* resolution);

// Takes the decoded BGR rows strip by strip, for passes that lay the
// pixels out anew (a quarter turn) without a whole decoded copy.
class JpegRowSink {
 public:
  virtual ~JpegRowSink() = default;
  // The image size, before any rows; false stops the decode.
  virtual bool Begin(int width, int height) = 0;
  // `count` rows from row `first`, `step` bytes apart.
  virtual void Rows(int first, int count, const unsigned char* rows, size_t step) = 0;
};
VX_EXPORT JpegDecodeResult DecodeJpegRows(std::string_view bytes, Resolution* resolution, JpegRowSink& sink);
// One- or three-channel 8-bit images.
bool EncodeJpeg(const cv::Mat& image, int quality, const Resolution& resolution, std::string* bytes);

}  // namespace pageview
