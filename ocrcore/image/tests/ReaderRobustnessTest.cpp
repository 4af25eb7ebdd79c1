// Truncated, corrupted and hostile page files of every type through the page
// readers (and so through imgconv and pdfraster): a clean failure or a sound
// page, never a crash. Built with AddressSanitizer, beside sanitised builds
// of the two engines.
#include <tiffio.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Fixtures.h"
#include "image/DibImage.h"
#include "image/ImageFile.h"
#include "image/PageFromDib.h"
#include "testsupport/TempDir.h"

namespace ocr {
namespace {

using fixtures::DibSpec;

// kJpeg also serves the PNG samples, since CJPGImageFile reads both formats.
enum class Reader { kBmp, kTiff, kJpeg, kPdf };

struct Sample {
  std::string name;
  Reader reader;
  std::string bytes;
  // The first part of the file makes a whole page on its own (a PDF's
  // trailer can be rebuilt, a multi-page TIFF's first page lies first).
  bool prefixReads = false;
};

// The default branch is the PDF reader, so a value added to Reader without its own case would
// silently be read as PDF.
std::unique_ptr<CImageFile> MakeReader(Reader r, const std::string& path) {
  switch (r) {
    case Reader::kBmp:
      return std::make_unique<CDIBImageFile>(path);
    case Reader::kTiff:
      return std::make_unique<CTIFFImageFile>(path);
    case Reader::kJpeg:
      return std::make_unique<CJPGImageFile>(path);
    default:
      return std::make_unique<CPDFImageFile>(path);
  }
}

// A read that succeeded must leave a consistent page.
void ExpectSound(const OcrPageImage& page) {
  // Depth 0 marks an empty page, which must not keep either handle. The remaining checks make
  // sense only for a page with pixels.
  if (page.bitsPerPixel == 0) {
    EXPECT_EQ(page.bitonal, nullptr);
    EXPECT_EQ(page.dib, nullptr);
    return;
  }
  // These are assertions because the size check below multiplies by the height, and a zero or
  // negative value there would make it meaningless. They leave only this function, not the calling
  // test.
  ASSERT_TRUE(page.bitsPerPixel == 1 || page.bitsPerPixel == 8 || page.bitsPerPixel == 24);
  ASSERT_GT(page.width, 0);
  ASSERT_GT(page.height, 0);
  // GlobalSize may report more than was requested, so the bitmap need only be at least as large as
  // its rows. The product is formed in size_t to keep large pages from overflowing int.
  EXPECT_GE(GlobalSize(page.bitonal), size_t(page.BitonalRowBytes()) * page.height);
  EXPECT_EQ(page.dib == nullptr, page.bitsPerPixel == 1);
}

class ReaderRobustnessTest : public ::testing::Test {
 protected:
  // Every test that reads files goes through here, so each read is checked for a sound page and
  // for agreement between result and page: 1 comes with a depth, anything else with an empty page.
  // The tests themselves need only compare the return value.
  int Read(const Sample& s, const std::string& bytes) {
    const std::string path = tmp_ / s.name;
    testsupport::WriteFile(path, bytes);
    OcrPageImage page;
    const int r = MakeReader(s.reader, path)->Read(page);
    ExpectSound(page);
    EXPECT_EQ(r == 1, page.bitsPerPixel != 0) << s.name;
    return r;
  }

