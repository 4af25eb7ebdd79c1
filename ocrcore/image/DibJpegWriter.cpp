// JPEG writer (libjpeg): automatic, colour or grey output, quality 0 to 100,
// density in dots per inch. A libjpeg fatal error is shown in a message box
// and the writer gives up cleanly.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "image/DibWriters.h"
#include "win/messagebox.h"

namespace ocr {
namespace {

// Writes an image as JPEG to a file the caller has already opened. WriteJpegFile refuses
// run-length images, settles quality and colour mode, and converts the source to 8-bit grey or
// 24-bit colour if it is neither the one wanted. Compress then hands the rows to libjpeg, top row
// first. The converted copy belongs to WriteJpegFile, outside the frame that a libjpeg error jumps
// back to, so it is freed on success and failure alike.
constexpr int kDefaultQuality = 75;

// The libjpeg manager must stay the first member: OnJpegFatal casts its address back to JpegError
// to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegFatal(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  MessageBoxA(nullptr, text, "JPEG Fatal Error", MB_OK);
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void QuietJpegMessage(j_common_ptr, int) {}

// Compresses `img` (type 6 or 10); no C++ object lives across the jump.
bool Compress(const DibImage& img, std::FILE* f, int quality) {
  jpeg_compress_struct cinfo{};
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnJpegFatal;
  err.mgr.emit_message = QuietJpegMessage;
  // Set before jpeg_create_compress, which can already fail; the zeroed cinfo makes destroying it
  // harmless then.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = static_cast<JDIMENSION>(img.Width());
  cinfo.image_height = static_cast<JDIMENSION>(img.Height());
  const bool grey = img.type == kDib8Grey;
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Needs in_color_space already set, and would overwrite quality and density if called after
  // them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;
  // For example, 11811 pixels per metre gives (2999994 + 5000) / 10000 = 300 dots per inch.
  cinfo.X_density = static_cast<UINT16>(DpiOfPelsPerMeter(img.Header().biXPelsPerMeter));
  cinfo.Y_density = static_cast<UINT16>(DpiOfPelsPerMeter(img.Header().biYPelsPerMeter));
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = img.Row(static_cast<int32_t>(cinfo.next_scanline));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool WriteJpegFile(const DibImage& img, std::FILE* f, const DibSaveOptions& options) {
  if (img.Compressed()) return false;
  const int quality = options.jpegQuality < 0 || options.jpegQuality > 100 ? kDefaultQuality
                                                                          : options.jpegQuality;
  bool wantGrey;
  switch (options.jpegMode) {
    case 1:
      wantGrey = false;
      break;
    case 2:
      wantGrey = true;
      break;
    default:
      wantGrey = img.type == kDibMono || img.type == kDib4Grey || img.type == kDib8Grey;
  }
  DibPtr converted;
  const DibImage* src = &img;
  if (wantGrey && img.type != kDib8Grey) {
    converted = DibToGrey8(img);
  } else if (!wantGrey && img.type != kDibRgb24) {
    converted = DibToRgb24(img);
  }
  if (converted) src = converted.get();
  if (src->type != kDib8Grey && src->type != kDibRgb24) return false;
  return Compress(*src, f, quality);
}

}  // namespace ocr
