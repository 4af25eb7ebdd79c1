// Cameras arriving and leaving, the preview size, and frames from the
// runtime's thread.
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <cmath>
#include <thread>

#include "tests/BoothFixture.h"
#include "tests/ScriptedCamera.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"

namespace {

// Follows cameras from plugging in to release and checks what the view makes of them: the device
// it previews, the frame size, the current frame, the message and the state of the bar's buttons.
// Open() makes the view and runs events once so that it is registered; after that a Plug or Unplug
// needs a Spin before its effect is checked. Frames are delivered from the test's own thread or
// from a second one that stands for the runtime's.
class PreviewTest : public BoothTest {
 protected:
  std::unique_ptr<QVideoView> Open() {
    auto view = std::make_unique<QVideoView>();
    view->resize(1000, 570);
    Spin();  // the start-up timer registers the device callback
    return view;
  }
  // Belongs to the fixture and so outlives the views, which the tests hold as locals and which
  // release their devices through it.
  ScriptedCamera camera;
};

TEST_F(PreviewTest, PreviewSizeIsTheFirstUpTo1920000PixelsAndSizeProblemsReport) {
  struct Case {
    const char* name;
    std::vector<QSize> sizes;
    int subtype;
    QSize preview;
    QStringList boxes;
  } cases[] = {
      {"usual list", {{2592, 1944}, {1920, 1080}, {1600, 1200}, {640, 480}}, 6, {1600, 1200}, {}},
      {"only larger sizes", {{2592, 1944}, {1920, 1080}}, 6, {}, {}},
      {"no sizes", {}, 6, {}, {"S28/S29"}},
      {"no format 2", {{640, 480}}, 4, {}, {"S30/S31"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    auto view = Open();
    camera.Plug(3, {c.sizes, c.subtype, 1});
    Spin();
    // A case without a preview leaves its size invalid, and the view must then report 0 x 0 and
    // device 0.
    EXPECT_EQ(view->frameSize(), c.preview.isValid() ? c.preview : QSize(0, 0));
    EXPECT_EQ(view->currentDevice() != 0, c.preview.isValid());
    EXPECT_EQ(boxes, c.boxes);
    // Opened whatever followed.
    EXPECT_EQ(view->devices().size(), 1u);
    // The camera lives on through the loop, so its slot is emptied for the next case.
    camera.Unplug(3);
    Spin();
  }
}

TEST_F(PreviewTest, CamerasPresentAtStartArriveAndOtherTypesAreNotPreviewed) {
  ScriptedCamera::Camera other;
  other.type = 2;
  // Plugged in before there is a view, so it can be reported only once the view has registered. It
  // is opened and listed, but its type keeps it from becoming the current device.
  camera.Plug(0, other);
  auto view = Open();
  Spin();
  EXPECT_EQ(view->devices().size(), 1u);
  EXPECT_EQ(view->currentDevice(), 0);
  EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PreviewTest, FramesFromTheRuntimeThreadBecomeTheCurrentFrame) {
  auto view = Open();
  camera.Plug(0);
  Spin();
  int frames = 0;
  QObject::connect(view.get(), &QVideoView::sgn_frame, [&] { ++frames; });
  std::thread runtime([&] { camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200})); });
  // Joining first means that the delivery has returned; the wait then runs events until the frame
  // has been counted.
  runtime.join();
  ASSERT_TRUE(WaitFor([&] { return frames == 1; }));
  const QImage frame = view->currentFrame();
  ASSERT_EQ(frame.size(), QSize(1600, 1200));
  EXPECT_EQ(QColor(frame.pixel(5, 5)), QColor(Qt::red));
  EXPECT_EQ(QColor(frame.pixel(800, 600)), QColor(128, 128, 128));
  // Every pixel keeps its own colour, the row's last included, at an odd
  // width whose rows are padded.
  QImage odd(7, 3, QImage::Format_RGB888);
  // The values stay within 0 to 255 and differ from pixel to pixel: at x 6, y 2 red is 222 + 22 =
  // 244, green 81 and blue 186. A row has 7 x 3 = 21 bytes, which QImage pads to 24, so reading
  // the rows as one run would shift the colours.
  for (int y = 0; y < odd.height(); ++y)
    for (int x = 0; x < odd.width(); ++x) odd.setPixel(x, y, qRgb(37 * x + 11 * y, 255 - 29 * x, 90 * y + x));
  camera.Deliver(0, odd);
  EXPECT_EQ(view->currentFrame().format(), QImage::Format_RGB32);
  EXPECT_EQ(view->currentFrame(), odd.convertToFormat(QImage::Format_RGB32));
  // A grey frame, and a frame marked with no channels empties the picture.
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}), 1);
  EXPECT_EQ(view->currentFrame().format(), QImage::Format_Grayscale8);
  // Red makes up about a third of the grey value, so the marked corner is darker than the middle's
  // 128.
  EXPECT_LT(qGray(view->currentFrame().pixel(5, 5)), qGray(view->currentFrame().pixel(800, 600)));
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}), 0);
  EXPECT_TRUE(view->currentFrame().isNull());
}

