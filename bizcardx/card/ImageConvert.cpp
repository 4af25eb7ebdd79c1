/*
 * Caller images come in as one of four formats and become tightly packed, top-down grey; the
 * output side turns the caller's image and hands back either that same buffer or a new malloc
 * block. New blocks are entered in a mutex-guarded set, and the release call frees only pointers
 * it finds there. Field texts are converted separately, in place, through a stack buffer.
 */
#include "ImageConvert.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "win/codepage.h"
#include "win/imagelimits.h"

namespace {

// Pixels are stored blue, green, red. The weights add up to 100 and the 50 rounds to nearest: pure
// blue gives (11 * 255 + 50) / 100 = 28, white stays 255.
int GreyOf(const uint8_t* bgr) { return (30 * bgr[2] + 59 * bgr[1] + 11 * bgr[0] + 50) / 100; }

// The function-local static is built on first use, so no start-up order between source files
// matters.
std::mutex& ImagesLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<uint8_t*>& Images() {
  static std::unordered_set<uint8_t*> images;
  return images;
}

// Rotates by angle; bpp 1 or 3; padded: rows bottom first with 4-byte
// padding.
int32_t RotateOutput(const uint8_t* image, int width, int height, int32_t angle, int bpp,
                     bool padded, uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  *out = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  if (image == nullptr || width < 1 || height < 1) return kCardBadArgument;
  // Padded rows round up to a multiple of 4 bytes: width 5 at 3 bytes a pixel is 15, stored as 16.
  const size_t inStride = padded ? ((static_cast<size_t>(width) * bpp + 3) / 4) * 4
                                 : static_cast<size_t>(width) * bpp;
  // Row y counts from the top of the picture; for padded images row 0 is therefore the last one in
  // memory.
  auto row = [&](int y) { return image + (padded ? height - 1 - y : y) * inStride; };
  const float a = static_cast<float>(angle) / 65536.0f;
  // The limit is half a degree in radians, so angle values from -571 to 571 count as no turn.
  if (std::fabs(a) <= 0.008726646f) {
    // The unpadded case returns the caller's own buffer, without a copy. The padded one still
    // needs a new buffer, because the output has no padding and runs top down.
    if (!padded) {
      *out = const_cast<uint8_t*>(image);
    } else {
      const size_t rowBytes = static_cast<size_t>(width) * bpp;
      auto* dst = static_cast<uint8_t*>(std::malloc(rowBytes * height));
      if (dst == nullptr) return kCardNoMemory;
      for (int y = 0; y < height; ++y) std::memcpy(dst + y * rowBytes, row(y), rowBytes);
      *out = dst;
    }
    *outWidth = static_cast<uint16_t>(width);
    *outHeight = static_cast<uint16_t>(height);
    return 0;
  }
  // Cosine and sine in 16.16 fixed point, so the pixel loop needs only integer additions.
  const int64_t c = static_cast<int64_t>(std::cos(a) * 65536.0f);
  const int64_t s = static_cast<int64_t>(std::sin(a) * 65536.0f);
  // Size of the box around the turned picture, rounded to nearest. A quarter turn of 100 x 50 has
  // c = 0 and s = 65536, which gives W = 50 and H = 100.
  const int W = static_cast<uint16_t>((width * std::llabs(c) + height * std::llabs(s) + 0x8000) >> 16);
  const int H = static_cast<uint16_t>((width * std::llabs(s) + height * std::llabs(c) + 0x8000) >> 16);
  if (W < 1 || H < 1) return kCardBadArgument;
  // Zeroed memory matters: output pixels that fall outside the source are skipped below and stay
  // 0.
  auto* dst = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(W) * H * bpp, 1));
  if (dst == nullptr) return kCardNoMemory;
  // Source position of output pixel (0, 0), found by stepping back half the output size from the
  // source centre, so the two centres coincide. Walking the output and looking up the source
  // leaves no holes in the result.
  int64_t rowX = static_cast<int64_t>(width) * 0x8000 + ((H * s) >> 1) - ((W * c) >> 1);
  int64_t rowY = static_cast<int64_t>(height) * 0x8000 - ((W * s) >> 1) - ((H * c) >> 1);
  for (int Y = 0; Y < H; ++Y) {
    int64_t x = rowX;
    int64_t y = rowY;
    uint8_t* o = dst + static_cast<size_t>(Y) * W * bpp;
    // One pixel to the right moves the source position by (c, s); one row down moves it by (-s,
    // c). The fraction is dropped, so each pixel is a plain copy without blending.
    for (int X = 0; X < W; ++X, x += c, y += s, o += bpp) {
      if (x < 0 || y < 0) continue;
      const int64_t sx = x >> 16;
      const int64_t sy = y >> 16;
      if (sx >= width || sy >= height) continue;
      const uint8_t* p = row(static_cast<int>(sy)) + sx * bpp;
      for (int k = 0; k < bpp; ++k) o[k] = p[k];
    }
    rowX -= s;
    rowY += c;
  }
  *out = dst;
  *outWidth = static_cast<uint16_t>(W);
  *outHeight = static_cast<uint16_t>(H);
  return 0;
}

}  // namespace

