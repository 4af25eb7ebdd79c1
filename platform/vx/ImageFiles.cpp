/*
 * Encodes a matrix in memory, patches the resolution into the encoded bytes and writes the file in
 * one atomic step. SaveImageFile picks the encoder by extension and then the matching stamp
 * function, except for TIFF, whose encoder takes the resolution as parameters. A stamp function
 * returns false for bytes whose header it does not recognise, and the save then fails before
 * anything is written.
 */
#include "vx/ImageFiles.h"

#include <opencv2/imgcodecs.hpp>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "win/atomicfile.h"

namespace vx {
namespace {

void PutBe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
// An inch is 0.0254 m, so 300 dpi gives 11811.02, rounded to 11811.
uint32_t PixelsPerMetre(int dpi) { return static_cast<uint32_t>(std::lround(dpi / 0.0254)); }

std::string LowerExtension(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/a.b/c" has no extension, while "/a.b/c.PNG"
  // gives "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

bool StampJpegDpi(std::vector<uint8_t>& jpeg, int dpiX, int dpiY) {
  // SOI, then APP0 "JFIF\0" version(2) units(1) Xdensity(2) Ydensity(2).
  if (jpeg.size() < 20 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF ||
      jpeg[3] != 0xE0 || std::memcmp(&jpeg[6], "JFIF\0", 5) != 0)
    return false;
  jpeg[13] = 1;  // dots per inch
  // The density fields hold 16 bits, so larger values are capped rather than wrapped.
  PutBe16(&jpeg[14], static_cast<uint32_t>(std::clamp(dpiX, 1, 65535)));
  PutBe16(&jpeg[16], static_cast<uint32_t>(std::clamp(dpiY, 1, 65535)));
  return true;
}

bool StampPngDpi(std::vector<uint8_t>& png, int dpiX, int dpiY) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes are the 8-byte signature and the IHDR chunk: length 4, type 4, data 13, CRC 4.
  if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(&png[12], "IHDR", 4) != 0)
    return false;
  // Drop an existing pHYs chunk, then insert ours after IHDR.
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = GetBe32(&png[pos]);
    // Compared by subtraction, so a huge length cannot overflow a sum; the loop condition keeps
    // the right side from going below zero.
    if (length > png.size() - pos - 12) return false;
    if (std::memcmp(&png[pos + 4], "pHYs", 4) == 0) {
      png.erase(png.begin() + static_cast<long>(pos), png.begin() + static_cast<long>(pos + 12 + length));
      // pos stays put, because the erase has moved the next chunk to it.
      continue;
    }
    if (std::memcmp(&png[pos + 4], "IEND", 4) == 0) break;
    pos += 12 + length;
  }
  uint8_t chunk[21];
  // Nine data bytes: two 4-byte densities and the unit.
  PutBe32(chunk, 9);
  std::memcpy(chunk + 4, "pHYs", 4);
  PutBe32(chunk + 8, PixelsPerMetre(dpiX));
  PutBe32(chunk + 12, PixelsPerMetre(dpiY));
  chunk[16] = 1;  // metre
  // The CRC covers type and data but not the length field: 4 + 9 = 13 bytes.
  PutBe32(chunk + 17, static_cast<uint32_t>(crc32(0, chunk + 4, 13)));
  // With the usual 13 data bytes this is 8 + 12 + 13 = 33, the end of IHDR.
  const size_t afterIhdr = 8 + 12 + GetBe32(&png[8]);
  if (afterIhdr > png.size()) return false;
  png.insert(png.begin() + static_cast<long>(afterIhdr), chunk, chunk + sizeof chunk);
  return true;
}

bool StampBmpDpi(std::vector<uint8_t>& bmp, int dpiX, int dpiY) {
  // 54 bytes are the 14-byte file header and the 40-byte info header, which holds both fields
  // written below.
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return false;
  PutLe32(&bmp[38], PixelsPerMetre(dpiX));
  PutLe32(&bmp[42], PixelsPerMetre(dpiY));
  return true;
}

int JpegQualityOfFlags(int flags) {
  switch (flags) {
    case 128: return 60;
    case 256: return 80;
    case 512: return 95;
    default: return 95;
  }
}

bool SaveImageFile(const cv::Mat& pixels, const std::string& path, int dpiX, int dpiY,
                   int jpegQuality) {
  if (pixels.empty() || path.empty()) return false;
  const std::string ext = LowerExtension(path);
  // Both values must be positive; if either is not, neither is stamped.
  const bool stamp = dpiX > 0 && dpiY > 0;
  std::vector<uint8_t> bytes;
  bool stamped = true;
  if (ext == "png") {
    if (!cv::imencode(".png", pixels, bytes)) return false;
    if (stamp) stamped = StampPngDpi(bytes, dpiX, dpiY);
  } else if (ext == "bmp") {
    if (!cv::imencode(".bmp", pixels, bytes)) return false;
    if (stamp) stamped = StampBmpDpi(bytes, dpiX, dpiY);
  } else if (ext == "tif" || ext == "tiff") {
    std::vector<int> params;
    if (stamp)
      params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, dpiX, cv::IMWRITE_TIFF_YDPI, dpiY};
    if (!cv::imencode(".tiff", pixels, bytes, params)) return false;
  } else {
    if (!cv::imencode(".jpg", pixels, bytes, {cv::IMWRITE_JPEG_QUALITY, std::clamp(jpegQuality, 1, 100)})) return false;
    if (stamp) stamped = StampJpegDpi(bytes, dpiX, dpiY);
  }
  if (!stamped) return false;
  return win::WriteFileAtomically(path, bytes.data(), bytes.size()).ok;
}

}  // namespace vx
