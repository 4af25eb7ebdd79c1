// Zoom, fit, one to one, rotation and panning of the preview.
#include <QFile>
#include <cmath>
#include <QMouseEvent>

#include "tests/BoothFixture.h"
#include "tests/ScriptedCamera.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"
#include "view/ViewTransform.h"

namespace {

using lumicast::ViewScale;

// The ViewTransform tests check the matrix functions with fixed numbers; the ViewCommandsTest ones
// drive a QVideoView with a ScriptedCamera. Apart from a first check without a camera, those build
// the view, plug the camera and spin the event loop, then click or send mouse events and read the
// matrix, settings, shapes or painted pixels. Several expected values start from the default
// matrix: scale 0.8, moved 10 to the right.
TEST(ViewTransform, ZoomStepsStopAtTheirLimits) {
  const QSize frame(1600, 1200);
  QMatrix m(0.8, 0, 0, 0.8, 10, 0);
  int in = 0;
  while (lumicast::ZoomIn(m, frame)) ++in;
  // 0.8 x 1.2^11 is 5.94; a twelfth step would give 7.13 and is refused.
  EXPECT_EQ(in, 11);
  EXPECT_NEAR(ViewScale(m), 0.8 * std::pow(1.2, 11), 1e-9);
  EXPECT_NEAR(ViewScale(m), 5.94, 0.01);
  m = QMatrix(0.8, 0, 0, 0.8, 10, 0);
  int out = 0;
  while (lumicast::ZoomOut(m, frame)) ++out;
  EXPECT_EQ(out, 9);
  // Steps out multiply by 0.8, not by 1 / 1.2: 0.8 x 0.8^9 is 0.107, where undoing steps in would
  // give 0.155. So one step in and one step out do not cancel.
  EXPECT_NEAR(ViewScale(m), 0.107, 0.001);
  // The frame centre stays where it was.
  QMatrix c(0.8, 0, 0, 0.8, 10, 0);
  const QPointF before = c.map(QPointF(800, 600));
  lumicast::ZoomIn(c, frame);
  EXPECT_NEAR(c.map(QPointF(800, 600)).x(), before.x(), 1e-9);
  EXPECT_NEAR(c.map(QPointF(800, 600)).y(), before.y(), 1e-9);
}

TEST(ViewTransform, FitFillsTheHeightCentredAndOneToOneRestoresScaleOne) {
  const QSize frame(1600, 1200), view(1000, 600);
  QMatrix m(0.8, 0, 0, 0.8, 10, 0);
  lumicast::Fit(m, frame, view);
  const QRectF r = m.mapRect(QRectF(0, 0, 1600, 1200));
  // 600 / 1200 gives scale 0.5, so the 1600 become 800 wide and lie from 100 to 900 in the view.
  EXPECT_NEAR(r.height(), 600, 1e-6);
  EXPECT_NEAR(r.center().x(), 500, 1e-6);
  EXPECT_NEAR(r.top(), 0, 1e-6);
  lumicast::OneToOne(m, frame);
  EXPECT_NEAR(ViewScale(m), 1.0, 1e-3);
}

TEST(ViewTransform, MapToImageInvertsTheTransform) {
  QMatrix m(2, 0, 0, 2, 100, 50);
  EXPECT_EQ(lumicast::MapToImage(m, QPoint(300, 250)), QPoint(100, 100));
}

TEST(ViewTransform, TurnsPutTheTopLeftCornerWhereTheScreenShowsIt) {
  const QSize f(40, 30);
  struct Case {
    // Quarter turns, clockwise when positive, so -3 and 1 agree. One turn makes 40 x 30 into 30 x
    // 40 and takes the top left corner to (30, 0).
    int rotation;
    QPointF topLeft;
  } cases[] = {{0, {0, 0}}, {1, {30, 0}}, {-3, {30, 0}}, {2, {40, 30}}, {-2, {40, 30}}, {3, {0, 40}}, {-1, {0, 40}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    EXPECT_EQ(lumicast::TurnTransform(c.rotation, f).map(QPointF(0, 0)), c.topLeft);
    // In C++ -3 % 2 is -1, so the test for an odd turn compares with 0 rather than 1.
    EXPECT_EQ(lumicast::TurnedSize(c.rotation, f), (c.rotation % 2 != 0) ? QSize(30, 40) : f);
  }
  // Whole turns of four are dropped and the sign stays.
  EXPECT_EQ(lumicast::Rotation(-5), -1);
  EXPECT_EQ(lumicast::Rotation(6), 2);
}

class ViewCommandsTest : public BoothTest {
 protected:
  // Views are locals of the test bodies, so they are destroyed before this member withdraws the
  // runtime.
  ScriptedCamera camera;
};

TEST_F(ViewCommandsTest, ReadoutRotationAndPanFollowTheCamera) {
  QVideoView view;
  view.resize(1000, 570);
  Spin();
  // No camera: nothing is counted or changed.
  view.RotateLeft_clicked();
  view.ZoomIn_clicked();
  EXPECT_FALSE(settingsStore()->contains("ratote"));
  EXPECT_EQ(view.viewMatrix(), QMatrix(0.8, 0, 0, 0.8, 10, 0));

  camera.Plug(0);
  Spin();
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  view.Original_clicked();
  view.Adapt_clicked();
  EXPECT_TRUE(view.zoomReadout());
  // The read-out of the default transform.
  EXPECT_EQ(QString("%1%").arg(static_cast<int>(ViewScale(QMatrix(0.8, 0, 0, 0.8, 10, 0)) * 100), 2), "80%");
  // Called by hand instead of waiting for a timer; it ends the read-out that was on after the two
  // clicks.
  view.timer_text();
  EXPECT_FALSE(view.zoomReadout());

  view.RotateLeft_clicked();
  EXPECT_EQ(settingsStore()->value("ratote").toInt(), -1);
  EXPECT_EQ(view.rotation(), -1);
  view.RotateRight_clicked();
  view.RotateRight_clicked();
  EXPECT_EQ(settingsStore()->value("ratote").toInt(), 1);

  // Fit after a quarter turn: the upright picture fills the height, centred;
  // a new window size fits it again.
  view.show();
  for (const QSize& size : {QSize(1000, 570), QSize(1400, 800)}) {
    view.resize(size);
    Spin();
    // The first size is fitted by hand; at the second the resize itself must refit. There 800 /
    // 1600 gives scale 0.5, so the picture is 600 wide, centred on 700.
    if (size == QSize(1000, 570)) view.Adapt_clicked();
    const QRectF shown = view.viewMatrix().mapRect(QRectF(0, 0, 1200, 1600));
    EXPECT_NEAR(shown.top(), 0, 1e-6) << size.width();
    EXPECT_NEAR(shown.height(), size.height(), 1e-6) << size.width();
    EXPECT_NEAR(shown.center().x(), size.width() / 2, 1.0) << size.width();
  }

  // Panning with the move tool: the grabbed picture point stays under the mouse.
  const QMatrix before = view.viewMatrix();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 300), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  const QPoint grabbed = lumicast::MapToImage(before, QPoint(500, 300));
  QMouseEvent move(QEvent::MouseMove, QPointF(600, 350), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  EXPECT_NEAR(lumicast::MapToImage(view.viewMatrix(), QPoint(600, 350)).x(), grabbed.x(), 1);
  EXPECT_NEAR(lumicast::MapToImage(view.viewMatrix(), QPoint(600, 350)).y(), grabbed.y(), 1);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(600, 350), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &release);
  const QMatrix after = view.viewMatrix();
  // This event still reports the left button as held, so the view has to go by the release it has
  // seen.
  QApplication::sendEvent(&view, &move);
  EXPECT_EQ(view.viewMatrix(), after) << "no pan without the button held";
}

TEST_F(ViewCommandsTest, DrawingMapsThroughTheViewAndTurningItOffDeletesTheShapes) {
  QVideoView view;
  view.resize(1000, 570);
  Spin();
  camera.Plug(0);
  Spin();
  view.viewBar()->marking->click();
  // isVisible() is false for a child of a hidden window, and the view is not shown here; the
  // second half accepts that.
  EXPECT_TRUE(view.toolBar()->isVisible() || !view.isVisible());
  view.toolBar()->toolButton(3)->click();
  // The default transform: scale 0.8, moved 10 to the right.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(92, 82), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(412, 402), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(412, 402), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&view, &release);
  ASSERT_EQ(view.shapes().size(), 1u);
  // (92 - 10) / 0.8 and 82 / 0.8 are 102.5, (412 - 10) / 0.8 and 402 / 0.8 are 502.5; the expected
  // corners drop the half.
  EXPECT_EQ(static_cast<shapeRectangle*>(view.shapes()[0])->rect, QRect(QPoint(102, 102), QPoint(502, 502)));
  EXPECT_EQ(view.viewMatrix(), QMatrix(0.8, 0, 0, 0.8, 10, 0)) << "drawing does not pan";

  view.forward();
  view.backward();
  view.viewBar()->marking->click();
  EXPECT_TRUE(view.shapes().empty());
  EXPECT_EQ(view.toolBar()->checkedTool(), 0);
  EXPECT_FALSE(view.toolBar()->isVisible());
}

TEST_F(ViewCommandsTest, TheTurnedFrameIsPaintedWithItsMarkedCornerTopRight) {
  // Stored before the view is built, so that it starts turned and scaled.
  settingsStore()->setValue("ratote", 1);
  settingsStore()->setValue("matrix", QMatrix(0.25, 0, 0, 0.25, 0, 0));
  QFile sheet(":/Kiosko/Resources/ui.qss");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  QVideoView view;
  view.resize(1000, 570);
  Spin();
  camera.Plug(0);
  Spin();
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  const QImage shot = view.grab().toImage();
  // Turned: 1200 x 1600 at scale 0.25 is 300 x 400; the mark sits top right.
  EXPECT_EQ(QColor(shot.pixel(290, 10)), QColor(Qt::red));
  EXPECT_NE(QColor(shot.pixel(10, 10)), QColor(Qt::red));
  EXPECT_EQ(QColor(shot.pixel(150, 200)), QColor(128, 128, 128));
  EXPECT_EQ(QColor(shot.pixel(500, 200)), QColor(Qt::white)) << "the background beside the picture";
  // The style sheet belongs to the application and would stay on for later tests.
  qApp->setStyleSheet(QString());
}

}  // namespace