// Each frame is widened into the pixels of the one before it when nothing
// else holds them: a frame someone kept stays as it came.
TEST_F(PreviewTest, AKeptFrameStaysAsItCameWhileFramesGoOn) {
  auto view = Open();
  camera.Plug(0);
  Spin();
  QImage picture = ScriptedCamera::Pattern({1600, 1200});
  auto deliver = [&](QColor colour) {
    // The same source picture is filled anew for each frame, so a view that kept pointing into it
    // would also show up as a changed frame.
    picture.fill(colour);
    std::thread runtime([&] { camera.Deliver(0, picture); });
    runtime.join();
    return view->currentFrame();
  };
  // This copy shares its pixels with the view's frame, and holding it is what must stop the view
  // from writing into them. The copies in the loop are gone by the next round.
  const QImage kept = deliver(QColor(10, 20, 30));
  for (const QColor& c : {QColor(200, 100, 50), QColor(1, 2, 3), QColor(250, 250, 250)}) {
    const QImage now = deliver(c);
    // The last and the first pixel together show that the new colour reached both ends of the
    // frame.
    EXPECT_EQ(QColor(now.pixel(1599, 1199)), c);
    EXPECT_EQ(QColor(now.pixel(0, 0)), c);
  }
  EXPECT_EQ(QColor(kept.pixel(0, 0)), QColor(10, 20, 30));
  EXPECT_EQ(QColor(kept.pixel(1599, 1199)), QColor(10, 20, 30));
}

TEST_F(PreviewTest, UnpluggingKeepsTheLastPictureAndReleasesTheDevice) {
  auto view = Open();
  camera.Plug(0);
  Spin();
  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  // Taken before unplugging, since the view's current device is 0 afterwards.
  const int handle = view->currentDevice();
  camera.Unplug(0);
  Spin();
  EXPECT_EQ(view->currentDevice(), 0);
  EXPECT_FALSE(camera.Previewing(handle));
  EXPECT_TRUE(view->devices().empty());
  EXPECT_EQ(camera.Released(), 1);
  EXPECT_FALSE(view->currentFrame().isNull());
  EXPECT_EQ(view->frameSize(), QSize(1600, 1200));
}

TEST_F(PreviewTest, WithoutACameraTheViewSaysSoAndOnlyTheScreenRecordingWorks) {
  auto view = Open();
  QViewBar* bar = view->viewBar();
  const std::vector<QPushButton*> needCamera = {bar->original,   bar->adapt,     bar->ZoomIn,
                                                bar->ZoomOut,    bar->rotate_left, bar->rotate_right,
                                                bar->video_attributes, bar->marking, bar->watermark,
                                                bar->video_recording,  bar->Compare, bar->capture};
  // Counted so that 0 means none is enabled and the full count means all are; a mix fails both
  // checks.
  auto enabled = [&] {
    int n = 0;
    for (QPushButton* b : needCamera) n += b->isEnabled() ? 1 : 0;
    return n;
  };
  // The message does not come at once when the view opens, so the test waits for it.
  ASSERT_TRUE(WaitFor([&] { return !view->cameraMessage().isEmpty(); }));
  EXPECT_EQ(view->cameraMessage(), "No camera is connected.");
  EXPECT_EQ(enabled(), 0);
  EXPECT_TRUE(bar->screen_recording->isEnabled());
  // A click on a disabled button does nothing in Qt, so the pen must not become checked.
  bar->marking->click();
  EXPECT_FALSE(bar->marking->isChecked()) << "the pen would stay pressed and do nothing";
  EXPECT_TRUE(boxes.isEmpty());

  // Plugged in: the picture returns and every button works.
  camera.Plug(0);
  Spin();
  EXPECT_TRUE(view->cameraMessage().isEmpty());
  EXPECT_EQ(enabled(), static_cast<int>(needCamera.size()));
  bar->marking->click();
  EXPECT_TRUE(bar->marking->isChecked());

  // Unplugged while drawing: the message is back and the pen is released.
  camera.Unplug(0);
  Spin();
  EXPECT_EQ(view->cameraMessage(), "No camera is connected.");
  EXPECT_FALSE(bar->marking->isChecked());
  EXPECT_EQ(enabled(), 0);
}

TEST_F(PreviewTest, OneCameraPreviewsAtATimeAndTheOtherTakesOverWhenItGoes) {
  auto view = Open();
  camera.Plug(0);
  Spin();
  const int first = view->currentDevice();
  camera.Plug(1, {{{640, 480}}, 6, 1});
  Spin();
  const int second = view->currentDevice();
  EXPECT_NE(second, first);
  EXPECT_FALSE(camera.Previewing(first)) << "the first camera would paint into the second one's frame";
  EXPECT_TRUE(camera.Previewing(second));
  EXPECT_EQ(view->frameSize(), QSize(640, 480));

  camera.Unplug(1);
  Spin();
  // The same handle as before: the first camera stayed open while the second was previewed, and
  // only its preview had stopped.
  EXPECT_EQ(view->currentDevice(), first);
  EXPECT_TRUE(camera.Previewing(first));
  EXPECT_EQ(view->frameSize(), QSize(1600, 1200));
}

