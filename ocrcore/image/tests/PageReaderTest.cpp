// Page readers (through imgconv and pdfraster) and writers, and the page
// record LoadPageFromDib fills: sizes, depths, resolutions, polarity and
// pixels of every input kind, and clean failures.
#include "image/ImageFile.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "Fixtures.h"
#include "image/DibImage.h"
#include "image/PageBitonal.h"
#include "image/PageFromDib.h"
#include "testsupport/TempDir.h"

namespace ocr {
namespace {

using fixtures::DibSpec;

// Reads one bit of the bilevel bitmap, whose rows run top-down with the leftmost pixel in the
// highest bit. For x = 10 that is byte 1, shifted right by 7 - 2 = 5. The guard keeps the global
// memory locked until the bit has been read.
bool Black(const OcrPageImage& page, int x, int y) {
  win::GlobalLockGuard lock(page.bitonal);
  const uint8_t* row = lock.as<const uint8_t>() + static_cast<size_t>(page.BitonalRowBytes()) * y;
  return (row[x / 8] >> (7 - x % 8)) & 1;
}

// An empty page has no handles and zero sizes as well as a depth of 0, so this also catches a
// failed read that resets only some of the fields.
void ExpectEmpty(const OcrPageImage& page) {
  EXPECT_EQ(page.bitsPerPixel, 0);
  EXPECT_EQ(page.dib, nullptr);
  EXPECT_EQ(page.bitonal, nullptr);
  EXPECT_EQ(page.width, 0);
  EXPECT_EQ(page.height, 0);
  EXPECT_TRUE(page.Empty());
}

// Colour of page pixel (x, y) in the page bitmap, 0xRRGGBB (or the grey value).
int64_t PagePixel(const OcrPageImage& page, int x, int y) { return fixtures::PixelOf(page.dib, x, y); }

class PageReaderTest : public ::testing::Test {
 protected:
  // Writes the BMP into the test's temporary directory and returns its path. Calls that reuse a
  // name replace the earlier file, so each page has to be read before the next call with that
  // name.
  std::string Bmp(const std::string& name, const DibSpec& spec, const fixtures::PixelFn& px) {
    const std::string path = tmp_ / name;
    testsupport::WriteFile(path, fixtures::BmpFile(spec, px));
    return path;
  }
  testsupport::TempDir tmp_;
};

// The same pixel indices are read with both orders of the colour table. Black must follow the
// colour an index stands for and not the index itself, so swapping the table inverts the expected
// page.
TEST_F(PageReaderTest, BilevelBmpPolarityMakesOneBlack) {
  // Pixel value 1 where x + y is a multiple of 3; the width leaves padding bits.
  auto px = [](int x, int y) { return static_cast<uint32_t>((x + y) % 3 == 0); };
  for (bool blackFirst : {true, false}) {
    const DibSpec spec{.width = 10, .height = 4, .bits = 1,
                       .table = blackFirst ? fixtures::Table({0, 0xFFFFFF})
                                           : fixtures::Table({0xFFFFFF, 0}),
                       .ppm = 15748};
    OcrPageImage page;
    CDIBImageFile file(Bmp("mono.bmp", spec, px));
    ASSERT_EQ(file.Read(page), 1);
    EXPECT_EQ(page.bitsPerPixel, 1);
    EXPECT_EQ(page.dib, nullptr);
    EXPECT_EQ(page.width, 10);
    // 15748 pixels per metre times 0.0254 gives 400 dots per inch, after rounding.
    EXPECT_EQ(page.dpi, 400);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 10; ++x)
        ASSERT_EQ(Black(page, x, y), blackFirst ? px(x, y) == 0 : px(x, y) == 1) << x << "," << y;
    // Padding bits of the bitmap do not become black pixels.
    win::GlobalLockGuard lock(page.bitonal);
    // Ten pixels fill byte 0 and the top two bits of byte 1 in each 2-byte row. The mask 0x3F
    // picks the six bits left over, which must stay 0 for both table orders.
    for (int y = 0; y < 4; ++y) EXPECT_EQ(lock.as<uint8_t>()[2 * y + 1] & 0x3F, 0);
  }
}

TEST_F(PageReaderTest, BmpDepthsBecomePageDepths) {
  // Values stay within 0 to 15, so every index is valid in the 16-entry tables, including the
  // 8-bit colour case that uses such a short table.
  auto pattern = [](int x, int y) { return static_cast<uint32_t>((x * 7 + y * 3) % 16); };
  const auto colours16 = fixtures::Table({0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                          0x800080, 0x008080, 0xC0C0C0, 0x808080, 0xFF0000,
                                          0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                          0xFFFFFF});
  // Each case gives the file's depth, the depth the page should get and the page value at (x, y).
  // Grey tables lead to 8-bit pages and everything else to 24 bits. 4-bit grey is spread by 17, so
  // 15 becomes 255. 16-bit channels are only shifted left by 3, so a blue of 31 becomes 248 and
  // not 255. The top byte of a 32-bit pixel, 0xEE here, is dropped.
  struct Case {
    const char* what;
    DibSpec spec;
    fixtures::PixelFn px;
    int pageBits;
    std::function<int64_t(int, int)> expect;  // page bitmap value
  } cases[] = {
      {"4-bit colour", {.width = 9, .height = 5, .bits = 4, .table = colours16}, pattern, 24,
       [&](int x, int y) {
         // Puts the table entry together as 0xRRGGBB, the layout PagePixel returns for colour
         // pages.
         const RGBQUAD q = colours16[pattern(x, y)];
         return int64_t{q.rgbBlue} | q.rgbGreen << 8 | q.rgbRed << 16;
       }},
      {"4-bit grey", {.width = 9, .height = 5, .bits = 4, .table = fixtures::GreyTable(16)},
       pattern, 8, [&](int x, int y) { return int64_t{17} * pattern(x, y); }},
      {"8-bit grey", {.width = 9, .height = 5, .bits = 8, .table = fixtures::GreyTable(256)},
       [](int x, int y) { return static_cast<uint32_t>(x * 20 + y); }, 8,
       [](int x, int y) { return int64_t{x * 20 + y}; }},
      {"8-bit colour", {.width = 9, .height = 5, .bits = 8, .table = colours16}, pattern, 24,
       [&](int x, int y) {
         const RGBQUAD q = colours16[pattern(x, y)];
         return int64_t{q.rgbBlue} | q.rgbGreen << 8 | q.rgbRed << 16;
       }},
      {"16-bit", {.width = 9, .height = 5, .bits = 16},
       [](int x, int y) { return static_cast<uint32_t>(x << 10 | y << 5 | 31); }, 24,
       [](int x, int y) { return int64_t{255 - 7} | (y << 3) << 8 | (x << 3) << 16; }},
      {"24-bit", {.width = 9, .height = 5, .bits = 24},
       [](int x, int y) { return static_cast<uint32_t>(x * 0x10203 + y * 0x30201); }, 24,
       [](int x, int y) { return int64_t{x * 0x10203 + y * 0x30201}; }},
      {"32-bit", {.width = 9, .height = 5, .bits = 32},
       [](int x, int y) { return static_cast<uint32_t>(0xEE000000u | (x * 0x10203 + y)); }, 24,
       [](int x, int y) { return int64_t{x * 0x10203 + y}; }},
  };
  for (const Case& c : cases) {
    OcrPageImage page;
    CDIBImageFile file(Bmp("page.bmp", c.spec, c.px));
    ASSERT_EQ(file.Read(page), 1) << c.what;
    EXPECT_EQ(page.bitsPerPixel, c.pageBits) << c.what;
    EXPECT_EQ(page.width, 9);
    EXPECT_EQ(page.height, 5);
    EXPECT_EQ(page.dpi, 300) << c.what;  // no resolution in the file
    ASSERT_NE(page.dib, nullptr);
    // Grey and colour pages carry a bilevel bitmap beside the DIB, whereas 1-bit pages have the
    // bitmap alone.
    ASSERT_NE(page.bitonal, nullptr);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(PagePixel(page, x, y), c.expect(x, y)) << c.what;
  }
}

TEST_F(PageReaderTest, ResolutionAboveSeventyFiveDotsIsKept) {
  // The limit lies between 75 and 76: a file at 75 dpi or less is taken as 300, and from 76
  // upwards its own value is kept.
  struct Case {
    int dpi, pageDpi;
  } cases[] = {{72, 300}, {75, 300}, {76, 76}, {200, 200}, {600, 600}};
  for (const Case& c : cases) {
    // BMP stores whole pixels per metre, so the value is rounded on the way in: 76 dpi is 2992.1
    // and becomes 2992. That converts back to 75.997, so the reader has to round to the nearest
    // dpi for the case to hold.
    const int32_t ppm = static_cast<int32_t>(c.dpi * 10000.0 / 254.0 + 0.5);
    OcrPageImage page;
    CDIBImageFile file(Bmp("r.bmp", DibSpec{.width = 16, .height = 16, .bits = 24, .ppm = ppm},
                           [](int, int) { return 0xFFFFFFu; }));
    ASSERT_EQ(file.Read(page), 1);
    EXPECT_EQ(page.dpi, c.pageDpi) << c.dpi;
  }
}

TEST_F(PageReaderTest, TiffPagesOfEveryKind) {
  const int w = 40, h = 12;
  // Bilevel rows are padded to whole bytes: 40 pixels take 5 bytes, and 12 rows take 60. The
  // division must come before the multiplication by h to get this.
  std::vector<uint8_t> bilevel((w + 7) / 8 * h), grey(w * h), rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Sets a rectangle of x 10 to 19 and y 3 to 8. Neither side edge falls on a byte boundary,
      // so a reversed bit order would show: x = 10 is bit 0x20 of byte 1.
      if (x >= 10 && x < 20 && y >= 3 && y < 9) bilevel[y * 5 + x / 8] |= 0x80 >> (x % 8);
      grey[y * w + x] = static_cast<uint8_t>(x * 6);
      for (int k = 0; k < 3; ++k) rgb[(y * w + x) * 3 + k] = static_cast<uint8_t>(x * 6 + k * y);
    }
  using fixtures::TiffPage;
  const TiffPage whiteZero{w, h, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 300, false, -1, {}, bilevel};
  const TiffPage blackZero{w, h, 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_CCITTFAX4, 200, false, -1, {}, bilevel};
  const TiffPage greyLzw{w, h, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, false, -1, {}, grey};
  const TiffPage rgbLzw{w, h, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 150, false, -1, {}, rgb};
  // bits and dpi are what the page should report. The grey TIFF stores a resolution of 0 and is
  // expected at 300 dpi. The names vary in extension and case, because the reader is to go by the
  // content whatever the file is called.
  struct Case {
    const char* name;
    std::vector<TiffPage> pages;
    int bits, dpi;
  } cases[] = {
      {"g4-white.tif", {whiteZero}, 1, 300},
      {"g4-black.TIFF", {blackZero}, 1, 200},
      {"grey.tif", {greyLzw}, 8, 300},
      {"rgb.tif", {rgbLzw}, 24, 150},
      {"multi.tif", {rgbLzw, greyLzw, whiteZero}, 24, 150},  // the first page only
      {"page.BKI", {greyLzw}, 8, 300},
  };
  for (const Case& c : cases) {
    const std::string path = tmp_ / c.name;
    fixtures::WriteTiff(path, c.pages);
    OcrPageImage page;
    CTIFFImageFile file(path);
    ASSERT_EQ(file.Read(page), 1) << c.name;
    EXPECT_EQ(page.bitsPerPixel, c.bits) << c.name;
    EXPECT_EQ(page.width, w);
    EXPECT_EQ(page.height, h);
    EXPECT_EQ(page.dpi, c.dpi) << c.name;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (c.bits == 1) {
          // Set file bits are black in min-is-white files and white in
          // min-is-black ones; the page always has 1 = black.
          const bool set = (bilevel[y * 5 + x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(Black(page, x, y), c.pages[0].photometric == PHOTOMETRIC_MINISWHITE ? set : !set)
              << c.name;
        } else if (c.bits == 8) {
          ASSERT_EQ(PagePixel(page, x, y), x * 6) << c.name;
        } else {
          // At x = 39, y = 11 the blue sum is 234 + 22 = 256, which the sample byte stores as 0.
          // In the expected value that bit lands on the lowest bit of green, which is already set
          // because green is 245, so both sides still agree. Larger sizes or steps would break
          // this.
          ASSERT_EQ(PagePixel(page, x, y), (x * 6) << 16 | (x * 6 + y) << 8 | (x * 6 + 2 * y))
              << c.name;
        }
      }
  }
}

TEST_F(PageReaderTest, JpegAndPngPages) {
  const int w = 48, h = 32;
  std::vector<uint8_t> grey(w * h), rgb(w * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The largest values are 47 * 4 + 31 = 219 for grey, 235 for red and 186 for green, so no
      // sample wraps. A wrap would make a sharp edge that JPEG cannot keep within the tolerances
      // below.
      grey[y * w + x] = static_cast<uint8_t>(x * 4 + y);
      rgb[(y * w + x) * 3] = static_cast<uint8_t>(x * 5);
      rgb[(y * w + x) * 3 + 1] = static_cast<uint8_t>(y * 6);
      rgb[(y * w + x) * 3 + 2] = 128;
    }
  // 72 dpi is below the limit for keeping a file's resolution, so this page is expected at 300
  // dpi, while the colour JPEG keeps its 200.
  fixtures::WriteJpeg(tmp_ / "grey.jpg", w, h, 1, grey, 72);
  fixtures::WriteJpeg(tmp_ / "colour.JPG", w, h, 3, rgb, 200);
  // 11811 pixels per metre is 300 dpi.
  fixtures::WritePng(tmp_ / "page.png", {.width = w, .height = h, .colourType = 2, .ppm = 11811}, rgb);
  struct Case {
    const char* name;
    int bits, dpi, tolerance;
  } cases[] = {{"grey.jpg", 8, 300, 3}, {"colour.JPG", 24, 200, 6}, {"page.png", 24, 300, 0}};
  for (const Case& c : cases) {
    OcrPageImage page;
    CJPGImageFile file(tmp_ / c.name);
    ASSERT_EQ(file.Read(page), 1) << c.name;
    EXPECT_EQ(page.bitsPerPixel, c.bits);
    EXPECT_EQ(page.dpi, c.dpi) << c.name;
    // Holds the largest difference of any channel over the whole page. JPEG is lossy and gets a
    // small allowance, but PNG has a tolerance of 0 and must match exactly.
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int64_t v = PagePixel(page, x, y);
        if (c.bits == 8) {
          worst = std::max(worst, static_cast<int>(std::abs(v - grey[y * w + x])));
        } else {
          // Samples are stored red first and the page value is 0xRRGGBB, so k = 0 takes bits 16 to
          // 23, k = 1 bits 8 to 15 and k = 2 the lowest byte.
          for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(static_cast<int>((v >> (16 - 8 * k)) & 0xFF) -
                                             rgb[(y * w + x) * 3 + k]));
        }
      }
    EXPECT_LE(worst, c.tolerance) << c.name;
  }
}

