// OcrPageImage: the page record recognition works on (the page bitmap, its
// packed 1-bit copy, size, depth and resolution). PageFromDib.h fills it.
#pragma once

#include <cstdint>

#include "win/globalmem.h"

namespace ocr {

struct OcrPageImage {
  OcrPageImage() = default;
  OcrPageImage(const OcrPageImage&) = delete;
  OcrPageImage& operator=(const OcrPageImage&) = delete;
  ~OcrPageImage() { Clear(); }

  // Frees bitonal, dib and work; bitsPerPixel becomes 0.
  void Clear();
  // The record holds a page (a reader filled it).
  bool Empty() const { return bitsPerPixel == 0 || bitonal == nullptr; }
  // Bytes of one row of `bitonal`.
  int32_t BitonalRowBytes() const { return (width + 7) / 8; }

  HGLOBAL dib = nullptr;      // page bitmap of 8- and 24-bit pages, else null
  HGLOBAL bitonal = nullptr;  // rows top-down, (width + 7) / 8 bytes, bit 1 = black
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;   // 1, 8 or 24; 0 for an empty record
  HGLOBAL work = nullptr;     // the line engines' work image (recognition flow)
  int32_t dpi = 300;
};

}  // namespace ocr
