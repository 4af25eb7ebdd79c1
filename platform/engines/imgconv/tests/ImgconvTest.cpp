// imgconv's decoders on the variants pages come in (BMP header kinds, bit
// fields, top-down rows; TIFF photometrics, depths, tiles and alpha; CMYK
// JPEG; PNG palettes, transparency, depths) and HDIB2Jpg.
#include "engines/imgconv/imgconv.h"

#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "testsupport/PictureBombs.h"
#include "testsupport/TempDir.h"

namespace {

using fixtures::DibSpec;
using fixtures::PixelOf;

// Drives the two exported functions through real files in a temporary folder. Decoder tests build
// a file with known pixels, decode it, and compare depth and pixels with values worked out by hand
// or by formula; the encoder test decodes its own output again. Returned handles belong to the
// test, which frees them after its checks.
class ImgconvTest : public ::testing::Test {
 protected:
  HGLOBAL DecodeBytes(const std::string& name, const std::string& bytes) {
    const std::string path = tmp_ / name;
    testsupport::WriteFile(path, bytes);
    return Bmp2HDIB(0, path.c_str(), 0);
  }
  HGLOBAL DecodeFile(const std::string& name) { return Bmp2HDIB(0, (tmp_ / name).c_str(), 0); }
  testsupport::TempDir tmp_;
};

// Every decoded bitmap is a bottom-up packed bitmap with a 40-byte header.
void ExpectPlain(HGLOBAL dib) {
  const BITMAPINFOHEADER h = fixtures::HeaderOf(dib);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_GT(h.biHeight, 0);
  EXPECT_EQ(h.biPlanes, 1);
}

TEST_F(ImgconvTest, BmpHeaderKindsAndRowOrders) {
  // Each channel grows at its own rate with x, and all grow with y, so swapped channels, mirrored
  // columns or flipped rows change the result. Pixel (1, 0) is 0x0A0B0C.
  auto px = [](int x, int y) { return static_cast<uint32_t>(x * 0x0A0B0C + y * 0x010101); };
  for (uint32_t headerSize : {40u, 108u, 124u})
    for (bool topDown : {false, true}) {
      // Five 24-bit pixels take 15 bytes and are padded to 16, so a reader that ignores row
      // padding fails from the second row on.
      DibSpec spec{.width = 5, .height = 4, .bits = 24, .ppm = 3780, .topDown = topDown,
                   .headerSize = headerSize};
      HGLOBAL h = DecodeBytes("a.bmp", fixtures::BmpFile(spec, px));
      ASSERT_NE(h, nullptr) << headerSize << topDown;
      ExpectPlain(h);
      EXPECT_EQ(fixtures::HeaderOf(h).biXPelsPerMeter, 3780);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) ASSERT_EQ(PixelOf(h, x, y), px(x, y) & 0xFFFFFF);
      GlobalFree(h);
    }
  // An OS/2 core header with a three-byte colour table.
  std::string core = "BM";
  // Appends the low n bytes of v in little-endian order, as BMP fields are stored.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) core.push_back(static_cast<char>(v >> (8 * i)));
  };
  // File size: 14 bytes of file header, 12 of core header, 6 of colour table and 8 of pixels, 40
  // in all. The pixel offset below is the same sum without the pixels, 32.
  put(14 + 12 + 6 + 8, 4);
  put(0, 4);
  put(14 + 12 + 6, 4);
  // The header size of 12 is what marks a core header; its width and height are 16-bit fields.
  put(12, 4);
  put(3, 2);  // width
  put(2, 2);  // height
  put(1, 2);
  put(1, 2);
  // Entries are blue, green, red with no fourth byte, so 00 00 FF is red. The explicit length
  // keeps the embedded zero bytes.
  core += std::string("\x00\x00\xFF" "\xFF\xFF\xFF", 6);  // red, white
  // Each 3-pixel row is padded to four bytes and the bottom row comes first: 0x40 is 0 1 0 and
  // 0xA0 is 1 0 1.
  core += std::string("\x40\x00\x00\x00" "\xA0\x00\x00\x00", 8);
  HGLOBAL h = DecodeBytes("core.bmp", core);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(fixtures::HeaderOf(h).biBitCount, 1);
  EXPECT_EQ(PixelOf(h, 1, 1), 1);  // bottom row 0x40: second pixel set
  EXPECT_EQ(PixelOf(h, 0, 0), 1);  // top row 0xA0
  EXPECT_EQ(PixelOf(h, 1, 0), 0);
  GlobalFree(h);
}

