// Image handles of the runtime: bitmaps, turning, files with their
// resolution, resizing and Base64.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <fstream>
#include <iterator>

#include "testsupport/TempDir.h"
#include "vx/ImageStore.h"
#include "vx/V4l2Camera.h"
#include "vx/vx.h"
#include "win/dib.h"

namespace {

// A 5x3 image whose pixels tell where they came from: B = x, G = y, R = 200.
int CodedImage(int w = 5, int h = 3) {
  cv::Mat m(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), 200);
  // Returns a handle that the test has to release.
  return vx::AddImage(m);
}

// A copy of the header and the pixel rows, usable after the global memory has been unlocked and
// freed.
struct Dib {
  BITMAPINFOHEADER header;
  std::vector<uint8_t> bits;
  // Rows are padded to four bytes and stored from the top. In the 5 pixel wide image, pixel (4, 2)
  // starts at 2 * 16 + 4 * 3 = byte 44.
  const uint8_t* Pixel(int x, int y) const {
    return bits.data() + static_cast<size_t>(y) * win::DibRowBytes(header.biWidth, 24) + x * 3;
  }
};

Dib ReadDib(int image) {
  win::GlobalHandle h(vxCreateDIB(image));
  EXPECT_TRUE(h);
  win::GlobalLockGuard lock(h.get());
  Dib d;
  std::memcpy(&d.header, lock.get(), sizeof d.header);
  const auto* p = lock.as<uint8_t>() + sizeof(BITMAPINFOHEADER);
  // A 24-bit bitmap has no palette, so the pixels follow the header at once. Their length comes
  // from the size of the memory block and not from the header, so the test of 48 bytes checks the
  // allocation itself.
  d.bits.assign(p, p + GlobalSize(h.get()) - sizeof(BITMAPINFOHEADER));
  return d;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(VxImages, DibIs24BitTopDownWithPaddedRowsAndResolution) {
  const int grey = vx::AddImage(cv::Mat(3, 5, CV_8UC1, cv::Scalar(77)));
  const int colour = CodedImage();
  vxSetImageProperty(colour, VX_PROPERTY_DPI_X, 300);
  vxSetImageProperty(colour, VX_PROPERTY_DPI_Y, 150);

  const Dib d = ReadDib(colour);
  EXPECT_EQ(d.header.biBitCount, 24);
  EXPECT_EQ(d.header.biWidth, 5);
  EXPECT_EQ(d.header.biHeight, -3);  // top-down
  EXPECT_EQ(d.bits.size(), 16u * 3);  // 15 bytes padded to 16
  EXPECT_EQ(d.Pixel(4, 2)[0], 4);
  EXPECT_EQ(d.Pixel(4, 2)[1], 2);
  // Bitmaps count pixels per metre: 300 / 0.0254 is 11811.02 and 150 / 0.0254 is 5905.51, which
  // rounds up to 5906.
  EXPECT_EQ(d.header.biXPelsPerMeter, 11811);
  EXPECT_EQ(d.header.biYPelsPerMeter, 5906);

  const Dib g = ReadDib(grey);
  EXPECT_EQ(g.header.biBitCount, 24);
  // A grey image is widened to three equal channels, so red holds the 77 too.
  EXPECT_EQ(g.Pixel(1, 1)[2], 77);
  vxReleaseImage(grey);
  vxReleaseImage(colour);
  EXPECT_EQ(vxCreateDIB(colour), nullptr);
}

TEST(VxImages, PositiveAnglesTurnCounterClockwise) {
  // A quarter turn swaps width and height. At 90 degrees the pixel (x, y) goes to (y, 4 - x),
  // which takes (4, 0) to (0, 0); -90 equals 270, and 1080 is three full turns.
  struct Case {
    float degrees;
    int w, h;
    int x, y;  // where the source's top-right pixel (4, 0) lands
  } cases[] = {{90, 3, 5, 0, 0}, {270, 3, 5, 2, 4}, {-90, 3, 5, 2, 4}, {180, 5, 3, 0, 2}, {1080, 5, 3, 4, 0}};
  for (const Case& c : cases) {
    const int image = CodedImage();
    ASSERT_EQ(vxRotateImage(image, c.degrees, 1, 0, 0), 1);
    // This reference is valid because the store still holds the image; it must not be used after
    // the release below.
    const cv::Mat& m = vx::FindImage(image)->pixels;
    EXPECT_EQ(m.cols, c.w) << c.degrees;
    EXPECT_EQ(m.rows, c.h) << c.degrees;
    EXPECT_EQ(m.at<cv::Vec3b>(c.y, c.x), cv::Vec3b(4, 0, 200)) << c.degrees;
    vxReleaseImage(image);
  }
}

TEST(VxImages, SavedFilesCarryTheirResolution) {
  testsupport::TempDir dir;
  // A long UTF-8 path well past the classic 260-byte limit.
  std::string folder = dir.path() + "/";
  for (int i = 0; i < 12; ++i) folder += "页面文件夹";
  std::filesystem::create_directories(folder);
  const int image = vx::AddImage(cv::Mat(40, 60, CV_8UC3, cv::Scalar(10, 120, 230)));
  vxSetImageProperty(image, VX_PROPERTY_DPI_X, 300);
  vxSetImageProperty(image, VX_PROPERTY_DPI_Y, 200);

  const std::string jpg = folder + "/page.jpg";
  ASSERT_EQ(vxSaveImage(image, jpg.c_str(), 0), 1);
  const auto j = ReadFile(jpg);
  ASSERT_GT(j.size(), 18u);
  EXPECT_EQ(j[13], 1);  // dots per inch
  // JFIF stores the densities with the high byte first: 300 is 1 and 44, and 200 is 0 and 200.
  EXPECT_EQ(j[14] << 8 | j[15], 300);
  EXPECT_EQ(j[16] << 8 | j[17], 200);

  const std::string png = folder + "/page.png";
  ASSERT_EQ(vxSaveImage(image, png.c_str(), 0), 1);
  const auto p = ReadFile(png);
  const auto at = std::search(p.begin(), p.end(), "pHYs", "pHYs" + 4);
  ASSERT_NE(at, p.end());
  const uint8_t* phys = &*at + 4;
  // The chunk's data follows its name: four bytes each for x and y, high byte first, then the
  // unit, where 1 stands for the metre.
  EXPECT_EQ(phys[0] << 24 | phys[1] << 16 | phys[2] << 8 | phys[3], 11811);
  EXPECT_EQ(phys[8], 1);
  EXPECT_FALSE(cv::imread(png).empty());  // the inserted chunk's CRC holds

  const std::string bmp = folder + "/page.bmp";
  ASSERT_EQ(vxSaveImage(image, bmp.c_str(), 0), 1);
  const auto b = ReadFile(bmp);
  // The horizontal resolution lies 24 bytes into the info header, after the 14 bytes of the file
  // header. It is stored low byte first, and 11811 fits into the two bytes read.
  EXPECT_EQ(b[38] | b[39] << 8, 11811 & 0xFFFF);

  const int loaded = vxLoadImage(jpg.c_str(), 0);
  ASSERT_NE(loaded, 0);
  // A height of 0 asks for the one that keeps the proportions: 60x40 at width 30 becomes 30x20.
  int size[2] = {30, 0};
  ASSERT_EQ(vxResizeImage(loaded, size, 0), 1);
  EXPECT_EQ(vx::FindImage(loaded)->pixels.size(), cv::Size(30, 20));
  vxReleaseImage(loaded);
  vxReleaseImage(image);
  EXPECT_EQ(vxLoadImage((folder + "/missing.jpg").c_str(), 0), 0);
}

TEST(VxImages, Base64) {
  struct Case {
    const char* in;
    // The lengths leave a remainder of one, two and no bytes after groups of three, which gives
    // two, one and no padding signs.
    const char* out;
  } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    char* text = vxCreateBase64(reinterpret_cast<const unsigned char*>(c.in), static_cast<int>(std::strlen(c.in)));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.out);
    vxReleaseBase64(text);
  }
  EXPECT_EQ(vxCreateBase64(nullptr, 3), nullptr);
}

