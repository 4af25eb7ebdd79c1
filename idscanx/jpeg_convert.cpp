// JPEG decoding and encoding on libjpeg with a long-jump fatal-error
// handler. The functions that call setjmp hold no object with a destructor.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "idscanx/idscanx.h"
#include "raw_image.h"
#include "win/atomicfile.h"
#include "win/imagelimits.h"

namespace idscanx {
namespace {

struct ErrorManager {
  // Must stay the first member: libjpeg hands back only cinfo->err, and OnFatalError casts that
  // pointer to the whole structure to reach jump and message.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default handler, which ends the process. The jump lands in the setjmp of
// DecodeStream or EncodeStream, whose frame must still be active, and runs no destructors on the
// way.
[[noreturn]] void OnFatalError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void PutI32(unsigned char* p, int32_t v) {
  // Little-endian whatever the host order: 258 is stored as 2, 1, 0, 0.
  auto u = uint32_t(v);
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(u >> (8 * i));
}

unsigned char Clamp(int v) { return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Hands back one malloc block of header plus packed rows through out, which is written only on
// success. Fatal libjpeg errors resume at the setjmp below, which does the clean-up for them.
bool DecodeStream(FILE* file, RawBuffer& out) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  // volatile because both pointers are assigned after setjmp; otherwise their values would be
  // indeterminate after the jump and could not be freed.
  unsigned char* volatile buffer = nullptr;
  unsigned char* volatile row = nullptr;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnFatalError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    std::free(row);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  // Refused before the decoder allocates anything for the picture.
  if (!win::DecodedSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);

  // The output size and component count are settled by jpeg_start_decompress, so they are read
  // only now.
  const int comps = cinfo.output_components;
  const int bits = comps == 1 ? 8 : 24;
  const uint64_t w = cinfo.output_width;
  const uint64_t h = cinfo.output_height;
  // Rows have no padding: 5 pixels at 24 bits take 15 bytes. 64-bit arithmetic keeps the product
  // with h from wrapping before it meets the limit.
  const uint64_t rowBytes = w * uint64_t(bits) / 8;
  if (w == 0 || h == 0 || rowBytes * h > kMaxDecodedBytes || comps < 1 || comps > 4) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const size_t total = size_t(rowBytes * h) + kRawHeaderSize;
  buffer = static_cast<unsigned char*>(std::malloc(total));
  // Sized by the decoder's components, so a four-component row fits although only three bytes per
  // pixel are kept.
  row = static_cast<unsigned char*>(std::malloc(size_t(w) * size_t(comps)));
  if (buffer == nullptr || row == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    std::free(row);
    return false;
  }
  // Four bytes, so the terminating zero belongs to the tag.
  std::memcpy(buffer, "RAW", 4);
  PutI32(buffer + 4, int32_t(w));
  PutI32(buffer + 8, int32_t(h));
  PutI32(buffer + 12, bits);

  bool stored = true;
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, which advances output_scanline.
    const size_t y = cinfo.output_scanline;
    JSAMPROW r = row;
    jpeg_read_scanlines(&cinfo, &r, 1);
    unsigned char* dst = buffer + kRawHeaderSize + y * rowBytes;
    if (comps == 1 || comps == 3) {
      std::memcpy(dst, row, size_t(rowBytes));
    } else if (comps == 4) {
      for (size_t x = 0; x < w; ++x) {
        const unsigned char* s = row + 4 * x;
        // The fourth component darkens the other three, with 255 leaving them unchanged: 200 with
        // 255 stays 200, 200 with 100 becomes 45, and 50 with 100 clamps to 0.
        dst[3 * x] = Clamp(s[0] + s[3] - 255);
        dst[3 * x + 1] = Clamp(s[1] + s[3] - 255);
        dst[3 * x + 2] = Clamp(s[2] + s[3] - 255);
      }
    } else {
      stored = false;  // two components: nothing to store
    }
  }
  // Needs all scanlines consumed, which is why a picture that cannot be stored is still read to
  // its end.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::free(row);
  if (!stored) {
    std::free(buffer);
    return false;
  }
  // Ownership of the block passes to the caller, who releases it with std::free.
  out.data = buffer;
  out.size = total;
  out.width = int(w);
  out.height = int(h);
  out.bits = bits;
  return true;
}

// Expects packed rows of width * bits / 8 bytes, with bits already limited to 8 or 24 by
// EncodeJpegFile.
bool EncodeStream(FILE* file, const unsigned char* rows, int width, int height, int bits) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  unsigned char* volatile row = nullptr;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnFatalError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(row);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = bits == 24 ? 3 : 1;
  cinfo.in_color_space = bits == 24 ? JCS_RGB : JCS_GRAYSCALE;
  // Derives its settings from in_color_space, so that field must be set first.
  jpeg_set_defaults(&cinfo);
  const size_t rowBytes = size_t(width) * size_t(bits / 8);
  row = static_cast<unsigned char*>(std::malloc(rowBytes));
  if (row == nullptr) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes a non-const row pointer, so each row goes through a copy.
    std::memcpy(row, rows + size_t(cinfo.next_scanline) * rowBytes, rowBytes);
    JSAMPROW r = row;
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::free(row);
  return true;
}

}  // namespace

