// Fixture builders of the image tests.
#include "Fixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

#include "engines/imgconv/imgconv.h"
#include "win/dynlib.h"
#include "win/paths.h"

namespace fixtures {
namespace {

// Test inputs are built here and pixels are read back without going through the image library's
// own types. DibBytes lays out a packed bitmap as a byte string, low byte first; MakeDib copies
// that string into global memory, BmpFile puts a file header before it, and PixelOf and HeaderOf
// read such a handle again. The page writers feed libtiff, libjpeg and libpng with tightly packed
// rows, while the PDF is written as plain text. TextPage draws pages with OpenCV, which PackBits
// and DibOfMat turn into rows or a bitmap, and Decode hands a finished file to the imgconv
// library.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}
// Low byte first. Negative numbers arrive cast to unsigned and keep their two's complement form: a
// height of -2 becomes FE FF FF FF.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Rounds the bits of a row up to whole 32-bit words: 37 pixels of 1 bit give 68 / 32 = 2 words, 8
// bytes; 3 pixels of 24 bits give 103 / 32 = 3 words, 12 bytes.
uint32_t RowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

}  // namespace

std::vector<RGBQUAD> GreyTable(int entries) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < entries; ++i) {
    // Runs evenly from 0 to 255: 16 entries step by 17, and 256 entries give v = i. One entry
    // would divide by zero, so a ramp needs at least two.
    const auto v = static_cast<BYTE>(entries == 16 ? 17 * i : i * 255 / (entries - 1));
    t.push_back(RGBQUAD{v, v, v, 0});
  }
  return t;
}

// Takes colours as 0xRRGGBB, while RGBQUAD has blue first: 0x102030 becomes blue 0x30, green 0x20,
// red 0x10.
std::vector<RGBQUAD> Table(std::initializer_list<uint32_t> rgb) {
  std::vector<RGBQUAD> t;
  for (uint32_t c : rgb)
    t.push_back(RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0});
  return t;
}

// The header, then masks or table, go straight into the result; the rows are collected apart and
// appended at the end. BmpFile and PixelOf work out offsets from this order, so a change here has
// to be made there too.
std::string DibBytes(const DibSpec& spec, const PixelFn& pixel) {
  const uint32_t row = RowBytes(spec.width, spec.bits);
  std::string s;
  Put32(s, spec.headerSize);
  Put32(s, static_cast<uint32_t>(spec.width));
  // A negative height marks rows stored from the top down; the row loop below follows the same
  // flag.
  Put32(s, static_cast<uint32_t>(spec.topDown ? -spec.height : spec.height));
  Put16(s, 1);
  Put16(s, static_cast<uint32_t>(spec.bits));
  Put32(s, spec.masks.empty() ? BI_RGB : BI_BITFIELDS);
  Put32(s, row * spec.height);
  Put32(s, static_cast<uint32_t>(spec.ppm));
  Put32(s, static_cast<uint32_t>(spec.ppm));
  Put32(s, static_cast<uint32_t>(spec.table.size()));
  Put32(s, 0);
  // A header of 52 bytes or more has room for the three masks itself. After a 40-byte header they
  // follow as 12 separate bytes.
  const bool masksInHeader = !spec.masks.empty() && spec.headerSize >= 52;
  // Fills the header beyond its first 40 bytes in 4-byte steps, so headerSize must be a multiple
  // of 4. A size of 108 adds 17 values: the masks, if there are any, then zeros.
  for (uint32_t i = 40; i < spec.headerSize; i += 4) {
    const uint32_t k = (i - 40) / 4;
    Put32(s, masksInHeader && k < 3 ? spec.masks[k] : 0);
  }
  if (!spec.masks.empty() && !masksInHeader)
    for (uint32_t m : spec.masks) Put32(s, m);
  for (const RGBQUAD& q : spec.table) {
    s.push_back(static_cast<char>(q.rgbBlue));
    s.push_back(static_cast<char>(q.rgbGreen));
    s.push_back(static_cast<char>(q.rgbRed));
    s.push_back(0);
  }
  std::vector<uint8_t> line(row);
  std::string rows;
  for (int r = 0; r < spec.height; ++r) {
    // The pixel function sees y = 0 as the top row in either order. Stored bottom-up, the first
    // row of a bitmap 9 high is y = 8.
    const int y = spec.topDown ? r : spec.height - 1 - r;
    // The 1-bit and 4-bit cases only OR bits in, so what the previous row left must go. This also
    // keeps the padding zero and the bytes reproducible.
    std::fill(line.begin(), line.end(), 0);
    for (int x = 0; x < spec.width; ++x) {
      const uint32_t v = pixel(x, y);
      switch (spec.bits) {
        case 1:
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          if (v & 1) line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case 4:
          // Even pixels take the high half of the byte, odd ones the low half.
          line[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4));
          break;
        case 8:
          line[x] = static_cast<uint8_t>(v);
          break;
        case 16:
          line[2 * x] = static_cast<uint8_t>(v);
          line[2 * x + 1] = static_cast<uint8_t>(v >> 8);
          break;
        default: {
          const int n = spec.bits / 8;
          // Writing the low byte first turns 0xRRGGBB into blue, green, red; with 32 bits the top
          // byte follows as the fourth.
          for (int i = 0; i < n; ++i) line[n * x + i] = static_cast<uint8_t>(v >> (8 * i));
        }
      }
    }
    rows.append(reinterpret_cast<const char*>(line.data()), line.size());
  }
  return s + rows;
}

