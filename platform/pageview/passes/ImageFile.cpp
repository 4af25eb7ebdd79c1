/*
 * Turns encoded page files into images with a resolution, and back. Loading recognises the format
 * by its leading bytes: JPEG goes to DecodeJpeg first, while other formats and unsupported JPEG
 * colour spaces go to OpenCV, with the resolution parsed from the header here. Saving chooses the
 * format by the path's extension, encodes in memory, patches the resolution into PNG and BMP
 * bytes, and only then writes the file. The byte helpers do no bounds checks, so their callers
 * must test the length first.
 */
#include "pageview/passes/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pageview/passes/JpegCodec.h"
#include "win/atomicfile.h"
#include "win/imagelimits.h"

namespace pageview {
namespace {

// The length of an inch in metres: pixels per metre times this gives pixels per inch, so 11811
// becomes 299.9994.
constexpr double kInchPerMetre = 0.0254;
// OpenCV's default, which the pages were always written with.
constexpr int kJpegQuality = 95;

// The casts through uint8_t matter where char is signed: a byte such as 0xFF would otherwise
// extend its sign into the upper bits.
uint16_t Be16(std::string_view b, size_t o) {
  return static_cast<uint16_t>((static_cast<uint8_t>(b[o]) << 8) | static_cast<uint8_t>(b[o + 1]));
}
uint32_t Be32(std::string_view b, size_t o) {
  return (static_cast<uint32_t>(Be16(b, o)) << 16) | Be16(b, o + 2);
}
uint16_t Le16(std::string_view b, size_t o) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[o]) | (static_cast<uint8_t>(b[o + 1]) << 8));
}
uint32_t Le32(std::string_view b, size_t o) {
  return Le16(b, o) | (static_cast<uint32_t>(Le16(b, o + 2)) << 16);
}
void PutBe16(std::string& b, size_t o, uint16_t v) {
  b[o] = static_cast<char>(v >> 8);
  b[o + 1] = static_cast<char>(v & 0xFF);
}
void PutBe32(std::string& b, size_t o, uint32_t v) {
  PutBe16(b, o, static_cast<uint16_t>(v >> 16));
  PutBe16(b, o + 2, static_cast<uint16_t>(v & 0xFFFF));
}
void PutLe32(std::string& b, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[o + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool IsJpeg(std::string_view b) { return b.size() >= 4 && Be16(b, 0) == 0xFFD8; }
bool IsPng(std::string_view b) { return b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8); }
// Demanding 54 bytes here lets the BMP readers use their fixed header offsets without further
// checks.
bool IsBmp(std::string_view b) { return b.size() >= 54 && b[0] == 'B' && b[1] == 'M'; }
// Both byte orders are accepted; the 8 bytes cover the directory offset at 4.
bool IsTiff(std::string_view b) {
  return b.size() >= 8 && (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4));
}

// Walks the marker segments up to the first scan. Returns the offset of the
// scan's entropy data, or npos for a broken header; `jfif` gets the APP0
// segment's offset when there is one.
size_t JpegScanOffset(std::string_view b, size_t* jfif) {
  // Skips the two-byte start marker.
  size_t o = 2;
  while (o + 4 <= b.size()) {
    if (static_cast<uint8_t>(b[o]) != 0xFF) return std::string_view::npos;
    const uint8_t marker = static_cast<uint8_t>(b[o + 1]);
    if (marker == 0xFF) {  // fill byte
      ++o;
      continue;
    }
    // The length counts its own two bytes but not the marker, hence the 2 + len steps and the
    // refusal of values below 2.
    const size_t len = Be16(b, o + 2);
    if (len < 2 || o + 2 + len > b.size()) return std::string_view::npos;
    // Only the first JFIF segment counts. A length of 14 or more guarantees the bytes up to offset
    // 15 that JpegResolution reads.
    if (marker == 0xE0 && jfif && *jfif == std::string_view::npos && len >= 14 &&
        b.substr(o + 4, 5) == std::string_view("JFIF\0", 5))
      *jfif = o;
    if (marker == 0xDA) return o + 2 + len;
    o += 2 + len;
  }
  return std::string_view::npos;
}

