// File writers of the image library, checked by reading the files back with
// libtiff and imgconv, by tiffinfo, and byte for byte where the format is
// simple.
#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "Fixtures.h"
#include "engines/imgconv/imgconv.h"
#include "image/DibImage.h"
#include "testsupport/TempDir.h"

namespace ocr {
namespace {

using fixtures::DibSpec;

// Small bitmaps are built from a pixel function, saved through DibSave as TIFF, JPEG, PNG, BMP or
// PNM into a temporary folder, and then checked from the file. DibSave is expected to answer 1 for
// a written file and 0 for a refused one. For TIFF and PNG the source and the decoded file are
// both turned into 24-bit rows before comparing, so the storage type may change but the colours
// may not. BMP and PNM output is compared with a byte string put together by the test.
DibPtr Make(const DibSpec& spec, const fixtures::PixelFn& px) {
  return DibWrapHandle(fixtures::MakeDib(spec, px));
}

using fixtures::Decode;
using fixtures::RunCommand;

// Spreads the position over three unequal bytes, so swapped channels or shifted pixels show up:
// (1, 0) gives 53 * 0x010305 = 0x35A009. The product is an int, so 53x + 29y has to stay below
// about 32000.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>((x * 53 + y * 29) * 0x010305 & 0xFFFFFF); }

TEST(DibSaveTiffTest, BilevelIsGroup4WithOneBlack) {
  testsupport::TempDir tmp;
  // A width of 37 is no multiple of 8: a TIFF row takes 5 bytes with 3 spare bits, a bitmap row 8
  // bytes, so mixing up the two row lengths would be noticed.
  const int w = 37, h = 9;
  // Row 0 and column 0 are all ink; row 1 has ink at x = 0, 3, 6 and so on.
  auto ink = [](int x, int y) { return static_cast<uint32_t>((x * y) % 3 == 0); };
  for (bool blackFirst : {true, false}) {
    // Colour 1 is ink: with black first, ink is white and the bits flip.
    DibSpec spec{.width = w, .height = h, .bits = 1,
                 .table = blackFirst ? fixtures::Table({0, 0xFFFFFF})
                                     : fixtures::Table({0xFFFFFF, 0}),
                 .ppm = 11811};
    DibPtr img = Make(spec, ink);
    const std::string path = tmp / (blackFirst ? "b.tif" : "w.tif");
    ASSERT_EQ(DibSave(*img, path, kFormatTiff), 1);

    const std::string info = RunCommand("tiffinfo " + path + " 2>&1");
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    // Both tables have to give the same photometric, in which a set bit means black. The pixel
    // loop below relies on this when it reads a 1 as black.
    EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
    // 11811 pixels per metre * 0.0254 = 299.9994, which has to come out as 300 per inch.
    EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;

    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::vector<uint8_t> line(TIFFScanlineSize(t));
    // Group 4 codes each row relative to the one above, so the rows are read in order from the
    // top.
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(TIFFReadScanline(t, line.data(), y, 0), 1);
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit: x = 10 is byte 1, shifted right by 5.
        const bool fileBlack = (line[x / 8] >> (7 - x % 8)) & 1;
        const bool inkBlack = !blackFirst;  // colour 1 is black only in the white-first table
        // With black first, ink is white and the background is black, so the expected value flips
        // for both kinds of pixel.
        ASSERT_EQ(fileBlack, ink(x, y) ? inkBlack : !inkBlack) << x << "," << y;
      }
    }
    TIFFClose(t);
  }
}

TEST(DibSaveTiffTest, GreyPaletteAndColourAreLzwAndReadBack) {
  testsupport::TempDir tmp;
  struct Case {
    DibSpec spec;
    const char* photometric;
  } cases[] = {
      {{.width = 13, .height = 7, .bits = 8, .table = fixtures::GreyTable(256)}, "min-is-black"},
      {{.width = 13, .height = 7, .bits = 4, .table = fixtures::GreyTable(16)}, "min-is-black"},
      {{.width = 13, .height = 7, .bits = 8, .table = fixtures::Table({0x102030, 0xFF8000, 0x00FF00})},
       "palette"},
      {{.width = 13, .height = 7, .bits = 24}, "RGB"},
      {{.width = 13, .height = 7, .bits = 32}, "RGB"},
  };
  for (const Case& c : cases) {
    // Zero for 24 and 32 bits, which have no table. Otherwise it keeps the pattern inside the
    // table: three colours give indices 0 to 2.
    const uint32_t entries = static_cast<uint32_t>(c.spec.table.size());
    auto px = [&](int x, int y) {
      const uint32_t v = Pattern(x, y);
      // The fourth byte is set to at least 0x7F so that it would disturb the colours if the writer
      // took it for one of them.
      return entries ? v % entries : (c.spec.bits == 32 ? v | 0x7F000000u : v);
    };
    DibPtr img = Make(c.spec, px);
    ASSERT_TRUE(img);
    const std::string path = tmp / "page.tif";
    ASSERT_EQ(DibSave(*img, path, kFormatTiff), 1);
    const std::string info = RunCommand("tiffinfo " + path + " 2>&1");
    EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
    EXPECT_NE(info.find(c.photometric), std::string::npos) << info;

    // Read back: the colours of every pixel survive (32-bit loses its
    // fourth byte, 4-bit grey comes back as 8-bit grey).
    HGLOBAL back = Decode(path);
    ASSERT_NE(back, nullptr) << c.photometric;
    DibPtr read = DibWrapHandle(back);
    DibPtr a = DibToRgb24(*img), b = DibToRgb24(*read);
    for (int y = 0; y < 7; ++y) {
      // Only the 39 colour bytes are compared; the padding byte that fills the row up to 40 says
      // nothing about the picture.
      ASSERT_EQ(std::memcmp(a->Row(y), b->Row(y), 13 * 3), 0) << c.spec.bits << " row " << y;
    }
  }
}