// The handle passes to the caller, and nothing here frees it. The lock guard ends with the
// function, after the bytes are copied.
HGLOBAL MakeDib(const DibSpec& spec, const PixelFn& pixel) {
  const std::string bytes = DibBytes(spec, pixel);
  HGLOBAL h = GlobalAlloc(GHND, bytes.size());
  win::GlobalLockGuard lock(h);
  std::memcpy(lock.get(), bytes.data(), bytes.size());
  return h;
}

std::string BmpFile(const DibSpec& spec, const PixelFn& pixel) {
  const std::string dib = DibBytes(spec, pixel);
  // Distance from the start of the file to the first row: 54 for plain 24-bit, 54 + 1024 = 1078
  // with 256 colours, and 66 with masks behind a 40-byte header.
  const uint32_t offBits =
      14 + spec.headerSize + (spec.masks.empty() || spec.headerSize >= 52 ? 0 : 12) +
      4 * static_cast<uint32_t>(spec.table.size());
  std::string s = "BM";
  Put32(s, static_cast<uint32_t>(14 + dib.size()));
  Put32(s, 0);
  Put32(s, offBits);
  return s + dib;
}

// Copies the first 40 bytes even if the stored header is longer. A handle that cannot be locked
// gives a header of zeros.
BITMAPINFOHEADER HeaderOf(HGLOBAL dib) {
  BITMAPINFOHEADER h{};
  win::GlobalLockGuard lock(dib);
  if (lock) std::memcpy(&h, lock.get(), sizeof h);
  return h;
}

