/*
 * Drives the PageView_ calls against a live widget inside a parent window and checks the window's
 * pixels, the bitmap from PageView_GetCurBitmap and the messages the parent received. The fixture
 * opens one view of 400 by 300 pixels for a test, and Show() writes a page file and loads it.
 * Mouse positions are widget pixels, so expected page positions go through the fit scale: a 200 by
 * 100 page is shown at scale 2 with 50 empty pixels above and below. Pump() lets the widget catch
 * up with the calls before its state is read.
 */
#include "pageview/view/PageView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <functional>
#include <thread>
#include <vector>

#include "PageFixtures.h"
#include "PageViewParent.h"
#include "pageview/PreTranslate.h"
#include "pageview/passes/ImageFile.h"
#include "pageview/view/PageViewWidget.h"
#include "testsupport/TempDir.h"
#include "ui/message.h"

namespace {

using namespace viewtest;

// Wraps the QImage's pixels without copying; cvtColor then writes into a Mat of its own, so the
// result outlives the local image. The stride must be passed because Qt pads rows to four bytes:
// 50 pixels take 150 bytes but a row is 152. A null image would make cvtColor throw, so tests of
// missing pages ask isNull() instead.
cv::Mat ToMat(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  cv::Mat m(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()), rgb.bytesPerLine());
  cv::Mat bgr;
  cv::cvtColor(m, bgr, cv::COLOR_RGB2BGR);
  return bgr;
}

// The window's pixels whose colour is pure red, as a box.
cv::Rect RedBox(QWidget* w) {
  const cv::Mat shot = ToMat(w->grab().toImage());
  cv::Mat red;
  // The bounds are in BGR order and leave room for blending, so (60, 60, 200) still counts.
  // Without a match the box is empty.
  cv::inRange(shot, cv::Scalar(0, 0, 200), cv::Scalar(60, 60, 255), red);
  return cv::boundingRect(red);
}

class PageViewTest : public testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override {
    // The last argument, 7, is the index that the messages to the parent carry.
    view = PageView_Init(parent.GetSafeHwnd(), 0, 0, 400, 300, 7);
    ASSERT_NE(view, 0);
    widget = parent.findChild<pageview::PageViewWidget*>();
    ASSERT_NE(widget, nullptr);
    Pump();
  }
  // The view goes while the parent, a fixture member, is still alive; Pump() lets the widget's
  // removal happen before the parent is destroyed.
  void TearDown() override {
    PageView_Exit(view);
    Pump();
  }
  // A page file of `image`; shown in the view.
  std::string Show(const cv::Mat& image, const std::string& name = "page.png") {
    const std::string path = dir / name;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
    // function returns a string.
    EXPECT_TRUE(pageview::SaveImageFile(path, image, {300, 300}));
    EXPECT_EQ(PageView_SetImage(view, Wide(path).c_str()), 0);
    Pump();
    return path;
  }
  cv::Mat Current() { return ToMat(PageView_GetCurBitmap(view)); }
  void Drag(QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // The move event itself has to say that the left button is held. sendEvent delivers it at
    // once, so it arrives between the press and the release.
    QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    Pump();
  }

  testsupport::TempDir dir;
  Parent parent;
  // 0 is what PageView_Init returns on failure, so it never stands for an open view.
  int view = 0;
  pageview::PageViewWidget* widget = nullptr;
};

// cv::Mat takes rows before columns, hence h before w.
cv::Mat RedPage(int w, int h) { return cv::Mat(h, w, CV_8UC3, cv::Scalar(0, 0, 255)); }