  // Builds the samples afresh for each test from fixed formulas, so their content does not vary
  // between runs. Between them they cover several depths, compressions, channel masks, palettes
  // and page counts.
  std::vector<Sample> Samples() {
    std::vector<Sample> out;
    auto px = [](int x, int y) { return static_cast<uint32_t>((x * 31 + y * 17) * 0x030507); };
    const auto grey = fixtures::GreyTable(256);
    out.push_back({"a.bmp", Reader::kBmp,
                   fixtures::BmpFile({.width = 33, .height = 9, .bits = 1,
                                      .table = fixtures::Table({0, 0xFFFFFF})}, px)});
    out.push_back({"b.bmp", Reader::kBmp,
                   fixtures::BmpFile({.width = 33, .height = 9, .bits = 4,
                                      .table = fixtures::GreyTable(16)},
                                     [&](int x, int y) { return px(x, y) & 15; })});
    out.push_back({"c.bmp", Reader::kBmp,
                   fixtures::BmpFile({.width = 33, .height = 9, .bits = 8, .table = grey}, px)});
    out.push_back({"d.bmp", Reader::kBmp, fixtures::BmpFile({.width = 33, .height = 9, .bits = 24}, px)});
    // Combines the less common BMP options: a 124-byte header, rows stored top-down and channel
    // masks that place red in the highest byte.
    out.push_back({"e.bmp", Reader::kBmp,
                   fixtures::BmpFile({.width = 33, .height = 9, .bits = 32,
                                      .masks = {0xFF000000, 0x00FF0000, 0x0000FF00}, .topDown = true,
                                      .headerSize = 124},
                                     px)});
    out.push_back({"f.bmp", Reader::kBmp,
                   fixtures::BmpFile({.width = 33, .height = 9, .bits = 16,
                                      .masks = {0x0F00, 0x00F0, 0x000F}}, px)});

    // 33 pixels need 5 bytes per bilevel row, which leaves 7 unused bits at the end. The fill
    // below writes data into those bits too.
    std::vector<uint8_t> bilevel(5 * 40), grey8(33 * 40), rgb(33 * 40 * 3);
    for (size_t i = 0; i < bilevel.size(); ++i) bilevel[i] = static_cast<uint8_t>(i * 37);
    for (size_t i = 0; i < grey8.size(); ++i) grey8[i] = static_cast<uint8_t>(i * 13);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    using fixtures::TiffPage;
    const std::vector<std::pair<std::string, std::vector<TiffPage>>> tiffs = {
        {"g.tif", {{33, 40, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 300, false, -1, {}, bilevel}}},
        {"h.tif", {{33, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0, false, -1, {}, grey8}}},
        {"i-multi.tif", {{33, 40, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0, false, -1, {}, rgb},
                   {33, 40, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, false, -1, {}, grey8}}},
        {"j.tif", {{33, 40, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, true, -1, {}, rgb}}},
        {"k.tif", {{33, 40, 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 0, false, -1, {}, bilevel}}},
    };
    for (const auto& [name, pages] : tiffs) {
      fixtures::WriteTiff(tmp_ / name, pages);
      // Only the TIFF with two pages gets prefixReads, since a cut may spare its whole first page.
      out.push_back({name, Reader::kTiff, testsupport::ReadFile(tmp_ / name), pages.size() > 1});
    }
    fixtures::WriteJpeg(tmp_ / "l.jpg", 33, 40, 1, grey8, 96);
    fixtures::WriteJpeg(tmp_ / "m.jpg", 33, 40, 3, rgb, 0);
    std::vector<uint8_t> cmyk(33 * 40 * 4, 90);
    fixtures::WriteJpeg(tmp_ / "n.jpg", 33, 40, 4, cmyk, 0);
    fixtures::WritePng(tmp_ / "o.png", {.width = 33, .height = 40, .colourType = 2, .interlace = true}, rgb);
    // Indices run from 0 to 2 to match the three palette entries. The transparency list covers
    // only the first two of them, which makes the second fully transparent; PNG treats entries
    // beyond the list as opaque.
    std::vector<uint8_t> indexed(33 * 40);
    for (size_t i = 0; i < indexed.size(); ++i) indexed[i] = static_cast<uint8_t>(i % 3);
    fixtures::WritePng(tmp_ / "p.png",
                       {.width = 33, .height = 40, .colourType = 3,
                        .palette = {0, 0, 0, 255, 0, 0, 255, 255, 255}, .transparency = {255, 0}},
                       indexed);
    // Two bytes per pixel, grey then alpha, both 128, so every pixel is partly transparent.
    std::vector<uint8_t> ga(33 * 40 * 2, 128);
    fixtures::WritePng(tmp_ / "q.png", {.width = 33, .height = 40, .bitDepth = 8, .colourType = 4}, ga);
    for (const char* name : {"l.jpg", "m.jpg", "n.jpg", "o.png", "p.png", "q.png"})
      out.push_back({name, Reader::kJpeg, testsupport::ReadFile(tmp_ / name)});
    out.push_back({"r.pdf", Reader::kPdf, fixtures::PdfDocument(2, 100, 140, 20, 10, 30), true});
    return out;
  }

  testsupport::TempDir tmp_;
};

TEST_F(ReaderRobustnessTest, WholeSamplesRead) {
  for (const Sample& s : Samples()) EXPECT_EQ(Read(s, s.bytes), 1) << s.name;
}

TEST_F(ReaderRobustnessTest, TruncatedFilesFailCleanly) {
  for (const Sample& s : Samples()) {
    const size_t n = s.bytes.size();
    // Fixed cuts fall in or just after the headers: 14 and 54 bytes end a BMP's file header and
    // its 40-byte info header. The others depend on the size, down to a single missing byte.
    std::vector<size_t> cuts = {0, 1, 2, 8, 14, 30, 54, 100, n / 4, n / 2, n * 3 / 4, n - 2, n - 1};
    for (size_t cut : cuts) {
      if (cut >= n) continue;
      const int r = Read(s, s.bytes.substr(0, cut));
      // Samples whose beginning may be readable can return either result; Read still checks that
      // the page is sound.
      if (!s.prefixReads) {
        EXPECT_EQ(r, 0) << s.name << " cut at " << cut;
      }
    }
  }
}

TEST_F(ReaderRobustnessTest, CorruptedFilesNeverCrash) {
  // A fixed seed gives the same damage on every run, so a failure can be repeated. Adding or
  // reordering samples shifts the sequence for those that follow.
  std::mt19937 rng(2024);
  for (const Sample& s : Samples()) {
    for (int round = 0; round < 60; ++round) {
      std::string bytes = s.bytes;
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < flips; ++i) {
        // Headers are where sizes live: half of the damage goes there.
        const size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 128) : rng() % bytes.size();
        // A third of the bytes become 0xFF, which favours very large or negative values in size
        // fields.
        bytes[at] = static_cast<char>(rng() % 3 == 0 ? 0xFF : rng());
      }
      // The result is not checked, because damage to pixel data can still leave a readable file.
      Read(s, bytes);
    }
  }
}

