// TIFF files (libtiff), first image only. Bilevel images stay 1-bit with a
// colour table that says which value is black; grey images become 8-bit
// grey, palette images 8-bit colour-table images, 8-bit RGB strips 24-bit;
// everything else (tiles, planes, YCbCr, CMYK, JPEG data, odd orientations)
// goes through libtiff's RGBA reader. Alpha is laid over white paper.
#include <tiffio.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DibBuilder.h"
#include "Decoders.h"

namespace imgconv {
namespace {

// Turns the first image of a TIFF into a bitmap handle, or gives null when it can't. DecodeTiff
// opens the file, has ReadInfo collect the tags once, checks the claimed size, and then picks one
// reader by layout, depth and photometric. The readers for plain strips pull rows through
// ForEachLine into a DibBuilder; a layout they don't cover goes to ReadThroughRgba. The readers
// borrow the open TIFF and the TiffInfo, so both must outlive them.
constexpr tmsize_t kMaxSingleAlloc = 0x7FFFFFFF;

// Returning nonzero tells libtiff the message has been dealt with, so its global handlers stay
// silent too.
int QuietTiffHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// The initial values stand wherever a tag is absent and libtiff supplies no default. The extra
// array belongs to libtiff and is valid only while the TIFF stays open.
struct TiffInfo {
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
  uint16_t orientation = ORIENTATION_TOPLEFT, sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t extraCount = 0;
  const uint16_t* extra = nullptr;
  bool tiled = false;
  int32_t xppm = 0, yppm = 0;
};

TiffInfo ReadInfo(TIFF* t) {
  TiffInfo i;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &i.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &i.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &i.bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &i.spp);
  // libtiff has no default for this tag, so a missing one is inferred from the sample count: 3 or
  // more means RGB, fewer means grey with white as zero.
  if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &i.photometric))
    i.photometric = i.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &i.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &i.orientation);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &i.sampleFormat);
  TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &i.extraCount, &i.extra);
  i.tiled = TIFFIsTiled(t) != 0;
  float xres = 0, yres = 0;
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Both axes must be present, otherwise both stay 0. A file whose unit is neither inch nor
  // centimetre also keeps 0, as its numbers give only an aspect ratio.
  if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres)) {
    if (unit == RESUNIT_INCH) {
      i.xppm = PelsPerMeterOfDpi(xres);
      i.yppm = PelsPerMeterOfDpi(yres);
    } else if (unit == RESUNIT_CENTIMETER) {
      i.xppm = PelsPerMeterOfDpcm(xres);
      i.yppm = PelsPerMeterOfDpcm(yres);
    }
  }
  return i;
}

// Reads every scanline in order, handing each to `take(y, line)`.
template <class Take>
bool ForEachLine(TIFF* t, const TiffInfo& info, Take take) {
  // One buffer serves all rows, so the callback must copy what it wants before it returns.
  const tmsize_t size = TIFFScanlineSize(t);
  if (size <= 0) return false;
  std::vector<uint8_t> line(static_cast<size_t>(size));
  for (uint32_t y = 0; y < info.height; ++y) {
    // Rows are asked for in rising order because compressed strips can't be entered at an
    // arbitrary row. The first failed row abandons the whole picture.
    if (TIFFReadScanline(t, line.data(), y, 0) < 0) return false;
    take(static_cast<int32_t>(y), line.data(), static_cast<size_t>(size));
  }
  return true;
}