TEST_F(PageViewTest, FitZoomAndActualSize) {
  Show(RedPage(200, 100));
  EXPECT_EQ(widget->geometry(), QRect(0, 0, 400, 300));
  // The scale is the smaller of 400/200 = 2 and 300/100 = 3, giving 400 by 200, and (300 - 200) /
  // 2 = 50 is left above.
  EXPECT_EQ(RedBox(widget), cv::Rect(0, 50, 400, 200)) << "fitted and centred";
  PageView_SrcSizeShow(view);
  Pump();
  // At scale 1 the margins are (400 - 200) / 2 and (300 - 100) / 2, both 100.
  EXPECT_EQ(RedBox(widget), cv::Rect(100, 100, 200, 100));
  PageView_ZoomOut(view);
  Pump();
  // One step out multiplies by 0.8: 160 by 80, still centred, so the corner is at (120, 110).
  EXPECT_EQ(RedBox(widget), cv::Rect(120, 110, 160, 80));
  PageView_FitableShow(view);
  PageView_ZoomIn(view);
  Pump();
  // One step in from the fit multiplies by 1.25: 500 by 250. The window cuts the width to 400, so
  // only the height shows the whole factor.
  const cv::Rect zoomed = RedBox(widget);
  EXPECT_EQ(zoomed.width, 400) << "wider than the window now";
  EXPECT_EQ(zoomed.height, 250);
  // Placement and visibility follow the calls.
  PageView_Move(view, 10, 20, 100, 80);
  PageView_ShowWindow(view, 0);
  Pump();
  EXPECT_EQ(widget->geometry(), QRect(10, 20, 100, 80));
  EXPECT_TRUE(widget->isHidden());
  PageView_ShowWindow(view, 1);
  Pump();
  EXPECT_FALSE(widget->isHidden());
}

TEST_F(PageViewTest, InputBecomesMessagesToTheParent) {
  Show(RedPage(200, 100));
  QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mousePress(widget, Qt::RightButton, {}, QPoint(50, 50));
  QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(50, 50));
  // Keys and the wheel reach the view through the program's message filter.
  QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, {}), down(QEvent::KeyPress, Qt::Key_PageDown, {});
  // The filter answers true when it has consumed the event, and the message to the parent must
  // follow from that.
  PageViewMessage upMsg{widget, &up}, downMsg{widget, &down};
  EXPECT_TRUE(PageView_PreTranslateMessage(nullptr, &upMsg));
  EXPECT_TRUE(PageView_PreTranslateMessage(nullptr, &downMsg));
  Pump();
  std::vector<UINT> messages;
  for (const Sent& s : parent.sent) {
    messages.push_back(s.message);
    EXPECT_EQ(s.index, 7u);
  }
  // Six inputs give five messages, in the order of the input, since the press and release of the
  // left click count as one.
  const std::vector<UINT> expected = {0x2B14, 0x2B15, 0x2B16, 0x2B17, 0x2B18};
  EXPECT_EQ(messages, expected);

  const cv::Rect fitted = RedBox(widget);
  // An angle delta of 120 is one notch of a common wheel. The fitted page already fills the
  // window's width, so the zoom is measured by height.
  QWheelEvent wheel(QPointF(200, 150), QPointF(widget->mapToGlobal(QPoint(200, 150))), {}, QPoint(0, 120), Qt::NoButton, {},
                    Qt::NoScrollPhase, false);
  PageViewMessage wheelMsg{widget, &wheel};
  EXPECT_TRUE(PageView_PreTranslateMessage(nullptr, &wheelMsg));
  Pump();
  EXPECT_GT(RedBox(widget).height, fitted.height);
  // Input of other windows, and other events of the view, go on to the program.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_PageUp, {});
  // The same key that was taken for the view must be refused here: the target window decides, not
  // the key alone.
  PageViewMessage toParent{&parent, &other};
  EXPECT_FALSE(PageView_PreTranslateMessage(nullptr, &toParent));
  QEvent paint(QEvent::Paint);
  PageViewMessage paintMsg{widget, &paint};
  EXPECT_FALSE(PageView_PreTranslateMessage(nullptr, &paintMsg));
}

