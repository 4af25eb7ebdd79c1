// LoadPageFromDib, which fills the page record from a bitmap and makes its
// packed 1-bit copy, and the page-type normalisation of bitmaps it runs.
#pragma once

#include "image/OcrPageImage.h"
#include "win/globalmem.h"

namespace ocr {

// Fills `page` from a packed bitmap; the handle passes to the page (as
// `dib`) or is freed. 0 on success, 1 on failure, which leaves the record
// empty (no bitmap, no bitonal copy, size and depth 0).
int LoadPageFromDib(OcrPageImage& page, HGLOBAL dib);

// Turns any uncompressed bitmap into one the page takes: colour-table,
// 16-bit and 32-bit bitmaps become 24-bit, 4-bit grey becomes 8-bit grey,
// the rest stays. Consumes `dib`; null on failure.
HGLOBAL NormalisePageDib(HGLOBAL dib);

}  // namespace ocr
