// PNG writer (libpng): 1-, 4- and 8-bit grey or palette images and RGB for
// 24- and 32-bit images, optionally interlaced. Rows go top row first.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "image/DibWriters.h"

namespace ocr {
namespace {

// Writes an image as PNG without converting its pixels first. PlanFor maps the image type to a bit
// depth and colour type or refuses it, WritePngFile builds the palette and the list of row
// pointers, and Encode runs libpng over them. libpng reports a fatal error by jumping back into
// Encode, so the vectors live in WritePngFile, where their destructors still run.
void QuietPngWarning(png_structp, png_const_charp) {}
[[noreturn]] void QuietPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool IsBlackThenWhite(const RGBQUAD* t) {
  return t[0].rgbRed == 0 && t[0].rgbGreen == 0 && t[0].rgbBlue == 0 && t[1].rgbRed == 255 &&
         t[1].rgbGreen == 255 && t[1].rgbBlue == 255;
}

// The defaults describe 8-bit grey, so that type needs no change in PlanFor.
struct PngPlan {
  int bitDepth = 8;
  int colourType = PNG_COLOR_TYPE_GRAY;
  bool palette = false;
};

bool PlanFor(const DibImage& img, PngPlan* plan) {
  switch (img.type) {
    case kDibMono:
      plan->bitDepth = 1;
      // PNG 1-bit grey fixes 0 as black and 1 as white. A white-then-black table would come out
      // inverted that way, so it goes out as a palette, as does a table with fewer than two
      // entries. The size test comes first because IsBlackThenWhite reads two entries.
      plan->palette = img.TableEntries() < 2 || !IsBlackThenWhite(img.Table());
      break;
    case kDib4Colour:
      plan->bitDepth = 4;
      plan->palette = true;
      break;
    case kDib4Grey:
      plan->bitDepth = 4;
      break;
    case kDib8Colour:
      plan->palette = true;
      break;
    case kDib8Grey:
      break;
    case kDibRgb24:
    case kDibRgb32:
      plan->colourType = PNG_COLOR_TYPE_RGB;
      break;
    default:
      return false;
  }
  if (plan->palette) plan->colourType = PNG_COLOR_TYPE_PALETTE;
  return true;
}

// Everything the jump may skip is made before it.
bool Encode(const DibImage& img, std::FILE* f, const PngPlan& plan, bool interlace,
            std::vector<png_bytep>& rows, std::vector<png_color>& colours) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPngError, QuietPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(img.Width()),
               static_cast<png_uint_32>(img.Height()), plan.bitDepth, plan.colourType,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (plan.palette) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  const BITMAPINFOHEADER& h = img.Header();
  // Both formats count pixels per metre, so no conversion is needed. A zero or negative value on
  // either axis leaves the chunk out.
  if (h.biXPelsPerMeter > 0 && h.biYPelsPerMeter > 0)
    png_set_pHYs(png, info, static_cast<png_uint_32>(h.biXPelsPerMeter),
                 static_cast<png_uint_32>(h.biYPelsPerMeter), PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // Set after png_write_info, which resets the channel count that the filler changes. DIB pixels
  // are stored blue first; in 32-bit images the fourth byte is skipped, so it never reaches the
  // file.
  if (plan.colourType == PNG_COLOR_TYPE_RGB) {
    png_set_bgr(png);
    if (img.type == kDibRgb32) png_set_filler(png, 0, PNG_FILLER_AFTER);
  }
  // Takes all rows at once because Adam7 goes over the picture in several passes.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngFile(const DibImage& img, std::FILE* f, const DibSaveOptions& options) {
  PngPlan plan;
  if (!PlanFor(img, &plan)) return false;
  std::vector<png_color> colours;
  if (plan.palette) {
    // A palette may not hold more colours than the bit depth can index: 2, 16 or 256.
    const uint32_t n = std::min<uint32_t>(img.TableEntries(), 1u << plan.bitDepth);
    for (uint32_t i = 0; i < n; ++i) {
      const RGBQUAD& q = img.Table()[i];
      colours.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
  }
  std::vector<png_bytep> rows(static_cast<size_t>(img.Height()));
  for (int32_t y = 0; y < img.Height(); ++y) rows[y] = img.Row(y);
  return Encode(img, f, plan, options.pngInterlace, rows, colours);
}

}  // namespace ocr