TEST_F(ImgconvTest, BitFieldsKeepStandardMasksAndWidenOthers) {
  // Layouts that stay as they are keep their raw pixel value. The widened ones are expanded per
  // channel: 0x0F80 under 4-4-4 masks has red F, green 8 and blue 0, giving 0xFF8800, and
  // 0x12345600 with red on top gives 0x123456.
  struct Case {
    int bits;
    std::vector<uint32_t> masks;
    uint32_t pixel;
    int outBits;
    int64_t out;
  } cases[] = {
      {16, {0x7C00, 0x03E0, 0x001F}, 0x7C00, 16, 0x7C00},                // 5-5-5 as it is
      {16, {0xF800, 0x07E0, 0x001F}, 0x07E0, 16, 0x07E0},                // 5-6-5 kept with masks
      {16, {0x0F00, 0x00F0, 0x000F}, 0x0F80, 24, 0xFF8800},              // 4-4-4 widened
      {32, {0x00FF0000, 0x0000FF00, 0x000000FF}, 0x00123456, 32, 0x00123456},
      {32, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0x12345600, 24, 0x123456},  // RGBX order
  };
  for (const Case& c : cases) {
    HGLOBAL h = DecodeBytes("f.bmp", fixtures::BmpFile({.width = 3, .height = 2, .bits = c.bits,
                                                        .masks = c.masks},
                                                       [&](int, int) { return c.pixel; }));
    ASSERT_NE(h, nullptr) << c.bits;
    EXPECT_EQ(fixtures::HeaderOf(h).biBitCount, c.outBits);
    // The top byte of a 32-bit pixel holds no colour here, so it is left out of the comparison.
    EXPECT_EQ(PixelOf(h, 2, 1) & (c.outBits == 32 ? 0xFFFFFF : 0xFFFFFFFF), c.out) << std::hex << c.pixel;
    GlobalFree(h);
  }
}

