// Header check, type detection and the standard colour tables.
#include "image/DibHeader.h"

#include <array>
#include <cstring>
#include <limits>

namespace ocr {
namespace {

constexpr uint32_t kInfoHeaderBytes = sizeof(BITMAPINFOHEADER);
// Three 32-bit masks: red, green, blue.
constexpr uint32_t kMaskBytes = 12;
constexpr DWORD kMask565Red = 0xF800;

constexpr std::array<RGBQUAD, 2> kMono = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};

constexpr std::array<RGBQUAD, 16> MakeGrey16() {
  std::array<RGBQUAD, 16> t{};
  for (int i = 0; i < 16; ++i) {
    // 17 spreads 0 to 15 evenly over the byte: 15 * 17 = 255.
    const BYTE v = static_cast<BYTE>(17 * i);
    t[i] = RGBQUAD{v, v, v, 0};
  }
  return t;
}
constexpr std::array<RGBQUAD, 256> MakeGrey256() {
  std::array<RGBQUAD, 256> t{};
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    t[i] = RGBQUAD{v, v, v, 0};
  }
  return t;
}
constexpr std::array<RGBQUAD, 16> kGrey16 = MakeGrey16();
constexpr std::array<RGBQUAD, 256> kGrey256 = MakeGrey256();

// The reserved byte is left out, so tables that differ in nothing else still match.
bool SameColours(const RGBQUAD* a, const RGBQUAD* b, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (a[i].rgbBlue != b[i].rgbBlue || a[i].rgbGreen != b[i].rgbGreen ||
        a[i].rgbRed != b[i].rgbRed)
      return false;
  return true;
}

// Bit depth after folding the planes in; 0 when refused. Depths 2, 3, 5, 6
// and 7 are refused too: their rows cannot be read as 4 or 8 bits.
int FoldedBitCount(const BITMAPINFOHEADER& h) {
  // Three planes of 8 bits count as 24. Zero planes give 0 bits, which the switch refuses.
  const int planes = h.biPlanes == 1 ? 1 : h.biPlanes;
  const int bits = planes * h.biBitCount;
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return bits;
    default:
      return 0;
  }
}

// Takes the folded depth. A run-length image must state its size, since width and height do not
// determine it.
bool CompressionFits(DWORD compression, int bits, DWORD imageSize) {
  switch (compression) {
    case BI_RGB:
      return true;
    case BI_RLE8:
      return bits == 8 && imageSize != 0;
    case BI_RLE4:
      return bits == 4 && imageSize != 0;
    case BI_BITFIELDS:
      return bits == 16 || bits == 32;
    default:
      return false;
  }
}

}  // namespace

const RGBQUAD* MonoTable() { return kMono.data(); }
const RGBQUAD* Grey16Table() { return kGrey16.data(); }
const RGBQUAD* Grey256Table() { return kGrey256.data(); }

// Expects a normalised header: there a biClrUsed of 0 has already been replaced by the full count,
// which this sum needs. A 4-bit header with 16 colours gives 40 + 64 = 104.
uint32_t DibHeaderBytes(const BITMAPINFOHEADER& h) {
  if (h.biBitCount <= 8) return kInfoHeaderBytes + 4 * h.biClrUsed;
  if (h.biCompression == BI_BITFIELDS) return kInfoHeaderBytes + kMaskBytes;
  return kInfoHeaderBytes;
}

bool NormaliseDibHeader(BITMAPINFOHEADER& h) {
  if (h.biSize < kInfoHeaderBytes || h.biWidth == 0 || h.biHeight == 0) return false;
  // The smallest LONG has no positive counterpart, so the negations below would overflow.
  if (h.biWidth == std::numeric_limits<LONG>::min() ||
      h.biHeight == std::numeric_limits<LONG>::min())
    return false;
  const int bits = FoldedBitCount(h);
  if (bits == 0 || !CompressionFits(h.biCompression, bits, h.biSizeImage)) return false;
  h.biSize = kInfoHeaderBytes;
  if (h.biWidth < 0) h.biWidth = -h.biWidth;
  // The sign, and with it the row order, is lost here; a caller that needs it must read it first,
  // as CheckDibHeader does.
  if (h.biHeight < 0) h.biHeight = -h.biHeight;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    // Zero means a full table, and a count too large for the depth is cut to it: at 4 bits both 0
    // and 300 become 16.
    if (h.biClrUsed == 0 || h.biClrUsed > full) h.biClrUsed = full;
  } else {
    h.biClrUsed = 0;
  }
  if (h.biClrImportant > h.biClrUsed) h.biClrImportant = 0;
  const bool compressed = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  if (!compressed) {
    // For uncompressed rows the size stated in the header is replaced by the computed one;
    // run-length images keep theirs.
    const uint64_t bytes = win::DibImageBytes(h.biWidth, h.biHeight, bits);
    if (bytes == 0) return false;
    h.biSizeImage = static_cast<DWORD>(bytes);
  }
  // Each direction borrows from the other. If neither is positive, both end as 0.
  if (h.biXPelsPerMeter <= 0) h.biXPelsPerMeter = h.biYPelsPerMeter > 0 ? h.biYPelsPerMeter : 0;
  if (h.biYPelsPerMeter <= 0) h.biYPelsPerMeter = h.biXPelsPerMeter;
  return true;
}

