// JPEG files (libjpeg-turbo): grey images become 8-bit grey bitmaps, colour
// images 24-bit (decoded straight into the bitmap as BGR), CMYK and YCCK
// images are turned into RGB. A file that ends before its image does is
// refused, as is any decoding error and a picture above the decoded-size
// limit.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "DibBuilder.h"
#include "Decoders.h"

namespace imgconv {
namespace {

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool truncated = false;
};

[[noreturn]] void OnFatal(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// The file ends early, or its scan data stops at a marker before the image
// is whole (a cut file with an end marker put back).
void OnMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  if (level < 0 && (err->mgr.msg_code == JWRN_JPEG_EOF || err->mgr.msg_code == JWRN_HIT_MARKER))
    err->truncated = true;
}

// State that must survive a jump out of the decoder.
struct JpegJob {
  std::FILE* file = nullptr;
  DibBuilder out;
  std::vector<uint8_t> cmykRow;
};

int32_t DensityPpm(const jpeg_decompress_struct& c, UINT16 density) {
  if (c.density_unit == 1) return PelsPerMeterOfDpi(density);
  if (c.density_unit == 2) return PelsPerMeterOfDpcm(density);
  return 0;
}

// The decoder proper; no object with a destructor lives in this frame.
bool Decode(JpegJob* job) {
  jpeg_decompress_struct cinfo{};
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnFatal;
  err.mgr.emit_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, job->file);
  jpeg_read_header(&cinfo, TRUE);
  // Refused before the decoder allocates anything for the picture.
  if (!win::DecodedSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool grey = cinfo.num_components == 1;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  const int32_t xppm = DensityPpm(cinfo, cinfo.X_density);
  const int32_t yppm = DensityPpm(cinfo, cinfo.Y_density);
  if (!job->out.Start(cinfo.output_width, cinfo.output_height, grey ? 8 : 24, grey ? 256 : 0, xppm,
                      yppm)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (grey)
    for (int i = 0; i < 256; ++i)
      job->out.Table()[i] =
          RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  if (cmyk) job->cmykRow.resize(size_t{cinfo.output_width} * 4);
  // Adobe files store CMYK inverted.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int32_t y = static_cast<int32_t>(cinfo.output_scanline);
    if (!cmyk) {
      JSAMPROW row = job->out.Row(y);
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    JSAMPROW row = job->cmykRow.data();
    jpeg_read_scanlines(&cinfo, &row, 1);
    uint8_t* d = job->out.Row(y);
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, row += 4, d += 3) {
      unsigned c = row[0], m = row[1], yl = row[2], k = row[3];
      if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        yl = 255 - yl;
        k = 255 - k;
      }
      d[0] = static_cast<uint8_t>(yl * k / 255);
      d[1] = static_cast<uint8_t>(m * k / 255);
      d[2] = static_cast<uint8_t>(c * k / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return !err.truncated;
}

}  // namespace

HGLOBAL DecodeJpeg(std::FILE* file) {
  JpegJob job;
  job.file = file;
  if (!Decode(&job)) return nullptr;
  return job.out.Finish();
}

}  // namespace imgconv
