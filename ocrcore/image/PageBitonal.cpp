// Plain binarisation of page regions into `bitonal`, inversion, region copies
// and colour crops.
#include "image/PageBitonal.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/Binarize.h"
#include "image/DibRows.h"
#include "image/PageDibView.h"
#include "image/SealMode.h"

namespace ocr {
namespace {

// Keeps the page's packed 1-bit copy in step with its picture: regions of the DIB are binarised
// into `bitonal`, and the packed bits can be inverted, copied out and pasted back. Callers'
// rectangles are first clipped to the page. Binarised regions are then widened to byte edges so
// that results can be stored as whole bytes, while copy and paste work at exact bit positions.
// Block sizes are checked against the page's dimensions before packed rows are touched. Colour
// crops leave the page alone and return a DIB of their own.
constexpr int32_t kMinColourRegion = 10;  // 24-bit regions this small are left alone

// Edges are inclusive: left 0 and right 9 make a width of 10, and left equal to right is one
// pixel, not an empty region.
struct Region {
  int32_t left, top, right, bottom;
  bool Empty() const { return right < left || bottom < top; }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

// A rectangle wholly outside the page comes out empty: 120 to 130 on a page 100 wide becomes 120
// to 99. Callers must test Empty before using the sizes.
Region Clip(int32_t l, int32_t t, int32_t r, int32_t b, int32_t width, int32_t height) {
  return {std::max(l, 0), std::max(t, 0), std::min(r, width - 1), std::min(b, height - 1)};
}

// Whole bytes of the packed page: left down and right up to byte edges.
Region SnapToBytes(Region r, int32_t width) {
  // Columns 13 to 21 become 8 to 23, or 8 to 21 on a page 22 wide. Only at the page's right edge
  // can the last byte be partly used.
  r.left &= ~7;
  r.right = std::min(r.right | 7, width - 1);
  return r;
}

// True for grey and colour pages only; a 1-bit page has no DIB to binarise from.
bool PageReady(const OcrPageImage& page) {
  return (page.bitsPerPixel == 8 || page.bitsPerPixel == 24) && page.dib != nullptr &&
         page.bitonal != nullptr && page.width > 0 && page.height > 0 &&
         GlobalSize(page.bitonal) >=
             static_cast<size_t>(page.BitonalRowBytes()) * static_cast<size_t>(page.height);
}

// Writes `w` x `h` packed rows into the page at a byte-aligned region.
void StoreRows(OcrPageImage& page, const Region& at, const std::vector<uint8_t>& rows, int32_t w,
               int32_t h) {
  win::GlobalLockGuard lock(page.bitonal);
  if (!lock) return;
  const size_t pageRow = static_cast<size_t>(page.BitonalRowBytes());
  const size_t rowBytes = static_cast<size_t>((w + 7) / 8);
  // The division is exact because the region's left edge was snapped to a multiple of 8.
  uint8_t* dst = lock.as<uint8_t>() + pageRow * at.top + at.left / 8;
  for (int32_t y = 0; y < h; ++y)
    std::memcpy(dst + pageRow * y, rows.data() + rowBytes * y, rowBytes);
}

// Places `bits` bits of `src` at bit `at` of `dst`, keeping the bits around.
void PasteRun(uint8_t* dst, size_t at, const uint8_t* src, size_t bits) {
  if (bits == 0) return;
  const unsigned shift = at % 8;
  uint8_t* d = dst + at / 8;
  // Counts the destination bytes touched. For 6 bits at position 5, the shift is 5, the span 2
  // bytes and the source 1 byte: the first byte takes 3 bits under mask 0x07, the second the other
  // 3 under mask 0xE0.
  const size_t span = (shift + bits + 7) / 8;
  const size_t srcBytes = (bits + 7) / 8;
  for (size_t i = 0; i < span; ++i) {
    unsigned v;
    if (shift == 0) {
      v = src[i];
    } else {
      // Each byte joins the low bits of the previous source byte to the high bits of the current
      // one. The span can be one byte longer than the source, hence the bound check.
      v = (i < srcBytes ? src[i] >> shift : 0u) |
          (i > 0 ? (static_cast<unsigned>(src[i - 1]) << (8 - shift)) & 0xFF : 0u);
    }
    unsigned mask = 0xFF;
    if (i == 0) mask &= 0xFFu >> shift;
    if (i == span - 1) {
      const unsigned end = (shift + bits) % 8;
      if (end != 0) mask &= 0xFF00u >> end;
    }
    d[i] = static_cast<uint8_t>((d[i] & ~mask) | (v & mask));
  }
}

}  // namespace

void BinarizeRegion(OcrPageImage& page, int32_t l, int32_t t, int32_t r, int32_t b) {
  if (!PageReady(page)) return;
  PageDibView view(page.dib);
  // The DIB must agree with the record in size and depth, as the region is clipped to the record
  // but read from the DIB.
  if (!view || view.Width() != page.width || view.Height() != page.height ||
      view.BitCount() != page.bitsPerPixel)
    return;
  const Region clipped = Clip(l, t, r, b, page.width, page.height);
  if (clipped.Empty()) return;
  // The limit applies to the clipped region before it is widened to byte edges; a side of 10
  // pixels or fewer leaves the old bits in place.
  if (page.bitsPerPixel == 24 &&
      (clipped.Width() <= kMinColourRegion || clipped.Height() <= kMinColourRegion))
    return;
  const Region s = SnapToBytes(clipped, page.width);
  std::vector<uint8_t> out;
  int32_t ow = 0, oh = 0;
  int rc;
  if (page.bitsPerPixel == 8) {
    rc = BinarizeGreyRows(view.Top(), view.Step(), page.width, page.height, s.left, s.top,
                          s.right, s.bottom, &out, &ow, &oh);
  } else {
    // Colour regions become a grey image of their own, so the coordinates passed on start at 0.
    // Each grey value is the plain mean of three channels: 10, 20 and 40 give 23.
    const int32_t w = s.Width(), h = s.Height();
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* px = view.Row(s.top + y) + static_cast<size_t>(s.left) * 3;
      uint8_t* g = grey.data() + static_cast<size_t>(w) * y;
      for (int32_t x = 0; x < w; ++x, px += 3) g[x] = static_cast<uint8_t>((px[0] + px[1] + px[2]) / 3);
    }
    rc = BinarizeGreyRows(grey.data(), w, w, h, 0, 0, w - 1, h - 1, &out, &ow, &oh);
  }
  // On any other result the region keeps its earlier bits.
  if (rc == kBinarizeOk) StoreRows(page, s, out, ow, oh);
}

void BinarizePage(OcrPageImage& page) {
  BinarizeRegion(page, 0, 0, page.width - 1, page.height - 1);
}

void BinarizeRegionColorMode(OcrPageImage& page, RECT* seal, int32_t l, int32_t t, int32_t r,
                             int32_t b) {
  // Cleared before any return, so the caller never reads an old rectangle when no seal is looked
  // for.
  if (seal != nullptr) *seal = RECT{0, 0, 0, 0};
  if (page.bitsPerPixel != 24) {
    BinarizeRegion(page, l, t, r, b);
    return;
  }
  if (!PageReady(page)) return;
  const Region c = SnapToBytes(Clip(l, t, r, b, page.width, page.height), page.width);
  if (c.Empty()) return;
  RECT found{0, 0, 0, 0};
  BinarizeSealedPage(page, RECT{c.left, c.top, c.right, c.bottom}, &found);
  if (seal != nullptr) *seal = found;
}

void BinarizePageColorMode(OcrPageImage& page, RECT* seal) {
  BinarizeRegionColorMode(page, seal, 0, 0, page.width - 1, page.height - 1);
}

void InvertBitonal(OcrPageImage& page) {
  win::GlobalLockGuard lock(page.bitonal);
  if (!lock || page.width <= 0 || page.height <= 0) return;
  const size_t bytes = static_cast<size_t>(page.BitonalRowBytes()) * page.height;
  if (GlobalSize(page.bitonal) < bytes) return;
  uint8_t* bits = lock.as<uint8_t>();
  for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(~bits[i]);
  // Inversion also sets the unused bits at the row ends; they must go back to 0. At a width of 10
  // the last byte keeps only its top two bits.
  ClearRowTails(bits, page.width, page.height);
}

void AutoInvertPage(OcrPageImage& page, int setting) {
  if (page.bitsPerPixel != 1 || page.bitonal == nullptr) return;
  if (setting == kInvertAlways) {
    InvertBitonal(page);
    return;
  }
  if (setting != kInvertAuto) return;
  // Only the page's content votes, as in binarisation: solid black tiles
  // (a dark surround scanned with the page) are left out.
  PolarityCounts n;
  {
    win::GlobalLockGuard lock(page.bitonal);
    if (!lock) return;
    const size_t rowBytes = static_cast<size_t>(page.BitonalRowBytes());
    if (GlobalSize(page.bitonal) < rowBytes * page.height) return;
    n = CountPolarity(lock.as<const uint8_t>(), rowBytes, page.width, page.height);
  }
  // Both tests must hold. Black 30, mixed 100 and white 10 invert the page, as 30 exceeds 12 and
  // 20; with white 15 it stays, as 30 does not exceed 30.
  if (n.black > (n.mixed + n.white) / 9 && n.black > 2 * n.white) InvertBitonal(page);
}

PackedBits CopyRegionBits(const RECT& rect, const OcrPageImage& page) {
  const Region c = Clip(rect.left, rect.top, rect.right, rect.bottom, page.width, page.height);
  win::GlobalLockGuard lock(page.bitonal);
  if (c.Empty() || !lock ||
      GlobalSize(page.bitonal) < static_cast<size_t>(page.BitonalRowBytes()) * page.height)
    return {};
  PackedBits out(c.Width(), c.Height());
  const size_t pageRow = static_cast<size_t>(page.BitonalRowBytes());
  // Shifts each row so that the region's left column lands on the top bit of the copy's first
  // byte.
  for (int32_t y = 0; y < out.height; ++y)
    CopyPixelRun(lock.as<const uint8_t>() + pageRow * (c.top + y), static_cast<size_t>(c.left),
                 out.Row(y), static_cast<size_t>(out.width));
  return out;
}

void PasteRegionBits(const RECT& rect, OcrPageImage& page, const PackedBits& source) {
  const Region c = Clip(rect.left, rect.top, rect.right, rect.bottom, page.width, page.height);
  win::GlobalLockGuard lock(page.bitonal);
  if (c.Empty() || !lock || source.Empty() ||
      GlobalSize(page.bitonal) < static_cast<size_t>(page.BitonalRowBytes()) * page.height)
    return;
  // The source's top left corner goes to the clipped corner. CopyRegionBits clips in the same way,
  // so a copy pasted with the same rectangle returns to its place; a smaller source changes only
  // the pixels it covers.
  const int32_t w = std::min(c.Width(), source.width);
  const int32_t h = std::min(c.Height(), source.height);
  const size_t pageRow = static_cast<size_t>(page.BitonalRowBytes());
  for (int32_t y = 0; y < h; ++y)
    PasteRun(lock.as<uint8_t>() + pageRow * (c.top + y), static_cast<size_t>(c.left),
             source.Row(y), static_cast<size_t>(w));
}

MallocBuffer CropDibRegion(const OcrPageImage& page, int32_t l, int32_t t, int32_t r, int32_t b) {
  MallocBuffer out;
  if (page.dib == nullptr) return out;
  PageDibView view(page.dib);
  if (!view || (view.BitCount() != 8 && view.BitCount() != 24)) return out;
  const Region c = Clip(l, t, r, b, view.Width(), view.Height());
  if (c.Empty()) return out;
  // The page's own header is reused with a new size, which keeps its depth and resolution.
  BITMAPINFOHEADER h = view.Header();
  h.biWidth = c.Width();
  h.biHeight = c.Height();
  const uint32_t rowBytes = win::DibRowBytes(h.biWidth, h.biBitCount);
  h.biSizeImage = rowBytes * static_cast<uint32_t>(h.biHeight);
  const uint32_t headerBytes = view.Layout().headerBytes;
  const size_t total = size_t{headerBytes} + h.biSizeImage;
  // Zeroed memory keeps the row padding defined: 10 colour pixels fill 30 bytes of a 32-byte row.
  out.data.reset(static_cast<uint8_t*>(std::calloc(total, 1)));
  if (!out) return out;
  out.size = total;
  std::memcpy(out.data.get(), &h, sizeof h);
  std::memcpy(out.data.get() + sizeof h, view.Base() + view.Layout().sourceTable,
              headerBytes - sizeof h);
  const size_t px = static_cast<size_t>(h.biBitCount / 8);
  uint8_t* bits = out.data.get() + headerBytes;
  // Rows are stored bottom-up, so the region's top row is written last.
  for (int32_t y = 0; y < h.biHeight; ++y)
    std::memcpy(bits + size_t{rowBytes} * (h.biHeight - 1 - y),
                view.Row(c.top + y) + px * c.left, px * h.biWidth);
  return out;
}

}  // namespace ocr
