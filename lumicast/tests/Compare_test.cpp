// The comparison dialog: fitting, zoom limits, turns and panes in step.
#include <QMouseEvent>
#include <cmath>
#include <QWheelEvent>

#include "compare/QImageCompare.h"
#include "tests/BoothFixture.h"
#include "tests/ScriptedCamera.h"
#include "view/QVideoView.h"

namespace {

// Checks the comparison panes by reading their transform after fitting, zooming, turning and
// dragging. Single panes are built without a dialog for the limits and for loading, while a full
// QImageCompare is used to see input to one pane reach the other. Pictures come from Picture(),
// from files through a replaced file chooser, or from a camera view through the function handed to
// the pane.
class CompareTest : public BoothTest {};

QPixmap Picture(int w, int h) {
  QPixmap p(w, h);
  p.fill(Qt::blue);
  return p;
}

// After a quarter turn m11 is 0 and the factor sits in m21, so the larger of the two is the zoom
// for turns in steps of 90 degrees.
double Scale(const QMatrix& m) { return std::max(std::fabs(m.m11()), std::fabs(m.m21())); }

TEST_F(CompareTest, FitUsesTheLimitingSideAndCentres) {
  QImageCompareChild pane(nullptr, nullptr);
  pane.resize(400, 600);
  pane.setPicture(Picture(4000, 3000));
  // The width allows 400 / 4000 = 0.1 and the height 600 / 3000 = 0.2; the smaller wins. The
  // picture is then 300 high, which leaves 150 above and below.
  EXPECT_DOUBLE_EQ(pane.paneMatrix().m11(), 0.1);
  EXPECT_DOUBLE_EQ(pane.paneMatrix().dx(), 0);
  EXPECT_DOUBLE_EQ(pane.paneMatrix().dy(), 150);
  pane.actualSize();
  EXPECT_TRUE(pane.paneMatrix().isIdentity());
  pane.fit();
  EXPECT_DOUBLE_EQ(pane.paneMatrix().dy(), 150);
}

TEST_F(CompareTest, ZoomStaysWithinItsLimitsAlsoWhenTurned) {
  QImageCompareChild pane(nullptr, nullptr);
  pane.resize(400, 600);
  pane.setPicture(Picture(400, 300));
  pane.rotateRight();
  EXPECT_NEAR(std::fabs(pane.paneMatrix().m21()), 1.0, 1e-9);
  for (int i = 0; i < 100; ++i) pane.zoomIn();
  EXPECT_LT(Scale(pane.paneMatrix()), 300);
  // One more step of 1.1 would pass 300, so zooming stopped at the last step that fits: from 1.0
  // that is 59 steps, about 277. The lower limit is checked the same way with 0.9.
  EXPECT_GT(Scale(pane.paneMatrix()) * 1.1, 300);
  for (int i = 0; i < 200; ++i) pane.zoomOut();
  EXPECT_GT(Scale(pane.paneMatrix()), 0.1);
  EXPECT_LT(Scale(pane.paneMatrix()) * 0.9, 0.1);
}

TEST_F(CompareTest, PanesPanAndZoomInStep) {
  QImageCompare dialog(nullptr, nullptr);
  dialog.resize(800, 600);
  dialog.show();
  Spin();
  QImageCompareChild* left = dialog.leftPane();
  QImageCompareChild* right = dialog.rightPane();
  left->setPicture(Picture(800, 600));
  right->setPicture(Picture(2000, 1000));
  const QMatrix r0 = right->paneMatrix();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(left, &press);
  QMouseEvent move(QEvent::MouseMove, QPointF(130, 120), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(left, &move);
  // The right pane moved by the same pane-local amount.
  const QPointF shift = right->paneMatrix().map(QPointF(0, 0)) - r0.map(QPointF(0, 0));
  EXPECT_NEAR(shift.x(), 30, 1.5);
  EXPECT_NEAR(shift.y(), 20, 1.5);

  // The wheel over an empty pane zooms only the pane with a picture.
  QImageCompare second(nullptr, nullptr);
  second.resize(800, 600);
  second.show();
  Spin();
  second.rightPane()->setPicture(Picture(800, 600));
  const double before = Scale(second.rightPane()->paneMatrix());
  // An angle of 120 is one notch of an ordinary wheel and zooms by 1.1.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(second.leftPane(), &wheel);
  EXPECT_TRUE(second.leftPane()->paneMatrix().isIdentity());
  EXPECT_NEAR(Scale(second.rightPane()->paneMatrix()), before * 1.1, 1e-9);

  // Buttons act on both panes.
  dialog.RotateLeft();
  EXPECT_NEAR(left->paneMatrix().m11(), 0, 1e-9);
  EXPECT_NEAR(right->paneMatrix().m11(), 0, 1e-9);
}

TEST_F(CompareTest, OpenLoadsOnlyTheFirstChosenFile) {
  ASSERT_TRUE(QDir().mkpath(Documents()));
  const QString a = Documents() + "/a.png", b = Documents() + "/b.JPG";
  Picture(30, 20).save(a);
  Picture(50, 40).save(b, "JPG");
  // Static, so the chooser can read it without capturing anything; it is filled separately to
  // start fresh on a repeated run.
  static QStringList chosen;
  chosen = QStringList{a, b};
  QImageCompareChild::setFileChooser([](QWidget*) { return chosen; });
  QImageCompareChild pane(nullptr, nullptr);
  pane.resize(400, 600);
  pane.open();
  EXPECT_EQ(pane.picture().size(), QSize(30, 20));
  EXPECT_TRUE(pane.scanButton()->isHidden());
  chosen.clear();  // cancelled: unchanged
  pane.open();
  EXPECT_EQ(pane.picture().size(), QSize(30, 20));
  // The chooser is shared by the panes of the whole program, so it must not stay replaced for
  // later tests.
  QImageCompareChild::setFileChooser(nullptr);
}

// The camera picture comes as the view shows it: turned a quarter to the
// right, the frame's marked top-left corner is at the top right.
TEST_F(CompareTest, TheCameraPictureIsTakenTurnedAsTheViewShowsIt) {
  ScriptedCamera camera;
  QVideoView view;
  view.resize(1000, 570);
  Spin();
  camera.Plug(0);
  Spin();
  view.RotateRight_clicked();
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  ASSERT_TRUE(WaitFor([&] { return !view.currentFrame().isNull(); }));
  // The pane knows no view; scan() gets its picture from this function.
  QImageCompareChild pane(nullptr, [&view] { return view.shownFrame(); });
  pane.resize(400, 600);
  pane.scan();
  const QImage picture = pane.picture().toImage();
  ASSERT_EQ(picture.size(), QSize(1200, 1600));
  EXPECT_EQ(QColor(picture.pixel(1190, 10)), QColor(Qt::red));
  EXPECT_NE(QColor(picture.pixel(10, 10)), QColor(Qt::red));
}

}  // namespace