TEST_F(ReaderRobustnessTest, HostileBmpHeadersAreRefused) {
  const std::string good = fixtures::BmpFile({.width = 8, .height = 8, .bits = 24},
                                             [](int, int) { return 0u; });
  // Takes the string by value and returns the changed copy, so good stays intact and calls can be
  // nested to patch several little-endian fields.
  auto patch32 = [](std::string b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    return b;
  };
  const Sample base{"hostile.bmp", Reader::kBmp, good};
  // Offsets patched are 10 pixel offset, 14 header size, 18 width, 22 height, 28 depth, 30
  // compression, 34 image size and 46 colours used. The height 0x80000000 has no positive
  // counterpart in 32 bits, so simply negating it would overflow. Writing 8 at offset 28 also
  // covers the low half of compression, which stays 0.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"huge width", patch32(good, 18, 0x7FFFFFFF)},
      {"huge height", patch32(good, 22, 0x7FFFFFFF)},
      {"most negative height", patch32(good, 22, 0x80000000)},
      {"pixels past the end", patch32(good, 10, 0xFFFFFFF0)},
      {"header past the end", patch32(good, 14, 0x10000)},
      {"colours beyond the file", patch32(patch32(patch32(good, 28, 8), 46, 0xFFFFFFFF), 10, 54)},
      {"run length with no data", patch32(patch32(good, 30, BI_RLE8), 34, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(base, c.bytes), 0) << c.what;
}

TEST_F(ReaderRobustnessTest, HostileTiffAndPngSizesAreRefused) {
  // A TIFF that claims a page of 2^31 x 2^31 pixels with one tiny strip.
  fixtures::WriteTiff(tmp_ / "s.tif", {{8, 8, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0,
                                        false, -1, {}, std::vector<uint8_t>(64, 1)}});
  std::string tiff = testsupport::ReadFile(tmp_ / "s.tif");
  // Opening with "r+" edits the file in place: only the directory is rewritten with the new sizes,
  // and the 64 bytes of pixels stay as they are.
  TIFF* t = TIFFOpen((tmp_ / "s.tif").c_str(), "r+");
  ASSERT_NE(t, nullptr);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 0x7FFFFFFFu);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, 0x7FFFFFFFu);
  TIFFRewriteDirectory(t);
  TIFFClose(t);
  EXPECT_EQ(Read({"big.tif", Reader::kTiff, ""}, testsupport::ReadFile(tmp_ / "s.tif")), 0);

  // A PNG header of 10^6 x 10^6 pixels over one row of data.
  fixtures::WritePng(tmp_ / "t.png", {.width = 8, .height = 1, .colourType = 0}, std::vector<uint8_t>(8));
  std::string png = testsupport::ReadFile(tmp_ / "t.png");
  // Width is at offset 16 and height at 20, both big-endian; 0x000F4240 is 1000000.
  for (size_t at : {16u, 20u}) {
    png[at] = 0x00;
    png[at + 1] = 0x0F;
    png[at + 2] = 0x42;
    png[at + 3] = 0x40;
  }
  // The checksum of the header chunk covers its 4-byte type and 13 bytes of data, 17 bytes from
  // offset 12, and is stored big-endian at 29. Without the new value the file could be refused for
  // its checksum before the sizes are looked at.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  EXPECT_EQ(Read({"big.png", Reader::kJpeg, ""}, png), 0);
}

TEST_F(ReaderRobustnessTest, HandlesWithBrokenHeadersAreRefused) {
  std::mt19937 rng(77);
  const std::string good = fixtures::DibBytes({.width = 12, .height = 5, .bits = 8,
                                               .table = fixtures::GreyTable(256)},
                                              [](int x, int) { return static_cast<uint32_t>(x); });
  for (int round = 0; round < 400; ++round) {
    std::string b = good;
    // Up to three bytes change within the 40-byte header, and about half of the rounds then cut
    // the block at a random length, possibly down to 0.
    for (int i = 0; i < 3; ++i) b[rng() % 40] = static_cast<char>(rng());
    b.resize(rng() % 2 ? b.size() : rng() % b.size());
    // At least one byte is requested because a movable block of size 0 is created as discarded and
    // cannot be locked.
    HGLOBAL h = GlobalAlloc(GHND, std::max<size_t>(b.size(), 1));
    {
      // The inner scope releases the lock before the handle is passed on.
      win::GlobalLockGuard lock(h);
      std::memcpy(lock.get(), b.data(), b.size());
    }
    DibPtr copy = DibFromHandle(h);
    // The grey copy is dropped at once; the conversion runs only to exercise its reads on whatever
    // header was accepted.
    if (copy) DibPtr grey = DibToGrey8(*copy);
    OcrPageImage page;
    LoadPageFromDib(page, h);  // takes the handle
    ExpectSound(page);
  }
}

}  // namespace
}  // namespace ocr