bool CheckDibHeader(const uint8_t* packed, size_t available, DibLayout* layout) {
  if (packed == nullptr || available < kInfoHeaderBytes) return false;
  BITMAPINFOHEADER h;
  // Worked on as a copy, so the source stays as it is and need not be aligned.
  std::memcpy(&h, packed, sizeof h);
  const uint32_t sourceHeaderBytes = h.biSize;
  if (sourceHeaderBytes < kInfoHeaderBytes || sourceHeaderBytes > available) return false;
  // The row order, colour count and depth are taken before normalising overwrites them; the
  // offsets below depend on the source's own values.
  const bool topDown = h.biHeight < 0;
  const DWORD sourceColours = h.biClrUsed;
  const int sourceBitCount = FoldedBitCount(h);
  if (!NormaliseDibHeader(h)) return false;
  const bool compressed = h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4;
  // Bottom-up is the one order defined for run-length data, and such rows cannot simply be
  // swapped.
  if (topDown && compressed) return false;

  DibLayout l;
  l.topDown = topDown;
  l.compressed = compressed;
  l.rowBytes = win::DibRowBytes(h.biWidth, h.biBitCount);
  l.bitsBytes = h.biSizeImage;
  // Masks of a 40-byte bit-field header follow it; larger headers hold them.
  uint64_t table = sourceHeaderBytes;
  if (h.biCompression == BI_BITFIELDS) {
    // The masks start at byte 40 in either case. Behind a 40-byte header they push the pixels to
    // byte 52; a 108-byte header already contains them, so its pixels start at 108 if no colours
    // follow.
    l.sourceTable = kInfoHeaderBytes;
    if (sourceHeaderBytes < kInfoHeaderBytes + kMaskBytes) table += kMaskBytes;
  } else {
    l.sourceTable = sourceHeaderBytes;
  }
  uint64_t sourceEntries = sourceColours;
  // The pixels lie behind the table as stored, not as kept. An 8-bit source with a count of 300
  // keeps 256 entries but has 300 to skip, and a 24-bit source listing 10 colours has its pixels
  // at 40 + 40 = 80.
  if (sourceBitCount <= 8 && sourceEntries == 0) sourceEntries = 1u << sourceBitCount;
  const uint64_t bitsAt = table + 4 * sourceEntries;
  // Comparing with the difference, after the first test has shown it cannot wrap, avoids adding
  // two sizes from the source.
  if (bitsAt > available || available - bitsAt < l.bitsBytes) return false;
  l.sourceBits = static_cast<size_t>(bitsAt);
  l.tableEntries = h.biBitCount <= 8 ? h.biClrUsed : 0;
  l.headerBytes = DibHeaderBytes(h);
  l.header = h;
  *layout = l;
  return true;
}

// `table` must point just behind the header: colours up to 8 bits, masks for bit fields.
int32_t DibTypeOf(const BITMAPINFOHEADER& h, const RGBQUAD* table) {
  switch (h.biBitCount) {
    case 1:
      return kDibMono;
    case 4:
      if (h.biCompression == BI_RLE4) return kDib4Rle;
      // Grey needs the complete table in exact order; a shorter or reversed ramp counts as colour.
      return h.biClrUsed == 16 && SameColours(table, kGrey16.data(), 16) ? kDib4Grey
                                                                         : kDib4Colour;
    case 8:
      if (h.biCompression == BI_RLE8) return kDib8Rle;
      return h.biClrUsed == 256 && SameColours(table, kGrey256.data(), 256) ? kDib8Grey
                                                                            : kDib8Colour;
    case 16: {
      if (h.biCompression == BI_BITFIELDS) {
        DWORD red;
        std::memcpy(&red, table, sizeof red);
        // The red mask alone decides: 5-6-5 has it in the top five bits. Other masks are treated
        // as 5-5-5.
        if (red == kMask565Red) return kDib565;
      }
      return kDib555;
    }
    case 24:
      return kDibRgb24;
    case 32:
      return kDibRgb32;
    default:
      return kDibUnknown;
  }
}

}  // namespace ocr
