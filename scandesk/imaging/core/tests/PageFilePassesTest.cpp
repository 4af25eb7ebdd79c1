/*
 * Checks the passes that rewrite a page image in place (colour mode, quarter and half turns,
 * flips), the blank page test and rotation by a free angle. The file tests save a generated page
 * into a temporary directory, run a pass on its path and read the result back as pixels, as a
 * resolution stamp or as raw bytes. A pass that cannot do its work must leave the file as it was,
 * which is why bytes are compared there. One test changes the process-wide file size limit and a
 * signal handler, and has to put both back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/core/BlankPage.h"
#include "imaging/core/ColorModeFilter.h"
#include "imaging/core/RotateFlip.h"
#include "pageview/passes/ImageFile.h"
#include "testsupport/TempDir.h"

namespace {

using namespace imaging;
using testsupport::ReadFile;

// Colours are in BGR order, so the text is reddish and the box bluish. Text position and box scale
// with the page, but the font size does not.
cv::Mat ColourPage(int w, int h) {
  cv::Mat m(h, w, CV_8UC3, cv::Scalar(235, 240, 245));
  cv::putText(m, "Chapter 3", {w / 10, h / 3}, cv::FONT_HERSHEY_SIMPLEX, 1.5, {40, 40, 160}, 3);
  cv::rectangle(m, cv::Rect(w / 2, h / 2, w / 5, h / 5), {200, 60, 30}, cv::FILLED);
  return m;
}

// Each pixel value tells where it came from, so a pixel shift shows.
cv::Mat Coordinates(int w, int h) {
  // Values wrap at 256, so pixels exactly 256 apart look the same. Any smaller shift changes the
  // first or second channel.
  cv::Mat m(h, w, CV_8UC3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF);
  return m;
}

TEST(ColorModeFilter, MakeOddFilterSize) {
  // Values from 1 to 100 become an odd size of at least 3: 50 rises to 51, and 1 to 3. Anything
  // outside that range gives 21, which differs from the 51 of a new filter, so the fallback is
  // really set and not left over.
  const std::pair<int, int> cases[] = {{1, 3},   {2, 3},    {3, 3},   {50, 51}, {99, 99},
                                       {100, 101}, {0, 21}, {101, 21}, {-4, 21}};
  for (auto [value, size] : cases) {
    ColorModeFilter f;
    f.MakeOddFilterSize(value);
    EXPECT_EQ(f.BlockSize(), size) << value;
  }
  EXPECT_EQ(ColorModeFilter().BlockSize(), 51);
}

TEST(ColorModeFilter, ApplyDispatchesByCode) {
  const ColorModeFilter f;
  const cv::Mat page = ColourPage(300, 200);
  struct Case {
    int code, result, channels;
  };
  // Codes 2 and 3 give one channel, 5 and 6 keep three.
  for (const Case& c : {Case{2, 0, 1}, Case{3, 0, 1}, Case{5, 0, 3}, Case{6, 0, 3}}) {
    cv::Mat dst;
    EXPECT_EQ(f.Apply(page, dst, c.code), c.result) << c.code;
    EXPECT_EQ(dst.channels(), c.channels) << c.code;
    EXPECT_EQ(dst.size(), page.size()) << c.code;
  }
  // Code 4 succeeds without writing dst, so a caller must not take a result of 0 to mean that dst
  // was filled.
  cv::Mat untouched(5, 5, CV_8U, cv::Scalar(9));
  EXPECT_EQ(f.Apply(page, untouched, 4), 0);
  EXPECT_EQ(untouched.at<uchar>(0, 0), 9);
  for (int code : {2, 3, 5, 6}) {
    cv::Mat dst;
    EXPECT_EQ(f.Apply(cv::Mat(), dst, code), -1) << code;
  }
  for (int code : {0, 1, 7, -2}) {
    cv::Mat dst;
    EXPECT_EQ(f.Apply(page, dst, code), -1) << code;
  }
}

TEST(ApplyColorModeToFile, GreyPassWritesAOneChannelJpegWithItsStamp) {
  testsupport::TempDir dir;
  const std::string path = dir / "page.jpg";
  ASSERT_TRUE(pageview::SaveImageFile(path, ColourPage(400, 300), {300, 300}));
  EXPECT_EQ(ColorModeFilter().ApplyColorModeToFile(path, 2), 0);
  // IMREAD_UNCHANGED matters here: a plain imread would expand the grey file to three channels and
  // hide the result.
  const cv::Mat back = cv::imread(path, cv::IMREAD_UNCHANGED);
  EXPECT_EQ(back.channels(), 1);
  EXPECT_EQ(back.size(), cv::Size(400, 300));
  // A cv::Mat carries no resolution, so the stamp is read from the file's bytes. It would be lost
  // if the pass did not write it again after encoding.
  const auto stamp = pageview::ReadResolution(ReadFile(path));
  EXPECT_NEAR(stamp.x, 300, 0.5);
  EXPECT_NEAR(stamp.y, 300, 0.5);
}

TEST(ApplyColorModeToFile, LeavesTheFileByteForByteWhenItDoesNotRewriteIt) {
  testsupport::TempDir dir;
  const std::string page = dir / "page.jpg";
  ASSERT_TRUE(pageview::SaveImageFile(page, ColourPage(400, 300), {200, 200}));
  const std::string original = ReadFile(page);
  // No change and codes outside the table.
  EXPECT_EQ(ColorModeFilter().ApplyColorModeToFile(page, 4), 0);
  for (int code : {0, 1, 7}) EXPECT_EQ(ColorModeFilter().ApplyColorModeToFile(page, code), -1) << code;
  EXPECT_EQ(ReadFile(page), original);
  // Unreadable, truncated and missing files.
  testsupport::WriteFile(dir / "cut.jpg", original.substr(0, original.size() / 2));
  testsupport::WriteFile(dir / "text.jpg", "hello");
  for (const char* name : {"cut.jpg", "text.jpg", "missing.jpg"}) {
    // Even code 4, which changes nothing, must fail on a file that cannot be read. The half JPEG
    // is the hard case, since a decoder may still deliver a partly filled picture for it.
    for (int code : {2, 3, 4, 5, 6}) EXPECT_EQ(ColorModeFilter().ApplyColorModeToFile(dir / name, code), -1) << name;
  }
  EXPECT_EQ(ReadFile(dir / "cut.jpg"), original.substr(0, original.size() / 2));
  EXPECT_EQ(ReadFile(dir / "text.jpg"), "hello");
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.jpg"));
}

TEST(ApplyColorModeToFile, AFailingWriteLeavesThePage) {
  testsupport::TempDir dir;
  const std::string page = dir / "page.jpg";
  ASSERT_TRUE(pageview::SaveImageFile(page, ColourPage(400, 300), {}));
  const std::string original = ReadFile(page);
  // Writes beyond 1 KB fail (EFBIG), for root as for anyone.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // SIGXFSZ ends the process by default. It has to be ignored before the limit drops, so that an
  // oversized write returns an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Lowering only the soft limit lets the process raise it again afterwards without special
  // rights.
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const int result = ColorModeFilter().ApplyColorModeToFile(page, 5);
  // The turn returns nothing, so its failure shows only in the byte comparison below.
  RotateImageFile90(page);
  // The limit is lifted before any check runs, since it would also cut the files written later and
  // a test log sent to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(ReadFile(page), original);
  // A page whose name gives no format OpenCV can write stays too.
  testsupport::WriteFile(dir / "page.xyz", original);
  // OpenCV picks the decoder from the content but the encoder from the extension, so this page can
  // be read and fails only on writing.
  EXPECT_EQ(ColorModeFilter().ApplyColorModeToFile(dir / "page.xyz", 2), -1);
  EXPECT_EQ(ReadFile(dir / "page.xyz"), original);
}

TEST(BlankPage, OneDarkPixelInAThousandIsNotBlank) {
  // On a page of 1,000,000 pixels, 1000 dots are exactly one in a thousand, and that already
  // counts as not blank.
  for (auto [dots, blank] : {std::pair{999, true}, std::pair{1000, false}}) {
    cv::Mat page(1000, 1000, CV_8UC3, cv::Scalar(250, 250, 250));
    // Single dark pixels on a grid: marks as thin as a pen's dot.
    for (int i = 0; i < dots; ++i) page.at<cv::Vec3b>(10 + (i / 40) * 24, 10 + (i % 40) * 24) = cv::Vec3b(20, 20, 20);
    EXPECT_EQ(IsBlankPageImage(page), blank) << dots;
  }
  // An empty image is not blank, and neither is a missing file below, so "blank" cannot stand for
  // "unreadable".
  EXPECT_FALSE(IsBlankPageImage(cv::Mat()));
  EXPECT_TRUE(IsBlankPageImage(cv::Mat(300, 200, CV_8UC3, cv::Scalar::all(128))));
  // The filled box alone covers 60 x 40 of 60,000 pixels, or 4 percent.
  EXPECT_FALSE(IsBlankPageImage(ColourPage(300, 200)));

  testsupport::TempDir dir;
  EXPECT_FALSE(IsBlankPageFile(dir / "missing.jpg"));
  ASSERT_TRUE(pageview::SaveImageFile(dir / "white.png", cv::Mat(100, 100, CV_8UC3, cv::Scalar::all(255)), {}));
  EXPECT_TRUE(IsBlankPageFile(dir / "white.png"));
}

TEST(RotateFlipFiles, QuarterTurnOfA3000By2000Page) {
  testsupport::TempDir dir;
  const std::string path = dir / "page.jpg";
  ASSERT_TRUE(pageview::SaveImageFile(path, ColourPage(3000, 2000), {300, 150}));
  RotateImageFile90(path);
  EXPECT_EQ(cv::imread(path).size(), cv::Size(2000, 3000));
  const auto stamp = pageview::ReadResolution(ReadFile(path));
  // A quarter turn must swap the stamp along with the sides: 3000 pixels at 300 dpi measure 10
  // inches before and after.
  EXPECT_NEAR(stamp.x, 150, 0.5);
  EXPECT_NEAR(stamp.y, 300, 0.5);
  RotateImageFile180(path);
  EXPECT_EQ(cv::imread(path).size(), cv::Size(2000, 3000));
}

TEST(RotateFlipFiles, EveryPassMovesPixelsExactly) {
  testsupport::TempDir dir;
  const cv::Mat page = Coordinates(64, 40);  // even sizes: where a centre-rounding turn slips
  struct Case {
    void (*pass)(const std::string&);
    int rotateCode;  // -1: a flip
    int flipCode;
  };
  // The 90 pass turns counter-clockwise and the 270 pass clockwise. For the flips, code 0 reverses
  // the rows and 1 the columns.
  const Case cases[] = {{RotateImageFile90, cv::ROTATE_90_COUNTERCLOCKWISE, 0},
                        {RotateImageFile270, cv::ROTATE_90_CLOCKWISE, 0},
                        {RotateImageFile180, cv::ROTATE_180, 0},
                        {FlipImageFileVertical, -1, 0},
                        {FlipImageFileHorizontal, -1, 1}};
  for (const Case& c : cases) {
    const std::string path = dir / "page.png";
    // The page is saved again for each case because the passes overwrite it. PNG is lossless, so
    // the difference can be required to be 0.
    ASSERT_TRUE(pageview::SaveImageFile(path, page, {}));
    c.pass(path);
    cv::Mat expected;
    if (c.rotateCode >= 0)
      cv::rotate(page, expected, c.rotateCode);
    else
      cv::flip(page, expected, c.flipCode);
    const cv::Mat back = cv::imread(path);
    ASSERT_EQ(back.size(), expected.size());
    EXPECT_EQ(cv::norm(back, expected, cv::NORM_INF), 0);
  }
  // Four quarter turns of a batch give the page back unchanged.
  const std::string path = dir / "turns.png";
  ASSERT_TRUE(pageview::SaveImageFile(path, page, {}));
  for (int i = 0; i < 4; ++i) RotateImageFile270(path);
  EXPECT_EQ(cv::norm(cv::imread(path), page, cv::NORM_INF), 0);
  // A missing or broken file is left alone.
  testsupport::WriteFile(dir / "broken.jpg", "xx");
  for (const Case& c : cases) {
    c.pass(dir / "missing.jpg");
    c.pass(dir / "broken.jpg");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.jpg"));
  EXPECT_EQ(ReadFile(dir / "broken.jpg"), "xx");
}

TEST(RotateImageByAngle, CanvasHoldsTheTurnedPage) {
  const cv::Mat page = Coordinates(300, 200);
  // The width is 300 cos 30 + 200 sin 30 = 359.8 and the height 300 sin 30 + 200 cos 30 = 323.2,
  // both cut down to whole pixels.
  EXPECT_EQ(RotateImageByAngle(page, 30).size(), cv::Size(359, 323));
  EXPECT_EQ(RotateImageByAngle(page, -30).size(), cv::Size(359, 323));
  EXPECT_EQ(RotateImageByAngle(page, 90).size(), cv::Size(200, 300));
  cv::Mat ccw;
  cv::rotate(page, ccw, cv::ROTATE_90_COUNTERCLOCKWISE);
  // Multiples of 90 degrees must copy pixels without interpolation, and -270 must match 90.
  EXPECT_EQ(cv::norm(RotateImageByAngle(page, 90), ccw, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(RotateImageByAngle(page, -270), ccw, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(RotateImageByAngle(page, 360), page, cv::NORM_INF), 0);
  // Counter-clockwise: the top-right corner moves up-left, onto the top edge.
  cv::Mat marked(200, 300, CV_8UC3, cv::Scalar::all(0));
  marked(cv::Rect(280, 0, 20, 20)).setTo(cv::Scalar::all(255));
  const cv::Mat turned = RotateImageByAngle(marked, 30);
  cv::Mat grey;
  cv::cvtColor(turned, grey, cv::COLOR_BGR2GRAY);
  const cv::Moments mo = cv::moments(grey > 128, true);
  // m01 / m00 is the mean row of the white patch. Turned counter-clockwise it lies near row 14,
  // while a clockwise turn would put it near row 154.
  EXPECT_LT(mo.m01 / mo.m00, 40);
  EXPECT_TRUE(RotateImageByAngle(cv::Mat(), 10).empty());
}

}  // namespace
