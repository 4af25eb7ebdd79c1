/*
 * Converts 8-bit images between the channel counts the passes work on. A source already in the
 * wanted form comes back sharing its pixels, so writing to the result changes the source; on false
 * the output is left untouched.
 */
#include "pageview/passes/Grey.h"

#include <opencv2/imgproc.hpp>

namespace pageview {

bool ToGrey(const cv::Mat& src, cv::Mat* grey) {
  if (src.empty() || src.depth() != CV_8U) return false;
  switch (src.channels()) {
    case 1: *grey = src; return true;
    case 3: cv::cvtColor(src, *grey, cv::COLOR_BGR2GRAY); return true;
    case 4: cv::cvtColor(src, *grey, cv::COLOR_BGRA2GRAY); return true;
    default: return false;
  }
}

bool ToBgr(const cv::Mat& src, cv::Mat* bgr) {
  if (src.empty() || src.depth() != CV_8U) return false;
  switch (src.channels()) {
    case 1: cv::cvtColor(src, *bgr, cv::COLOR_GRAY2BGR); return true;
    case 3: *bgr = src; return true;
    case 4: cv::cvtColor(src, *bgr, cv::COLOR_BGRA2BGR); return true;
    default: return false;
  }
}

}  // namespace pageview
