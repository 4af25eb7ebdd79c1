/*
 * Turns a page image into a tightly packed pixel buffer for a card engine. One-bit pages are
 * expanded from their own bitonal block, while deeper pages are read row by row through a view of
 * their bitmap. An empty vector stands for every refusal, whether of size, depth, lock or
 * mismatch, so callers need only test for emptiness.
 */
#include "engine/CardImages.h"

#include <cstring>

#include "image/PageDibView.h"

namespace ocr {
namespace {

size_t PixelCount(const OcrPageImage& page) {
  return static_cast<size_t>(page.width) * static_cast<size_t>(page.height);
}

// The page bitmap when it has the page's size and `bits` per pixel.
bool DibMatches(const PageDibView& view, const OcrPageImage& page, int bits) {
  // The row copies take their length from the page, so a bitmap of another size or depth would be
  // read past its rows.
  return view && view.BitCount() == bits && view.Width() == page.width &&
         view.Height() == page.height;
}

}  // namespace

std::vector<uint8_t> GreyImageOf(const OcrPageImage& page) {
  if (page.Empty() || page.width <= 0 || page.height <= 0) return {};
  const size_t w = static_cast<size_t>(page.width);
  if (page.bitsPerPixel == 1) {
    win::GlobalLockGuard lock(page.bitonal);
    if (!lock) return {};
    const auto* bits = lock.as<const uint8_t>();
    const size_t rowBytes = static_cast<size_t>(page.BitonalRowBytes());
    std::vector<uint8_t> grey(PixelCount(page));
    for (int32_t y = 0; y < page.height; ++y) {
      const uint8_t* row = bits + rowBytes * static_cast<size_t>(y);
      uint8_t* out = grey.data() + w * static_cast<size_t>(y);
      // The leftmost pixel is the highest bit: x = 10 tests byte 1 with mask 0x20, and a set bit
      // is black.
      for (size_t x = 0; x < w; ++x) out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
    return grey;
  }
  if (page.bitsPerPixel != 8 && page.bitsPerPixel != 24) return {};
  const PageDibView view(page.dib);
  if (!DibMatches(view, page, page.bitsPerPixel)) return {};
  std::vector<uint8_t> grey(PixelCount(page));
  for (int32_t y = 0; y < page.height; ++y) {
    const uint8_t* row = view.Row(y);
    uint8_t* out = grey.data() + w * static_cast<size_t>(y);
    if (page.bitsPerPixel == 8) {
      std::memcpy(out, row, w);
    } else {
      // The sum is made in int, so it cannot wrap; 10, 20 and 31 give 61 / 3 = 20.
      for (size_t x = 0; x < w; ++x, row += 3) out[x] = static_cast<uint8_t>((row[0] + row[1] + row[2]) / 3);
    }
  }
  return grey;
}

std::vector<uint8_t> ColorImageOf(const OcrPageImage& page) {
  if (page.Empty() || page.bitsPerPixel != 24 || page.width <= 0 || page.height <= 0) return {};
  const PageDibView view(page.dib);
  if (!DibMatches(view, page, 24)) return {};
  // Bitmap rows are padded to four bytes and these are not: a width of 5 gives 15 bytes here
  // against 16 there, hence the copy by rows.
  const size_t rowBytes = static_cast<size_t>(page.width) * 3;
  std::vector<uint8_t> colour(rowBytes * static_cast<size_t>(page.height));
  for (int32_t y = 0; y < page.height; ++y)
    std::memcpy(colour.data() + rowBytes * static_cast<size_t>(y), view.Row(y), rowBytes);
  return colour;
}

}  // namespace ocr
