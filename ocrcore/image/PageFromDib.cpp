// The page-type normalisation of bitmaps and LoadPageFromDib.
#include "image/PageFromDib.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/DibImage.h"
#include "image/DibRows.h"
#include "image/PackedBits.h"
#include "image/PageBitonal.h"

namespace ocr {
namespace {

// Resolutions up to and including this value leave page.dpi as it was; only a higher one replaces
// it.
constexpr int32_t kLowestPageDpi = 75;

void FreeHandle(HGLOBAL& h) {
  if (h != nullptr) GlobalFree(h);
  h = nullptr;
}

// Converts pixels per metre to the nearest whole dpi: 7874 gives 199.9996 and so 200. Zero or
// negative input gives 0, which lets the other axis win in the caller's maximum.
int32_t RoundedDpi(LONG ppm) {
  return ppm > 0 ? static_cast<int32_t>(ppm * 254.0 / 10000.0 + 0.5) : 0;
}

}  // namespace

// A handle that cannot be wrapped is freed here, so the caller must not touch it again even when
// the result is null.
HGLOBAL NormalisePageDib(HGLOBAL handle) {
  DibPtr img = DibWrapHandle(handle);
  if (!img) {
    GlobalFree(handle);
    return nullptr;
  }
  DibPtr converted;
  switch (img->type) {
    case kDib4Colour:
    case kDib8Colour:
    case kDib555:
    case kDib565:
    case kDibRgb32:
      converted = DibToRgb24(*img, kStorageMovable);
      break;
    case kDib4Grey:
      converted = DibToGrey8(*img, kStorageMovable);
      break;
    default:
      return DibToHandle(std::move(img));
  }
  return converted ? DibToHandle(std::move(converted)) : nullptr;
}

int LoadPageFromDib(OcrPageImage& page, HGLOBAL handle) {
  FreeHandle(page.bitonal);
  FreeHandle(page.dib);
  page.bitsPerPixel = 0;
  page.width = 0;
  page.height = 0;
  if (handle == nullptr) return 1;
  DibPtr img = DibWrapHandle(NormalisePageDib(handle));
  if (!img || img->Compressed()) return 1;
  const BITMAPINFOHEADER& h = img->Header();
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 8 && bits != 24) return 1;

  // These values are taken out before img is moved into page.dib below, because h may refer into
  // img.
  const int32_t dpi = std::max(RoundedDpi(h.biXPelsPerMeter), RoundedDpi(h.biYPelsPerMeter));
  const int32_t width = h.biWidth, height = h.biHeight;
  // Rows of the page copy end at the next full byte, without a bitmap's four-byte alignment: 20
  // pixels take 3 bytes here and 4 in the bitmap. Hence 1-bit rows are copied one by one.
  const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
  win::GlobalHandle bitonal(GlobalAlloc(GHND, rowBytes * static_cast<size_t>(height)));
  if (!bitonal) return 1;
  if (bits == 1) {
    // Bit 1 is black in the page: the bits of a bitmap whose first colour is
    // the darker one are inverted.
    const bool invert = FirstColourDarker(img->Table(), img->TableEntries());
    win::GlobalLockGuard lock(bitonal.get());
    if (!lock) return 1;
    uint8_t* dst = lock.as<uint8_t>();
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* src = img->Row(y);
      uint8_t* row = dst + rowBytes * y;
      if (invert) {
        for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(~src[i]);
      } else {
        std::memcpy(row, src, rowBytes);
      }
    }
    // Padding bits of the bitmap are no pixels.
    ClearRowTails(dst, width, height);
  } else {
    page.dib = DibToHandle(std::move(img));
    if (page.dib == nullptr) return 1;
  }
  if (dpi > kLowestPageDpi) page.dpi = dpi;
  // The size and depth are set only after the last point of failure, and BinarizePage follows
  // because it works on the filled record.
  page.bitonal = bitonal.release();
  page.width = width;
  page.height = height;
  page.bitsPerPixel = bits;
  if (bits != 1) BinarizePage(page);
  return 0;
}

}  // namespace ocr