TEST_F(ImgconvTest, TiffPhotometricsDepthsTilesAndAlpha) {
  using fixtures::TiffPage;
  const int w = 20, h = 3;
  // Builds interleaved picture data row by row; k is the byte within the pixel, which is a channel
  // at 8 bits and half a sample at 16.
  auto bytes = [&](int perPixel, std::function<uint8_t(int, int, int)> f) {
    std::vector<uint8_t> d;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < perPixel; ++k) d.push_back(f(x, y, k));
    return d;
  };
  // A TIFF colour map holds all reds, then all greens, then all blues, so index 1 is the red of
  // entry 1 and 256 + 2 the green of entry 2. With nothing above 255, ReadPalette must take the
  // values as 8-bit.
  std::vector<uint16_t> map(3 * 256, 0);
  map[1] = 200;  // an 8-bit value in the 16-bit map: red 200
  map[256 + 2] = 255;  // entry 2 green
  // For 16-bit grey, byte 1 is the high one and the 0x77 below it must vanish. The 4-bit byte 0x5A
  // gives 5 * 17 = 85 and 10 * 17 = 170. The RGBA case has alpha 0, so its colour of 10 must give
  // way to white.
  struct Case {
    const char* what;
    TiffPage page;
    int bits;
    std::function<int64_t(int, int)> expect;
  } cases[] = {
      {"grey, white is zero", {w, h, 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0, false, -1, {},
                               bytes(1, [](int x, int, int) { return uint8_t(x * 10); })},
       8, [](int x, int) { return 255 - x * 10; }},
      {"16-bit grey", {w, h, 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, false, -1, {},
                       bytes(2, [](int x, int, int k) { return uint8_t(k == 1 ? x * 12 : 0x77); })},
       8, [](int x, int) { return x * 12; }},
      {"4-bit grey", {w, h, 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, false, -1, {},
                      std::vector<uint8_t>(10 * h, 0x5A)},
       8, [](int x, int) { return (x % 2 ? 0xA : 0x5) * 17; }},
      {"palette with 8-bit values", {w, h, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0, false, -1, map,
                                     bytes(1, [](int x, int, int) { return uint8_t(x % 3); })},
       8, [](int x, int) { return x % 3; }},
      {"RGB tiles", {w, h, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0, true, -1, {},
                     bytes(3, [](int x, int y, int k) { return uint8_t(x * 10 + y + k * 50); })},
       24, [](int x, int y) {
         // Channels wrap at 256 just as the stored bytes do: at x = 19, y = 2, red is 192, green
         // 242 and blue 292 - 256 = 36.
         const int v = x * 10 + y;
         return int64_t(v & 0xFF) << 16 | ((v + 50) & 0xFF) << 8 | ((v + 100) & 0xFF);
       }},
      {"RGBA over white", {w, h, 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 0, false, EXTRASAMPLE_UNASSALPHA, {},
                           bytes(4, [](int, int, int k) { return uint8_t(k == 3 ? 0 : 10); })},
       24, [](int, int) { return 0xFFFFFF; }},
  };
  for (const Case& c : cases) {
    fixtures::WriteTiff(tmp_ / "t.tif", {c.page});
    HGLOBAL dib = DecodeFile("t.tif");
    ASSERT_NE(dib, nullptr) << c.what;
    ExpectPlain(dib);
    EXPECT_EQ(fixtures::HeaderOf(dib).biBitCount, c.bits) << c.what;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(PixelOf(dib, x, y), c.expect(x, y)) << c.what << " " << x;
    // For palette images the pixel check sees only indices, so the colours have to be read from
    // the table right after the 40-byte header. The block also ends the lock before the handle is
    // freed.
    if (std::string(c.what) == "palette with 8-bit values") {
      win::GlobalLockGuard lock(dib);
      const auto* table = reinterpret_cast<const RGBQUAD*>(lock.as<uint8_t>() + 40);
      EXPECT_EQ(table[1].rgbRed, 200);  // taken as an 8-bit value
      EXPECT_EQ(table[2].rgbGreen, 255);
    }
    GlobalFree(dib);
  }
}

TEST_F(ImgconvTest, CmykJpegBecomesRgb) {
  // Adobe CMYK stores inverted values: 255 means no ink.
  std::vector<uint8_t> cmyk;
  for (int i = 0; i < 16 * 16; ++i) {
    const bool left = i % 16 < 8;
    // Only the first channel, cyan, differs: 255 leaves the left half white, 0 puts full cyan on
    // the right half.
    cmyk.insert(cmyk.end(), {uint8_t(left ? 255 : 0), 255, 255, 255});  // white | cyan
  }
  fixtures::WriteJpeg(tmp_ / "c.jpg", 16, 16, 4, cmyk, 300, 100);
  HGLOBAL dib = DecodeFile("c.jpg");
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(fixtures::HeaderOf(dib).biBitCount, 24);
  // Both samples lie well away from the colour edge at x = 8, and the limits below leave room for
  // JPEG loss.
  const int64_t white = PixelOf(dib, 2, 8), cyan = PixelOf(dib, 13, 8);
  EXPECT_GT(white >> 16 & 0xFF, 240);
  EXPECT_GT(white & 0xFF, 240);
  EXPECT_LT(cyan >> 16 & 0xFF, 20);   // no red
  EXPECT_GT(cyan & 0xFF, 240);        // full blue and green
  GlobalFree(dib);
}

