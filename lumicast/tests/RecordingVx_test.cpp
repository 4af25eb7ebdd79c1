// Camera recordings from the view over the real runtime and recorder, with
// the virtual camera (VX_CAMERA=test) at 1600 x 1200; files read by ffprobe.
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <thread>

#include "MediaProbe.h"
#include "recording/DialogRunner.h"
#include "recording/QVideoRecordCfg.h"
#include "tests/BoothFixture.h"
#include "tests/VxCamera.h"
#include "testsupport/TempDir.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"
#include "vx/VxTesting.h"

namespace {

// The virtual camera alone and the generated tone as the one microphone.
const bool kTestDevices = setenv("VX_CAMERA", "test", 1) == 0 && setenv("VX_MICROPHONE", "test", 1) == 0;

// Writes a picture for the virtual camera, answers the settings dialog with OK and clears the hook
// afterwards. The tests press the view's record button and probe the files that appear.
class VxRecordingTest : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    // Grey with a white block in the top left corner.
    QImage page(1600, 1200, QImage::Format_RGB888);
    page.fill(QColor(128, 128, 128));
    // The painter is a temporary, so it has let go of the image before the next statement saves
    // it.
    QPainter(&page).fillRect(0, 0, 400, 300, Qt::white);
    page.save(QString::fromStdString(pages / "page.png"));
    vx::testing::SetVirtualCamera(pages.path(), 100000, 30);
    // A dialog of another type is not touched and returns the result it already has.
    lumicast::SetDialogRunner([](QDialog& d) {
      if (auto* cfg = qobject_cast<QVideoRecordCfg*>(&d)) cfg->ok_clicked();
      return d.result();
    });
  }
  void TearDown() override {
    lumicast::SetDialogRunner({});
    BoothTest::TearDown();
  }

  std::unique_ptr<QVideoView> Open() {
    auto view = std::make_unique<QVideoView>();
    view->resize(1000, 570);
    // EXPECT rather than ASSERT, since a gtest ASSERT needs a function that returns void. The view
    // comes back even when no frame arrived in time.
    EXPECT_TRUE(WaitFor([&] { return !view->currentFrame().isNull(); }));
    return view;
  }
  static void Toggle(QVideoView& view, bool on) {
    // setChecked does not emit clicked, so the slot is called by hand on the next line.
    view.viewBar()->video_recording->setChecked(on);
    view.video_recording_clicked(on);
  }
  // The recordings in Documents, by name.
  static QStringList Videos() { return QDir(Documents()).entryList({"*.mp4"}, QDir::Files, QDir::Name); }

  testsupport::TempDir pages;
  VxCamera camera;
};

TEST_F(VxRecordingTest, DefaultsRecord800x600At30AndTheFocusGoesBackToAutomatic) {
  auto view = Open();
  EXPECT_EQ(view->frameSize(), QSize(1600, 1200));
  const int device = view->currentDevice();
  // A manual focus value first, so that the automatic state read after the stop has to come from
  // the recording.
  vxSetCameraControl(device, VX_CONTROL_FOCUS, 40, 0);
  // The clock runs from before the start until after the stop, so the time it gives is an upper
  // bound for the clip.
  QElapsedTimer clock;
  clock.start();
  Toggle(*view, true);
  ASSERT_TRUE(view->videoRecording()) << boxes.join("; ").toStdString();
  Spin(2000);
  Toggle(*view, false);
  const double ran = clock.elapsed() / 1000.0;
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_AUTOMATIC), 1);
  ASSERT_EQ(Videos().size(), 1);
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.mp4$").match(Videos()[0]).hasMatch());
  const auto m = mediaprobe::Probe((Documents() + "/" + Videos()[0]).toStdString());
  ASSERT_TRUE(m.ok && m.video());
  EXPECT_EQ(m.video()->width, 800);
  EXPECT_EQ(m.video()->height, 600);
  // As long as it ran (a loaded machine may take longer than planned), at
  // the chosen rate.
  EXPECT_GE(m.duration, 1.7);
  // With 2.4 seconds on the clock, for instance, a clip of up to 2.7 is accepted.
  EXPECT_LE(m.duration, ran + 0.3);
  // Frames over duration does not depend on how long the machine took: 60 frames in 2.0 seconds
  // give 30, and 29 to 31 pass.
  EXPECT_NEAR(m.video()->frames / m.video()->duration, 30.0, 1.0);
  EXPECT_NE(m.audio(), nullptr) << "the test microphone";
}

TEST_F(VxRecordingTest, AQuarterTurnRecordsUprightWithTheCornerTopRight) {
  auto view = Open();
  view->RotateRight_clicked();
  Toggle(*view, true);
  ASSERT_TRUE(view->videoRecording());
  Spin(600);
  Toggle(*view, false);
  ASSERT_EQ(Videos().size(), 1);
  const std::string path = (Documents() + "/" + Videos()[0]).toStdString();
  const auto m = mediaprobe::Probe(path);
  ASSERT_TRUE(m.ok && m.video());
  ASSERT_EQ(m.video()->width, 600);
  ASSERT_EQ(m.video()->height, 800);
  const std::string grey = mediaprobe::GreyFrame(path, 5);
  ASSERT_EQ(grey.size(), 600u * 800u);
  // Row by row, 600 bytes to a row. The cast matters where char is signed: a grey of 230 would
  // read as -26 and fail the comparison.
  const auto at = [&](int x, int y) { return static_cast<unsigned char>(grey[static_cast<size_t>(y) * 600 + x]); };
  // The 400 x 300 block of the page is 200 x 150 at 800 x 600. Turned right it covers x 450 to 599
  // and y 0 to 199, so (560, 40) is white and the two left corners are grey.
  EXPECT_GT(at(560, 40), 220);
  EXPECT_LT(at(40, 40), 160);
  EXPECT_LT(at(40, 760), 160);
}

TEST_F(VxRecordingTest, TwoStartsInOneSecondThenTheEndAndAnUnplugLeaveReadableFiles) {
  {
    auto view = Open();
    Toggle(*view, true);
    // Stopped at once, so this clip holds next to nothing and must still be readable.
    Toggle(*view, false);
    Toggle(*view, true);
    ASSERT_TRUE(view->videoRecording());
    Spin(1000);
    // The program closes while recording.
  }
  {
    auto view = Open();
    Toggle(*view, true);
    ASSERT_TRUE(view->videoRecording());
    Spin(1000);
    vx::testing::UnplugVirtualCamera();
    ASSERT_TRUE(WaitFor([&] { return view->currentDevice() == 0; }));
    EXPECT_FALSE(view->videoRecording());
    vx::testing::PlugVirtualCamera();
  }
  // Names are compared by their first 19 characters below, which is the date and time down to the
  // second without "-2" or the suffix.
  const QStringList files = Videos();
  ASSERT_GE(files.size(), 3);
  for (const QString& f : files) {
    SCOPED_TRACE(f.toStdString());
    const auto m = mediaprobe::Probe((Documents() + "/" + f).toStdString());
    EXPECT_TRUE(m.ok && m.video());
  }
  // The two in one second: one name with "-2", or two seconds apart.
  EXPECT_TRUE(files.filter("-2.mp4").size() == 1 || files[0].left(19) != files[1].left(19));
  // The long ones hold their second.
  int long_ = 0;
  for (const QString& f : files)
    if (mediaprobe::Probe((Documents() + "/" + f).toStdString()).duration > 0.8) ++long_;
  // The clip stopped by closing the view and the one stopped by the unplug ran for 1000 ms each;
  // the one stopped at once stays under 0.8.
  EXPECT_EQ(long_, 2);
}

}  // namespace