// A JPEG is complete when its end marker follows the first scan (byte
// stuffing keeps FF D9 out of the entropy data).
bool JpegComplete(std::string_view b) {
  // Searching from the scan onwards keeps the end marker of a thumbnail embedded in the metadata
  // from counting.
  const size_t scan = JpegScanOffset(b, nullptr);
  if (scan == std::string_view::npos) return false;
  return b.find(std::string_view("\xFF\xD9", 2), scan) != std::string_view::npos;
}

Resolution JpegResolution(std::string_view b) {
  size_t jfif = std::string_view::npos;
  // The return value is not needed: a JFIF segment found before a broken one is still used.
  JpegScanOffset(b, &jfif);
  if (jfif == std::string_view::npos) return {};
  const uint8_t units = static_cast<uint8_t>(b[jfif + 11]);
  const double x = Be16(b, jfif + 12), y = Be16(b, jfif + 14);
  if (units == 1) return {x, y};
  // Dots per centimetre: 118 becomes 299.72 per inch. Any unit other than 1 or 2 yields no
  // resolution.
  if (units == 2) return {x * 2.54, y * 2.54};
  return {};
}

Resolution PngResolution(std::string_view b) {
  size_t o = 8;
  while (o + 12 <= b.size()) {
    const uint32_t len = Be32(b, o);
    // Compared by subtraction, so a huge claimed length cannot overflow; the loop condition keeps
    // the right side from going below zero. The 12 bytes are length, type and checksum.
    if (len > b.size() - o - 12) return {};
    const std::string_view type = b.substr(o + 4, 4);
    if (type == "pHYs" && len == 9 && b[o + 16] == 1)
      return {Be32(b, o + 8) * kInchPerMetre, Be32(b, o + 12) * kInchPerMetre};
    // pHYs must precede the image data, so the search can stop here.
    if (type == "IDAT" || type == "IEND") return {};
    o += 12 + len;
  }
  return {};
}