TEST_F(ImgconvTest, PngPalettesTransparencyAndDepths) {
  // Expected values follow from the bits: 0x1B is 00 01 10 11, so 2-bit grey gives 0, 85, 170 and
  // 255. In the transparency case entry 0 turns white and entry 1, which has no alpha listed,
  // stays blue. Black with alpha 128 over white gives 255 - 128 = 127, or 0x7F.
  struct Case {
    const char* what;
    fixtures::PngSpec spec;
    std::vector<uint8_t> data;
    int bits;
    std::function<int64_t(int)> expect;  // pixel x of the one row
  } cases[] = {
      {"1-bit grey", {.width = 10, .height = 1, .bitDepth = 1, .colourType = 0}, {0xA5, 0x80}, 1,
       [](int x) { return (0xA580 >> (15 - x)) & 1; }},
      {"2-bit grey", {.width = 4, .height = 1, .bitDepth = 2, .colourType = 0}, {0x1B}, 8,
       [](int x) { return x * 85; }},
      {"16-bit grey", {.width = 2, .height = 1, .bitDepth = 16, .colourType = 0}, {0x12, 0x34, 0xAB, 0xCD}, 8,
       [](int x) { return x ? 0xAB : 0x12; }},
      {"4-bit palette", {.width = 3, .height = 1, .bitDepth = 4, .colourType = 3,
                         .palette = {10, 20, 30, 40, 50, 60, 70, 80, 90}}, {0x12, 0x00}, 4,
       [](int x) { return x == 0 ? 1 : x == 1 ? 2 : 0; }},
      {"palette with transparency", {.width = 2, .height = 1, .colourType = 3,
                                     .palette = {255, 0, 0, 0, 0, 255}, .transparency = {0}},
       {0, 1}, 24, [](int x) { return x ? 0x0000FF : 0xFFFFFF; }},
      {"grey and alpha", {.width = 2, .height = 1, .colourType = 4}, {0, 255, 0, 0}, 8,
       [](int x) { return x ? 255 : 0; }},
      {"RGBA half transparent", {.width = 1, .height = 1, .colourType = 6}, {0, 0, 0, 128}, 24,
       [](int) { return 0x7F7F7F; }},
  };
  for (const Case& c : cases) {
    fixtures::WritePng(tmp_ / "p.png", c.spec, c.data);
    HGLOBAL dib = DecodeFile("p.png");
    ASSERT_NE(dib, nullptr) << c.what;
    ExpectPlain(dib);
    EXPECT_EQ(fixtures::HeaderOf(dib).biBitCount, c.bits) << c.what;
    for (int x = 0; x < c.spec.width; ++x) EXPECT_EQ(PixelOf(dib, x, 0), c.expect(x)) << c.what << " " << x;
    GlobalFree(dib);
  }
}

