/*
 * Builds a GIF in a byte array: header, one 256-entry colour table, the loop extension, then for
 * each frame a delay block, an image descriptor and LZW data. Pixels become palette indices by a
 * nearest-colour search whose results are cached across frames. The LZW coder hands codes of
 * growing width to a bit packer, which cuts the stream into length-prefixed blocks. An empty frame
 * list, or a palette that is empty or holds more than 256 colours, gives an empty array.
 */
#include "GifWriter.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace skins {
namespace {

void Put16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Variable-width LZW codes packed least significant bit first, in sub-blocks
// of up to 255 bytes.
class BitPacker {
 public:
  explicit BitPacker(QByteArray& out) : out_(out) {}
  void Write(int code, int width) {
    // Fewer than 8 bits wait here before a write and a code has at most 12, so 32 bits suffice.
    // After 256 in 9 bits one set bit is left over; 5 in 9 bits then gives 5 << 1 | 1 = 11 as the
    // next byte.
    acc_ |= static_cast<uint32_t>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      Byte(static_cast<uint8_t>(acc_ & 0xFF));
      acc_ >>= 8;
      bits_ -= 8;
    }
  }
  void Finish() {
    if (bits_ > 0) Byte(static_cast<uint8_t>(acc_ & 0xFF));
    Flush();
    out_.append('\0');
  }

 private:
  void Byte(uint8_t b) {
    block_.push_back(b);
    // The length prefix is a single byte, so a block is closed at 255.
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    if (block_.empty()) return;
    out_.append(static_cast<char>(block_.size()));
    out_.append(reinterpret_cast<const char*>(block_.data()), static_cast<int>(block_.size()));
    block_.clear();
  }
  QByteArray& out_;
  std::vector<uint8_t> block_;
  uint32_t acc_ = 0;
  int bits_ = 0;
};

// Pixels 7, 7, 7 give the codes clear, 7, 258, end: the pair 7-7 becomes entry 258 once the first
// 7 is written, and that entry then covers the other two.
void EncodeLzw(const std::vector<uint8_t>& indices, QByteArray& out) {
  constexpr int kMinCodeSize = 8;
  constexpr int kClear = 1 << kMinCodeSize;
  constexpr int kEnd = kClear + 1;
  out.append(static_cast<char>(kMinCodeSize));
  BitPacker bits(out);
  std::unordered_map<uint32_t, int> table;
  int next = kEnd + 1;
  int width = kMinCodeSize + 1;
  bits.Write(kClear, width);
  if (indices.empty()) {
    bits.Write(kEnd, width);
    bits.Finish();
    return;
  }
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const uint8_t c = indices[i];
    // prefix stays below 4096, so shifting it by 8 gives each pair of string and byte its own key.
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | c;
    auto it = table.find(key);
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    bits.Write(prefix, width);
    if (next < 4096) {
      table.emplace(key, next);
      // A decoder adds each entry one code later, so the width grows when entry 512 is added, not
      // 511.
      if (next == (1 << width) && width < 12) ++width;
      ++next;
    } else {
      bits.Write(kClear, width);
      table.clear();
      next = kEnd + 1;
      width = kMinCodeSize + 1;
    }
    prefix = c;
  }
  bits.Write(prefix, width);
  bits.Write(kEnd, width);
  bits.Finish();
}

int Nearest(QRgb c, const std::vector<QRgb>& palette) {
  int best = 0;
  long bestD = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    const long dr = qRed(c) - qRed(palette[i]);
    const long dg = qGreen(c) - qGreen(palette[i]);
    const long db = qBlue(c) - qBlue(palette[i]);
    const long d = dr * dr + dg * dg + db * db;
    // Strictly less, so of equal distances the lower index wins.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

}  // namespace

QByteArray EncodeGif(const std::vector<GifFrame>& frames, const std::vector<QRgb>& palette) {
  QByteArray out;
  if (frames.empty() || palette.empty() || palette.size() > 256) return out;
  // The frames must all have the first one's size: w and h bound the scan lines read below.
  const int w = frames[0].image.width();
  const int h = frames[0].image.height();
  out.append("GIF89a", 6);
  Put16(out, w);
  Put16(out, h);
  out.append(static_cast<char>(0xF7));  // global table of 256 entries, 8 bits
  out.append('\0');
  out.append('\0');
  for (int i = 0; i < 256; ++i) {
    const QRgb c = i < static_cast<int>(palette.size()) ? palette[i] : qRgb(0, 0, 0);
    out.append(static_cast<char>(qRed(c)));
    out.append(static_cast<char>(qGreen(c)));
    out.append(static_cast<char>(qBlue(c)));
  }
  // Loop forever.
  out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
  Put16(out, 0);
  out.append('\0');
  std::unordered_map<QRgb, int> cache;
  for (const GifFrame& f : frames) {
    out.append("\x21\xF9\x04", 3);
    out.append(static_cast<char>(0x04));  // dispose: leave in place
    Put16(out, f.delayCs);
    out.append('\0');
    out.append('\0');
    out.append(',');
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, w);
    Put16(out, h);
    out.append('\0');
    // RGB32 sets alpha to 255, so equal colours share one cache key.
    const QImage img = f.image.convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> indices;
    indices.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        auto it = cache.find(line[x]);
        if (it == cache.end()) it = cache.emplace(line[x], Nearest(line[x], palette)).first;
        indices.push_back(static_cast<uint8_t>(it->second));
      }
    }
    EncodeLzw(indices, out);
  }
  out.append(';');
  return out;
}

}  // namespace skins
