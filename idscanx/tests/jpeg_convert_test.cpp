/*
 * Checks JPEG decoding, raw file conversion and rectangle writing through real files in a
 * temporary directory. Inputs are mostly encoded on the spot with libjpeg in one flat value, so
 * the expected pixels are known up to compression loss. Written pictures are read back with the
 * library's own reader, so those checks rest on both directions working. Failures are judged by
 * the return code, and in places by the outputs or the target file.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "idscanx/idscanx.h"
#include "testsupport/PictureBombs.h"
#include "testsupport/TempDir.h"

namespace {

// Writes a JPEG with the given component count and colour space; every
// pixel's components take `value`.
void WriteJpeg(const std::string& path, int w, int h, int comps, J_COLOR_SPACE space,
               bool progressive, unsigned char value = 200) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The standard error manager ends the process on a fatal libjpeg error, so only settings the
  // encoder accepts may be passed in.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  FILE* f = std::fopen(path.c_str(), "wb");
  // A fatal assertion only leaves this helper; the calling test carries on and fails later at its
  // own checks.
  ASSERT_NE(f, nullptr);
  jpeg_stdio_dest(&c, f);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = comps;
  c.in_color_space = space;
  // The defaults depend on the input colour space, so that is set first; the progressive script
  // comes after, as the defaults would reset it.
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(size_t(w * comps), value);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  // Finishing flushes the remaining data to the stream, which libjpeg doesn't close, so the file
  // is closed last.
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::fclose(f);
}

// A file that can't be opened gives an empty vector, which the size checks then catch.
std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class Jpeg : public ::testing::Test {
 protected:
  std::string P(const char* name) { return dir_.path() + "/" + name; }
  testsupport::TempDir dir_;
};

TEST_F(Jpeg, ColourJpegToRawFile) {
  WriteJpeg(P("c.jpg"), 100, 50, 3, JCS_RGB, false);
  // Old content in the target shows that the conversion replaces the file: appended data would
  // break the size check.
  std::ofstream(P("c.raw")) << "old content";
  ASSERT_EQ(JpegFileToRawFile(P("c.jpg").c_str(), P("c.raw").c_str()), 1);
  auto raw = ReadAll(P("c.raw"));
  // A 16-byte header and 50 rows of 100 x 3 bytes: 16 + 15000.
  ASSERT_EQ(raw.size(), 15016u);
  // After the four-byte tag come width, height and bits per pixel as little-endian 32-bit values.
  EXPECT_EQ(std::vector<unsigned char>(raw.begin(), raw.begin() + 16),
            (std::vector<unsigned char>{'R', 'A', 'W', 0, 100, 0, 0, 0, 50, 0, 0, 0, 24, 0, 0, 0}));
  EXPECT_NEAR(raw[16], 200, 3);
  // A failed decoding leaves the target as it was.
  std::ofstream(P("bad.jpg")) << "not a jpeg";
  EXPECT_EQ(JpegFileToRawFile(P("bad.jpg").c_str(), P("c.raw").c_str()), 0);
  EXPECT_EQ(ReadAll(P("c.raw")).size(), 15016u);
  EXPECT_EQ(JpegFileToRawFile(P("missing.jpg").c_str(), P("x.raw").c_str()), 0);
}

TEST_F(Jpeg, DecodesGreyProgressiveAndCmykButNotTwoComponents) {
  struct Case {
    const char* name;
    int comps;
    J_COLOR_SPACE space;
    bool progressive;
    int ok, bits;
  } cases[] = {{"grey.jpg", 1, JCS_GRAYSCALE, false, 1, 8},
               {"prog.jpg", 3, JCS_RGB, true, 1, 24},
               {"cmyk.jpg", 4, JCS_CMYK, false, 1, 24},
               {"two.jpg", 2, JCS_UNKNOWN, false, 0, 0}};
  for (const auto& c : cases) {
    WriteJpeg(P(c.name), 17, 9, c.comps, c.space, c.progressive);
    // The outputs start with values no decoding here yields, so the refused picture proves that
    // they are reset and not merely left alone.
    unsigned char* px = reinterpret_cast<unsigned char*>(1);
    int w = 5, h = 5, bits = 5;
    EXPECT_EQ(JpegConvert_ReadImageData(&px, &w, &h, &bits, P(c.name).c_str()), c.ok) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
    if (c.ok) {
      EXPECT_EQ(w, 17);
      EXPECT_EQ(h, 9);
      ASSERT_NE(px, nullptr);
      if (c.comps == 4) {
        // All four components are 200, so the expected value is 200 + 200 - 255 = 145.
        EXPECT_NEAR(px[0], 145, 4) << "C + K - 255";
      }
    } else {
      EXPECT_EQ(px, nullptr);
      EXPECT_EQ(w, 0);
    }
    JpegConvert_FreeImage(px);
  }
  JpegConvert_FreeImage(nullptr);
}

TEST_F(Jpeg, PictureClaimingAGiantSizeIsRefused) {
  WriteJpeg(P("card.jpg"), 90, 54, 3, JCS_RGB, false);
  const auto bytes = ReadAll(P("card.jpg"));
  // The claimed 30000 x 20000 pixels would need 1.8 GB at 24 bits, while the data behind them is
  // that of a 90 x 54 picture.
  testsupport::WriteFile(P("giant.jpg"),
                         testsupport::JpegClaiming(std::string(bytes.begin(), bytes.end()), 30000, 20000));
  unsigned char* px = nullptr;
  int w = 0, h = 0, bits = 0;
  EXPECT_EQ(JpegConvert_ReadImageData(&px, &w, &h, &bits, P("giant.jpg").c_str()), 0);
  EXPECT_EQ(px, nullptr);
  EXPECT_EQ(JpegFileToRawFile(P("giant.jpg").c_str(), P("giant.raw").c_str()), 0);
}

TEST_F(Jpeg, WritesCheckedRectangles) {
  std::vector<unsigned char> img(20 * 10 * 3, 90);
  const std::string out = P("o.jpg");
  struct Case {
    const char* what;
    const unsigned char* px;
    // Edges are inclusive: 4, 4, 3, 3 is one pixel, and in a 20 x 10 image a right edge of 20 or a
    // bottom edge of 10 is already outside.
    int bits, left, right, top, bottom, ok;
  } cases[] = {
      {"1 x 1", img.data(), 24, 4, 4, 3, 3, 1},
      {"whole", img.data(), 24, 0, 19, 0, 9, 1},
      {"grey", img.data(), 8, 0, 19, 0, 9, 1},
      {"null pixels", nullptr, 24, 0, 1, 0, 1, 0},
      {"bits 16", img.data(), 16, 0, 1, 0, 1, 0},
      {"reversed", img.data(), 24, 5, 4, 0, 1, 0},
      {"past the stride", img.data(), 24, 0, 20, 0, 9, 0},
      {"past the height", img.data(), 24, 0, 19, 0, 10, 0},
      {"negative", img.data(), 24, -1, 3, 0, 1, 0},
  };
  for (const auto& c : cases) {
    // Removing the previous output keeps an earlier case's picture from passing as this one's.
    std::remove(out.c_str());
    EXPECT_EQ(JpegConvert_WriteImageData(out.c_str(), c.px, 20, 10, c.bits, c.left, c.right, c.top,
                                         c.bottom),
              c.ok)
        << c.what;
    if (!c.ok) continue;
    unsigned char* px = nullptr;
    int w, h, bits;
    ASSERT_EQ(JpegConvert_ReadImageData(&px, &w, &h, &bits, out.c_str()), 1) << c.what;
    EXPECT_EQ(w, c.right - c.left + 1) << c.what;
    EXPECT_EQ(h, c.bottom - c.top + 1) << c.what;
    EXPECT_EQ(bits, c.bits) << c.what;
    JpegConvert_FreeImage(px);
  }
  int w, h, bits;
  EXPECT_EQ(JpegConvert_ReadImageData(nullptr, &w, &h, &bits, out.c_str()), 0);
}

}  // namespace
