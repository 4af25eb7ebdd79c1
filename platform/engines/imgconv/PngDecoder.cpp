// PNG files (libpng): 1-bit grey and 1- or 4-bit palette images keep their
// depth, other palette images become 8-bit colour-table bitmaps, grey
// images 8-bit grey, colour images 24-bit; transparency is laid over white
// paper. 16-bit samples keep their high byte.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DibBuilder.h"
#include "Decoders.h"

namespace imgconv {
namespace {

// Decodes a PNG into a DibBuilder bitmap, picking the libpng conversions from colour type, depth
// and transparency. DecodePng owns the job and the reader, and Decode fills the job. Opaque images
// are read straight into the bitmap's rows, while those with transparency pass through a scratch
// buffer and Composite. A libpng error jumps back into Decode, which returns false, and the
// destructors in DecodePng then release everything.
void QuietWarning(png_structp, png_const_charp) {}
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The form in which libpng delivers rows: ready for the bitmap, as grey and alpha pairs, or as
// four bytes with alpha last.
enum class Layout { kDirect, kGreyAlpha, kRgbAlpha };

// State that must survive a jump out of the decoder.
struct PngJob {
  std::FILE* file = nullptr;
  DibBuilder out;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> scratch;
};

// Colour bytes keep their order, already blue first through png_set_bgr. Black at alpha 128 comes
// out as 127.
void Composite(Layout layout, const uint8_t* s, uint32_t width, uint8_t* d) {
  if (layout == Layout::kGreyAlpha) {
    for (uint32_t x = 0; x < width; ++x, s += 2) d[x] = OverWhite(s[0], s[1]);
    return;
  }
  for (uint32_t x = 0; x < width; ++x, s += 4, d += 3) {
    d[0] = OverWhite(s[0], s[3]);
    d[1] = OverWhite(s[1], s[3]);
    d[2] = OverWhite(s[2], s[3]);
  }
}

// The decoder proper; the objects it fills live in the job.
bool Decode(PngJob* job, png_structp png, png_infop info) {
  // Errors in the libpng calls below land here. Since the vectors and the builder belong to the
  // job, the jump skips no destructor.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, job->file);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!win::DecodedSizeAllowed(width, height)) return false;
  int32_t xppm = 0, yppm = 0;
  png_uint_32 rx = 0, ry = 0;
  int unit = 0;
  // Other units give only a pixel aspect ratio, so the resolution then stays 0. The range test
  // keeps the casts from turning negative.
  if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER &&
      rx <= 0x7FFFFFFF && ry <= 0x7FFFFFFF) {
    xppm = static_cast<int32_t>(rx);
    yppm = static_cast<int32_t>(ry);
  }
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  Layout layout = Layout::kDirect;
  int bits = 8;
  uint32_t entries = 0;
  png_colorp palette = nullptr;
  int paletteSize = 0;
  // The palette remains libpng's memory, so it must be copied into the table while the reader
  // lives.
  if (colour == PNG_COLOR_TYPE_PALETTE) png_get_PLTE(png, info, &palette, &paletteSize);

  if (colour == PNG_COLOR_TYPE_PALETTE && !transparency) {
    bits = depth == 1 ? 1 : depth == 4 ? 4 : 8;
    // Bitmaps here have no 2-bit depth, so the indices are spread to one per byte.
    if (depth == 2) png_set_packing(png);
    entries = static_cast<uint32_t>(std::min(paletteSize, 1 << bits));
  } else if (colour == PNG_COLOR_TYPE_GRAY && depth == 1 && !transparency) {
    bits = 1;
    entries = 2;
  } else if (colour == PNG_COLOR_TYPE_GRAY && !transparency) {
    entries = 256;
    // Samples of 2 and 4 bits are scaled to the full range, for example 2-bit 2 to 170, to fit the
    // 256-step grey table.
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_16(png);
  } else if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) {
    layout = Layout::kGreyAlpha;
    entries = 256;
    png_set_expand(png);
    png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
  } else if (colour == PNG_COLOR_TYPE_RGB && !transparency) {
    bits = 24;
    png_set_strip_16(png);
    png_set_bgr(png);
  } else {
    // Left over are palette and RGB images with transparency and RGB with alpha; the conversions
    // bring them all to blue, green, red, alpha.
    layout = Layout::kRgbAlpha;
    bits = 24;
    png_set_expand(png);
    png_set_tRNS_to_alpha(png);
    png_set_strip_16(png);
    png_set_bgr(png);
  }
  const int passes = png_set_interlace_handling(png);
  // Must follow every conversion request, since the row size read next is that of the converted
  // rows.
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  // Direct images need no scratch, others one row, or the whole picture when interlaced: 1000 x
  // 800 at 4 bytes takes 3,200,000. The 64-bit product is checked before it is allocated.
  const uint64_t scratch = layout == Layout::kDirect ? 0
                           : passes == 1             ? rowBytes
                                                     : uint64_t{rowBytes} * height;
  if (width == 0 || height == 0 || scratch > 0x7FFFFFFFu) return false;
  try {
    job->rows.resize(height);
    job->scratch.resize(static_cast<size_t>(scratch));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!job->out.Start(width, height, bits, entries, xppm, yppm)) return false;
  RGBQUAD* table = job->out.Table();
  if (bits == 1 && colour == PNG_COLOR_TYPE_GRAY) {
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  } else if (colour == PNG_COLOR_TYPE_PALETTE && layout == Layout::kDirect) {
    for (uint32_t i = 0; i < entries; ++i)
      table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
  } else if (entries == 256) {
    for (int i = 0; i < 256; ++i)
      table[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  }

  if (layout == Layout::kDirect) {
    // libpng writes whole rows into the bitmap, so a longer row would run over its neighbour.
    if (rowBytes > job->out.RowBytes()) return false;
    // Row() counts from the top, which turns libpng's top-down order into bottom-up storage.
    for (uint32_t y = 0; y < height; ++y) job->rows[y] = job->out.Row(static_cast<int32_t>(y));
    png_read_image(png, job->rows.data());
  } else if (passes == 1) {
    uint8_t* line = job->scratch.data();
    for (uint32_t y = 0; y < height; ++y) {
      png_read_row(png, line, nullptr);
      Composite(layout, line, width, job->out.Row(static_cast<int32_t>(y)));
    }
  } else {
    // Interlaced images need every row before any is complete.
    for (uint32_t y = 0; y < height; ++y) job->rows[y] = job->scratch.data() + rowBytes * y;
    png_read_image(png, job->rows.data());
    for (uint32_t y = 0; y < height; ++y)
      Composite(layout, job->rows[y], width, job->out.Row(static_cast<int32_t>(y)));
  }
  // Reads on to the end chunk, so a file cut off after its pixels still fails.
  png_read_end(png, nullptr);
  return true;
}

// Frees the libpng structs on every way out of DecodePng. An info struct exists only if the read
// struct does, so testing info covers both.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReader() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

}  // namespace

HGLOBAL DecodePng(std::FILE* file) {
  PngJob job;
  job.file = file;
  PngReader reader;
  if (reader.info == nullptr || !Decode(&job, reader.png, reader.info)) return nullptr;
  return job.out.Finish();
}

}  // namespace imgconv
