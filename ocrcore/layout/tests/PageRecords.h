// Page records for the layout tests: a 1-bit page from packed rows, and 8-
// or 24-bit pages from a rendered image through the page loader.
#pragma once

#include <QImage>
#include <cstring>

#include "TestPages.h"
#include "image/OcrPageImage.h"
#include "image/PageFromDib.h"
#include "win/dib.h"

namespace ocr::test {

inline void LoadBitonal(OcrPageImage& page, const testpages::PackedPage& packed) {
  page.Clear();
  page.bitonal = GlobalAlloc(GHND, packed.bits.size());
  win::GlobalLockGuard lock(page.bitonal);
  std::memcpy(lock.get(), packed.bits.data(), packed.bits.size());
  page.width = packed.width;
  page.height = packed.height;
  page.bitsPerPixel = 1;
}

// A bottom-up DIB of `image` (Grayscale8 gives 8-bit grey, else 24-bit) read
// into the page as the readers do.
inline bool LoadDib(OcrPageImage& page, const QImage& image) {
  const bool grey = image.format() == QImage::Format_Grayscale8;
  const QImage src = grey ? image : image.convertToFormat(QImage::Format_RGB888);
  const int bits = grey ? 8 : 24;
  const uint32_t row = win::DibRowBytes(src.width(), bits);
  const size_t palette = grey ? 256 * sizeof(RGBQUAD) : 0;
  HGLOBAL dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + palette + size_t(row) * src.height());
  {
    win::GlobalLockGuard lock(dib);
    auto* h = lock.as<BITMAPINFOHEADER>();
    *h = BITMAPINFOHEADER{40, src.width(), src.height(), 1, WORD(bits), BI_RGB,
                          row * src.height(), 11811, 11811, grey ? 256u : 0u, 0};
    auto* colours = reinterpret_cast<RGBQUAD*>(h + 1);
    for (size_t i = 0; i < palette / sizeof(RGBQUAD); ++i)
      colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    uint8_t* pixels = lock.as<uint8_t>() + sizeof(BITMAPINFOHEADER) + palette;
    for (int y = 0; y < src.height(); ++y) {
      const uchar* s = src.constScanLine(y);
      uint8_t* d = pixels + size_t(src.height() - 1 - y) * row;
      if (grey) {
        std::memcpy(d, s, src.width());
      } else {
        for (int x = 0; x < src.width(); ++x) {  // RGB to BGR
          d[3 * x] = s[3 * x + 2];
          d[3 * x + 1] = s[3 * x + 1];
          d[3 * x + 2] = s[3 * x];
        }
      }
    }
  }
  return LoadPageFromDib(page, dib) == 0;
}

}  // namespace ocr::test
