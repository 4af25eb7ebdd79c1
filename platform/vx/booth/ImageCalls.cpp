// The booth's image calls: pixels and properties of runtime images, images
// made from caller pixels, and text drawn into them.
#include <cstring>

#include "vx/ImageStore.h"
#include "vx/booth/TextDraw.h"
#include "vx/vx.h"

namespace {

// Larger buffers are taken for a caller's mistake, not a picture.
constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

}  // namespace

extern "C" {

// The pointer leads into the image's own pixels and does not keep them alive. Rows lie the stride
// property apart, which can be more than width times channels.
unsigned char* vxGetImageData(int image) {
  auto img = vx::FindImage(image);
  return img && !img->pixels.empty() ? img->pixels.data : nullptr;
}

// 0 is the answer for an unknown image and an unknown property alike.
int vxGetImageProperty(int image, int property) {
  auto img = vx::FindImage(image);
  if (!img) return 0;
  const cv::Mat& m = img->pixels;
  switch (property) {
    case VX_PROPERTY_WIDTH: return m.cols;
    case VX_PROPERTY_HEIGHT: return m.rows;
    // An empty matrix would still report one channel, hence the explicit 0.
    case VX_PROPERTY_CHANNELS: return m.empty() ? 0 : m.channels();
    case VX_PROPERTY_STRIDE: return static_cast<int>(m.step[0]);
    case VX_PROPERTY_DPI_X: return img->dpiX;
    case VX_PROPERTY_DPI_Y: return img->dpiY;
    default: return 0;
  }
}

int vxCreateImage(const int* size, int channels, const unsigned char* pixels, int stride, int) {
  if (size == nullptr || pixels == nullptr || (channels != 1 && channels != 3)) return 0;
  const int width = size[0], height = size[1];
  if (width <= 0 || height <= 0) return 0;
  // Widened before multiplying, so a huge width cannot overflow and slip past the checks below.
  const int64_t row = int64_t{width} * channels;
  // The stride may exceed the row but not fall short of it, which also rules out negative strides.
  // At width 101 with 3 channels a row is 303 bytes; with a stride of 304, 303 are copied and one
  // is skipped.
  if (stride < row || int64_t{stride} * height > kMaxImageBytes) return 0;
  cv::Mat m(height, width, channels == 1 ? CV_8UC1 : CV_8UC3);
  for (int y = 0; y < height; ++y)
    std::memcpy(m.ptr(y), pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), static_cast<size_t>(row));
  return vx::AddImage(std::move(m));
}

// Draws straight into the stored pixels, so pointers from vxGetImageData show the text too. Only
// 8-bit images are accepted.
int vxDrawText(int image, const vxFont* font, const int* point, const char* text, COLORREF color,
               int transparency, int) {
  auto img = vx::FindImage(image);
  if (!img || font == nullptr || point == nullptr || text == nullptr) return 0;
  cv::Mat& m = img->pixels;
  if (m.empty() || m.depth() != CV_8U) return 0;
  const vxbooth::TextFontSpec spec{font->face != nullptr ? font->face : "", font->height, font->escapement,
                                   font->weight};
  // The drawing function reports success as 0, this call as 1, so the result is turned round.
  return vxbooth::DrawTextOnPixels(m.data, m.cols, m.rows, static_cast<int>(m.step[0]), m.channels(), spec,
                                   point[0], point[1], text, color, transparency) == 0
             ? 1
             : 0;
}

}  // extern "C"