// Grey value x of a scanline of `bps` bits, scaled to 8 bits.
inline uint8_t GreyAt(const uint8_t* line, uint32_t x, uint16_t bps) {
  // Packed samples start at the high bits of a byte. At 2 bits, x = 5 is in byte 1 with shift 4.
  // The factors stretch the top value to 255: 3 * 85 and 15 * 17, so the 4-bit byte 0x5A gives 85
  // and 170.
  switch (bps) {
    case 2:
      return static_cast<uint8_t>(((line[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case 4:
      return static_cast<uint8_t>(((line[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    case 8:
      return line[x];
    default: {  // 16 bits, host order after libtiff's swab
      // Copying avoids an unaligned read; the high byte is kept, so 0xABCD becomes 0xAB.
      uint16_t v;
      std::memcpy(&v, line + 2 * x, 2);
      return static_cast<uint8_t>(v >> 8);
    }
  }
}

// Unpacks like GreyAt but doesn't scale, since the result is a colour-table index. At 1 bit, x =
// 10 is in byte 1 with shift 5.
inline unsigned IndexAt(const uint8_t* line, uint32_t x, uint16_t bps) {
  switch (bps) {
    case 1:
      return (line[x >> 3] >> (7 - (x & 7))) & 1;
    case 2:
      return (line[x >> 2] >> (6 - 2 * (x & 3))) & 3;
    case 4:
      return (line[x >> 1] >> (4 - 4 * (x & 1))) & 15;
    default:
      return line[x];
  }
}

HGLOBAL ReadBilevel(TIFF* t, const TiffInfo& info) {
  DibBuilder out;
  if (!out.Start(info.width, info.height, 1, 2, info.xppm, info.yppm)) return nullptr;
  // The table says which file value is black.
  const RGBQUAD black{0, 0, 0, 0}, white{255, 255, 255, 0};
  const bool zeroIsWhite = info.photometric == PHOTOMETRIC_MINISWHITE;
  out.Table()[0] = zeroIsWhite ? white : black;
  out.Table()[1] = zeroIsWhite ? black : white;
  // Whole bytes holding pixels, without row padding: width 20 gives 27 / 8 = 3. The smaller of
  // this and the scanline size is copied, so neither buffer is overrun.
  const size_t bytes = (static_cast<size_t>(info.width) + 7) / 8;
  if (!ForEachLine(t, info, [&](int32_t y, const uint8_t* line, size_t n) {
        std::memcpy(out.Row(y), line, std::min(n, bytes));
      }))
    return nullptr;
  return out.Finish();
}

HGLOBAL ReadGrey(TIFF* t, const TiffInfo& info) {
  DibBuilder out;
  if (!out.Start(info.width, info.height, 8, 256, info.xppm, info.yppm)) return nullptr;
  // An even grey ramp makes each stored byte its own brightness, so inversion has to happen in the
  // pixels, not in the table.
  for (int i = 0; i < 256; ++i)
    out.Table()[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  const bool invert = info.photometric == PHOTOMETRIC_MINISWHITE;
  // Bytes a packed row takes, rounded up: 5 pixels at 4 bits need 27 / 8 = 3.
  const uint32_t need = (info.width * uint32_t{info.bps} + 7) / 8;
  if (!ForEachLine(t, info, [&](int32_t y, const uint8_t* line, size_t n) {
        if (n < need) return;
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < info.width; ++x) {
          const uint8_t v = GreyAt(line, x, info.bps);
          d[x] = invert ? static_cast<uint8_t>(255 - v) : v;
        }
      }))
    return nullptr;
  return out.Finish();
}

HGLOBAL ReadPalette(TIFF* t, const TiffInfo& info) {
  uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
  if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return nullptr;
  // DecodeTiff admits only depths 1, 2, 4 and 8 here, so there are at most 256 entries and no
  // index can exceed the table.
  const uint32_t entries = 1u << info.bps;
  // Some writers store 8-bit values in the 16-bit map.
  bool eightBit = true;
  // A single component above 255 marks the whole map as 16-bit. In such a map 0xC800 becomes 200;
  // in an 8-bit map 200 stays 200.
  for (uint32_t i = 0; i < entries; ++i)
    if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
  auto scale = [eightBit](uint16_t v) { return static_cast<BYTE>(eightBit ? v : v >> 8); };
  DibBuilder out;
  if (!out.Start(info.width, info.height, 8, entries, info.xppm, info.yppm)) return nullptr;
  for (uint32_t i = 0; i < entries; ++i)
    out.Table()[i] = RGBQUAD{scale(b[i]), scale(g[i]), scale(r[i]), 0};
  const uint32_t need = (info.width * uint32_t{info.bps} + 7) / 8;
  if (!ForEachLine(t, info, [&](int32_t y, const uint8_t* line, size_t n) {
        if (n < need) return;
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < info.width; ++x) d[x] = static_cast<uint8_t>(IndexAt(line, x, info.bps));
      }))
    return nullptr;
  return out.Finish();
}

HGLOBAL ReadRgb(TIFF* t, const TiffInfo& info) {
  DibBuilder out;
  if (!out.Start(info.width, info.height, 24, 0, info.xppm, info.yppm)) return nullptr;
  const uint16_t spp = info.spp;
  // A fourth sample counts as alpha only if the file declares it so; otherwise it is stepped over.
  const bool alpha = spp == 4 && info.extraCount >= 1 &&
                     (info.extra[0] == EXTRASAMPLE_ASSOCALPHA || info.extra[0] == EXTRASAMPLE_UNASSALPHA);
  const bool premultiplied = alpha && info.extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const size_t need = size_t{info.width} * spp;
  if (!ForEachLine(t, info, [&](int32_t y, const uint8_t* line, size_t n) {
        if (n < need) return;
        uint8_t* d = out.Row(y);
        for (uint32_t x = 0; x < info.width; ++x, line += spp, d += 3) {
          if (!alpha) {
            d[0] = line[2];
            d[1] = line[1];
            d[2] = line[0];
          } else if (premultiplied) {
            // Premultiplied colour already carries its alpha, so only the white showing through is
            // added: sample 64 with alpha 128 gives 64 + 127 = 191. The clamp catches files whose
            // colour exceeds their alpha.
            const unsigned paper = 255u - line[3];
            d[0] = static_cast<uint8_t>(std::min(255u, line[2] + paper));
            d[1] = static_cast<uint8_t>(std::min(255u, line[1] + paper));
            d[2] = static_cast<uint8_t>(std::min(255u, line[0] + paper));
          } else {
            d[0] = OverWhite(line[2], line[3]);
            d[1] = OverWhite(line[1], line[3]);
            d[2] = OverWhite(line[0], line[3]);
          }
        }
      }))
    return nullptr;
  return out.Finish();
}

// libtiff's RGBA reader: any layout libtiff understands, alpha premultiplied.
HGLOBAL ReadThroughRgba(TIFF* t, const TiffInfo& info) {
  char message[1024];
  if (!TIFFRGBAImageOK(t, message)) return nullptr;
  const uint64_t pixels = uint64_t{info.width} * info.height;
  // The product is formed in 64 bits so it can't wrap, and the limit keeps the four-byte raster
  // below 2 GiB.
  if (pixels == 0 || pixels > 0x7FFFFFFFu / 4) return nullptr;
  DibBuilder out;
  if (!out.Start(info.width, info.height, 24, 0, info.xppm, info.yppm)) return nullptr;
  std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[pixels]);
  if (!raster) return nullptr;
  if (!TIFFReadRGBAImageOriented(t, info.width, info.height, raster.get(), ORIENTATION_BOTLEFT, 0))
    return nullptr;
  // Raster row 0 is the bottom row, as in the bitmap.
  for (uint32_t r = 0; r < info.height; ++r) {
    const uint32_t* s = raster.get() + size_t{r} * info.width;
    // The raster has no padding between rows but the bitmap may, so each side advances by its own
    // row length.
    uint8_t* d = out.Bits() + size_t{out.RowBytes()} * r;
    for (uint32_t x = 0; x < info.width; ++x, d += 3) {
      // A fully transparent pixel arrives as 0 and becomes 255; an opaque one has paper 0 and is
      // unchanged.
      const unsigned paper = 255u - TIFFGetA(s[x]);
      d[0] = static_cast<uint8_t>(std::min(255u, TIFFGetB(s[x]) + paper));
      d[1] = static_cast<uint8_t>(std::min(255u, TIFFGetG(s[x]) + paper));
      d[2] = static_cast<uint8_t>(std::min(255u, TIFFGetR(s[x]) + paper));
    }
  }
  return out.Finish();
}

}  // namespace

HGLOBAL DecodeTiff(const char* path) {
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (opts == nullptr) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(opts, QuietTiffHandler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietTiffHandler, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path, "r", opts));
  // libtiff has taken over the settings by now, so the options can go whether or not the open
  // succeeded.
  TIFFOpenOptionsFree(opts);
  if (!tif) return nullptr;
  TIFF* t = tif.get();
  const TiffInfo info = ReadInfo(t);
  // Must come before a reader is chosen, because the readers allocate by these dimensions.
  if (!win::DecodedSizeAllowed(info.width, info.height)) return nullptr;
  // What the scanline readers rely on: row y of the file is row y from the top, and samples are
  // interleaved unsigned integers. With one sample per pixel the planar setting makes no
  // difference.
  const bool plainStrips = !info.tiled && info.orientation == ORIENTATION_TOPLEFT &&
                           info.sampleFormat == SAMPLEFORMAT_UINT &&
                           (info.spp == 1 || info.planar == PLANARCONFIG_CONTIG);
  const bool grey = info.photometric == PHOTOMETRIC_MINISWHITE ||
                    info.photometric == PHOTOMETRIC_MINISBLACK;
  if (plainStrips && info.spp == 1) {
    if (grey && info.bps == 1) return ReadBilevel(t, info);
    // These are the depths GreyAt can unpack; another depth, such as 12, falls through to the RGBA
    // reader.
    if (grey && (info.bps == 2 || info.bps == 4 || info.bps == 8 || info.bps == 16))
      return ReadGrey(t, info);
    if (info.photometric == PHOTOMETRIC_PALETTE &&
        (info.bps == 1 || info.bps == 2 || info.bps == 4 || info.bps == 8))
      return ReadPalette(t, info);
  }
  if (plainStrips && info.photometric == PHOTOMETRIC_RGB && info.bps == 8 && info.spp >= 3 &&
      info.spp <= 4)
    return ReadRgb(t, info);
  return ReadThroughRgba(t, info);
}

}  // namespace imgconv
