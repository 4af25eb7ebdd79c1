// The flatten calls on files and the curve tools of a view.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <thread>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include "PageViewParent.h"
#include "SpreadFixtures.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/view/PageView.h"
#include "pageview/view/PageViewWidget.h"
#include "testsupport/TempDir.h"

namespace {

using namespace viewtest;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FlattenFiles : public testing::Test {
 protected:
  void SetUp() override {
    static const spreadfix::Rendered spread = spreadfix::Render({});
    source = dir / "page.jpg";
    ASSERT_TRUE(pageview::SaveImageFile(source, spread.image, {300, 300}));
    left = dir / "page_left.jpg";
    right = dir / "page_right.png";
  }
  int Auto(BYTE spread = 1, int order = 1) {
    return PageView_AutoFlat(0, source.c_str(), left.c_str(), right.c_str(), 0, 2, 0, spread, 0, 0, 51, order, 1);
  }
  testsupport::TempDir dir;
  std::string source, left, right;
};

TEST_F(FlattenFiles, WritesBothHalvesInTheirFormatsWithTheStamp) {
  ASSERT_EQ(Auto(), 0);
  const pageview::LoadedImage l = pageview::LoadImageFile(left), r = pageview::LoadImageFile(right);
  ASSERT_FALSE(l.image.empty());
  ASSERT_FALSE(r.image.empty());
  EXPECT_EQ(Bytes(right).substr(1, 3), "PNG");
  EXPECT_NEAR(l.resolution.x, 300, 0.5);
  EXPECT_NEAR(r.resolution.y, 300, 0.5);
  // No temporary file stays beside them.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 3);

  // A right-to-left book puts the right page into the left file.
  const cv::Mat ltrRight = r.image;
  ASSERT_EQ(Auto(1, 2), 0);
  const cv::Mat rtlLeft = pageview::LoadImageFile(left).image;
  EXPECT_EQ(rtlLeft.size(), ltrRight.size());

  // The preview's call writes the same files.
  ASSERT_EQ(PageView_AutoFlat_FlatPreview(nullptr, source.c_str(), left.c_str(), right.c_str(), 0, 2, 0, 1, 0, 0, 100),
            0);
  EXPECT_EQ(pageview::LoadImageFile(left).image.size(), l.image.size());
}

TEST_F(FlattenFiles, EveryFailureIsMinusOneAndLeavesNothing) {
  const std::string missing = dir / "missing.jpg";
  const std::string corrupt = dir / "corrupt.jpg";
  std::ofstream(corrupt) << "not an image";
  const std::string desk = dir / "desk.png";
  cv::Mat d(600, 800, CV_8UC3);
  cv::randn(d, cv::Scalar(50, 52, 56), cv::Scalar(5, 5, 5));
  ASSERT_TRUE(pageview::SaveImageFile(desk, d, {}));
  const std::string tiny = dir / "tiny.png";
  ASSERT_TRUE(pageview::SaveImageFile(tiny, cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(230)), {}));
  for (const std::string& s : {missing, corrupt, desk, tiny, std::string()}) {
    EXPECT_EQ(PageView_AutoFlat(0, s.c_str(), left.c_str(), right.c_str(), 1, 2, 0, 1, 0, 0, 51, 1, 1), -1) << s;
    EXPECT_FALSE(std::filesystem::exists(left)) << s;
    EXPECT_FALSE(std::filesystem::exists(right)) << s;
  }
  // An unwritable right file (a folder in its place): the left one goes too.
  std::filesystem::create_directory(right);
  EXPECT_EQ(Auto(), -1);
  EXPECT_FALSE(std::filesystem::exists(left));
  // An unknown extension cannot be encoded.
  const std::string odd = dir / "page_left.xyz";
  EXPECT_EQ(PageView_AutoFlat(0, source.c_str(), odd.c_str(), (dir / "r.jpg").c_str(), 0, 2, 0, 1, 0, 0, 51, 1, 1),
            -1);
  EXPECT_EQ(PageView_AutoFlat(0, nullptr, left.c_str(), right.c_str(), 0, 2, 0, 1, 0, 0, 51, 1, 1), -1);
}

