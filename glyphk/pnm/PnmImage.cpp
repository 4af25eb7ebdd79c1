/*
 * Turns a PBM or PGM file into a 0/1 ink raster and packs such a raster into bit rows. ReadPnm
 * loads the whole file, checks the magic number and lets Reader walk the text header. Plain
 * samples (P1, P2) are then taken through the same Reader, while raw ones (P4, P5) are addressed
 * by offset from the position it stopped at. A failure in the samples comes after *out has been
 * resized, so its contents count only when ReadPnm returns true.
 */
#include "PnmImage.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace glyphprobe {
namespace {

// A forward-only cursor over the file bytes. It holds a reference, so the vector must outlive it.
struct Reader {
  const std::vector<char>& data;
  size_t pos = 0;
  void SkipSpace() {
    while (pos < data.size()) {
      // A comment is skipped up to its newline, which the next pass takes as ordinary space.
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
        ++pos;
      } else {
        break;
      }
    }
  }
  // Reads one unsigned decimal and stops on the first non-digit without consuming it; *v is
  // written only on success.
  bool Number(long* v) {
    SkipSpace();
    if (pos >= data.size() || !std::isdigit(static_cast<unsigned char>(data[pos]))) return false;
    long n = 0;
    while (pos < data.size() && std::isdigit(static_cast<unsigned char>(data[pos]))) {
      n = n * 10 + (data[pos++] - '0');
      // Checked after each digit, so n never passes 10,000,009 and cannot overflow even a 32-bit
      // long.
      if (n > 1000000) return false;
    }
    *v = n;
    return true;
  }
};

}  // namespace

bool ReadPnm(const std::string& path, InkImage* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '5' || data[1] == '3') {
    *error = path + ": not a PBM or PGM file";
    return false;
  }
  const char kind = data[1];
  Reader r{data, 2};
  long w = 0, h = 0, maxval = 1;
  if (!r.Number(&w) || !r.Number(&h) || w <= 0 || h <= 0 || w > 32767 || h > 32767) {
    *error = path + ": bad size";
    return false;
  }
  const bool gray = kind == '2' || kind == '5';
  if (gray && (!r.Number(&maxval) || maxval <= 0 || maxval > 255)) {
    *error = path + ": bad maximum value (8-bit PGM only)";
    return false;
  }
  out->width = static_cast<int>(w);
  out->height = static_cast<int>(h);
  out->ink.assign(static_cast<size_t>(w) * h, 0);
  const bool binary = kind == '4' || kind == '5';
  if (binary) ++r.pos;  // the one whitespace byte after the header
  for (long y = 0; y < h; ++y) {
    for (long x = 0; x < w; ++x) {
      long v = 0;
      if (kind == '4') {
        // Raw PBM rows are padded to whole bytes: at width 9 each row takes 2, and x = 8 is the
        // top bit of the second.
        const size_t at = r.pos + static_cast<size_t>(y) * ((w + 7) / 8) + x / 8;
        if (at >= data.size()) {
          *error = path + ": file too short";
          return false;
        }
        v = (static_cast<unsigned char>(data[at]) >> (7 - x % 8)) & 1;
      } else if (kind == '5') {
        const size_t at = r.pos + static_cast<size_t>(y) * w + x;
        if (at >= data.size()) {
          *error = path + ": file too short";
          return false;
        }
        v = static_cast<unsigned char>(data[at]);
      } else if (kind == '1') {
        // P1 digits need no separator.
        r.SkipSpace();
        if (r.pos >= data.size() || (data[r.pos] != '0' && data[r.pos] != '1')) {
          *error = path + ": file too short";
          return false;
        }
        v = data[r.pos++] - '0';
      } else if (!r.Number(&v)) {
        *error = path + ": file too short";
        return false;
      }
      // With maxval 255, a sample of 127 gives 254 and is ink, while 128 gives 256 and is paper.
      const bool ink = gray ? v * 2 < maxval : v != 0;
      out->ink[static_cast<size_t>(y) * w + x] = ink ? 1 : 0;
    }
  }
  return true;
}

std::vector<uint8_t> PackBits(const InkImage& image) {
  const size_t rowBytes = (static_cast<size_t>(image.width) + 7) / 8;
  // Starting from zero leaves the padding bits clear; a width of 10 has 6 of them per row.
  std::vector<uint8_t> bits(rowBytes * image.height, 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.ink[static_cast<size_t>(y) * image.width + x])
        bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

}  // namespace glyphprobe
