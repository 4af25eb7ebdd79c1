// Picture files whose header claims another size than their data holds: a
// small good file with its frame size patched, as a hostile sender makes a
// picture that would decode to gigabytes.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

namespace bombs {

inline void PutBe16(std::string& b, size_t at, uint32_t v) {
  b[at] = static_cast<char>(v >> 8);
  b[at + 1] = static_cast<char>(v);
}
inline void PutBe32(std::string& b, size_t at, uint32_t v) {
  PutBe16(b, at, v >> 16);
  PutBe16(b, at + 2, v & 0xFFFF);
}
inline uint32_t Byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }

inline uint32_t Crc32(const std::string& data) {
  uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) {
    c ^= static_cast<uint8_t>(ch);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

}  // namespace bombs

// The JPEG with its frame header saying width x height; empty when it has
// no frame header.
inline std::string JpegClaiming(std::string jpeg, uint16_t width, uint16_t height) {
  size_t at = 2;
  while (at + 9 < jpeg.size() && bombs::Byte(jpeg, at) == 0xFF) {
    const uint32_t marker = bombs::Byte(jpeg, at + 1);
    const size_t length = bombs::Byte(jpeg, at + 2) << 8 | bombs::Byte(jpeg, at + 3);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      bombs::PutBe16(jpeg, at + 5, height);
      bombs::PutBe16(jpeg, at + 7, width);
      return jpeg;
    }
    at += 2 + length;
  }
  return {};
}

// The PNG with its IHDR saying width x height (and a CRC that matches).
inline std::string PngClaiming(std::string png, uint32_t width, uint32_t height) {
  if (png.size() < 33 || png.compare(12, 4, "IHDR") != 0) return {};
  bombs::PutBe32(png, 16, width);
  bombs::PutBe32(png, 20, height);
  bombs::PutBe32(png, 29, bombs::Crc32(png.substr(12, 17)));
  return png;
}

// The TIFF with its first directory's width and length tags saying width x
// height (each tag keeps its type: a SHORT takes the low 16 bits).
inline std::string TiffClaiming(std::string tiff, uint32_t width, uint32_t height) {
  if (tiff.size() < 8) return {};
  const bool le = tiff[0] == 'I';
  auto u16 = [&](size_t o) {
    return le ? bombs::Byte(tiff, o) | bombs::Byte(tiff, o + 1) << 8 : bombs::Byte(tiff, o) << 8 | bombs::Byte(tiff, o + 1);
  };
  auto u32 = [&](size_t o) { return le ? u16(o) | u16(o + 2) << 16 : u16(o) << 16 | u16(o + 2); };
  auto put = [&](size_t o, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      tiff[o + static_cast<size_t>(le ? i : bytes - 1 - i)] = static_cast<char>(v >> (8 * i));
  };
  const size_t ifd = u32(4);
  if (ifd + 2 > tiff.size()) return {};
  const size_t count = u16(ifd);
  int patched = 0;
  for (size_t i = 0; i < count && ifd + 2 + i * 12 + 12 <= tiff.size(); ++i) {
    const size_t e = ifd + 2 + i * 12;
    const uint32_t tag = u16(e), type = u16(e + 2);
    if (tag != 256 && tag != 257) continue;
    put(e + 8, tag == 256 ? width : height, type == 3 ? 2 : 4);
    ++patched;
  }
  return patched == 2 ? tiff : std::string();
}

}  // namespace testsupport