// The crop and AI fill entries are toggles, so a second call leaves the mode. Entering another
// mode replaces the current one, as hole filling does with rotation, while a mode's own exit call
// leaves the other modes alone.
TEST_F(PageViewTest, ModesToggleAndExcludeOneAnother) {
  Show(RedPage(200, 100));
  PageView_EntryCropMode(view);
  EXPECT_TRUE(PageView_IsCroping(view));
  PageView_EntryCropMode(view);
  EXPECT_FALSE(PageView_IsCroping(view));
  PageView_EntryAIFillMode(view);
  EXPECT_TRUE(PageView_IsAIFilling(view));
  PageView_EntryAIFillMode(view);
  EXPECT_FALSE(PageView_IsAIFilling(view));
  PageView_SetRotateExFlag(view, 1);
  EXPECT_TRUE(PageView_IsRotating(view));
  PageView_FillHole_Entry(view);
  EXPECT_FALSE(PageView_IsRotating(view));
  EXPECT_TRUE(PageView_FillHole_IsFillingHole(view));
  PageView_SetRotateExFlag(view, 0);  // leaves rotation only
  EXPECT_TRUE(PageView_FillHole_IsFillingHole(view));
  PageView_FillHole_Exit(view);
  EXPECT_FALSE(PageView_FillHole_IsFillingHole(view));
  PageView_StartDrawAnnotate(view);
  EXPECT_TRUE(PageView_IsAnnotating(view));
  PageView_EndDrawAnnotate(view);
  EXPECT_FALSE(PageView_IsAnnotating(view));
  PageView_DrawAnnotate(view, 6, 5, 0x00FF00);  // settings resume drawing
  EXPECT_TRUE(PageView_IsAnnotating(view));
  PageView_ExitOperatorMode(view);
  EXPECT_FALSE(PageView_IsAnnotating(view));
  EXPECT_FALSE(PageView_IsCurving(view));
  // Unknown views answer with nothing.
  EXPECT_FALSE(PageView_IsCroping(9999));
  EXPECT_EQ(PageView_DoCrop(9999), -1);
  EXPECT_TRUE(PageView_GetCurBitmap(9999).isNull());
}

TEST_F(PageViewTest, DrawingAndCropFramesAreFinishedByTheMouse) {
  Show(cv::Mat(100, 200, CV_8UC3, cv::Scalar::all(255)));  // fitted at scale 2: (0,50)-(400,250)
  PageView_StartDrawAnnotate(view);
  EXPECT_FALSE(PageView_GetHasDoneFillState(view));
  // Dropping earlier messages makes the counts below cover this drag alone.
  parent.sent.clear();
  // Page x is widget x / 2 and page y is (widget y - 50) / 2, so (120, 130) becomes (60, 40).
  Drag({40, 70}, {120, 130});  // page (20,10)-(60,40)
  ASSERT_EQ(parent.sent.size(), 2u) << "press, then the finished drawing";
  EXPECT_EQ(parent.sent[1].message, 0x2B14u);
  EXPECT_TRUE(PageView_GetHasDoneFillState(view));
  // at() takes the row first: (25, 20) is on the frame's left edge at x = 20, and (25, 40) is the
  // middle of the frame, where the paper must still be white.
  const cv::Mat drawn = Current();
  // Default style: a red rectangle outline.
  EXPECT_EQ(drawn.at<cv::Vec3b>(25, 20)[2], 255);
  EXPECT_LT(drawn.at<cv::Vec3b>(25, 20)[1], 100);
  EXPECT_EQ(drawn.at<cv::Vec3b>(25, 40), cv::Vec3b(255, 255, 255)) << "outline only";
  // The finished drawing raised this state, and the caller lowers it again with 0.
  PageView_SetHasDoneFillState(view, 0);
  EXPECT_FALSE(PageView_GetHasDoneFillState(view));

  PageView_EntryCropMode(view);
  parent.sent.clear();
  Drag({100, 100}, {300, 200});  // page (50,25)-(150,75)
  EXPECT_EQ(parent.sent.size(), 2u);
  EXPECT_EQ(PageView_DoCrop(view), 0);
  // The crop takes exactly the dragged frame: 150 - 50 by 75 - 25.
  EXPECT_EQ(Current().size(), cv::Size(100, 50));
  // Both drops of edits bring the page back.
  PageView_BackToSrc(view);
  EXPECT_EQ(Current().size(), cv::Size(200, 100));
}