// The CRC-32 that PNG uses, computed bytewise from a table built on first use.
uint32_t Crc32(std::string_view data) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) c = table[(c ^ static_cast<uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void StampPng(std::string& b, const Resolution& r) {
  // OpenCV writes IHDR first and no pHYs: the stamp goes right after IHDR.
  if (b.size() < 33) return;
  // 4 bytes of length, 4 of type, 9 of data and 4 of checksum. The insertion point 33 is the
  // 8-byte signature plus the 25 bytes of IHDR.
  std::string chunk(21, '\0');
  PutBe32(chunk, 0, 9);
  chunk.replace(4, 4, "pHYs");
  // Rounded to whole pixels per metre: 300 per inch gives 11811.
  PutBe32(chunk, 8, static_cast<uint32_t>(r.x / kInchPerMetre + 0.5));
  PutBe32(chunk, 12, static_cast<uint32_t>(r.y / kInchPerMetre + 0.5));
  chunk[16] = 1;  // per metre
  // The checksum covers type and data (4 + 9 bytes) but not the length, and must follow the writes
  // above.
  PutBe32(chunk, 17, Crc32(std::string_view(chunk).substr(4, 13)));
  b.insert(33, chunk);
}

Resolution BmpResolution(std::string_view b) {
  const auto x = static_cast<int32_t>(Le32(b, 38)), y = static_cast<int32_t>(Le32(b, 42));
  // The fields are signed; zero or negative values count as no resolution.
  if (x <= 0 || y <= 0) return {};
  return {x * kInchPerMetre, y * kInchPerMetre};
}

// Overwrites the two header fields in place, so the length and the pixel offset stay valid.
void StampBmp(std::string& b, const Resolution& r) {
  if (b.size() < 54) return;
  PutLe32(b, 38, static_cast<uint32_t>(r.x / kInchPerMetre + 0.5));
  PutLe32(b, 42, static_cast<uint32_t>(r.y / kInchPerMetre + 0.5));
}

// The first image directory's XResolution, YResolution and ResolutionUnit.
Resolution TiffResolution(std::string_view b) {
  const bool le = b[0] == 'I';
  auto u16 = [&](size_t o) { return le ? Le16(b, o) : Be16(b, o); };
  auto u32 = [&](size_t o) { return le ? Le32(b, o) : Be32(b, o); };
  const size_t ifd = u32(4);
  if (ifd + 2 > b.size()) return {};
  const size_t count = u16(ifd);
  if (ifd + 2 + count * 12 > b.size()) return {};
  double x = 0, y = 0;
  // Inches are the TIFF default when the unit tag is absent.
  int unit = 2;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = ifd + 2 + i * 12;
    const uint16_t tag = u16(e), type = u16(e + 2);
    if ((tag == 282 || tag == 283) && type == 5) {
      // A rational does not fit into the entry, which holds an offset to numerator and denominator
      // instead: 3000000 / 10000 gives 300.
      const size_t at = u32(e + 8);
      if (at + 8 > b.size()) return {};
      const uint32_t num = u32(at), den = u32(at + 4);
      if (den == 0) return {};
      (tag == 282 ? x : y) = static_cast<double>(num) / den;
    } else if (tag == 296 && type == 3) {
      // A short sits in the first two bytes of the value field in either byte order.
      unit = u16(e + 8);
    }
  }
  if (unit == 3) return {x * 2.54, y * 2.54};
  if (unit == 2) return {x, y};
  return {};
}

// The picture size a PNG, BMP or TIFF header claims; false when the header
// says none (the decoder then has the last word).
bool DeclaredSize(std::string_view b, int64_t* width, int64_t* height) {
  if (IsPng(b) && b.size() >= 24) {
    *width = Be32(b, 16);
    *height = Be32(b, 20);
    return true;
  }
  if (IsBmp(b)) {
    *width = static_cast<int32_t>(Le32(b, 18));
    // A negative height marks rows stored top down. The 64-bit type lets even the smallest 32-bit
    // value be negated.
    const int64_t h = static_cast<int32_t>(Le32(b, 22));
    *height = h < 0 ? -h : h;
    return true;
  }
  if (IsTiff(b)) {
    const bool le = b[0] == 'I';
    auto u16 = [&](size_t o) { return le ? Le16(b, o) : Be16(b, o); };
    auto u32 = [&](size_t o) { return le ? Le32(b, o) : Be32(b, o); };
    const size_t ifd = u32(4);
    // Subtracting keeps an offset near the 32-bit limit from wrapping the sum; the entry count is
    // checked the same way below.
    if (ifd > b.size() || b.size() - ifd < 2) return false;
    const size_t count = u16(ifd);
    if ((b.size() - ifd - 2) / 12 < count) return false;
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t e = ifd + 2 + i * 12;
      const uint16_t tag = u16(e), type = u16(e + 2);
      // Width and height may be stored as short (3) or long (4), which decides how many bytes are
      // read.
      if ((tag != 256 && tag != 257) || (type != 3 && type != 4)) continue;
      (tag == 256 ? *width : *height) = type == 3 ? u16(e + 8) : u32(e + 8);
      ++found;
    }
    return found == 2;
  }
  return false;
}

std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a directory: "/a.b/page" has no extension, while
  // "/a/Page.JPG" gives ".jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  // Opened at the end so that tellg gives the size; the seek back must precede the read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  // A short read gives an empty result, not a partly filled buffer.
  if (!in.read(bytes.data(), size)) return {};
  return bytes;
}

Resolution ReadResolution(std::string_view b) {
  if (IsJpeg(b)) return JpegResolution(b);
  if (IsPng(b)) return PngResolution(b);
  if (IsBmp(b)) return BmpResolution(b);
  if (IsTiff(b)) return TiffResolution(b);
  return {};
}

