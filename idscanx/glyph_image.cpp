/*
 * Parses a PBM file held wholly in memory. Token reads the two header numbers, then ReadPbm
 * unpacks the raster to one byte per pixel. The output is resized before the raster is checked, so
 * it is meaningful only when ReadPbm returns true.
 */
#include "glyph_image.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace idscanx {
namespace {

bool Token(const std::string& s, size_t& pos, long& value) {
  for (;;) {
    while (pos < s.size() && std::isspace(static_cast<unsigned char>(s[pos]))) ++pos;
    if (pos < s.size() && s[pos] == '#') {
      while (pos < s.size() && s[pos] != '\n') ++pos;
      continue;
    }
    break;
  }
  size_t start = pos;
  value = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    value = value * 10 + (s[pos++] - '0');
    // Checked after each digit, so a long digit string cannot overflow value.
    if (value > 1000000) return false;
  }
  return pos > start;
}

}  // namespace

bool ReadPbm(const std::string& path, GlyphImage& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (s.size() < 2 || s[0] != 'P' || (s[1] != '1' && s[1] != '4')) return false;
  size_t pos = 2;
  long w = 0, h = 0;
  if (!Token(s, pos, w) || !Token(s, pos, h) || w < 1 || h < 1 || w * h > 16 * 1024 * 1024)
    return false;
  out.width = int(w);
  out.height = int(h);
  out.pixels.assign(size_t(w * h), 0);
  if (s[1] == '1') {
    // Digits may touch or be separated; other characters are skipped.
    for (long i = 0; i < w * h; ++i) {
      while (pos < s.size() && s[pos] != '0' && s[pos] != '1') ++pos;
      if (pos >= s.size()) return false;
      out.pixels[size_t(i)] = s[pos++] == '1';
    }
    return true;
  }
  ++pos;  // the single whitespace before the raster
  const long rowBytes = (w + 7) / 8;
  // Rows are padded to whole bytes, so width 10 takes 2. A file ending right after the height
  // leaves pos one past the size; the difference then becomes -1 and is rejected.
  if (long(s.size() - pos) < rowBytes * h) return false;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x)
      out.pixels[size_t(y * w + x)] =
          (static_cast<unsigned char>(s[pos + size_t(y * rowBytes + x / 8)]) >> (7 - x % 8)) & 1;
  return true;
}

}  // namespace idscanx