TEST(VxV4l2, FormatCodesAndExposureUnits) {
  EXPECT_EQ(vx::FormatOf(vx::PixelFormatOf(VX_FORMAT_YUYV)), VX_FORMAT_YUYV);
  EXPECT_EQ(vx::FormatOf(vx::PixelFormatOf(VX_FORMAT_MJPEG)), VX_FORMAT_MJPEG);
  EXPECT_EQ(vx::FormatOf(vx::PixelFormatOf(VX_FORMAT_NV12)), VX_FORMAT_NV12);
  // A number that is no format gives 0.
  EXPECT_EQ(vx::PixelFormatOf(3), 0u);
  // 2^-3 s = 125 ms = 1250 units of 100 us; 2^-14 s is about 0.6 units.
  EXPECT_EQ(vx::ExposureToV4l2(-3), 1250);
  EXPECT_EQ(vx::ExposureToV4l2(-14), 1);
  EXPECT_EQ(vx::ExposureFromV4l2(1250), -3);
  // 156 units are 15.6 ms, whose base-2 logarithm is about -6.002. The result must be rounded to
  // the nearest step, as rounding down would give -7.
  EXPECT_EQ(vx::ExposureFromV4l2(156), -6);
}

}  // namespace

TEST(VxImages, PhotoQualityFlagsChangeTheJpegSize) {
  testsupport::TempDir dir;
  cv::Mat noise(240, 320, CV_8UC3);
  // Noise compresses badly, so a change in quality shows clearly in the size of the file.
  cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
  const int image = vx::AddImage(noise);
  std::vector<size_t> sizes;
  for (int flags : {128, 256, 512}) {
    const std::string path = dir.path() + "/q" + std::to_string(flags) + ".jpg";
    ASSERT_EQ(vxSaveImage(image, path.c_str(), flags), 1);
    sizes.push_back(ReadFile(path).size());
  }
  // The three flags must give three different qualities, rising from 128 to 512.
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
  vxReleaseImage(image);
}
