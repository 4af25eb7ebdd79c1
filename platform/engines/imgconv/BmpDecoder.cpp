// BMP files: core (12-byte), info (40-byte) and later headers; 1-, 4-, 8-,
// 16-, 24- and 32-bit pixels; run-length data expanded. Every size is
// checked against the file before it is used; top-down files come out
// bottom-up; bit-field pixels other than 5-5-5, 5-6-5 and 8-8-8 become
// 24-bit. What comes out is always uncompressed.
#include <bit>
#include <cstring>
#include <vector>

#include "DibBuilder.h"
#include "Decoders.h"

namespace imgconv {
namespace {

constexpr uint32_t kCoreHeader = 12;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kLargestHeader = 124;
constexpr uint32_t kAlphaBitFields = 6;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadAt(std::FILE* f, uint64_t at, void* out, size_t n) {
  if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}

// One colour field of a bit-field pixel scaled to 8 bits.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;
    shift = std::countr_zero(m);
    const uint32_t v = m >> shift;
    if ((v & (v + 1)) != 0) return false;  // not one run of bits
    max = v;
    return true;
  }
  uint8_t Of(uint32_t px) const {
    if (mask == 0) return 0;
    const uint64_t v = (px & mask) >> shift;
    return static_cast<uint8_t>((v * 255u + max / 2) / max);
  }
};

// Expands run-length data (4 or 8 bits per pixel, rows bottom-up as the
// file stores them) into the builder's zero-filled rows. Pixels that the
// data skips (end-of-line, delta, early end) keep index 0. False when a
// run, a literal run or a delta leaves the row or the picture, or the data
// ends inside a code or before the last row.
bool ExpandRunLength(const uint8_t* data, size_t size, int bits, DibBuilder& out) {
  const uint32_t width = static_cast<uint32_t>(out.Width());
  const uint32_t height = static_cast<uint32_t>(out.Height());
  uint32_t x = 0, y = 0;  // y counts file rows, 0 = bottom; x <= width always
  auto put = [&](uint32_t index) {
    uint8_t* row = out.Bits() + size_t{y} * out.RowBytes();
    if (bits == 8) {
      row[x] = static_cast<uint8_t>(index);
    } else {
      uint8_t& b = row[x / 2];
      b = (x % 2) == 0 ? static_cast<uint8_t>((b & 0x0F) | (index << 4))
                       : static_cast<uint8_t>((b & 0xF0) | (index & 0x0F));
    }
    ++x;
  };
  size_t i = 0;
  while (i + 2 <= size) {
    const uint32_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      if (y >= height || count > width - x) return false;
      for (uint32_t k = 0; k < count; ++k)
        put(bits == 8 ? value : (k % 2 == 0 ? value >> 4 : value & 0x0F));
      continue;
    }
    switch (value) {
      case 0:  // end of line
        if (y >= height) return false;
        ++y;
        x = 0;
        break;
      case 1:  // end of bitmap
        return true;
      case 2: {  // delta: right and up
        if (i + 2 > size) return false;
        const uint32_t dx = data[i], dy = data[i + 1];
        i += 2;
        // It must land inside the picture (or just after a row's last pixel).
        if (dx > width - x || dy >= height - y) return false;
        x += dx;
        y += dy;
        break;
      }
      default: {  // a literal run of `value` pixels, padded to 16 bits
        const size_t bytes = bits == 8 ? value : (value + 1) / 2;
        if (i + bytes > size || y >= height || value > width - x) return false;
        for (uint32_t k = 0; k < value; ++k)
          put(bits == 8 ? data[i + k] : (k % 2 == 0 ? data[i + k / 2] >> 4 : data[i + k / 2] & 0x0F));
        i += (bytes + 1) & ~size_t{1};
        break;
      }
    }
  }
  // Data without an end-of-bitmap code must at least have reached the top.
  return i == size && y >= height;
}

}  // namespace