LoadedImage DecodeImage(std::string_view bytes) {
  LoadedImage out;
  if (bytes.empty()) return out;
  if (IsJpeg(bytes)) {
    switch (DecodeJpeg(bytes, &out.image, &out.resolution)) {
      case JpegDecodeResult::kOk: return out;
      // A broken JPEG is final: it is not retried with OpenCV.
      case JpegDecodeResult::kBroken: return {};
      case JpegDecodeResult::kUnsupported:
        // DecodeJpeg returned before reading the scan, so truncation is checked here. It had
        // already applied the size limit.
        if (!JpegComplete(bytes)) return {};
        break;
    }
  }
  // A header that claims a picture past the limit is refused before the
  // decoder allocates it.
  int64_t width = 0, height = 0;
  if (DeclaredSize(bytes, &width, &height) && !win::DecodedSizeAllowed(width, height)) return {};
  // Wraps the caller's bytes without copying; they are only read.
  const cv::Mat buf(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
  try {
    out.image = cv::imdecode(buf, cv::IMREAD_COLOR | cv::IMREAD_IGNORE_ORIENTATION);
  } catch (const cv::Exception&) {
    out.image.release();
  }
  if (!out.image.empty()) out.resolution = ReadResolution(bytes);
  return out;
}

LoadedImage LoadImageFile(const std::string& path) { return DecodeImage(ReadFileBytes(path)); }

bool EncodeImage(const std::string& path, const cv::Mat& image, const Resolution& resolution,
                 std::string* bytes) {
  // On every false return the caller's bytes keep their old content, since they are assigned only
  // after encoding succeeds.
  if (image.empty() || image.depth() != CV_8U) return false;
  std::string ext = LowerExtension(path);
  if (ext == ".jpeg" || ext == ".jpe" || ext == ".jfif") ext = ".jpg";
  if (ext == ".tiff") ext = ".tif";
  if (ext == ".jpg") {
    // Pages are JPEG nearly always: the direct path is the quick one.
    if (image.channels() == 4) {
      // EncodeJpeg takes one or three channels, so alpha is dropped.
      cv::Mat bgr;
      cv::cvtColor(image, bgr, cv::COLOR_BGRA2BGR);
      return EncodeJpeg(bgr, kJpegQuality, resolution, bytes);
    }
    return EncodeJpeg(image, kJpegQuality, resolution, bytes);
  }
  std::vector<int> params;
  // TIFF gets its resolution through the encoder, in whole dots per inch (unit 2); PNG and BMP are
  // stamped afterwards.
  if (ext == ".tif" && resolution.valid())
    params = {cv::IMWRITE_TIFF_RESUNIT, 2, cv::IMWRITE_TIFF_XDPI, static_cast<int>(resolution.x + 0.5),
              cv::IMWRITE_TIFF_YDPI, static_cast<int>(resolution.y + 0.5)};
  std::vector<uchar> buf;
  try {
    // imencode throws for an extension it does not know, which the catch turns into false.
    if (ext.empty() || !cv::imencode(ext, image, buf, params)) return false;
  } catch (const cv::Exception&) {
    return false;
  }
  bytes->assign(reinterpret_cast<const char*>(buf.data()), buf.size());
  if (resolution.valid()) {
    if (IsPng(*bytes)) StampPng(*bytes, resolution);
    else if (IsBmp(*bytes)) StampBmp(*bytes, resolution);
  }
  return true;
}

bool SaveImageFile(const std::string& path, const cv::Mat& image, const Resolution& resolution) {
  std::string bytes;
  // Encoding finishes before the path is touched, so a failed encode leaves an existing file as it
  // was.
  if (!EncodeImage(path, image, resolution, &bytes)) return false;
  return win::WriteFileAtomically(path, bytes).ok;
}

}  // namespace pageview
