// The page-view library's image passes, on OpenCV images. They keep no
// state (the page-turn detector aside) and run on the calling thread.
//
//   PageView_bw                          adaptive black and white, one channel
//   PageView_bzyz                        white paper, dark text, red seals kept
//   PageView_DelBackground               background removed, paper white, colours kept
//   PageView_SaturaionContrastSharpen2   saturation/contrast/sharpness levels, in place
//   PageView_AutoPage                    page-turn and rest detection on snapshots
//
// Sources may have one, three or four 8-bit channels. Results are 0 on
// success and -1 for an empty or unusable source (the result is then left
// empty).
#pragma once

#include <opencv2/core.hpp>

#include "win/types.h"

// `value` is the block size of the local threshold, made odd and kept
// within 3..101.
extern "C" VX_EXPORT int PageView_bw(const cv::Mat& src, cv::Mat& dst, int value);
// Three channels.
extern "C" VX_EXPORT int PageView_bzyz(const cv::Mat& src, cv::Mat& dst);
// Three channels.
extern "C" VX_EXPORT int PageView_DelBackground(const cv::Mat& src, cv::Mat& dst);
// Levels -3..3 each (clamped); 0 leaves that property as it is.
extern "C" VX_EXPORT int PageView_SaturaionContrastSharpen2(cv::Mat& image, int saturation, int contrast,
                                                            int sharpen);
// Non-zero once when a turned page has come to rest. `turning` is set while
// a turn is being seen; `value` gets the share of the picture that moved
// since the last snapshot. `reset` non-zero forgets the state first (the
// image may then be null).
extern "C" VX_EXPORT int PageView_AutoPage(const cv::Mat* image, BYTE* turning, float* value, int reset);
