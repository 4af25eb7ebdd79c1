// TIFF writer (libtiff): 1-bit images as CCITT Group 4 with 1 = black,
// 4- and 8-bit images as grey or palette LZW, 24- and 32-bit images as RGB
// LZW. Rows go top row first.
#include <tiffio.h>

#include <memory>
#include <vector>

#include "image/DibRows.h"
#include "image/DibWriters.h"

namespace ocr {
namespace {

// Writes one image as a TIFF through libtiff: it opens the file, sets the tags that describe the
// pixels, then converts and writes each row. The bit depth picks both the tags and the row
// conversion, so the two must be changed together. Tags have to be complete before the first
// scanline, because libtiff lays out its strips from them. This handler returns 1 to mark a
// message as handled, which keeps libtiff from printing it; failures reach the caller through
// return values instead.
int QuietTiffHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Closes the file on every return after a successful open, including a failed scanline.
struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

}  // namespace

bool WriteTiffFile(const DibImage& img, const std::string& path, const DibSaveOptions& options) {
  // The row loop has no case for compressed rows or 16-bit pixels, so both are refused before the
  // file is created.
  if (img.Compressed() || img.BitCount() == 16) return false;
  const int bits = img.BitCount();
  const int32_t w = img.Width(), h = img.Height();

  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (opts == nullptr) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietTiffHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietTiffHandler, nullptr);
  // The "l" in the mode forces little-endian output. libtiff takes over the handler settings while
  // opening, so the options can be freed at once, whether or not the open worked.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "wl", opts));
  TIFFOpenOptionsFree(opts);
  if (!tif) return false;
  TIFF* t = tif.get();

  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION,
               static_cast<float>(DpiOfPelsPerMeter(img.Header().biXPelsPerMeter)));
  TIFFSetField(t, TIFFTAG_YRESOLUTION,
               static_cast<float>(DpiOfPelsPerMeter(img.Header().biYPelsPerMeter)));

  const RGBQUAD* table = img.Table();
  bool invert = false;
  std::vector<uint16_t> map;
  if (bits == 1) {
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    // White is zero in the file: bits of a table whose first colour is the
    // darker one are written inverted.
    invert = FirstColourDarker(table, img.TableEntries());
  } else if (bits == 4 || bits == 8) {
    const bool grey = img.type == kDib4Grey || img.type == kDib8Grey;
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (!grey) {
      // Colour maps hold 16-bit values: the table's 8-bit values scaled.
      map.assign(3 * 256, 0);
      // Multiplying by 257 maps 0 to 0 and 255 to 65535, the full 16-bit range. Entries past the
      // end of the table stay 0.
      for (uint32_t i = 0; i < img.TableEntries() && i < 256; ++i) {
        map[i] = static_cast<uint16_t>(table[i].rgbRed * 257);
        map[256 + i] = static_cast<uint16_t>(table[i].rgbGreen * 257);
        map[512 + i] = static_cast<uint16_t>(table[i].rgbBlue * 257);
      }
      TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
  } else {
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  }
  // The default strip size is worked out from the width, depth and sample tags, so this must come
  // after them.
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
               options.tiffRowsPerStrip != 0 ? options.tiffRowsPerStrip
                                             : TIFFDefaultStripSize(t, 0));

  // Rows are packed without the DIB's padding: 10 pixels take 2 bytes at 1 bit, 5 pixels take 3
  // bytes at 4 bits.
  const size_t lineBytes = bits >= 24 ? static_cast<size_t>(w) * 3
                                      : (static_cast<size_t>(w) * bits + 7) / 8;
  std::vector<uint8_t> line(lineBytes);
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = img.Row(y);
    if (bits >= 24) {
      // DIB pixels are stored blue, green, red. At 32 bits the step of 4 skips the fourth byte.
      const int step = bits / 8;
      for (int32_t x = 0; x < w; ++x, s += step) {
        line[3 * x] = s[2];
        line[3 * x + 1] = s[1];
        line[3 * x + 2] = s[0];
      }
    } else if (invert) {
      for (size_t i = 0; i < lineBytes; ++i) line[i] = static_cast<uint8_t>(~s[i]);
    } else {
      std::memcpy(line.data(), s, lineBytes);
    }
    if (TIFFWriteScanline(t, line.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  // Flushing here brings out a late write error, which TIFFClose, returning nothing, could not
  // report.
  return TIFFFlush(t) == 1;
}

}  // namespace ocr