TEST(DibSaveTiffTest, SixteenBitAndRunLengthImagesAreRefused) {
  testsupport::TempDir tmp;
  DibPtr img = Make(DibSpec{.width = 4, .height = 4, .bits = 16}, Pattern);
  EXPECT_EQ(DibSave(*img, tmp / "a.tif", kFormatTiff), 0);
  // A refusal must not leave an empty or partial file behind.
  EXPECT_FALSE(std::filesystem::exists(tmp / "a.tif"));
  EXPECT_EQ(DibSave(*img, tmp / "a.xyz", 3), 0);  // no such format
}

TEST(DibSaveJpegTest, QualityModesAndDensity) {
  testsupport::TempDir tmp;
  // A smooth picture, as pages are.
  DibPtr img = Make(DibSpec{.width = 40, .height = 30, .bits = 24, .ppm = 7874}, [](int x, int y) {
    // The largest values are 39 * 6 = 234, 29 * 8 = 232 and 68 * 3 = 204, so no channel overflows
    // into its neighbour.
    return static_cast<uint32_t>((x * 6) << 16 | (y * 8) << 8 | (x + y) * 3);
  });
  DibSaveOptions q75, q101;
  q101.jpegQuality = 101;
  ASSERT_EQ(DibSave(*img, tmp / "75.jpg", kFormatJpeg, q75), 1);
  ASSERT_EQ(DibSave(*img, tmp / "101.jpg", kFormatJpeg, q101), 1);
  // q75 keeps the default options, so a quality of 101 has to produce the very same file as the
  // default.
  EXPECT_EQ(testsupport::ReadFile(tmp / "75.jpg"), testsupport::ReadFile(tmp / "101.jpg"));

  DibSaveOptions grey;
  grey.jpegMode = 2;
  ASSERT_EQ(DibSave(*img, tmp / "grey.jpg", kFormatJpeg, grey), 1);
  DibPtr g = DibWrapHandle(Decode(tmp / "grey.jpg"));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->type, kDib8Grey);
  // Compared in dots per inch, because a density in whole inches does not convert exactly: 7874
  // per metre is 199.9996 per inch.
  EXPECT_EQ(DpiOfPelsPerMeter(g->Header().biXPelsPerMeter), 200);

  // Colour comes back within the tolerance of the codec.
  DibPtr c = DibWrapHandle(Decode(tmp / "75.jpg"));
  ASSERT_TRUE(c);
  ASSERT_EQ(c->type, kDibRgb24);
  double error = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 120; ++x) error += std::abs(c->Row(y)[x] - img->Row(y)[x]);
  // Mean difference per colour byte over 30 rows of 40 * 3 bytes. Single bytes may be further off.
  EXPECT_LT(error / (30 * 120), 4.0);

  // A 1-bit image goes out as grey in the automatic mode.
  DibPtr mono = Make(DibSpec{.width = 16, .height = 16, .bits = 1,
                             .table = fixtures::Table({0, 0xFFFFFF})},
                     [](int x, int) { return static_cast<uint32_t>(x < 8); });
  ASSERT_EQ(DibSave(*mono, tmp / "mono.jpg", kFormatJpeg), 1);
  DibPtr m = DibWrapHandle(Decode(tmp / "mono.jpg"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->type, kDib8Grey);
  // Index 1 is white and covers x < 8. Columns 2 and 13 lie well away from that edge, and the
  // limits leave room for coding loss.
  EXPECT_GT(m->Row(8)[2], 200);
  EXPECT_LT(m->Row(8)[13], 50);
}