TEST_F(PageReaderTest, PdfGivesItsFirstPageAt300Dpi) {
  // Three A6 pages (298 x 420 points); page i's square is 100 points further right.
  const std::string path = tmp_ / "doc.pdf";
  testsupport::WriteFile(path, fixtures::PdfDocument(3, 298, 420, 72, 36, 100));
  OcrPageImage page;
  CPDFImageFile file(path);
  ASSERT_EQ(file.Read(page), 1);
  EXPECT_EQ(page.bitsPerPixel, 24);
  // The integer division gives 1241 for a true width of 1241.67, so the tolerance of 1 lets the
  // page be rounded either way. The height is exactly 1750.
  EXPECT_NEAR(page.width, 298 * 300 / 72, 1);
  EXPECT_NEAR(page.height, 420 * 300 / 72, 1);
  EXPECT_EQ(page.dpi, 300);
  // The square of page 1 spans 150 to 450 pixels; page 2's would start at 567.
  EXPECT_TRUE(Black(page, 300, 300));
  // This point lies inside the square of page 2, so it would be black if a later page were drawn
  // instead of the first or on top of it.
  EXPECT_FALSE(Black(page, 700, 300));
  EXPECT_FALSE(Black(page, 100, 100));
  EXPECT_EQ(PagePixel(page, 300, 300), 0);
  EXPECT_EQ(PagePixel(page, 100, 100), 0xFFFFFF);
}

