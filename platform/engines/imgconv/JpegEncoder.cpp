// HDIB2Jpg: a baseline JPEG of a packed bitmap handle at quality 75, grey for
// bitmaps of 8 bits and fewer, colour for deeper ones, with the bitmap's
// resolution as its density.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "engines/imgconv/imgconv.h"
#include "win/dib.h"

namespace {

// Writes a packed bitmap to a JPEG file through libjpeg, one row at a time. HDIB2Jpg locks the
// handle and Parse fills a Source whose pointers lead into the locked memory, so the lock must
// outlast the encoding. Encode hands 24-bit rows over as they lie and sends other depths through
// ConvertRow into the job's row buffer. A libjpeg error jumps back into Encode, and HDIB2Jpg then
// removes the partial file.
constexpr int kQuality = 75;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The manager must stay the first member: libjpeg keeps a pointer to it, and OnFatal casts that
// pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg does not expect its error exit to return. The jump runs no destructors, so Encode keeps
// objects that own memory out of its frame.
[[noreturn]] void OnFatal(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

// A checked view of the bitmap: header, table and rows.
struct Source {
  BITMAPINFOHEADER h{};
  const RGBQUAD* table = nullptr;
  uint32_t entries = 0;
  // The 5-5-5 masks, red first, serve 16-bit bitmaps without bit fields; Parse replaces them in
  // the other cases that use masks.
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  const uint8_t* bits = nullptr;
  uint32_t rowBytes = 0;
  int32_t width = 0, height = 0;
  bool topDown = false;
  // Counts y from the top. In a bottom-up bitmap 100 rows high, y = 0 is stored row 99.
  const uint8_t* Row(int32_t y) const {
    return bits + size_t{rowBytes} * static_cast<size_t>(topDown ? y : height - 1 - y);
  }
};

// Walks a 64-bit offset past header, masks and table, checking each against the block size before
// it is used. The result points into p and copies only header and masks.
bool Parse(const uint8_t* p, size_t size, Source* s) {
  if (size < sizeof(BITMAPINFOHEADER)) return false;
  std::memcpy(&s->h, p, sizeof s->h);
  const BITMAPINFOHEADER& h = s->h;
  if (h.biSize < 40 || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
    return false;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
  s->width = h.biWidth;
  s->topDown = h.biHeight < 0;
  s->height = s->topDown ? -h.biHeight : h.biHeight;
  if (s->height <= 0) return false;
  uint64_t at = h.biSize;
  if (h.biCompression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32) return false;
    // Headers of 52 bytes and more hold the masks at offset 40; after a shorter one they follow it
    // and push the table back by 12 bytes.
    const uint64_t maskAt = h.biSize >= 52 ? 40 : at;
    if (maskAt + 12 > size) return false;
    std::memcpy(s->masks, p + maskAt, 12);
    if (h.biSize < 52) at += 12;
  } else if (bits == 32) {
    s->masks[0] = 0x00FF0000;
    s->masks[1] = 0x0000FF00;
    s->masks[2] = 0x000000FF;
  }
  uint64_t entries = h.biClrUsed;
  // Up to 8 bits, a count of 0 or one too large means the full table. Deeper bitmaps keep their
  // count, so a table they carry is skipped: 16 entries move the pixels by 64 bytes.
  if (bits <= 8 && (entries == 0 || entries > (1u << bits))) entries = 1u << bits;
  if (at + 4 * entries > size) return false;
  s->table = reinterpret_cast<const RGBQUAD*>(p + at);
  s->entries = static_cast<uint32_t>(entries);
  at += 4 * entries;
  s->rowBytes = win::DibRowBytes(s->width, bits);
  const uint64_t image = win::DibImageBytes(s->width, s->height, bits);
  // Testing at against size first keeps the subtraction from wrapping.
  if (s->rowBytes == 0 || image == 0 || at > size || size - at < image) return false;
  s->bits = p + at;
  return true;
}

// Scales a field so that its largest value gives 255, rounding down: in a 5-bit field 31 gives 255
// and 16 gives 131.
uint8_t Field(uint32_t px, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const uint64_t max = mask >> shift;
  return static_cast<uint8_t>(((px & mask) >> shift) * 255 / max);
}

// One output row: grey bytes or BGR triples.
void ConvertRow(const Source& s, int32_t y, uint8_t* out) {
  const uint8_t* r = s.Row(y);
  const int bits = s.h.biBitCount;
  for (int32_t x = 0; x < s.width; ++x) {
    if (bits <= 8) {
      // The leftmost pixel sits in the high bits: the upper half of the byte at 4 bits, bit 7 at 1
      // bit.
      unsigned i = bits == 8 ? r[x] : bits == 4 ? (r[x >> 1] >> (x & 1 ? 0 : 4)) & 15
                                                : (r[x >> 3] >> (7 - (x & 7))) & 1;
      // The table may be shorter than the depth allows; an index past its end counts as black.
      const RGBQUAD q = i < s.entries ? s.table[i] : RGBQUAD{0, 0, 0, 0};
      // The weights add up to 256, so white stays 255 after the shift.
      out[x] = static_cast<uint8_t>((77 * q.rgbRed + 150 * q.rgbGreen + 29 * q.rgbBlue) >> 8);
    } else if (bits == 24) {
      std::memcpy(out + 3 * x, r + 3 * x, 3);
    } else {
      uint32_t px = 0;
      std::memcpy(&px, r + (bits / 8) * x, bits / 8);
      out[3 * x] = Field(px, s.masks[2]);
      out[3 * x + 1] = Field(px, s.masks[1]);
      out[3 * x + 2] = Field(px, s.masks[0]);
    }
  }
}

struct EncodeJob {
  std::FILE* file = nullptr;
  const Source* source = nullptr;
  std::vector<uint8_t> row;
};

bool Encode(EncodeJob* job) {
  const Source& s = *job->source;
  jpeg_compress_struct cinfo{};
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnFatal;
  err.mgr.emit_message = Quiet;
  // Set before the first libjpeg call that can fail. The zeroed struct can be destroyed even if
  // creating it failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, job->file);
  const bool grey = s.h.biBitCount <= 8;
  cinfo.image_width = static_cast<JDIMENSION>(s.width);
  cinfo.image_height = static_cast<JDIMENSION>(s.height);
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // The defaults depend on the input colour space, so that is set first; they also reset the
  // density, so that is set afterwards.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, kQuality, TRUE);
  cinfo.density_unit = 1;
  // Pixels per metre to dots per inch, rounded: 11811 gives 3004994 / 10000 = 300.
  cinfo.X_density = static_cast<UINT16>((int64_t{s.h.biXPelsPerMeter} * 254 + 5000) / 10000);
  cinfo.Y_density = static_cast<UINT16>((int64_t{s.h.biYPelsPerMeter} * 254 + 5000) / 10000);
  jpeg_start_compress(&cinfo, TRUE);
  const bool direct = s.h.biBitCount == 24;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int32_t y = static_cast<int32_t>(cinfo.next_scanline);
    JSAMPROW row = job->row.data();
    if (direct)
      row = const_cast<JSAMPROW>(s.Row(y));
    else
      ConvertRow(s, y, row);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

extern "C" {

VX_EXPORT int32_t HDIB2Jpg(int32_t, HGLOBAL dib, const char* path) {
  if (dib == nullptr || path == nullptr || *path == '\0') return 0;
  win::GlobalLockGuard lock(dib);
  Source source;
  if (!lock || !Parse(lock.as<const uint8_t>(), GlobalSize(dib), &source)) return 0;
  // libjpeg takes no side above 65500. Refusing here, before the file is opened, leaves an
  // existing file at that path untouched.
  if (source.width > 65500 || source.height > 65500) return 0;
  EncodeJob job;
  job.source = &source;
  job.row.resize(size_t(source.width) * 3);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "wbe"));
  if (!file) return 0;
  job.file = file.get();
  const bool ok = Encode(&job);
  // Buffered data may reach the disk only at this close, so its result counts as well. Releasing
  // the pointer first prevents a second close.
  const bool closed = std::fclose(file.release()) == 0;
  if (!ok || !closed) {
    std::remove(path);
    return 0;
  }
  return 1;
}

}  // extern "C"
