// Run-length BMP pages (4 and 8 bits, every escape code) through the page
// reader: the same page as the uncompressed twin, and a clean refusal of
// runs that leave their row or the picture. Built with the sanitised
// readers, so an out-of-bounds write or undefined behaviour in the decoder
// ends the run.
#include <gtest/gtest.h>

#include <vector>

#include "Fixtures.h"
#include "image/ImageFile.h"
#include "testsupport/TempDir.h"

namespace ocr {
namespace {

using Bytes = std::vector<uint8_t>;

// A BMP with a 40-byte header, the colour table and run-length data.
std::string RunLengthBmp(int width, int height, int bits, const std::vector<RGBQUAD>& table,
                         const Bytes& data) {
  std::string s = "BM";
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  const uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(table.size());
  put(offBits + static_cast<uint32_t>(data.size()), 4);
  put(0, 4);
  put(offBits, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(static_cast<uint32_t>(bits), 2);
  put(bits == 8 ? BI_RLE8 : BI_RLE4, 4);
  put(static_cast<uint32_t>(data.size()), 4);
  put(11811, 4);  // 300 dpi
  put(11811, 4);
  put(static_cast<uint32_t>(table.size()), 4);
  put(0, 4);
  for (const RGBQUAD& q : table) s += std::string{char(q.rgbBlue), char(q.rgbGreen), char(q.rgbRed), 0};
  return s + std::string(data.begin(), data.end());
}

// Colour table entries that stay apart after the page's conversion.
std::vector<RGBQUAD> Colours(int n) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < n; ++i)
    t.push_back(RGBQUAD{uint8_t(i * 37), uint8_t(255 - i * 11), uint8_t(i * 5), 0});
  return t;
}

struct Picture {
  int width, height, bits;
  Bytes data;
  // Expected indices, rows top-down (pixels the data skips are 0).
  std::vector<std::vector<uint32_t>> rows;
};

// 7 x 4, 8 bits. File rows bottom-up: a run, an odd literal run (padded)
// and a run; a literal run then a delta to the next row's last pixel; a run
// there; a full-row run, end of line and end of bitmap.
Picture Rle8() {
  return {7, 4, 8,
          {3, 5, 0, 3, 1, 2, 3, 0, 1, 9, 0, 0,
           0, 4, 10, 11, 12, 13, 0, 2, 2, 1,
           1, 7, 0, 0,
           7, 200, 0, 0, 0, 1},
          {{200, 200, 200, 200, 200, 200, 200},
           {0, 0, 0, 0, 0, 0, 7},
           {10, 11, 12, 13, 0, 0, 0},
           {5, 5, 5, 1, 2, 3, 9}}};
}

// 7 x 3, 4 bits: a one-pixel run and a six-pixel literal run (three bytes,
// padded); a three-pixel literal run (two bytes), a delta one right and one
// up; a run of alternating nibbles there and end of bitmap without end of
// line.
Picture Rle4() {
  return {7, 3, 4,
          {1, 0x10, 0, 6, 0x23, 0x45, 0x67, 0, 0, 0,
           0, 3, 0x56, 0x70, 0, 2, 1, 1,
           3, 0xAB, 0, 1},
          {{0, 0, 0, 0, 0xA, 0xB, 0xA},
           {5, 6, 7, 0, 0, 0, 0},
           {1, 2, 3, 4, 5, 6, 7}}};
}

class RunLengthBmpTest : public ::testing::Test {
 protected:
  int Read(const std::string& name, const std::string& bytes, OcrPageImage& page) {
    const std::string path = tmp_ / name;
    testsupport::WriteFile(path, bytes);
    return CDIBImageFile(path).Read(page);
  }
  testsupport::TempDir tmp_;
};

TEST_F(RunLengthBmpTest, PagesMatchTheirUncompressedTwins) {
  for (const Picture& p : {Rle8(), Rle4()}) {
    SCOPED_TRACE(p.bits);
    const auto table = Colours(1 << p.bits);
    OcrPageImage packed, plain;
    ASSERT_EQ(Read("rle.bmp", RunLengthBmp(p.width, p.height, p.bits, table, p.data), packed), 1);
    const fixtures::DibSpec spec{.width = p.width, .height = p.height, .bits = p.bits,
                                 .table = table, .ppm = 11811};
    ASSERT_EQ(Read("plain.bmp",
                   fixtures::BmpFile(spec, [&](int x, int y) { return p.rows[y][x]; }), plain),
              1);
    ASSERT_EQ(packed.bitsPerPixel, plain.bitsPerPixel);
    ASSERT_EQ(packed.width, p.width);
    ASSERT_EQ(packed.height, p.height);
    EXPECT_EQ(packed.dpi, 300);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        ASSERT_EQ(fixtures::PixelOf(packed.dib, x, y), fixtures::PixelOf(plain.dib, x, y))
            << x << "," << y;
        const RGBQUAD& q = table[p.rows[y][x]];
        ASSERT_EQ(fixtures::PixelOf(packed.dib, x, y), q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue);
      }
  }
}

TEST_F(RunLengthBmpTest, CodesLeavingTheRowOrPictureAreRefused) {
  struct Case {
    const char* what;
    int bits;
    Bytes data;
  } cases[] = {
      {"run past the row", 8, {8, 1, 0, 1}},
      {"second run past the row", 8, {4, 1, 4, 2, 0, 1}},
      {"literal run past the row", 8, {0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1}},
      {"4-bit run past the row", 4, {9, 0x11, 0, 1}},
      {"run above the top row", 8, {0, 0, 0, 0, 0, 0, 1, 1, 0, 1}},
      {"end of line above the top", 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"delta past the row", 8, {2, 1, 0, 2, 7, 0, 0, 1}},
      {"delta above the top", 8, {0, 2, 0, 3, 0, 1}},
      {"delta cut short", 8, {0, 2, 1}},
      {"literal data cut short", 8, {0, 5, 1, 2}},
      {"4-bit literal data cut short", 4, {0, 6, 0x12, 0x34}},
      {"ends before the top row", 8, {8 - 1, 1, 0, 0}},
      {"ends inside a code", 8, {7, 1, 0}},
  };
  const auto table = Colours(16);
  for (const Case& c : cases) {
    OcrPageImage page;
    EXPECT_EQ(Read("bad.bmp", RunLengthBmp(8 - 1, 3, c.bits, table, c.data), page), 0) << c.what;
    EXPECT_TRUE(page.Empty()) << c.what;
  }
}

TEST_F(RunLengthBmpTest, TopDownRunLengthIsRefused) {
  Picture p = Rle8();
  std::string bytes = RunLengthBmp(p.width, p.height, 8, Colours(256), p.data);
  const uint32_t up = static_cast<uint32_t>(-p.height);
  for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(up >> (8 * i));
  OcrPageImage page;
  EXPECT_EQ(Read("down.bmp", bytes, page), 0);
}

TEST_F(RunLengthBmpTest, DeepPagesWithoutTableRead) {
  // 24- and 32-bit pages have no colour table to copy.
  for (int bits : {24, 32}) {
    OcrPageImage page;
    ASSERT_EQ(Read("deep.bmp", fixtures::BmpFile({.width = 5, .height = 3, .bits = bits},
                                                 [](int x, int y) { return uint32_t(x * 40 + y); }),
                   page),
              1)
        << bits;
    EXPECT_EQ(fixtures::PixelOf(page.dib, 4, 2), 162);
  }
}

}  // namespace
}  // namespace ocr