TEST_F(PageReaderTest, FailuresLeaveAnEmptyPage) {
  // A run-length BMP whose rows hold two runs of 4 pixels in a width of 4.
  std::string rle = "BM";
  // The length is given explicitly because the data contains zero bytes, at which a plain string
  // literal would end. Each row is two runs of 4, an end-of-line or end-of-bitmap code closing it,
  // and the second run already starts at the row's end.
  const std::string data = std::string("\x04\x01\x04\x02\x00\x00\x04\x03\x04\x04\x00\x01", 12);
  auto put32 = [](std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  // The file size is the 14-byte file header, the 40-byte info header, 256 table entries of 4
  // bytes and 12 bytes of data, 1090 in all. The pixel offset written below is the same sum
  // without the data, 1078.
  put32(rle, 14 + 40 + 1024 + 12);
  put32(rle, 0);
  put32(rle, 14 + 40 + 1024);
  put32(rle, 40);
  put32(rle, 4);
  put32(rle, 2);
  // Two little-endian 16-bit fields: one plane and 8 bits per pixel.
  rle += std::string("\x01\x00\x08\x00", 4);
  put32(rle, BI_RLE8);
  put32(rle, 12);
  put32(rle, 0);
  put32(rle, 0);
  put32(rle, 256);
  put32(rle, 0);
  rle += std::string(1024, '\x7F') + data;
  testsupport::WriteFile(tmp_ / "rle.bmp", rle);
  testsupport::WriteFile(tmp_ / "text.tif", "not an image at all");
  testsupport::WriteFile(tmp_ / "broken.pdf", "%PDF-1.4\nnothing else");

  std::vector<std::unique_ptr<CImageFile>> readers;
  readers.push_back(std::make_unique<CDIBImageFile>(tmp_ / "rle.bmp"));
  readers.push_back(std::make_unique<CTIFFImageFile>(tmp_ / "text.tif"));
  readers.push_back(std::make_unique<CJPGImageFile>(tmp_ / "missing.jpg"));
  readers.push_back(std::make_unique<CPDFImageFile>(tmp_ / "broken.pdf"));
  readers.push_back(std::make_unique<CPDFImageFile>(tmp_ / "missing.pdf"));
  // The five readers cover different points of failure: bad pixel data, content of the wrong type,
  // a missing file and a damaged document. All must return 0 and clear the page.
  for (auto& reader : readers) {
    OcrPageImage page;
    // A page read before must not survive a failed read.
    CDIBImageFile good(Bmp("good.bmp", DibSpec{.width = 8, .height = 8, .bits = 24},
                           [](int, int) { return 0u; }));
    ASSERT_EQ(good.Read(page), 1);
    EXPECT_EQ(reader->Read(page), 0) << reader->FileName();
    ExpectEmpty(page);
  }
  OcrPageImage page;
  // A null handle returns 1, unlike the failed reads above, yet the page is empty. The return
  // value alone therefore does not show that there is a page.
  EXPECT_EQ(LoadPageFromDib(page, nullptr), 1);
  ExpectEmpty(page);
}

TEST_F(PageReaderTest, WritersPutThePageBack) {
  // A bilevel page: through the TIFF writer and back, and as a 1-bit BMP.
  const DibSpec spec{.width = 21, .height = 6, .bits = 1, .table = fixtures::Table({0xFFFFFF, 0}),
                     .ppm = 11811};
  // Index 1 is black in this table, so a pixel is black exactly where this returns 1. The width of
  // 21 leaves unused bits in the last byte of each row.
  auto px = [](int x, int y) { return static_cast<uint32_t>(x % 4 == y % 3); };
  OcrPageImage page;
  ASSERT_EQ(CDIBImageFile(Bmp("in.bmp", spec, px)).Read(page), 1);

  const std::string bki = tmp_ / "page.BKI";
  ASSERT_EQ(CTIFFImageFile(bki).Write(page), 1);
  // The error stream is merged into the output so that the failure message also shows why tiffinfo
  // could not read the file.
  const std::string info = fixtures::RunCommand("tiffinfo " + bki + " 2>&1");
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
  OcrPageImage again;
  ASSERT_EQ(CTIFFImageFile(bki).Read(again), 1);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 21; ++x) ASSERT_EQ(Black(again, x, y), px(x, y) == 1);

  ASSERT_EQ(CDIBImageFile(tmp_ / "out.bmp").Write(page), 1);
  // Compares the whole file byte for byte. The expected spec leaves out ppm, so the written BMP
  // carries no resolution although the page came from a 300 dpi file. The two replaced header
  // fields are ones the writer leaves at 0.
  EXPECT_EQ(testsupport::ReadFile(tmp_ / "out.bmp"),
            fixtures::BmpFile(DibSpec{.width = 21, .height = 6, .bits = 1,
                                      .table = fixtures::Table({0xFFFFFF, 0})},
                              px)
                .replace(34, 4, std::string(4, '\0'))   // image size 0
                .replace(46, 4, std::string(4, '\0')));  // colours used 0

  // JPEG writers take grey and colour pages only.
  EXPECT_EQ(CJPGImageFile(tmp_ / "mono.jpg").Write(page), 0);
  OcrPageImage colour;
  ASSERT_EQ(CDIBImageFile(Bmp("c.bmp", DibSpec{.width = 16, .height = 16, .bits = 24},
                              [](int x, int) { return x < 8 ? 0u : 0xFFFFFFu; }))
                .Read(colour),
            1);
  // The edge between black and white at x = 8 falls on a boundary of JPEG's 8-pixel blocks, and
  // the points checked below, x = 2 and x = 13, lie well away from it, so compression cannot
  // change their side.
  ASSERT_EQ(CJPGImageFile(tmp_ / "c.jpg").Write(colour), 1);
  ASSERT_EQ(CTIFFImageFile(tmp_ / "c.tif").Write(colour), 1);
  OcrPageImage back;
  ASSERT_EQ(CJPGImageFile(tmp_ / "c.jpg").Read(back), 1);
  EXPECT_EQ(back.bitsPerPixel, 24);
  EXPECT_TRUE(Black(back, 2, 8));
  EXPECT_FALSE(Black(back, 13, 8));
}

}  // namespace
}  // namespace ocr