TEST_F(PageViewTest, IntelligentFillPaintsOverTheFrame) {
  cv::Mat page(100, 200, CV_8UC3, cv::Scalar::all(240));
  page(cv::Rect(90, 40, 20, 20)).setTo(cv::Scalar::all(0));
  Show(page);
  PageView_EntryAIFillMode(view);
  // Being in the mode is not enough: the fill needs a dragged frame to work on.
  EXPECT_EQ(PageView_DoAIFill(view), -1) << "no frame yet";
  // The frame leaves 5 page pixels of clean paper on each side of the black square, which spans
  // (90,40)-(110,60).
  Drag({170, 150 - 30}, {230, 150 + 30});  // page (85,35)-(115,65)
  EXPECT_EQ(PageView_DoAIFill(view), 0);
  const cv::Mat filled = Current();
  EXPECT_GT(cv::mean(filled(cv::Rect(90, 40, 20, 20)))[0], 200);
  // Pixels far from the frame must be untouched to the last bit. The exact comparison is possible
  // because the page was stored as PNG, which loses nothing.
  EXPECT_EQ(cv::norm(filled(cv::Rect(0, 0, 60, 100)), page(cv::Rect(0, 0, 60, 100)), cv::NORM_INF), 0);
}

TEST_F(PageViewTest, HoleFillInsideTheModesFrame) {
  cv::Mat slip = pageview_test::Paper(900, 700, 225, 240);
  pageview_test::Text(slip, cv::Scalar(40, 40, 40));
  cv::circle(slip, {45, 200}, 18, cv::Scalar(30, 35, 30), cv::FILLED);
  cv::circle(slip, {45, 500}, 18, cv::Scalar(30, 35, 30), cv::FILLED);
  Show(slip);
  // The return value is the number of holes filled, or -1 when the fill cannot run.
  EXPECT_EQ(PageView_FillHole_Fill(view, 13), -1) << "outside the mode";
  PageView_FillHole_ProcessType(view, 0);
  PageView_FillHole_Entry(view);
  EXPECT_EQ(PageView_FillHole_Fill(view, 13), 2) << "the radius is passed but type 0 detects";
  const cv::Mat filled = Current();
  EXPECT_GT(cv::mean(filled(cv::Rect(40, 195, 10, 10)))[1], 200);
  // Brings the two discs back so that type 1 has something to find. This type does go by the
  // radius passed: 60 matches neither disc, 18 matches both.
  PageView_BackToSrc(view);
  PageView_FillHole_ProcessType(view, 1);
  EXPECT_EQ(PageView_FillHole_Fill(view, 60), 0) << "no holes of that size";
  EXPECT_EQ(PageView_FillHole_Fill(view, 18), 2);
}