// The result is 64 bits wide so that -1 stays distinct from every pixel, including 0xFFFFFFFF in a
// 32-bit bitmap.
int64_t PixelOf(HGLOBAL dib, int x, int y) {
  win::GlobalLockGuard lock(dib);
  if (!lock) return -1;
  BITMAPINFOHEADER h;
  std::memcpy(&h, lock.get(), sizeof h);
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (x < 0 || y < 0 || x >= h.biWidth || y >= height) return -1;
  uint32_t colours = h.biClrUsed;
  // A count of 0 stands for a full table: 16 colours at 4 bits, 256 at 8.
  if (h.biBitCount <= 8 && colours == 0) colours = 1u << h.biBitCount;
  const size_t tableBytes = h.biCompression == BI_BITFIELDS ? 12 : 4 * colours;
  const uint8_t* bits = lock.as<const uint8_t>() + h.biSize + tableBytes;
  const uint32_t row = RowBytes(h.biWidth, h.biBitCount);
  // In a bottom-up bitmap the top row is the last one stored: with height 2, y = 0 is row 1.
  const uint8_t* r = bits + size_t{row} * (h.biHeight < 0 ? y : height - 1 - y);
  switch (h.biBitCount) {
    case 1:
      return (r[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (r[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    case 8:
      return r[x];
    case 16:
      return r[2 * x] | (r[2 * x + 1] << 8);
    case 24:
      return r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16);
    default:
      // The top byte is made unsigned before the shift. As an int, a value from 0x80 up would
      // reach the sign bit and widen to a negative number.
      return static_cast<int64_t>(r[4 * x] | (r[4 * x + 1] << 8) | (r[4 * x + 2] << 16) |
                                  (static_cast<uint32_t>(r[4 * x + 3]) << 24));
  }
}

// Each page becomes one directory of the file. Its tags are set before any pixel is written, since
// libtiff sizes and codes the rows by them.
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages) {
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (t == nullptr) throw std::runtime_error("TIFFOpen " + path);
  for (const TiffPage& p : pages) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (p.extraSample >= 0) {
      const uint16_t extra = static_cast<uint16_t>(p.extraSample);
      TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (p.dpi > 0) {
      TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
      TIFFSetField(t, TIFFTAG_XRESOLUTION, p.dpi);
      TIFFSetField(t, TIFFTAG_YRESOLUTION, p.dpi);
    }
    if (!p.colormap.empty()) {
      const size_t n = p.colormap.size() / 3;
      std::vector<uint16_t> map = p.colormap;
      // libtiff takes three separate arrays, so the map holds all reds, then all greens, then all
      // blues; with 8 bits each part has 256 values.
      TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    // Rows in the page data are rounded up to whole bytes, not to 4 as in a bitmap: 37 pixels of 1
    // bit take 5 bytes.
    const size_t row = (static_cast<size_t>(p.width) * p.bitsPerSample * p.samplesPerPixel + 7) / 8;
    if (p.tiled) {
      const uint32_t tile = 16;
      TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
      TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
      // Tiles are filled pixel by pixel, so a tiled page needs pixels of whole bytes; 1-bit pixels
      // would give a size of 0.
      const size_t px = static_cast<size_t>(p.bitsPerSample * p.samplesPerPixel / 8);
      std::vector<uint8_t> buf(tile * tile * px);
      for (uint32_t ty = 0; ty < static_cast<uint32_t>(p.height); ty += tile)
        for (uint32_t tx = 0; tx < static_cast<uint32_t>(p.width); tx += tile) {
          // Tiles are written at full size even at the right and bottom edges. For a width of 20
          // the second tile has 4 real columns, and the other 12 must not show the tile before.
          std::fill(buf.begin(), buf.end(), 0);
          for (uint32_t y = 0; y < tile && ty + y < static_cast<uint32_t>(p.height); ++y)
            for (uint32_t x = 0; x < tile && tx + x < static_cast<uint32_t>(p.width); ++x)
              std::memcpy(&buf[(y * tile + x) * px], &p.data[(ty + y) * row + (tx + x) * px], px);
          TIFFWriteTile(t, buf.data(), tx, ty, 0, 0);
        }
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
      for (int y = 0; y < p.height; ++y)
        TIFFWriteScanline(t, const_cast<uint8_t*>(&p.data[row * y]), static_cast<uint32_t>(y), 0);
    }
    // Completes the page and starts an empty directory, which is why the loop sets every tag again
    // for the next page.
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

void WriteJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& data, int dpi, int quality) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("fopen " + path);
  jpeg_compress_struct c{};
  jpeg_error_mgr err;
  // The error handler has to be in place before the compressor is created. The standard one prints
  // a message and ends the process, so a codec error stops the whole test run.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  // The defaults depend on the input colour space, so that is set first. Quality, marker and
  // density come afterwards because this call would reset them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // CMYK samples go out exactly as passed in, with no inversion; the caller decides which end of
  // the range means full ink.
  if (components == 4) c.write_Adobe_marker = TRUE;
  if (dpi > 0) {
    // Unit 1 is dots per inch.
    c.density_unit = 1;
    c.X_density = c.Y_density = static_cast<UINT16>(dpi);
  }
  jpeg_start_compress(&c, TRUE);
  const size_t row = static_cast<size_t>(width) * components;
  // libjpeg itself advances next_scanline with each row written, so the loop needs no counter.
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = const_cast<uint8_t*>(&data[row * c.next_scanline]);
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

void WritePng(const std::string& path, const PngSpec& spec, const std::vector<uint8_t>& data) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("fopen " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colourType,
               spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  // Takes the bytes in threes; an incomplete triple at the end is dropped.
  for (size_t i = 0; i + 2 < spec.palette.size(); i += 3)
    palette.push_back(png_color{spec.palette[i], spec.palette[i + 1], spec.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!spec.transparency.empty())
    png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                 nullptr);
  // Palette, transparency and density must all be set before png_write_info, which writes them out
  // ahead of the image data.
  if (spec.ppm > 0) png_set_pHYs(png, info, spec.ppm, spec.ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  const int channels = spec.colourType == PNG_COLOR_TYPE_RGB         ? 3
                       : spec.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                      : 1;
  // Rounded up to whole bytes: 19 pixels of 4 bits in one channel take 10 bytes.
  const size_t row = (static_cast<size_t>(spec.width) * spec.bitDepth * channels + 7) / 8;
  std::vector<png_bytep> rows;
  for (int y = 0; y < spec.height; ++y) rows.push_back(const_cast<uint8_t*>(&data[row * y]));
  // Gets pointers to all rows at once, because with interlacing libpng passes over the image
  // several times.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

std::string PdfDocument(int pages, double w, double h, double square, double at, double step) {
  std::vector<std::string> objects;  // object i + 1
  std::ostringstream kids;
  // Objects 1 and 2 are the catalogue and the page tree. Page i is object 3 + 2i and its content 4
  // + 2i, so two pages are listed as 3 and 5. The order of the push_back calls below has to match.
  for (int i = 0; i < pages; ++i) kids << (3 + 2 * i) << " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids.str() + "] /Count " + std::to_string(pages) +
                    " >>");
  for (int i = 0; i < pages; ++i) {
    std::ostringstream page, content;
    page << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << w << " " << h
         << "] /Contents " << (4 + 2 * i) << " 0 R >>";
    // PDF measures upwards from the bottom left, and the rectangle starts at its lower corner. On
    // a page 800 high, a square of 50 placed 100 from the top starts at 800 - 100 - 50 = 650.
    content << "0 g " << (at + i * step) << " " << (h - at - square) << " " << square << " "
            << square << " re f";
    const std::string body = content.str();
    objects.push_back(page.str());
    // The length counts the drawing commands alone, without the line break before endstream.
    objects.push_back("<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
                      "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the position of the object's number in the
    // file.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // Entry 0 is the head of the free list and counts as well: two pages make 6 objects and a table
  // of 7 entries.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes: ten digits, then ten more characters
    // including the space and line break at the end.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

cv::Mat TextPage(int width, int height, double degrees, unsigned seed) {
  // Draw on a larger canvas, turn it and cut the middle, so that the turned
  // lines reach every edge like a page's would.
  const int margin = static_cast<int>(std::max(width, height) * 0.3);
  cv::Mat canvas(height + 2 * margin, width + 2 * margin, CV_8UC1, cv::Scalar(255));
  // The generator's raw numbers are fixed by the C++ standard, so the same seed picks the same
  // words on every platform.
  std::mt19937 rng(seed);
  const char* words[] = {"scanner", "page", "book", "camera", "text", "line", "OCR", "deskew",
                         "paper",   "ink",  "word", "column", "the",  "of",   "and", "image"};
  const double scale = height / 3508.0 * 1.6;
  const int lineStep = std::max(12, static_cast<int>(70 * scale));
  for (int y = margin / 2 + lineStep; y < canvas.rows - margin / 2; y += lineStep) {
    int x = margin / 2;
    while (x < canvas.cols - margin / 2) {
      // The 16 is the number of words in the list and has to change with it.
      const char* word = words[rng() % 16];
      cv::putText(canvas, word, cv::Point(x, y), cv::FONT_HERSHEY_SIMPLEX, scale, cv::Scalar(0),
                  std::max(1, static_cast<int>(3 * scale)), cv::LINE_AA);
      int base = 0;
      x += cv::getTextSize(word, cv::FONT_HERSHEY_SIMPLEX, scale, 3, &base).width +
           static_cast<int>(30 * scale);
    }
  }
  // OpenCV angles turn counter-clockwise on screen.
  const cv::Point2f centre(canvas.cols / 2.0f, canvas.rows / 2.0f);
  cv::Mat turned;
  // The angle is negated so that positive degrees turn clockwise. Corners uncovered by the turn
  // are filled with white, like the paper.
  cv::warpAffine(canvas, turned, cv::getRotationMatrix2D(centre, -degrees, 1.0), canvas.size(),
                 cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(255));
  // The clone gives the page its own compact memory; the cut alone would be a view into the whole
  // canvas, with the canvas's row length.
  return turned(cv::Rect(margin, margin, width, height)).clone();
}

// Rows are padded to whole bytes only, which is the layout WriteTiff reads. The comparison is
// strict: at threshold 128 a grey of 127 becomes 1 and 128 becomes 0.
std::vector<uint8_t> PackBits(const cv::Mat& grey, int threshold) {
  const int rowBytes = (grey.cols + 7) / 8;
  std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * grey.rows, 0);
  for (int y = 0; y < grey.rows; ++y)
    for (int x = 0; x < grey.cols; ++x)
      if (grey.at<uint8_t>(y, x) < threshold)
        bits[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

HGLOBAL DibOfMat(const cv::Mat& image, int dpi) {
  // A one-channel image becomes an 8-bit bitmap with a grey ramp as its table, so the index equals
  // the grey value; anything else is read as three bytes per pixel and becomes 24-bit.
  const bool grey = image.channels() == 1;
  DibSpec spec;
  spec.width = image.cols;
  spec.height = image.rows;
  spec.bits = grey ? 8 : 24;
  if (grey) spec.table = GreyTable(256);
  // Inches to metres, rounded: 300 * 10000 / 254 = 11811.02 gives 11811.
  spec.ppm = static_cast<int32_t>(std::lround(dpi * 10000.0 / 254.0));
  return MakeDib(spec, [&](int x, int y) -> uint32_t {
    if (grey) return image.at<uint8_t>(y, x);
    const cv::Vec3b p = image.at<cv::Vec3b>(y, x);
    // OpenCV keeps blue first, so p[0] goes to the low byte and p[2], red, to the top of 0xRRGGBB.
    return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
  });
}

// The pipe is closed when the function returns. The exit status is dropped, and a pipe that could
// not be opened gives an empty string, so callers have to judge by the text.
std::string RunCommand(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buf[512];
  while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr) out += buf;
  return out;
}

HGLOBAL Decode(const std::string& path) {
  static int anchor;
  // Loaded on the first call and kept for later ones. The address of the static variable tells
  // which module this code sits in, and so which folder to search.
  static win::Library lib(win::LoadLibraryFromFolder(win::ModuleFolder(&anchor), "imgconv"));
  const auto decode = lib.Symbol<Bmp2HDIBProc>("Bmp2HDIB");
  // A missing entry point gives a null handle, just as an unsuccessful test decode would be
  // checked, so callers test the result before using it.
  return decode ? decode(0, path.c_str(), 0) : nullptr;
}

}  // namespace fixtures