bool DecodeJpegFile(const char* path, RawBuffer& out) {
  out = {};
  if (path == nullptr) return false;
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  // The file is closed on the error path too, since DecodeStream catches the jump itself and
  // returns false.
  bool ok = DecodeStream(f, out);
  std::fclose(f);
  return ok;
}

bool EncodeJpegFile(const char* path, const unsigned char* rows, int width, int height, int bits) {
  if (path == nullptr || rows == nullptr || width < 1 || height < 1 || (bits != 8 && bits != 24))
    return false;
  // Lives here rather than in EncodeStream, where a long jump could skip its destructor.
  win::AtomicFileReplacer target(path);
  if (target.TempPath().empty()) return false;
  FILE* f = std::fopen(target.TempPath().c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = EncodeStream(f, rows, width, height, bits);
  // fclose comes first so that it runs even after a failed encode. It also flushes, so a full disk
  // may show only here and must prevent the Commit.
  ok = (std::fclose(f) == 0) && ok;
  return ok && target.Commit().ok;
}

}  // namespace idscanx

using namespace idscanx;

extern "C" {

// The function-level try keeps C++ exceptions from crossing the C interface.
int JpegFileToRawFile(const char* jpegPath, const char* rawPath) try {
  if (rawPath == nullptr) return 0;
  RawBuffer raw;
  if (!DecodeJpegFile(jpegPath, raw)) return 0;
  bool ok = win::WriteFileAtomically(rawPath, raw.data, raw.size).ok;
  std::free(raw.data);
  return ok ? 1 : 0;
} catch (...) {
  return 0;
}

int JpegConvert_ReadImageData(unsigned char** pixels, int* width, int* height, int* bits,
                              const char* jpegPath) try {
  if (pixels == nullptr || width == nullptr || height == nullptr || bits == nullptr) return 0;
  *pixels = nullptr;
  *width = *height = *bits = 0;
  RawBuffer raw;
  if (!DecodeJpegFile(jpegPath, raw)) return 0;
  // The caller gets the rows alone: move them to the front of the block.
  std::memmove(raw.data, raw.data + kRawHeaderSize, raw.size - kRawHeaderSize);
  *pixels = raw.data;
  *width = raw.width;
  *height = raw.height;
  *bits = raw.bits;
  return 1;
} catch (...) {
  return 0;
}

int JpegConvert_WriteImageData(const char* jpegPath, const unsigned char* pixels, int stride,
                               int height, int bits, int left, int right, int top, int bottom) try {
  if (pixels == nullptr || (bits != 8 && bits != 24) || left < 0 || top < 0 || right < left ||
      bottom < top || right >= stride || bottom >= height)
    return 0;
  const int bpp = bits / 8;
  // Bounds are inclusive, so left 10 and right 19 give 10. Because right is below stride, adding 1
  // cannot overflow.
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  const size_t rowBytes = size_t(w) * size_t(bpp);
  if (uint64_t(rowBytes) * uint64_t(h) > kMaxDecodedBytes) return 0;
  auto* raw = static_cast<unsigned char*>(std::malloc(rowBytes * size_t(h)));
  if (raw == nullptr) return 0;
  // stride and left count pixels; multiplying their sum by bpp turns it into a byte offset.
  for (int y = 0; y < h; ++y)
    std::memcpy(raw + size_t(y) * rowBytes,
                pixels + (size_t(top + y) * size_t(stride) + size_t(left)) * size_t(bpp), rowBytes);
  bool ok = EncodeJpegFile(jpegPath, raw, w, h, bits);
  std::free(raw);
  return ok ? 1 : 0;
} catch (...) {
  return 0;
}

// Releases the block with the same runtime that allocated it; null is accepted.
void JpegConvert_FreeImage(void* buffer) { std::free(buffer); }

}  // extern "C"
