// DibImage: a typed image over a device-independent bitmap (40-byte info
// header, colour table, bottom-up rows padded to 4 bytes), with the storage
// it lives in and the library of operations the readers, the writers and the
// deskew step use: wrapping and detaching packed global-memory bitmaps,
// crops, inversion, pixel-type conversions, quarter turns, flips and files.
//
// Rectangles and row numbers are picture coordinates: row 0 is the top row
// of the picture (the last row of the bitmap's pixel array).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/DibHeader.h"
#include "image/DibStorage.h"
#include "win/dib.h"
#include "win/globalmem.h"
#include "win/types.h"

namespace ocr {

inline constexpr COLORREF kNoKeyColor = 0xFFFFFFFFu;

struct DibImage {
  DibStorage storage;
  int32_t type = kDibUnknown;
  uint32_t rowBytes = 0;
  int32_t valid = 0;
  COLORREF keyColor = kNoKeyColor;  // 0x00BBGGRR, kNoKeyColor when not set

  const BITMAPINFOHEADER& Header() const { return *storage.header; }
  int32_t Width() const { return storage.header->biWidth; }
  int32_t Height() const { return storage.header->biHeight; }
  int BitCount() const { return storage.header->biBitCount; }
  // The colour table (or the three masks of a bit-field image).
  RGBQUAD* Table() const { return reinterpret_cast<RGBQUAD*>(storage.header + 1); }
  uint32_t TableEntries() const { return storage.header->biClrUsed; }
  // Row `y` of the picture, counted from the top.
  uint8_t* Row(int32_t y) const {
    return storage.bits + static_cast<size_t>(Height() - 1 - y) * rowBytes;
  }
  bool Compressed() const { return type == kDib4Rle || type == kDib8Rle; }
};

using DibPtr = std::unique_ptr<DibImage>;

// Whether colour 0 of a two-colour table is the darker one (a table of one
// colour is measured against mid grey).
inline bool FirstColourDarker(const RGBQUAD* table, uint32_t entries) {
  auto lum = [](const RGBQUAD& q) { return 77 * q.rgbRed + 150 * q.rgbGreen + 29 * q.rgbBlue; };
  return entries < 2 ? lum(table[0]) < 128 * 256 : lum(table[0]) < lum(table[1]);
}

// New zero-filled image. Types 2 and 5 take `table` (at most 16 or 256
// entries), the others their standard table; types 4 and 7 are refused.
DibPtr DibCreate(int32_t type, int32_t width, int32_t height, const RGBQUAD* table = nullptr,
                 uint32_t tableEntries = 0, int32_t xPelsPerMeter = 0, int32_t yPelsPerMeter = 0,
                 int32_t kind = kStorageAuto, bool contiguous = true);

// A new image holding a copy of the (cropped) pixels of a packed bitmap; the
// handle is left unchanged. A top-down bitmap becomes a bottom-up image.
DibPtr DibFromHandle(HGLOBAL packed, const RECT* crop = nullptr, int32_t kind = kStorageAuto);
// An image that uses the handle's memory in place (the handle passes to the
// image; it is locked until DibToHandle or freed with the image). Null, the
// handle staying with the caller, when its header is refused.
DibPtr DibWrapHandle(HGLOBAL packed);
// One movable packed bitmap of the image, which is consumed. A wrapped
// handle comes back unchanged and unlocked.
HGLOBAL DibToHandle(DibPtr image);
inline void DibFree(DibPtr& image) { image.reset(); }

// The pixels of `rect` (right and bottom exclusive, clipped to the image);
// no rectangle is the whole image. Null when the clipped rectangle is empty.
DibPtr DibCrop(const DibImage& image, const RECT* rect = nullptr, int32_t kind = kStorageAuto);
// Inverts the image: type 1 every bit, type 6 every byte, other types every
// table entry or pixel channel (255 - value), skipping the key colour. With
// `copy` the image stays and the inverted copy goes to `*result`. 1 on
// success.
int DibInvert(DibImage& image, bool copy, DibPtr* result = nullptr);
// New 24-bit (type 10) and 8-bit grey (type 6) images.
DibPtr DibToRgb24(const DibImage& image, int32_t kind = kStorageAuto);
DibPtr DibToGrey8(const DibImage& image, int32_t kind = kStorageAuto);
// A quarter turn: `clockwise` 1 turns the picture clockwise, 0 the other way.
DibPtr DibRotate90(const DibImage& image, int clockwise);
// 0 mirrored left-right, 1 upside down, 2 both (a half turn).
DibPtr DibFlip(const DibImage& image, int mode);

// Formats of DibSave.
enum DibFileFormat : int {
  kFormatBmp = 1,
  kFormatJpeg = 2,
  kFormatTiff = 4,
  kFormatPng = 5,
  kFormatPnm = 7,
};

struct DibSaveOptions {
  // JPEG: 0 automatic, 1 colour, 2 grey; quality 0 to 100 (others become 75).
  int jpegMode = 0;
  int jpegQuality = 75;
  // TIFF: rows per strip, 0 for libtiff's default strip size.
  uint32_t tiffRowsPerStrip = 0;
  // PNG: Adam7 interlacing.
  bool pngInterlace = false;
  // PNM: 3 writes the text form P3, anything else the raw form P6; an
  // optional comment line.
  int pnmForm = 6;
  std::string pnmComment;
};

// Writes the image to `path` (UTF-8) through a temporary file in the same
// folder. 1 on success, 0 for an unknown format, a refused type or a file
// that cannot be written.
int DibSave(const DibImage& image, const std::string& path, int format,
            const DibSaveOptions& options = {});

// Dots per inch of a pixels-per-metre value, rounded as the writers do.
constexpr int32_t DpiOfPelsPerMeter(int32_t ppm) {
  return static_cast<int32_t>((static_cast<int64_t>(ppm) * 254 + 5000) / 10000);
}

}  // namespace ocr
