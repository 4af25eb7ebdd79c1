// Encoding images to files with their resolution: OpenCV encodes, and the
// resolution is then written into the encoded bytes (JFIF density, PNG pHYs,
// BMP pixels per metre, TIFF resolution tags through OpenCV itself).
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Sets the JFIF APP0 density to dots per inch; false when there is no JFIF
// segment at the start.
bool StampJpegDpi(std::vector<uint8_t>& jpeg, int dpiX, int dpiY);
// Inserts (or replaces) a pHYs chunk after IHDR; false for a broken PNG.
bool StampPngDpi(std::vector<uint8_t>& png, int dpiX, int dpiY);
// Writes biXPelsPerMeter / biYPelsPerMeter; false for a broken BMP.
bool StampBmpDpi(std::vector<uint8_t>& bmp, int dpiX, int dpiY);

// Encodes by the path's extension (jpg/jpeg, png, bmp, tif/tiff; other
// extensions as JPEG) and writes the file atomically. A resolution of 0 is
// left as the encoder writes it. jpegQuality (1..100) applies to JPEG only.
bool SaveImageFile(const cv::Mat& pixels, const std::string& path, int dpiX, int dpiY,
                   int jpegQuality = 95);

// The JPEG quality of a save's flags: 128, 256 and 512 are the low, medium and
// high photo qualities; anything else saves at the default 95.
int JpegQualityOfFlags(int flags);

}  // namespace vx
