// Page files as the passes and the views read and write them: decoded in
// colour with the orientation tag ignored (so that a pass and a view see the
// same pixels), encoded by the path's extension, written atomically, with
// the file's resolution stamp carried across (OpenCV neither reads nor
// writes one, and the OCR side relies on it).
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <string_view>

#include "pageview/passes/Resolution.h"
#include "win/types.h"

namespace pageview {

struct LoadedImage {
  cv::Mat image;  // 8-bit, three channels; empty when the file is no readable image
  Resolution resolution;
};

// Reads the whole file; empty on failure. Paths are UTF-8 of any length.
VX_EXPORT std::string ReadFileBytes(const std::string& path);
// The resolution stamp of an encoded JPEG, PNG, BMP or TIFF.
VX_EXPORT Resolution ReadResolution(std::string_view bytes);
// Decodes in colour; a truncated JPEG counts as unreadable.
VX_EXPORT LoadedImage DecodeImage(std::string_view bytes);
VX_EXPORT LoadedImage LoadImageFile(const std::string& path);

// Encodes by the extension of `path` (".jpg", ".png", ".bmp", ".tif", ...)
// and stamps the resolution; false for an empty image or an unknown format.
VX_EXPORT bool EncodeImage(const std::string& path, const cv::Mat& image, const Resolution& resolution,
                           std::string* bytes);
// Encodes and replaces the file atomically; false (file untouched) on any failure.
VX_EXPORT bool SaveImageFile(const std::string& path, const cv::Mat& image, const Resolution& resolution);

}  // namespace pageview