// Whatever edit a page takes, the image handed out for saving carries the
// page's resolution, and a file written from it says 300 dpi again.
TEST_F(PageViewTest, EveryEditKeepsThePagesResolution) {
  struct Edit {
    const char* name;
    std::function<void()> run;
  };
  // The lambdas use the fixture's view and Drag(), so they may only run inside this test. The
  // drags assume the 200 by 100 page at scale 2.
  const std::vector<Edit> edits = {
      {"crop", [&] { PageView_EntryCropMode(view); Drag({100, 100}, {300, 200}); PageView_DoCrop(view); }},
      {"rotate", [&] { PageView_Rotate(view, 90); }},
      {"free rotate", [&] { PageView_Rotate(view, -12.5f); }},
      {"pen", [&] { PageView_StartDrawAnnotate(view); Drag({40, 70}, {120, 130}); PageView_EndDrawAnnotate(view); }},
      {"fill", [&] { PageView_EntryAIFillMode(view); Drag({170, 120}, {230, 180}); PageView_DoAIFill(view); }},
      {"watermark", [&] { PageView_Watermark_draw(view, 1, 40, 0x0000FF, 30.f, 60, "Sample"); PageView_Watermark_DoDraw(view); }},
      {"adjustments", [&] { PageView_SaturaionContrastSharpen(view, 2, 1, 1); }},
  };
  cv::Mat page = pageview_test::Paper(200, 100);
  cv::circle(page, {100, 50}, 20, cv::Scalar(30, 30, 30), cv::FILLED);
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Show(page, "page.jpg");
    e.run();
    // Leaves any mode still on, since the crop and fill entries toggle and a leftover mode would
    // be switched off by the next entry.
    PageView_ExitOperatorMode(view);
    const QImage edited = PageView_GetCurBitmap(view);
    ASSERT_FALSE(edited.isNull());
    // QImage holds whole dots per metre: 300 dpi is stored as 11811, which comes back as 299.9994,
    // hence the tolerance.
    EXPECT_NEAR(edited.dotsPerMeterX() * 0.0254, 300, 0.5);
    EXPECT_NEAR(edited.dotsPerMeterY() * 0.0254, 300, 0.5);
    const std::string saved = dir / "saved.jpg";
    // Qt writes the file from the image alone, so the resolution read back can only have come from
    // the image handed out.
    ASSERT_TRUE(QImageWriter(QString::fromStdString(saved), "jpeg").write(edited));
    const pageview::LoadedImage back = pageview::LoadImageFile(saved);
    EXPECT_NEAR(back.resolution.x, 300, 0.5);
    EXPECT_NEAR(back.resolution.y, 300, 0.5);
  }
}

TEST_F(PageViewTest, ReRenderingCallsNeverCompound) {
  cv::Mat page = pageview_test::Paper(300, 200);
  cv::circle(page, {150, 100}, 50, cv::Scalar(200, 40, 40), cv::FILLED);
  Show(page);
  struct Call {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Call> calls = {
      {"saturation", [&] { PageView_SaturaionContrastSharpen(view, 2, 1, 1); }},
      {"background", [&] { PageView_Threshold_DelBack(view, 40); }},
      {"rotate", [&] { PageView_Rotate(view, -12.5f); }},
      {"watermark", [&] { PageView_Watermark_draw(view, 1, 80, 0x0000FF, 30.f, 60, "样本 Sample"); }},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.name);
    PageView_ShowSrcImage(view);
    c.run();
    // Runs after each call but matters for the watermark, which reaches the bitmap only once it is
    // burnt in.
    PageView_Watermark_DoDraw(view);
    const cv::Mat once = Current();
    PageView_ShowSrcImage(view);
    c.run();
    c.run();
    PageView_Watermark_DoDraw(view);
    const cv::Mat twice = Current();
    ASSERT_EQ(once.size(), twice.size());
    EXPECT_EQ(cv::norm(once, twice, cv::NORM_INF), 0);
    // Norms need equal sizes. If a call changed the size, that is already the change looked for,
    // and a black image of the page's size is compared so that the check holds.
    EXPECT_GT(cv::norm(once.size() == page.size() ? once : cv::Mat(page.size(), CV_8UC3, cv::Scalar::all(0)), page,
                       cv::NORM_L1),
              0)
        << "and they do change the page";
  }
  // The last call burnt in a watermark, so this also shows that the adjustments start from the
  // loaded page and not from the picture on view.
  PageView_SaturaionContrastSharpen(view, 0, 0, 0);
  EXPECT_EQ(cv::norm(Current(), page, cv::NORM_INF), 0) << "level 0 is the loaded page";
}