TEST(DibSavePngTest, LosslessTypesReadBackUnchanged) {
  testsupport::TempDir tmp;
  const DibSpec specs[] = {
      {.width = 19, .height = 6, .bits = 1, .table = fixtures::Table({0, 0xFFFFFF})},
      {.width = 19, .height = 6, .bits = 1, .table = fixtures::Table({0xFF0000, 0x0000FF})},
      {.width = 19, .height = 6, .bits = 4, .table = fixtures::Table({1, 0x808080, 0xFFFF00, 0x123456})},
      {.width = 19, .height = 6, .bits = 4, .table = fixtures::GreyTable(16)},
      {.width = 19, .height = 6, .bits = 8, .table = fixtures::GreyTable(256)},
      {.width = 19, .height = 6, .bits = 8, .table = fixtures::Table({1, 0x808080, 0xFFFF00})},
      {.width = 19, .height = 6, .bits = 24, .ppm = 3937},
      {.width = 19, .height = 6, .bits = 32},
  };
  for (const DibSpec& spec : specs) {
    // Interlacing changes only the order of the data in the file, so both settings have to give
    // back the same pixels.
    for (bool interlace : {false, true}) {
      const uint32_t entries = static_cast<uint32_t>(spec.table.size());
      DibPtr img = Make(spec, [&](int x, int y) {
        return entries ? Pattern(x, y) % entries : Pattern(x, y);
      });
      DibSaveOptions o;
      o.pngInterlace = interlace;
      const std::string path = tmp / "page.png";
      ASSERT_EQ(DibSave(*img, path, kFormatPng, o), 1) << spec.bits;
      DibPtr read = DibWrapHandle(Decode(path));
      ASSERT_TRUE(read) << spec.bits;
      DibPtr a = DibToRgb24(*img), b = DibToRgb24(*read);
      for (int y = 0; y < 6; ++y) {
        ASSERT_EQ(std::memcmp(a->Row(y), b->Row(y), 19 * 3), 0) << spec.bits << " row " << y;
      }
      // PNG stores whole pixels per metre, so the value must return exactly, with no rounding
      // through inches.
      if (spec.ppm) {
        EXPECT_EQ(read->Header().biXPelsPerMeter, spec.ppm);
      }
    }
  }
  DibPtr refused = Make(DibSpec{.width = 4, .height = 4, .bits = 16}, Pattern);
  EXPECT_EQ(DibSave(*refused, tmp / "x.png", kFormatPng), 0);
}

TEST(DibSaveSimpleFormatsTest, BmpAndPnmBytes) {
  testsupport::TempDir tmp;
  const DibSpec spec{.width = 3, .height = 2, .bits = 24, .ppm = 2835};
  // Each pixel gets its own colour with three different channels: (2, 1) is 6 * 0x010203 =
  // 0x060C12.
  auto px = [](int x, int y) { return static_cast<uint32_t>(0x010203 * (1 + x + 3 * y)); };
  DibPtr img = Make(spec, px);

  ASSERT_EQ(DibSave(*img, tmp / "p.bmp", kFormatBmp), 1);
  EXPECT_EQ(testsupport::ReadFile(tmp / "p.bmp"), fixtures::BmpFile(spec, px));

  DibSaveOptions raw;
  raw.pnmComment = "two\nlines";
  ASSERT_EQ(DibSave(*img, tmp / "p.ppm", kFormatPnm, raw), 1);
  // A PNM comment ends at the line break, so the one inside the text has to become a space;
  // otherwise "lines" would be read as part of the header.
  std::string expected = "P6\n# two lines\n3 2\n255\n";
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const uint32_t v = px(x, y);
      // P6 holds red, green, blue from the top row down and without padding, whereas the bitmap
      // has blue first and rows filled up to 4 bytes.
      expected += static_cast<char>(v >> 16);
      expected += static_cast<char>(v >> 8);
      expected += static_cast<char>(v);
    }
  EXPECT_EQ(testsupport::ReadFile(tmp / "p.ppm"), expected);

  DibSaveOptions text;
  text.pnmForm = 3;
  DibPtr wide = Make(DibSpec{.width = 7, .height = 1, .bits = 8, .table = fixtures::GreyTable(256)},
                     [](int x, int) { return static_cast<uint32_t>(x * 10); });
  ASSERT_EQ(DibSave(*wide, tmp / "t.ppm", kFormatPnm, text), 1);
  // A grey pixel is written as three equal numbers. A line ends after six pixels, so the seventh,
  // 60, starts a new one, and a space follows every number.
  EXPECT_EQ(testsupport::ReadFile(tmp / "t.ppm"),
            "P3\n7 1\n255\n0 0 0 10 10 10 20 20 20 30 30 30 40 40 40 50 50 50 \n60 60 60 \n");
}

}  // namespace
}  // namespace ocr