// A good file of each kind decodes; the same file with its header claiming
// 30,000 x 20,000 pixels is refused before anything is allocated for it, as
// is a JPEG cut in half with its end marker put back.
TEST_F(ImgconvTest, PicturesClaimingAGiantSizeAndCutJpegsGiveNull) {
  // Uneven pixel values give the JPEG plenty of compressed data, so cutting the file in half
  // removes part of the picture.
  std::vector<uint8_t> noise(64 * 64 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  fixtures::WriteJpeg(tmp_ / "a.jpg", 64, 64, 3, noise, 300);
  fixtures::WritePng(tmp_ / "a.png", {.width = 4, .height = 1}, {1, 2, 3, 4});
  fixtures::WriteTiff(tmp_ / "a.tif", {{.width = 20, .height = 3, .data = std::vector<uint8_t>(60, 9)}});
  const std::string jpeg = testsupport::ReadFile(tmp_ / "a.jpg");
  const struct {
    const char* name;
    std::string bytes;
  } bombs[] = {
      {"giant.jpg", testsupport::JpegClaiming(jpeg, 30000, 20000)},
      {"giant.png", testsupport::PngClaiming(testsupport::ReadFile(tmp_ / "a.png"), 30000, 20000)},
      {"giant.tif", testsupport::TiffClaiming(testsupport::ReadFile(tmp_ / "a.tif"), 30000, 20000)},
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9"},
  };
  // The unaltered files must decode first; otherwise a null below could come from a bad fixture
  // and not from the claimed size.
  for (const char* good : {"a.jpg", "a.png", "a.tif"}) {
    HGLOBAL dib = DecodeFile(good);
    EXPECT_NE(dib, nullptr) << good;
    GlobalFree(dib);
  }
  for (const auto& b : bombs) {
    // An empty file would give null as well, so a helper that failed to patch the header must not
    // pass unnoticed.
    ASSERT_FALSE(b.bytes.empty()) << b.name;
    EXPECT_EQ(DecodeBytes(b.name, b.bytes), nullptr) << b.name;
  }
}

TEST_F(ImgconvTest, NonImagesAndOddPathsGiveNull) {
  // The name says BMP but the content doesn't, and only the content counts.
  testsupport::WriteFile(tmp_ / "x.bmp", "plain text");
  EXPECT_EQ(DecodeFile("x.bmp"), nullptr);
  EXPECT_EQ(DecodeFile("absent.png"), nullptr);
  EXPECT_EQ(Bmp2HDIB(0, tmp_.path().c_str(), 0), nullptr);  // a folder
  EXPECT_EQ(Bmp2HDIB(0, nullptr, 0), nullptr);
  EXPECT_EQ(Bmp2HDIB(0, "", 0), nullptr);
}

TEST_F(ImgconvTest, Hdib2JpgWritesGreyAndColour) {
  // 11811 pixels per metre is 300 dots per inch (11811 * 0.0254 = 299.9994), the density checked
  // in the written file. Bitmaps of 8 bits or fewer must give one component, deeper ones three.
  struct Case {
    DibSpec spec;
    int components;
  } cases[] = {
      {{.width = 24, .height = 16, .bits = 24, .ppm = 11811}, 3},
      {{.width = 24, .height = 16, .bits = 32, .ppm = 11811, .topDown = true}, 3},
      {{.width = 24, .height = 16, .bits = 8, .table = fixtures::GreyTable(256), .ppm = 11811}, 1},
      {{.width = 24, .height = 16, .bits = 1, .table = fixtures::Table({0, 0xFFFFFF}), .ppm = 11811}, 1},
  };
  for (const Case& c : cases) {
    // Dark in the top left quarter only.
    HGLOBAL dib = fixtures::MakeDib(c.spec, [&](int x, int y) {
      // A single dark quarter shows up a vertical flip as well as a mirrored row. In table bitmaps
      // light is the highest index, 255 or 1, which both tables map to white.
      const bool dark = x < 12 && y < 8;
      return c.spec.bits <= 8 ? (dark ? 0u : (1u << c.spec.bits) - 1) : (dark ? 0u : 0xFFFFFFu);
    });
    const std::string path = tmp_ / "out.jpg";
    ASSERT_EQ(HDIB2Jpg(0, dib, path.c_str()), 1) << c.spec.bits;
    // The handle stays as it was, and libjpeg reads the file back.
    EXPECT_EQ(fixtures::HeaderOf(dib).biBitCount, c.spec.bits);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decompress_struct d{};
    jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    ASSERT_EQ(jpeg_read_header(&d, TRUE), JPEG_HEADER_OK);
    EXPECT_EQ(d.num_components, c.components);
    EXPECT_EQ(d.image_width, 24u);
    EXPECT_EQ(d.X_density, 300);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
    HGLOBAL back = Bmp2HDIB(0, path.c_str(), 0);
    ASSERT_NE(back, nullptr);
    // One point in the dark quarter, one below it and one to its right. The picture is only black
    // and white, so the low byte is enough for grey and colour alike, and the margins allow for
    // JPEG loss.
    EXPECT_LT(PixelOf(back, 3, 3) & 0xFF, 30) << c.spec.bits;
    EXPECT_GT(PixelOf(back, 3, 12) & 0xFF, 225) << c.spec.bits;  // not upside down
    EXPECT_GT(PixelOf(back, 20, 3) & 0xFF, 225) << c.spec.bits;
    GlobalFree(back);
    GlobalFree(dib);
  }
  // GHND zeroes the memory, so the header reads as size, width and depth 0, which must be refused.
  HGLOBAL rle = GlobalAlloc(GHND, 64);
  EXPECT_EQ(HDIB2Jpg(0, rle, (tmp_ / "no.jpg").c_str()), 0);
  EXPECT_EQ(HDIB2Jpg(0, nullptr, (tmp_ / "no.jpg").c_str()), 0);
  GlobalFree(rle);
}

}  // namespace