class CurveView : public FlattenFiles {
 protected:
  void SetUp() override {
    FlattenFiles::SetUp();
    view = PageView_Init(parent.GetSafeHwnd(), 0, 0, 400, 300, 1);
    ASSERT_NE(view, 0);
    widget = parent.findChild<pageview::PageViewWidget*>();
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(PageView_SetImage(view, Wide(source).c_str()), 0);
    Pump();
  }
  void TearDown() override {
    PageView_Exit(view);
    Pump();
  }
  void Click(QPoint at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    Pump();
  }
  // The dots the window shows (each a filled disc of the dot colour).
  int Dots() {
    Pump();
    const QImage shot = widget->grab().toImage().convertToFormat(QImage::Format_RGB888);
    cv::Mat m(shot.height(), shot.width(), CV_8UC3, const_cast<uchar*>(shot.constBits()), shot.bytesPerLine());
    cv::Mat dot;
    cv::inRange(m, cv::Scalar(0, 100, 235), cv::Scalar(30, 140, 255), dot);  // RGB
    cv::Mat labels;
    return cv::connectedComponents(dot, labels) - 1;
  }
  Parent parent;
  int view = 0;
  pageview::PageViewWidget* widget = nullptr;
};

TEST_F(CurveView, DotToolsEditTheCurvesTheManualFlatUses) {
  PageView_StartCurve(view, 1);
  EXPECT_TRUE(PageView_IsCurving(view));
  PageView_addCurveDot(view);
  // Three dots on one line, then one far below: two curves.
  for (QPoint p : {QPoint(100, 100), QPoint(150, 102), QPoint(200, 101), QPoint(150, 220)}) Click(p);
  EXPECT_EQ(Dots(), 4);
  // Dots are kept in page pixels: zoom and fit do not lose or move them.
  PageView_ZoomIn(view);
  PageView_FitableShow(view);
  EXPECT_EQ(Dots(), 4);

  PageView_removeCurveDot(view);
  Click({150, 220});
  EXPECT_EQ(Dots(), 3);
  PageView_moveCurveDot(view);
  QTest::mousePress(widget, Qt::LeftButton, {}, {200, 101});
  QMouseEvent move(QEvent::MouseMove, QPoint(210, 140), Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(widget, &move);
  QTest::mouseRelease(widget, Qt::LeftButton, {}, {210, 140});
  EXPECT_EQ(Dots(), 3);

  // Leaving keeps the curves (they are shown only in the mode).
  PageView_ExitCurve(view);
  EXPECT_FALSE(PageView_IsCurving(view));
  EXPECT_EQ(Dots(), 0);
  PageView_StartCurve(view, 1);
  EXPECT_EQ(Dots(), 3);
  PageView_removeCurve(view);
  EXPECT_EQ(Dots(), 0);

  // Without curves the manual flatten works from the outline.
  EXPECT_EQ(PageView_ManualFlat(view, source.c_str(), left.c_str(), right.c_str(), 0, 2, 1, 0, 0, 51, 1, 1), 0);

  // Proposed curves follow the text lines; a worker may ask for them.
  int result = -9;
  std::thread worker([&] { result = PageView_SetCurveDotAuto(view, 1, 1); });
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_GT(Dots(), 0) << "dense dots along the lines merge into bands on screen";
  EXPECT_EQ(PageView_ManualFlat(view, source.c_str(), left.c_str(), right.c_str(), 0, 2, 1, 0, 0, 51, 1, 1), 0);

  // Another page drops the curves of this one; a reload of it keeps them.
  const int proposed = Dots();
  ASSERT_EQ(PageView_SetImage(view, Wide(source).c_str()), 0);
  EXPECT_EQ(Dots(), proposed);
  const std::string other = dir / "other.png";
  ASSERT_TRUE(pageview::SaveImageFile(other, cv::Mat(300, 400, CV_8UC3, cv::Scalar::all(230)), {}));
  ASSERT_EQ(PageView_SetImage(view, Wide(other).c_str()), 0);
  EXPECT_EQ(Dots(), 0);
  EXPECT_EQ(PageView_SetCurveDotAuto(view, 1, 1), -1) << "a blank page has no lines";
}

}  // namespace
