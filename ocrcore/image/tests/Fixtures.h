// Test fixtures of the image tests: packed bitmaps in global memory built
// pixel by pixel, page files of every type written byte by byte or through
// the codec libraries, small PDF documents, and rendered text pages.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/dib.h"
#include "win/globalmem.h"

namespace fixtures {

// Pixel value at (x, y), y = 0 the top row: a table index for 1 to 8 bits,
// a 16-bit value, 0xRRGGBB for 24 bits, 0xXXRRGGBB for 32 bits.
using PixelFn = std::function<uint32_t(int x, int y)>;

struct DibSpec {
  int width = 8;
  int height = 8;
  int bits = 24;
  std::vector<RGBQUAD> table;  // colours for 1 to 8 bits
  std::vector<uint32_t> masks;  // three masks: BI_BITFIELDS
  int32_t ppm = 0;
  bool topDown = false;
  uint32_t headerSize = 40;  // larger headers are zero-extended
};

// A packed bitmap (header, table or masks, rows) as bytes.
std::string DibBytes(const DibSpec& spec, const PixelFn& pixel);
// The same in a movable global-memory handle.
HGLOBAL MakeDib(const DibSpec& spec, const PixelFn& pixel);
// A BMP file: the 14-byte file header before the packed bitmap.
std::string BmpFile(const DibSpec& spec, const PixelFn& pixel);

std::vector<RGBQUAD> GreyTable(int entries);
std::vector<RGBQUAD> Table(std::initializer_list<uint32_t> rgb);

// Reads pixel (x, y) (0 = top) of a packed bitmap handle; -1 when out of range.
int64_t PixelOf(HGLOBAL dib, int x, int y);
// Header of a packed bitmap handle.
BITMAPINFOHEADER HeaderOf(HGLOBAL dib);

// Pages for libtiff: one entry per page.
struct TiffPage {
  int width = 0, height = 0;
  int bitsPerSample = 8, samplesPerPixel = 1;
  int photometric = 1;
  int compression = 1;
  float dpi = 0;
  bool tiled = false;
  int extraSample = -1;  // EXTRASAMPLE_* for a fourth sample
  std::vector<uint16_t> colormap;  // 3 x 2^bits
  std::vector<uint8_t> data;  // packed rows, top first
};
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages);

// JPEG through libjpeg: components 1 (grey), 3 (RGB) or 4 (CMYK, Adobe).
void WriteJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& interleaved, int dpi, int quality = 95);

// PNG through libpng; `data` holds the rows as libpng takes them.
struct PngSpec {
  int width = 0, height = 0;
  int bitDepth = 8;
  int colourType = 0;
  bool interlace = false;
  std::vector<uint8_t> palette;       // RGB triples
  std::vector<uint8_t> transparency;  // tRNS for palettes
  int ppm = 0;
};
void WritePng(const std::string& path, const PngSpec& spec, const std::vector<uint8_t>& data);

// A PDF whose pages are `widthPt` x `heightPt` points, each with a black
// square of `squarePt` points at (`atPt`, `atPt`) from the top left; page
// i's square sits i * `stepPt` further right.
std::string PdfDocument(int pages, double widthPt, double heightPt, double squarePt, double atPt,
                        double stepPt);

// A grey page of running text (black on white), lines turned by `degrees`
// (positive: clockwise on screen). Rendered with OpenCV's Hershey fonts.
cv::Mat TextPage(int width, int height, double degrees, unsigned seed = 1);
// Packs a grey image: pixels below `threshold` become 1.
std::vector<uint8_t> PackBits(const cv::Mat& grey, int threshold = 128);
// Output of a shell command (stdout only).
std::string RunCommand(const std::string& command);
// Decodes a page file through the imgconv library beside the test binary.
HGLOBAL Decode(const std::string& path);

// A 24-bit bottom-up packed bitmap of a BGR or grey image.
HGLOBAL DibOfMat(const cv::Mat& image, int dpi = 300);

}  // namespace fixtures
