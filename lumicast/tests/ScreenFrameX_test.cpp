// The screen-recording frame on a plain X screen with no compositor: the
// window is cut to its border, grips and buttons, and a drag inside it
// still moves it whole instead of reaching the window beneath. Real
// pointer input through XTest on a private Xvfb.
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "recording/Compositor.h"
#include "recording/QScreenRecRect.h"
#include "tests/BoothFixture.h"
#include "tests/StubRecorders.h"
#include "testsupport/VirtualScreen.h"

// After Qt: Xlib defines Bool and other plain names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// Before main makes the application: the screen and the X platform.
const bool kScreen = [] {
  static testsupport::VirtualScreen screen("1280x1024x24");
  if (screen.display().empty()) return false;
  setenv("DISPLAY", screen.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return true;
}();

// A window that counts the presses it gets.
class Beneath : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class ScreenFrameOnXTest : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    if (!kScreen) GTEST_SKIP() << "Xvfb did not start";
    display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override {
    if (display != nullptr) XCloseDisplay(display);
    BoothTest::TearDown();
  }
  void Pointer(QPoint p) {
    XTestFakeMotionEvent(display, -1, p.x(), p.y(), 0);
    XFlush(display);
    Spin(20);
  }
  void Button(bool down) {
    XTestFakeButtonEvent(display, 1, down ? True : False, 0);
    XFlush(display);
    Spin(20);
  }
  // Press at `from`, move in ten steps by `by`, release.
  void Drag(QPoint from, QPoint by) {
    Pointer(from);
    Button(true);
    for (int i = 1; i <= 10; ++i) Pointer(from + by * i / 10);
    Button(false);
  }

  StubRecorders stub;
  Display* display = nullptr;
};

TEST_F(ScreenFrameOnXTest, ADragInsideTheFrameMovesItWholeAndNothingBeneathSeesIt) {
  ASSERT_FALSE(lumicast::DesktopComposes()) << "the case is the screen without a compositor";
  Beneath beneath;
  beneath.setGeometry(0, 0, 1280, 1024);
  beneath.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&beneath));
  QScreenRecRect frame;
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  Spin(100);
  const QRect before = frame.geometry();
  ASSERT_EQ(before.size(), QSize(800, 600));
  // Inside, away from the border, the grips and the buttons.
  const QPoint inside = before.topLeft() + QPoint(200, 150);
  Drag(inside, QPoint(60, 40));
  EXPECT_TRUE(WaitFor([&] { return frame.geometry().topLeft() == before.topLeft() + QPoint(60, 40); }))
      << "at " << frame.geometry().x() << "," << frame.geometry().y();
  EXPECT_EQ(frame.size(), before.size());
  EXPECT_EQ(beneath.presses, 0);
  // A second drag from the new place moves it again.
  Drag(inside + QPoint(60, 40), QPoint(-100, -30));
  EXPECT_TRUE(WaitFor([&] { return frame.geometry().topLeft() == before.topLeft() + QPoint(-40, 10); }));
  EXPECT_EQ(beneath.presses, 0);

  // Hidden (as while it records), the frame takes nothing: a press there
  // reaches the window beneath.
  frame.hide();
  Spin(100);
  Pointer(inside);
  Button(true);
  Button(false);
  EXPECT_TRUE(WaitFor([&] { return beneath.presses == 1; }));
  EXPECT_EQ(frame.geometry().topLeft(), before.topLeft() + QPoint(-40, 10));
}

}  // namespace
