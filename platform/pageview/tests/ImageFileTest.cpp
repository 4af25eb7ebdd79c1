/*
 * Saves a small synthetic picture with SaveImageFile and reads it back with LoadImageFile, then
 * hands both functions input they must refuse. Refusal shows as an empty image from the loader and
 * as false from the saver. Each test works in its own temporary folder, and the cut and oversized
 * files are made by altering the bytes of a good one that was saved first.
 */
#include "pageview/passes/ImageFile.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "testsupport/PictureBombs.h"
#include "testsupport/TempDir.h"

namespace {

using pageview::LoadImageFile;
using pageview::ReadResolution;
using pageview::SaveImageFile;

// Width and height differ, so a swapped size shows, and the ramps stay inside a byte: at most 59 *
// 4 = 236 and 39 * 6 = 234.
cv::Mat Gradient() {
  cv::Mat m(40, 60, CV_8UC3);
  for (int y = 0; y < m.rows; ++y)
    for (int x = 0; x < m.cols; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(x * 4, y * 6, 128);
  return m;
}

TEST(ImageFile, ResolutionStampSurvivesEveryFormat) {
  testsupport::TempDir dir;
  for (const char* name : {"a.jpg", "b.JPEG", "c.png", "d.bmp", "e.tif"}) {
    SCOPED_TRACE(name);
    const std::string path = dir / name;
    ASSERT_TRUE(SaveImageFile(path, Gradient(), {300, 200}));
    const auto loaded = LoadImageFile(path);
    ASSERT_EQ(loaded.image.size(), cv::Size(60, 40));
    // PNG and BMP store whole pixels per metre, so 300 dpi becomes 11811 and reads back as about
    // 299.9994; hence a tolerance rather than equality.
    EXPECT_NEAR(loaded.resolution.x, 300, 0.5);
    EXPECT_NEAR(loaded.resolution.y, 200, 0.5);
    // The stamped file is still one every reader accepts.
    EXPECT_FALSE(cv::imread(path).empty());
  }
}

TEST(ImageFile, OneChannelImageWithoutStampStaysUnstamped) {
  testsupport::TempDir dir;
  cv::Mat grey(30, 30, CV_8U, cv::Scalar(90));
  ASSERT_TRUE(SaveImageFile(dir / "g.jpg", grey, {}));
  EXPECT_FALSE(ReadResolution(testsupport::ReadFile(dir / "g.jpg")).valid());
  // IMREAD_UNCHANGED is needed here, as imread otherwise expands grey to three channels.
  EXPECT_EQ(cv::imread(dir / "g.jpg", cv::IMREAD_UNCHANGED).channels(), 1);
}

TEST(ImageFile, BadInputReadsAsNothing) {
  testsupport::TempDir dir;
  ASSERT_TRUE(SaveImageFile(dir / "p.jpg", Gradient(), {}));
  const std::string jpeg = testsupport::ReadFile(dir / "p.jpg");
  testsupport::WriteFile(dir / "cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));
  testsupport::WriteFile(dir / "text.jpg", "not an image at all");
  testsupport::WriteFile(dir / "empty.png", "");
  for (const char* name : {"cut.jpg", "text.jpg", "empty.png", "missing.png"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(LoadImageFile(dir / name).image.empty());
  }
}

// Each format with its header claiming 30,000 x 20,000 pixels reads as
// nothing, before anything is allocated for the picture.
TEST(ImageFile, PictureClaimingAGiantSizeReadsAsNothing) {
  testsupport::TempDir dir;
  auto claim = [](const std::string& name, std::string b) {
    const std::string ext = name.substr(name.find('.'));
    if (ext == ".jpg") return testsupport::JpegClaiming(b, 30000, 20000);
    if (ext == ".png") return testsupport::PngClaiming(b, 30000, 20000);
    if (ext == ".tif") return testsupport::TiffClaiming(b, 30000, 20000);
    for (int i = 0; i < 4; ++i) {  // BMP: width and height, little-endian
      // Low byte first: 30000 is 0x7530, so bytes 18 to 21 become 30 75 00 00 in hex.
      b[18 + i] = static_cast<char>(30000 >> (8 * i));
      b[22 + i] = static_cast<char>(20000 >> (8 * i));
    }
    return b;
  };
  for (const char* name : {"a.jpg", "c.png", "d.bmp", "e.tif"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(SaveImageFile(dir / name, Gradient(), {300, 300}));
    const std::string giant = claim(name, testsupport::ReadFile(dir / name));
    // An empty string would also load as nothing and let the check below pass without testing the
    // size claim.
    ASSERT_FALSE(giant.empty());
    testsupport::WriteFile(dir / ("giant" + std::string(name)), giant);
    EXPECT_TRUE(LoadImageFile(dir / ("giant" + std::string(name))).image.empty());
  }
}

TEST(ImageFile, LongUtf8PathsWork) {
  testsupport::TempDir dir;
  std::string folder = dir.path();
  // Each level adds 66 bytes (a slash, 20 letters and 15 characters of three bytes), so four
  // levels make 264 and pass the 260 below whatever the temporary folder's own length.
  for (int i = 0; i < 4; ++i) folder += "/" + std::string(20, 'x') + "扫描的书页面文件夹名称很长很长";
  const std::string path = folder + "/第一页.png";
  std::filesystem::create_directories(folder);
  ASSERT_GT(path.size(), 260u);
  ASSERT_TRUE(SaveImageFile(path, Gradient(), {}));
  EXPECT_EQ(LoadImageFile(path).image.size(), cv::Size(60, 40));
}

TEST(ImageFile, RefusedSavesLeaveTheFile) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir / "keep.xyz", "old");
  EXPECT_FALSE(SaveImageFile(dir / "keep.xyz", Gradient(), {}));  // no such format
  EXPECT_FALSE(SaveImageFile(dir / "empty.jpg", cv::Mat(), {}));
  EXPECT_FALSE(SaveImageFile(dir / "no/folder/x.jpg", Gradient(), {}));
  EXPECT_EQ(testsupport::ReadFile(dir / "keep.xyz"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.jpg"));
}

}  // namespace
