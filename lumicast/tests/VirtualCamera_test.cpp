// The booth over the vx runtime and its virtual camera, playing a moving
// pattern with a marked top left corner: preview, unplugging, photos, the
// property page and the view's end.
#include <QDialog>
#include <QFile>
#include <QPainter>
#include <QTimer>

#include "tests/BoothFixture.h"
#include "testsupport/TempDir.h"
#include "view/QVideoView.h"
#include "watermark/WatermarkRules.h"
#include "vx/VxTesting.h"
#include "vx/vx.h"

namespace {

class VirtualCameraTest : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    // Grey, a red mark top left, a blue bar that moves along the bottom third.
    for (int i = 0; i < 4; ++i) {
      QImage f(1600, 1200, QImage::Format_RGB888);
      f.fill(QColor(128, 128, 128));
      QPainter p(&f);
      p.fillRect(0, 0, 160, 120, Qt::red);
      p.fillRect(200 + i * 300, 900, 200, 200, Qt::blue);
      p.end();
      ASSERT_TRUE(f.save(QString::fromStdString(pattern / ("f" + std::to_string(i) + ".png"))));
    }
    vx::testing::SetVirtualCamera(pattern.path(), 100, 30);
  }

  void Open() {
    view = std::make_unique<QVideoView>();
    view->resize(1000, 570);
    QObject::connect(view.get(), &QVideoView::sgn_frame, [this] { ++frames; });
    ASSERT_TRUE(WaitFor([&] { return view->currentDevice() != 0; }));
    ASSERT_TRUE(WaitFor([&] { return !view->currentFrame().isNull(); }));
  }
  QString Photo(int n) const { return QString::fromStdString(lumicast::PhotoPath(Documents().toStdString(), n)); }

  testsupport::TempDir pattern;
  std::unique_ptr<QVideoView> view;
  int frames = 0;
};

TEST_F(VirtualCameraTest, PreviewOpensAt1600x1200AndTheMovingPatternFlows) {
  Open();
  EXPECT_EQ(view->frameSize(), QSize(1600, 1200));
  const QImage first = view->currentFrame();
  ASSERT_EQ(first.size(), QSize(1600, 1200));
  EXPECT_EQ(QColor(first.pixel(5, 5)), QColor(Qt::red));
  EXPECT_EQ(QColor(first.pixel(800, 600)), QColor(128, 128, 128));
  EXPECT_TRUE(boxes.isEmpty());
  // Frames keep coming (30 a second when the machine keeps up), and the bar
  // moves on; a loaded machine only makes them slower.
  const int before = frames;
  EXPECT_TRUE(WaitFor([&] { return frames - before >= 10; })) << frames - before << " frames";
  ASSERT_TRUE(WaitFor([&] {
    const QImage now = view->currentFrame();
    for (int x = 250; x < 1600; x += 300)
      if (now.pixel(x, 1000) != first.pixel(x, 1000)) return true;
    return false;
  }));
}

TEST_F(VirtualCameraTest, UnpluggingKeepsThePictureAndPluggingInPreviewsAgain) {
  Open();
  const int handle = view->currentDevice();
  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(WaitFor([&] { return view->currentDevice() == 0; }));
  EXPECT_TRUE(view->devices().empty());
  EXPECT_EQ(vxGetDevIndex(handle), -1) << "released";
  Spin(100);
  EXPECT_FALSE(view->currentFrame().isNull());
  EXPECT_EQ(view->frameSize(), QSize(1600, 1200));
  EXPECT_TRUE(WaitFor([&] { return !view->cameraMessage().isEmpty(); })) << "the view says the camera is gone";

  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(WaitFor([&] { return view->currentDevice() != 0; }));
  EXPECT_TRUE(view->cameraMessage().isEmpty());
  EXPECT_NE(view->currentDevice(), handle);
  const int before = frames;
  EXPECT_TRUE(WaitFor([&] { return frames > before; }));
}

TEST_F(VirtualCameraTest, APhotoIsTurnedAndWatermarkedByTheRuntime) {
  QSettings* s = settingsStore();
  s->setValue("WaterMark", true);
  s->setValue("text", QString(4, QChar(0x2588)));  // full blocks
  s->setValue("size", 12);                          // 72 points
  s->setValue("color", QColor::colorNames().indexOf("red"));
  Open();
  view->RotateRight_clicked();
  view->capture_clicked();
  ASSERT_EQ(boxes, QStringList{"S51/S52\n" + Photo(1)});
  EXPECT_EQ(settingsStore()->value("image_index").toInt(), 1);
  view.reset();  // no preview frame in flight
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u) << "the photo's image is released";
  QImage saved(Photo(1));
  ASSERT_EQ(saved.size(), QSize(1200, 1600));
  // A quarter turn clockwise: the mark top right.
  EXPECT_GT(qRed(saved.pixel(1190, 10)), 200);
  EXPECT_LT(qGreen(saved.pixel(1190, 10)), 60);
  EXPECT_LT(qRed(saved.pixel(10, 10)), 160);
  // The text's top left at half the unturned frame's width and height.
  const QRgb text = saved.pixel(820, 640);
  EXPECT_GT(qRed(text), 200);
  EXPECT_LT(qGreen(text), 60);
  EXPECT_LT(qBlue(text), 60);
  EXPECT_LT(qRed(saved.pixel(780, 580)), 160) << "grey before the point";
}

TEST_F(VirtualCameraTest, ThePropertyPageOpensOverTheView) {
  Open();
  QWidget* owner = nullptr;
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      owner = dialog->parentWidget();
      dialog->close();
    }
  });
  view->video_attributes_clicked();
  EXPECT_EQ(owner, view.get());
}

TEST_F(VirtualCameraTest, TheViewsEndStopsTheCameraAndReleasesItsDevices) {
  Open();
  const std::vector<int> handles = view->devices();
  ASSERT_FALSE(handles.empty());
  view.reset();
  for (int h : handles) EXPECT_EQ(vxGetDevIndex(h), -1);
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u);
  // Events after the end reach nobody.
  vx::testing::UnplugVirtualCamera();
  vx::testing::PlugVirtualCamera();
  Spin(100);
}

}  // namespace
