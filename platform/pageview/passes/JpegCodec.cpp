/*
 * Decodes and encodes JPEG in memory through libjpeg, directly in OpenCV's BGR order. DecodeJpeg
 * fills a whole image, while DecodeJpegRows passes strips to a sink and never holds the full
 * picture. Fatal library errors jump back into the calling function, which releases the codec and
 * reports failure; warnings are counted and make a decode broken at the end. Each function
 * therefore sets up its error manager and jump point before creating the codec object.
 */
#include "pageview/passes/JpegCodec.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "win/imagelimits.h"

namespace pageview {
namespace {

// The library's struct must stay the first member: OnError casts the pointer to it back to the
// whole ErrorManager.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires that this handler does not return, and its default one ends the process.
[[noreturn]] void OnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings count (a premature end is one); messages are not printed.
void OnMessage(j_common_ptr cinfo, int level) {
  // Negative levels are warnings; the others are trace messages and are ignored.
  if (level < 0) ++cinfo->err->num_warnings;
}

}  // namespace

// Nothing with a destructor lives between setjmp and a longjmp here: the
// image is allocated before the jump point and only written through a raw
// pointer after it.
JpegDecodeResult DecodeJpeg(std::string_view bytes, cv::Mat* bgr, Resolution* resolution) {
  jpeg_decompress_struct d{};
  ErrorManager err{};
  // Fills in the default handlers, so the two replacements must come after it.
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  // Returns 0 when armed and 1 after an error. Zero initialisation of d lets the destroy call work
  // even if creation itself failed.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kBroken;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  // Refused before anything is allocated for the picture.
  if (!win::DecodedSizeAllowed(d.image_width, d.image_height)) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kBroken;
  }
  // libjpeg does not convert these to BGR, so the caller has to choose another decoder.
  if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kUnsupported;
  }
  d.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&d);
  const int width = static_cast<int>(d.output_width), height = static_cast<int>(d.output_height);
  // Unit 1 is per inch, 2 per centimetre; unit 0 gives only an aspect ratio and counts as no
  // resolution.
  if (d.saw_JFIF_marker && d.X_density > 0 && d.Y_density > 0 && (d.density_unit == 1 || d.density_unit == 2)) {
    const double f = d.density_unit == 2 ? 2.54 : 1.0;
    *resolution = {d.X_density * f, d.Y_density * f};
  } else {
    *resolution = {};
  }
  // From here on a kBroken result can leave partly written pixels in the image, so callers must go
  // by the result.
  bgr->create(height, width, CV_8UC3);
  unsigned char* base = bgr->data;
  const size_t step = bgr->step;
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[8];
    // Pointers past the end repeat the last row: with 10 rows and 8 done, they are 8, 9, 9 and so
    // on. The library writes only the rows that remain.
    for (int i = 0; i < 8; ++i) rows[i] = base + step * std::min<size_t>(d.output_scanline + i, height - 1);
    jpeg_read_scanlines(&d, rows, 8);
  }
  jpeg_finish_decompress(&d);
  const bool complete = err.pub.num_warnings == 0;
  jpeg_destroy_decompress(&d);
  return complete ? JpegDecodeResult::kOk : JpegDecodeResult::kBroken;
}

// Calls Begin once and then Rows from top to bottom. Damage may show only after rows were
// delivered, so the sink's output counts only when the result is kOk.
JpegDecodeResult DecodeJpegRows(std::string_view bytes, Resolution* resolution, JpegRowSink& sink) {
  constexpr int kStrip = 64;
  jpeg_decompress_struct d{};
  ErrorManager err{};
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  // Declared before the jump point so that an error jump does not skip its destructor.
  std::vector<unsigned char> strip;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kBroken;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  // Refused before anything is allocated for the picture.
  if (!win::DecodedSizeAllowed(d.image_width, d.image_height)) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kBroken;
  }
  if (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kUnsupported;
  }
  d.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&d);
  const int width = static_cast<int>(d.output_width), height = static_cast<int>(d.output_height);
  *resolution = {};
  if (d.saw_JFIF_marker && d.X_density > 0 && d.Y_density > 0 && (d.density_unit == 1 || d.density_unit == 2)) {
    const double f = d.density_unit == 2 ? 2.54 : 1.0;
    *resolution = {d.X_density * f, d.Y_density * f};
  }
  if (!sink.Begin(width, height)) {
    jpeg_destroy_decompress(&d);
    return JpegDecodeResult::kBroken;
  }
  const size_t step = static_cast<size_t>(width) * 3;
  strip.resize(step * kStrip);
  unsigned char* base = strip.data();
  jpeg_start_decompress(&d);
  while (d.output_scanline < d.output_height) {
    const int first = static_cast<int>(d.output_scanline);
    int got = 0;
    while (got < kStrip && d.output_scanline < d.output_height) {
      JSAMPROW rows[kStrip];
      // The library may return fewer rows than asked for, so the next call continues in the strip
      // at row got.
      for (int i = got; i < kStrip; ++i) rows[i - got] = base + step * i;
      got += static_cast<int>(jpeg_read_scanlines(&d, rows, static_cast<JDIMENSION>(kStrip - got)));
    }
    // A height of 150 arrives as 64, 64 and 22 rows, starting at 0, 64 and 128. The strip is
    // reused, so the sink must finish with the pixels before returning.
    sink.Rows(first, got, base, step);
  }
  jpeg_finish_decompress(&d);
  const bool complete = err.pub.num_warnings == 0;
  jpeg_destroy_decompress(&d);
  return complete ? JpegDecodeResult::kOk : JpegDecodeResult::kBroken;
}

bool EncodeJpeg(const cv::Mat& image, int quality, const Resolution& resolution, std::string* bytes) {
  if (image.empty() || image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3)) return false;
  jpeg_compress_struct c{};
  ErrorManager err{};
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = OnError;
  err.pub.emit_message = OnMessage;
  const unsigned char* base = image.data;
  const size_t step = image.step;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(out);
    return false;
  }
  jpeg_create_compress(&c);
  // The library allocates and grows this buffer; pointer and size are final only after
  // jpeg_finish_compress, and freeing it is left to this function.
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = static_cast<JDIMENSION>(image.cols);
  c.image_height = static_cast<JDIMENSION>(image.rows);
  c.input_components = image.channels();
  c.in_color_space = image.channels() == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;
  // Needs the input colour space set above, and resets the density, so the stamp must come later.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.write_JFIF_header = TRUE;
  if (resolution.valid()) {
    c.density_unit = 1;
    // Rounded and capped to the 16-bit field: 299.7 becomes 300.
    c.X_density = static_cast<UINT16>(std::min(65535.0, resolution.x + 0.5));
    c.Y_density = static_cast<UINT16>(std::min(65535.0, resolution.y + 0.5));
  }
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[8];
    // The last batch may be smaller: 20 rows go as 8, 8 and 4.
    const JDIMENSION n = std::min<JDIMENSION>(8, c.image_height - c.next_scanline);
    for (JDIMENSION i = 0; i < n; ++i) rows[i] = const_cast<unsigned char*>(base + step * (c.next_scanline + i));
    jpeg_write_scanlines(&c, rows, n);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // Copied out before the library's buffer is freed.
  bytes->assign(reinterpret_cast<const char*>(out), outSize);
  std::free(out);
  return true;
}

}  // namespace pageview