TEST_F(PageViewTest, WatermarkIsALiveOverlayUntilBurntIn) {
  const cv::Mat white(400, 600, CV_8UC3, cv::Scalar::all(255));
  Show(white);
  PageView_Watermark_Entry(view);
  // The low byte of the colour is red, as 0x0000FF must come out as red pixels.
  PageView_Watermark_draw(view, 1, 100, 0x0000FF, 0.f, 0, "水印文字");
  EXPECT_EQ(cv::norm(Current(), white, cv::NORM_INF), 0) << "overlay only";
  const cv::Rect shown = RedBox(widget);
  EXPECT_GT(shown.area(), 100) << "but drawn on screen";
  PageView_Watermark_DoDraw(view);
  const cv::Mat burnt = Current();
  cv::Mat red;
  cv::inRange(burnt, cv::Scalar(0, 0, 200), cv::Scalar(80, 80, 255), red);
  EXPECT_GT(cv::countNonZero(red), 300) << "CJK glyphs in the colour";
  // Transparency lightens it; type 0 and size 0 draw nothing; BackToSrc drops it.
  PageView_BackToSrc(view);
  PageView_Watermark_draw(view, 1, 100, 0x0000FF, 0.f, 200, "水印文字");
  PageView_Watermark_DoDraw(view);
  // Blended this far into the white page, the glyphs' blue and green lie above the limit of 80, so
  // no pixel counts as red.
  cv::inRange(Current(), cv::Scalar(0, 0, 200), cv::Scalar(80, 80, 255), red);
  EXPECT_EQ(cv::countNonZero(red), 0);
  for (auto [type, size] : {std::pair{0, 100}, std::pair{1, 0}}) {
    PageView_BackToSrc(view);
    PageView_Watermark_draw(view, type, size, 0x0000FF, 0.f, 0, "水印文字");
    PageView_Watermark_DoDraw(view);
    EXPECT_EQ(cv::norm(Current(), white, cv::NORM_INF), 0) << type << "/" << size;
  }
  PageView_Watermark_draw(view, 2, 100, 0x0000FF, 45.f, 0, "");
  PageView_BackToSrc(view);
  PageView_Watermark_DoDraw(view);
  EXPECT_EQ(cv::norm(Current(), white, cv::NORM_INF), 0);
  PageView_Watermark_Exit(view);
}

// PageView_Rotate takes the panel's total angle, and the view turns the page by the difference
// from a base. Loading a page makes the current angle the base; showing the source sets it back to
// 0.
TEST_F(PageViewTest, RotationBaseFollowsReloads) {
  const std::string path = Show(RedPage(200, 100));
  PageView_SetRotateExFlag(view, 1);
  PageView_Rotate(view, 90);
  EXPECT_EQ(Current().size(), cv::Size(100, 200));
  // The panel saves: the page is written turned and reloaded.
  ASSERT_EQ(PageView_SaveAs(view, path.c_str()), 0);
  ASSERT_EQ(PageView_SetImage(view, Wide(path).c_str()), 0);
  EXPECT_NEAR(pageview::LoadImageFile(path).resolution.x, 300, 0.5) << "stamp kept";
  // The reload made 90 the base, so 90 - 90 leaves the page alone and 180 - 90 turns it once more.
  PageView_Rotate(view, 90);  // the panel still says 90: no second turn
  EXPECT_EQ(Current().size(), cv::Size(100, 200));
  PageView_Rotate(view, 180);  // 90 more
  EXPECT_EQ(Current().size(), cv::Size(200, 100));
  // A new page is not turned by an old angle either.
  const std::string other = dir / "other.png";
  ASSERT_TRUE(pageview::SaveImageFile(other, RedPage(60, 30), {}));
  ASSERT_EQ(PageView_SetImage(view, Wide(other).c_str()), 0);
  // The base is 180 by now, so asking for 180 keeps the new page at 60 by 30.
  PageView_Rotate(view, 180);
  EXPECT_EQ(Current().size(), cv::Size(60, 30));
  // Showing the source (with the panel's angle back at 0) starts afresh.
  PageView_ShowSrcImage(view);
  PageView_Rotate(view, -90);
  EXPECT_EQ(Current().size(), cv::Size(30, 60));
}

