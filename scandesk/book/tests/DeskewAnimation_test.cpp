// The deskew animation dialog on the fake main window: the page image it
// makes from 1, 3 and 4 channels, and a timer-driven run that closes itself.
#include <QElapsedTimer>
#include <QTimer>
#include <opencv2/imgproc.hpp>

#include "book/tests/PreviewFixture.h"
#include "imaging/CDlg_AutoDeskewAnimation.h"
#include "win/messagebox.h"

using scandesk::imaging::AnimRect;

class DeskewAnimationTest : public PreviewTest {};

TEST_F(DeskewAnimationTest, PageImageIsFilledForEveryChannelCount) {
  struct Case {
    int type;
    cv::Scalar fill;
    QRgb expected;
  } cases[] = {{CV_8UC1, cv::Scalar(90), qRgb(90, 90, 90)},
               {CV_8UC3, cv::Scalar(10, 20, 200), qRgb(200, 20, 10)},
               {CV_8UC4, cv::Scalar(10, 200, 20, 0), qRgb(20, 200, 10)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // 1001 wide: the scaled rows are not 4-byte aligned in the source.
    const cv::Mat page(701, 1001, c.type, c.fill);
    CDlg_AutoDeskewAnimation dialog(nullptr, nullptr);
    dialog.SetDeskewImage(page, nullptr);
    const QImage& img = dialog.PageImage();
    ASSERT_EQ(img.width(), 600);
    EXPECT_EQ(img.height(), static_cast<int>(701 * (600.0f / 1001)));
    EXPECT_EQ(img.pixel(0, 0), c.expected);
    EXPECT_EQ(img.pixel(599, img.height() - 1), c.expected);
  }
}

TEST_F(DeskewAnimationTest, TimerPlaysTheTurnAndTheFlightThenCloses) {
  StartPanels();
  struct Case {
    float angle;
    int listLeft;
    std::vector<float> turn;
    int flight;  // -1: some steps toward the list
  } cases[] = {{7, 1500, {5, 3, 1, 0}, -1}, {-5, 1500, {-3, -1, 0}, -1}, {0, -500, {}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    CDlg_AutoDeskewAnimation dialog(main_.get(), &main_->window);
    dialog.SetDeskewAngle(c.angle);
    dialog.SetDeskewImage(cv::Mat(400, 300, CV_8UC3, cv::Scalar(240, 240, 240)), nullptr);
    const cv::Point corners[4] = {{300, 0}, {0, 0}, {0, 400}, {300, 400}};
    dialog.GetDeskewPreviewPoint(300, 400, corners);
    dialog.SetFlightTarget({c.listLeft, 0, c.listLeft + 300, 800}, 5);
    QElapsedTimer t;
    t.start();
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      forced = true;
      dialog.EndDialog(IDCANCEL);
    });
    guard.start(testsupport::kHangLimitMs);  // only a hang reaches it
    dialog.DoModal();
    EXPECT_FALSE(forced);
    EXPECT_EQ(dialog.AnglesDrawn(), c.turn);
    const AnimRect list{c.listLeft, 0, c.listLeft + 300, 800};
    const int flight = static_cast<int>(scandesk::imaging::FlightSteps(dialog.ImageRect(), list, 5).size());
    if (c.flight >= 0)
      EXPECT_EQ(flight, c.flight);
    else
      EXPECT_GT(flight, 5);
    EXPECT_EQ(dialog.FramesDrawn(), 1 + static_cast<int>(c.turn.size()) + flight);
    // The page lies where the document lay in the (stand-in) live picture.
    EXPECT_GT(dialog.ImageRect().Width(), 0);
    EXPECT_FALSE(dialog.Canvas().isNull());
    EXPECT_FLOAT_EQ(dialog.CurrentAngle(), 0);
  }
}