HGLOBAL DecodeBmp(std::FILE* f, uint64_t fileSize) {
  uint8_t head[14 + kLargestHeader + 16] = {};
  if (fileSize < 14 + kCoreHeader || !ReadAt(f, 0, head, 18)) return nullptr;
  if (head[0] != 'B' || head[1] != 'M') return nullptr;
  const uint64_t offBits = Le32(head + 10);
  const uint32_t headerSize = Le32(head + 14);
  const bool core = headerSize == kCoreHeader;
  if (!core && (headerSize < kInfoHeader || headerSize > kLargestHeader)) return nullptr;
  if (14 + uint64_t{headerSize} > fileSize || !ReadAt(f, 18, head + 18, headerSize - 4))
    return nullptr;
  const uint8_t* h = head + 14;
  int64_t width, height;
  uint32_t planes, bits, compression = 0, imageSize = 0, colours = 0;
  int32_t xppm = 0, yppm = 0;
  if (core) {
    width = Le16(h + 4);
    height = static_cast<int16_t>(Le16(h + 6));
    planes = Le16(h + 8);
    bits = Le16(h + 10);
  } else {
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    planes = Le16(h + 12);
    bits = Le16(h + 14);
    compression = Le32(h + 16);
    imageSize = Le32(h + 20);
    xppm = static_cast<int32_t>(Le32(h + 24));
    yppm = static_cast<int32_t>(Le32(h + 28));
    colours = Le32(h + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || planes != 1) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return nullptr;
  const bool bitFields = compression == BI_BITFIELDS || compression == kAlphaBitFields;
  const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
  if (!(compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
        (compression == BI_RLE4 && bits == 4) || (bitFields && (bits == 16 || bits == 32))))
    return nullptr;
  if (rle && topDown) return nullptr;

  // Masks: inside headers of 52 bytes and more, else right after the header.
  uint64_t tableAt = 14 + uint64_t{headerSize};
  uint32_t masks[3] = {0, 0, 0};
  if (bitFields) {
    if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) masks[i] = Le32(h + 40 + 4 * i);
    } else {
      uint8_t m[16];
      const size_t n = compression == kAlphaBitFields ? 16 : 12;
      if (tableAt + n > fileSize || !ReadAt(f, tableAt, m, n)) return nullptr;
      for (int i = 0; i < 3; ++i) masks[i] = Le32(m + 4 * i);
      tableAt += n;
    }
  } else if (bits == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }

  // Colour table.
  std::vector<RGBQUAD> table;
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    const uint32_t entries = colours == 0 || colours > full ? full : colours;
    const uint32_t entryBytes = core ? 3 : 4;
    // The table ends where the pixels begin.
    const uint64_t available = offBits > tableAt && fileSize > tableAt
                                   ? (std::min(offBits, fileSize) - tableAt) / entryBytes
                                   : 0;
    if (available == 0) return nullptr;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(entries, available));
    std::vector<uint8_t> raw(size_t{n} * entryBytes);
    if (!ReadAt(f, tableAt, raw.data(), raw.size())) return nullptr;
    table.resize(n);
    for (uint32_t i = 0; i < n; ++i)
      table[i] = RGBQUAD{raw[i * entryBytes], raw[i * entryBytes + 1], raw[i * entryBytes + 2], 0};
  }

  const uint32_t rowBytes = win::DibRowBytes(width, static_cast<int>(bits));
  const uint64_t dataBytes = rle ? (imageSize != 0 ? imageSize : fileSize - std::min(fileSize, offBits))
                                 : win::DibImageBytes(width, height, static_cast<int>(bits));
  if (rowBytes == 0 || dataBytes == 0 || offBits > fileSize || fileSize - offBits < dataBytes)
    return nullptr;

  DibBuilder out;
  if (rle) {
    if (!out.Start(width, height, static_cast<int>(bits), static_cast<uint32_t>(table.size()),
                   xppm, yppm))
      return nullptr;
    if (!table.empty()) std::memcpy(out.Table(), table.data(), table.size() * sizeof(RGBQUAD));
    std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
    if (!ReadAt(f, offBits, data.data(), data.size()) ||
        !ExpandRunLength(data.data(), data.size(), static_cast<int>(bits), out))
      return nullptr;
    return out.Finish();
  }

  const bool is555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
  const bool is565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
  const bool is888 = masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF;
  const bool convert = (bits == 16 && !is555 && !is565) || (bits == 32 && !is888);
  if (!convert) {
    const uint32_t outCompression = bits == 16 && is565 ? BI_BITFIELDS : BI_RGB;
    if (!out.Start(width, height, static_cast<int>(bits), static_cast<uint32_t>(table.size()),
                   xppm, yppm, outCompression))
      return nullptr;
    if (outCompression == BI_BITFIELDS) std::memcpy(out.Masks(), masks, sizeof masks);
    // Deeper pixels have no table (and an empty vector no storage to copy).
    if (!table.empty()) std::memcpy(out.Table(), table.data(), table.size() * sizeof(RGBQUAD));
    if (!topDown) {
      if (!ReadAt(f, offBits, out.Bits(), out.ImageBytes())) return nullptr;
    } else {
      if (fseeko(f, static_cast<off_t>(offBits), SEEK_SET) != 0) return nullptr;
      for (int32_t y = 0; y < out.Height(); ++y)
        if (std::fread(out.Row(y), 1, rowBytes, f) != rowBytes) return nullptr;
    }
    return out.Finish();
  }

  // Other bit fields: each field scaled to 8 bits of a 24-bit pixel.
  Field fields[3];
  for (int i = 0; i < 3; ++i)
    if (!fields[i].Set(masks[i])) return nullptr;
  if (!out.Start(width, height, 24, 0, xppm, yppm)) return nullptr;
  if (fseeko(f, static_cast<off_t>(offBits), SEEK_SET) != 0) return nullptr;
  std::vector<uint8_t> row(rowBytes);
  const int bytesPerPixel = static_cast<int>(bits / 8);
  for (int64_t r = 0; r < height; ++r) {
    if (std::fread(row.data(), 1, rowBytes, f) != rowBytes) return nullptr;
    // File rows run bottom-up unless the height was negative.
    const int32_t y = static_cast<int32_t>(topDown ? r : height - 1 - r);
    uint8_t* d = out.Row(y);
    for (int64_t x = 0; x < width; ++x, d += 3) {
      const uint8_t* p = row.data() + x * bytesPerPixel;
      const uint32_t px = bytesPerPixel == 2 ? Le16(p) : Le32(p);
      d[0] = fields[2].Of(px);
      d[1] = fields[1].Of(px);
      d[2] = fields[0].Of(px);
    }
  }
  return out.Finish();
}

}  // namespace imgconv