// A first start (no view transform stored) fits the first picture to the
// view: the whole height, centred; a stored transform stays.
TEST_F(PreviewTest, TheFirstPictureOfAFirstStartIsFitted) {
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored);
    // The view of the round before stored its transform when it ended, so the settings are emptied
    // again.
    settingsStore()->clear();
    if (stored) settingsStore()->setValue("matrix", QMatrix(0.5, 0, 0, 0.5, 7, 3));
    auto view = Open();
    view->show();
    camera.Plug(0);
    Spin();
    camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
    ASSERT_TRUE(WaitFor([&] { return !view->currentFrame().isNull(); }));
    Spin();
    const QRectF shown = view->viewMatrix().mapRect(QRectF(0, 0, 1600, 1200));
    if (stored) {
      EXPECT_EQ(view->viewMatrix(), QMatrix(0.5, 0, 0, 0.5, 7, 3));
    } else {
      EXPECT_NEAR(shown.top(), 0, 1e-6);
      // The height limits the fit: 570 / 1200 = 0.475 against 1000 / 1600 = 0.625. The picture is
      // 760 wide, with 120 free on either side of the centre at 500.
      EXPECT_NEAR(shown.height(), 570, 1e-6);
      EXPECT_NEAR(shown.center().x(), 500, 1.0);
    }
    camera.Unplug(0);
    Spin();
  }
}

// Without a camera the buttons that need one are disabled and drawn faded
// towards the bar (the photo button too); with one they look as before.
TEST_F(PreviewTest, ButtonsThatCannotWorkLookDisabledUntilACameraComes) {
  QFile sheet(":/Kiosko/Resources/ui.qss");
  ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
  qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
  auto view = Open();
  view->show();
  QViewBar* bar = view->viewBar();
  bar->show();
  Spin();
  const QList<QPushButton*> buttons = {bar->original, bar->adapt,   bar->ZoomIn,          bar->ZoomOut,
                                       bar->rotate_left, bar->rotate_right, bar->video_attributes, bar->marking,
                                       bar->watermark, bar->video_recording, bar->Compare,  bar->capture};
  // How far a button's picture is from the bar's own colour, on average.
  // As the bar paints it, around the button.
  auto contrast = [bar](QPushButton* b) {
    const QImage image = bar->grab(b->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        // 64, 59, 59 is the bar's colour. A pixel of 94, 89, 89 adds 90, which the division by
        // three channels turns into a difference of 30.
        sum += std::abs(qRed(p) - 64) + std::abs(qGreen(p) - 59) + std::abs(qBlue(p) - 59);
      }
    return sum / (3.0 * image.width() * image.height());
  };
  // Measured while no camera is there and compared by position with the same buttons once one has
  // come, so both loops must go through the list in the same order.
  std::vector<double> faded;
  for (QPushButton* b : buttons) {
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    faded.push_back(contrast(b));
  }
  EXPECT_TRUE(bar->screen_recording->isEnabled());
  camera.Plug(0);
  Spin();
  for (int i = 0; i < buttons.size(); ++i) {
    QPushButton* b = buttons[i];
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_TRUE(b->isEnabled());
    const double normal = contrast(b);
    // Without this floor a nearly blank button could pass the comparison below. With a normal
    // contrast of 40 the faded one must be under 20.
    EXPECT_GT(normal, 10.0);
    EXPECT_LT(faded[static_cast<size_t>(i)], 0.5 * normal);
  }
  // The style sheet belongs to the application and would otherwise stay on for later tests.
  qApp->setStyleSheet(QString());
}

TEST_F(PreviewTest, TheViewsEndStopsUnregistersReleasesAndSavesTheTransform) {
  auto view = Open();
  camera.Plug(0);
  camera.Plug(1, {{{640, 480}}, 4, 1});  // opened, not previewed
  Spin();
  // Changes the transform, so that the stored value can be told from the one the view started
  // with.
  view->ZoomIn_clicked();
  const QMatrix m = view->viewMatrix();
  // Runs the view's destructor here; what follows can only look at the camera, the settings and
  // the copy in m.
  view.reset();
  EXPECT_FALSE(camera.Registered());
  EXPECT_EQ(camera.OpenHandles(), 0);
  EXPECT_EQ(settingsStore()->value("matrix").value<QMatrix>(), m);
  // A missing key would read as a rectangle of size 0 x 0, so the -1 x -1 shows that a value was
  // written.
  EXPECT_EQ(settingsStore()->value("showRect").toRect(), QRect(0, 0, -1, -1));
  // A device event after the end reaches nobody.
  camera.Plug(2);
  // Runs whatever the event may still have queued, which would reach a view that no longer exists
  // if it had stayed registered.
  Spin();
}

}  // namespace