int32_t Card_ConvertInput(uint8_t* image, int16_t width, int16_t height, int32_t format,
                          uint8_t** grey, int16_t* greyWidth, int16_t* greyHeight) {
  *grey = nullptr;
  *greyWidth = width;
  *greyHeight = height;
  // A picture past the decoded-size limit is refused like one without size.
  if (image == nullptr || !win::DecodedSizeAllowed(width, height)) return kCardBadArgument;
  if (format < 1 || format > 4) return kCardUnsupported;
  // The result is the caller's buffer here, so code that frees the grey image must first compare
  // it with the input.
  if (format == 1) {
    *grey = image;
    return 0;
  }
  const size_t w = static_cast<size_t>(width);
  auto* out = static_cast<uint8_t*>(std::malloc(w * height));
  if (out == nullptr) return kCardNoMemory;
  const bool colour = format == 2 || format == 4;
  const bool padded = format >= 3;
  // For w = 5 the strides are 16 for padded colour, 15 for packed colour and 8 for padded grey.
  const size_t stride = colour ? (padded ? (3 * w + 3) / 4 * 4 : 3 * w) : (w + 3) / 4 * 4;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = image + (padded ? height - 1 - y : y) * stride;
    uint8_t* dst = out + y * w;
    if (colour) {
      for (size_t x = 0; x < w; ++x) dst[x] = static_cast<uint8_t>(GreyOf(src + 3 * x));
    } else {
      std::memcpy(dst, src, w);
    }
  }
  *grey = out;
  return 0;
}

// This wrapper and the next three differ only in bytes per pixel and in whether the source is
// padded and bottom first.
int32_t Card_RotateGreyOutput(const uint8_t* image, int width, int height, int32_t angle,
                              uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  return RotateOutput(image, width, height, angle, 1, false, out, outWidth, outHeight);
}
int32_t Card_RotateColourOutput(const uint8_t* image, int width, int height, int32_t angle,
                                uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  return RotateOutput(image, width, height, angle, 3, false, out, outWidth, outHeight);
}
int32_t Card_RotatePaddedGreyOutput(const uint8_t* image, int width, int height, int32_t angle,
                                    uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  return RotateOutput(image, width, height, angle, 1, true, out, outWidth, outHeight);
}
int32_t Card_RotatePaddedColourOutput(const uint8_t* image, int width, int height, int32_t angle,
                                      uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  return RotateOutput(image, width, height, angle, 3, true, out, outWidth, outHeight);
}

int32_t Card_MakeOutputImage(uint8_t* image, int width, int height, int32_t format, int32_t angle,
                             uint8_t** out, uint16_t* outWidth, uint16_t* outHeight) {
  *out = nullptr;
  *outWidth = 0;
  *outHeight = 0;
  int32_t rc = 0;
  switch (format) {
    case 1:
      rc = Card_RotateGreyOutput(image, width, height, angle, out, outWidth, outHeight);
      break;
    case 2:
      rc = Card_RotateColourOutput(image, width, height, angle, out, outWidth, outHeight);
      break;
    case 3:
      rc = Card_RotatePaddedGreyOutput(image, width, height, angle, out, outWidth, outHeight);
      break;
    case 4:
      rc = Card_RotatePaddedColourOutput(image, width, height, angle, out, outWidth, outHeight);
      break;
    // Another format is not an error: the result is 0 with a null image and zero sizes.
    default:
      return 0;
  }
  // The caller's own buffer must stay out of the set, or Card_ReleaseOutputImage would free memory
  // the engine did not allocate.
  if (rc == 0 && *out != nullptr && *out != image) Card_RegisterOutputImage(*out);
  return rc;
}

void Card_RegisterOutputImage(uint8_t* image) {
  std::lock_guard<std::mutex> lock(ImagesLock());
  Images().insert(image);
}

bool Card_ReleaseOutputImage(uint8_t* image) {
  if (image == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(ImagesLock());
    // Erasing under the lock decides who frees: of two calls with the same pointer, one finds it
    // and the other gets false.
    if (Images().erase(image) == 0) return false;
  }
  std::free(image);
  return true;
}

// Must run once per field, since a second pass would read UTF-16 as GBK. The text goes through
// scratch because one-byte characters grow to two bytes and would overwrite input not yet read. Up
// to 255 units and a terminator are written back, so text has to hold 512 bytes.
void Card_FieldsToUtf16(CardField* fields, int count) {
  if (fields == nullptr) return;
  for (int i = 0; i < count; ++i) {
    uint8_t* text = fields[i].text;
    char16_t scratch[256];
    int n = 0;
    size_t at = 0;
    while (n < 255 && at < sizeof fields[i].text && text[at] != 0) {
      const uint8_t b = text[at];
      if (b < 0x80) {
        scratch[n++] = b;
        ++at;
      } else if (b == 0x80) {
        scratch[n++] = u'\u20AC';
        ++at;
      } else {
        // A lead byte takes the next byte as its trail; one before the
        // terminator or the field's end ends the text.
        if (at + 1 >= sizeof fields[i].text || text[at + 1] == 0) break;
        // Placeholder for a pair with lead 0xFF or without a single-unit conversion; a result of
        // '?' counts as failed. Both bytes are consumed either way.
        char16_t w = 0xFFFE;
        if (b != 0xFF) {
          char16_t conv[4];
          const char pair[2] = {static_cast<char>(b), static_cast<char>(text[at + 1])};
          if (MultiByteToWideChar(936, 0, pair, 2, conv, 4) == 1 && conv[0] != u'?') w = conv[0];
        }
        scratch[n++] = w;
        at += 2;
      }
    }
    scratch[n] = 0;
    // Clears the whole field first, so no old GBK bytes remain behind the new terminator.
    std::memset(text, 0, sizeof fields[i].text);
    std::memcpy(text, scratch, sizeof(char16_t) * (n + 1));
  }
}
