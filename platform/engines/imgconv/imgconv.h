// imgconv: raster page files to packed device-independent bitmaps and back to
// JPEG. ocrcore loads it by bare name for every raster page it reads; the PDF
// writer loads it for its colour pictures. Entries are looked up by name.
#pragma once

#include <cstdint>

#include "win/globalmem.h"

extern "C" {

// Decodes the first image of a BMP, TIFF (also a deskewed page copy), JPEG or
// PNG file, recognised by its content, into a movable global-memory handle
// holding one uncompressed packed bitmap (40-byte header, colour table,
// bottom-up rows), whatever the file's compression. The caller owns the
// handle. Null when the file is missing, of another type, truncated or
// corrupt. The two integers are reserved (0).
VX_EXPORT HGLOBAL Bmp2HDIB(int32_t reserved, const char* path, int32_t reserved2);

// Writes a baseline JPEG file of a packed bitmap handle (unchanged): 8-bit
// and smaller bitmaps as grey, deeper ones as colour. 1 on success, 0 when
// the bitmap is refused or the file cannot be written.
VX_EXPORT int32_t HDIB2Jpg(int32_t reserved, HGLOBAL dib, const char* path);

using Bmp2HDIBProc = HGLOBAL (*)(int32_t, const char*, int32_t);
using HDIB2JpgProc = int32_t (*)(int32_t, HGLOBAL, const char*);

}  // extern "C"