TEST_F(PageViewTest, BadFilesShowNothingAndTheViewKeepsWorking) {
  testsupport::WriteFile(dir / "bad.jpg", "definitely not a jpeg");
  Show(RedPage(50, 50));
  // A failed load also drops the page shown before, so the later calls have no image and answer
  // -1.
  EXPECT_EQ(PageView_SetImage(view, Wide(dir / "bad.jpg").c_str()), -1);
  EXPECT_TRUE(PageView_GetCurBitmap(view).isNull());
  EXPECT_EQ(PageView_SaveAs(view, (dir / "out.png").c_str()), -1);
  EXPECT_EQ(PageView_Rotate(view, 10), -1);
  EXPECT_EQ(PageView_SaturaionContrastSharpen(view, 1, 1, 1), -1);
  widget->grab();  // paints
  Show(RedPage(50, 50), "again.png");
  EXPECT_EQ(Current().size(), cv::Size(50, 50));
  // A null path is a request to clear the view and counts as success, unlike a file that cannot be
  // read.
  EXPECT_EQ(PageView_SetImage(view, nullptr), 0);
  EXPECT_TRUE(PageView_GetCurBitmap(view).isNull());
  EXPECT_EQ(PageView_SetImage(view, Wide(dir / "missing.png").c_str()), -1);
  // A refused save leaves the target.
  Show(RedPage(50, 50), "third.png");
  testsupport::WriteFile(dir / "keep.xyz", "old");
  EXPECT_EQ(PageView_SaveAs(view, (dir / "keep.xyz").c_str()), -1);
  EXPECT_EQ(testsupport::ReadFile(dir / "keep.xyz"), "old");
}

// The worker is joined without pumping, so a call that waited for the GUI thread would hang the
// test at join().
TEST_F(PageViewTest, CallsFromWorkersNeverBlockOnTheGuiThread) {
  const std::string path = dir / "worker.png";
  ASSERT_TRUE(pageview::SaveImageFile(path, RedPage(200, 100), {}));
  int fromWorker = 0;
  std::atomic<bool> done{false};
  // The GUI thread is busy (not pumping) while the worker runs: the calls
  // must return anyway, and the window catches up afterwards.
  std::thread worker([&] {
    PageView_SetImage(view, Wide(path).c_str());
    PageView_Threshold_DelBack(view, 30);
    fromWorker = PageView_Init(parent.GetSafeHwnd(), 0, 0, 50, 50, 3);
    done = true;
  });
  worker.join();
  ASSERT_TRUE(done);
  // The worker got its handle before the GUI thread could process anything. Reading the plain int
  // is sound because join() orders it after the worker's write.
  ASSERT_NE(fromWorker, 0);
  Pump();
  EXPECT_EQ(RedBox(widget).width, 400);
  // The widget's object name is "PageView" followed by the handle, which tells this second view
  // from the fixture's.
  EXPECT_NE(parent.findChild<pageview::PageViewWidget*>(QStringLiteral("PageView%1").arg(fromWorker)), nullptr);
  PageView_Exit(fromWorker);
  Pump();
  EXPECT_EQ(parent.findChild<pageview::PageViewWidget*>(QStringLiteral("PageView%1").arg(fromWorker)), nullptr);
}

// Stands outside the fixture because it needs no open view; 0 is the failure handle.
TEST(PageViewInit, NeedsAParentWindow) {
  EXPECT_EQ(PageView_Init(nullptr, 0, 0, 10, 10, 0), 0);
}

}  // namespace
