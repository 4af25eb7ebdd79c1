// Photos: numbering, turning, the watermark and the failure paths.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScreen>
#include <QTimer>
#include <unistd.h>

#include "tests/BoothFixture.h"
#include "tests/ScriptedCamera.h"
#include "view/QVideoView.h"
#include "watermark/WatermarkRules.h"

namespace {

// Drives photo taking through a QVideoView fed by a ScriptedCamera, then checks the files on disk,
// the stored image_index, the recorded boxes and the camera's count of live images. Start() builds
// the view, lets its start-up timer run, plugs in camera 0 and delivers a frame unless told not
// to. Tests that change how the camera behaves or what is stored do so before the click that takes
// the photo.
class CaptureTest : public BoothTest {
 protected:
  void Start(bool deliver = true) {
    view = std::make_unique<QVideoView>();
    view->resize(1000, 570);
    Spin();
    camera.Plug(0);
    Spin();
    if (deliver) camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  }
  QString Photo(int n) const { return QString::fromStdString(lumicast::PhotoPath(Documents().toStdString(), n)); }
  // Declared before view and so destroyed after it: the view still releases its devices through
  // the camera when it ends.
  ScriptedCamera camera;
  std::unique_ptr<QVideoView> view;
};

TEST_F(CaptureTest, FirstPhotoIs001InDocumentsAndTheBoxOffersToOpenIt) {
  Start();
  ASSERT_FALSE(QFileInfo::exists(Documents())) << "a new account has no Documents folder";
  view->capture_clicked();
  EXPECT_TRUE(QFile::exists(Photo(1)));
  EXPECT_EQ(settingsStore()->value("image_index").toInt(), 1);
  EXPECT_EQ(boxes, QStringList{"S51/S52\n" + Photo(1)});
  EXPECT_TRUE(camera.rotations.empty());
  EXPECT_EQ(camera.LiveImages(), 0);
  QImage saved(Photo(1));
  EXPECT_EQ(saved.size(), QSize(1600, 1200));
}

TEST_F(CaptureTest, NumbersGrowAndNeverOverwriteAnEarlierPhoto) {
  Start();
  // The index holds the last number used, so 998 makes the next two photos 999 and 1000, across
  // the change from three digits to four.
  settingsStore()->setValue("image_index", 998);
  view->capture_clicked();
  view->capture_clicked();
  EXPECT_TRUE(QFile::exists(Photo(999)));
  EXPECT_TRUE(QFile::exists(Photo(1000)));
  // An index set back to 0 skips the photos already there.
  settingsStore()->setValue("image_index", 0);
  {
    QFile keep(Photo(1));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep");
  }
  view->capture_clicked();
  QFile kept(Photo(1));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "keep");
  EXPECT_TRUE(QFile::exists(Photo(2)));
  // The number really used is stored, 2, not the 1 that was found taken.
  EXPECT_EQ(settingsStore()->value("image_index").toInt(), 2);
}

TEST_F(CaptureTest, AQuarterTurnClockwisePutsTheMarkedCornerTopRight) {
  Start();
  view->RotateRight_clicked();
  view->capture_clicked();
  // The turn goes to the camera as 270 degrees, which here means a quarter clockwise: width and
  // height swap to 1200 x 1600, and the red corner lands 10 pixels from the right edge, at x 1190.
  ASSERT_EQ(camera.rotations, std::vector<float>{270.0f});
  QImage saved(Photo(1));
  ASSERT_EQ(saved.size(), QSize(1200, 1600));
  EXPECT_GT(qRed(saved.pixel(1190, 10)), 200);
  EXPECT_LT(qGreen(saved.pixel(1190, 10)), 60);
  EXPECT_LT(qRed(saved.pixel(10, 10)), 160);
}

TEST_F(CaptureTest, ARed72PointWatermarkAtTheCentreLeavesRedPixelsThere) {
  QSettings* s = settingsStore();
  s->setValue("WaterMark", true);
  s->setValue("text", QString(4, QChar(0x2588)));  // full blocks
  // A stored number, not a point size: 12 gives the 72 points that the font height below is worked
  // out from.
  s->setValue("size", 12);
  // The colour is stored as its position in Qt's list of colour names.
  s->setValue("color", QColor::colorNames().indexOf("red"));
  s->setValue("angle", "0");
  Start();
  view->capture_clicked();
  // With no position stored the text starts at the middle of the frame: 1600 / 2 and 1200 / 2.
  EXPECT_EQ(camera.lastTextPoint, QPoint(800, 600));
  EXPECT_EQ(camera.lastFont.face, "微软雅黑");
  EXPECT_EQ(camera.lastFont.pixelHeight, lumicast::PointsToPixels(72, qApp->primaryScreen()->logicalDotsPerInchY()) - 1);
  QImage saved(Photo(1));
  ASSERT_FALSE(saved.isNull());
  // The text runs right and down from (800, 600), so this point, 20 across and 40 below, falls
  // inside the full blocks, while (700, 500) lies outside them.
  const QRgb inside = saved.pixel(820, 640);
  EXPECT_GT(qRed(inside), 200);
  EXPECT_LT(qGreen(inside), 60);
  EXPECT_LT(qBlue(inside), 60);
  EXPECT_EQ(qRed(saved.pixel(700, 500)), qGreen(saved.pixel(700, 500))) << "grey outside the text";
}

TEST_F(CaptureTest, FailuresReportReleaseTheImageAndKeepOrAdvanceTheNumber) {
  // Before the first frame: nothing to copy, the number stays.
  Start(false);
  view->capture_clicked();
  EXPECT_EQ(boxes, QStringList{"S48/S49"});
  EXPECT_FALSE(settingsStore()->contains("image_index"));

  camera.Deliver(0, ScriptedCamera::Pattern({1600, 1200}));
  boxes.clear();
  camera.failSave = true;
  view->capture_clicked();
  EXPECT_EQ(boxes, QStringList{"S53/S54\n" + Photo(1)});
  // A save that fails still uses up its number, so the next attempt below is for photo 2.
  EXPECT_EQ(settingsStore()->value("image_index").toInt(), 1);
  EXPECT_EQ(camera.LiveImages(), 0);

  // No font for the watermark: said, nothing saved, image released.
  camera.failSave = false;
  camera.failText = true;
  settingsStore()->setValue("WaterMark", true);
  boxes.clear();
  view->capture_clicked();
  // This box has no path, unlike the one for the failed save above.
  EXPECT_EQ(boxes, QStringList{"S53/S54"});
  EXPECT_FALSE(QFile::exists(Photo(2)));
  EXPECT_EQ(camera.LiveImages(), 0);
}

// Kiosko.ini edited by hand: values off their range are clamped as they
// are read, so the photo is taken and named as usual.
TEST_F(CaptureTest, OutOfRangeSettingsAreClampedAndThePhotoIsSaved) {
  QSettings* s = settingsStore();
  // Read as 0, so the first photo is still number 1.
  s->setValue("image_index", -5);
  s->setValue("WaterMark", true);
  s->setValue("size", 99);
  s->setValue("transparent", 999);
  s->setValue("poxX", 400);
  Start();
  view->capture_clicked();
  EXPECT_TRUE(QFile::exists(Photo(1))) << boxes.join("; ").toStdString();
  EXPECT_EQ(s->value("image_index").toInt(), 1);
  EXPECT_EQ(camera.lastFont.pixelHeight,
            lumicast::PointsToPixels(72, qApp->primaryScreen()->logicalDotsPerInchY()) - 1);
  // A poxX of 400 is cut to its upper end, the frame's full width of 1600; the height was not set
  // and stays at half, 600.
  EXPECT_EQ(camera.lastTextPoint, QPoint(1600, 600));
  EXPECT_EQ(boxes, QStringList{"S51/S52\n" + Photo(1)});
}

// A folder value that names no folder (empty, relative, a file) gives
// Documents, made when missing; a folder named in full is made and used.
TEST_F(CaptureTest, AnUnusablePhotoFolderValueGivesDocuments) {
  const QString file = QDir::tempPath() + "/lumicast-not-a-folder";
  // Makes an empty file; the temporary QFile closes it at the end of the statement.
  QFile(file).open(QIODevice::WriteOnly);
  const struct {
    QString value, folder;
  } cases[] = {{"", Documents()}, {"  ", Documents()}, {"photos", Documents()}, {file, Documents()},
               {Documents() + "/booth/photos", Documents() + "/booth/photos"}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    // Every case starts without the folder and without an index, so the photo must be number 1 in
    // a folder made by the click itself.
    QDir(Documents()).removeRecursively();
    settingsStore()->setValue("image_path", c.value);
    settingsStore()->remove("image_index");
    boxes.clear();
    view->capture_clicked();
    const QString photo = QString::fromStdString(lumicast::PhotoPath(c.folder.toStdString(), 1));
    EXPECT_TRUE(QFile::exists(photo)) << boxes.join("; ").toStdString();
    EXPECT_EQ(boxes, QStringList{"S51/S52\n" + photo});
  }
  QFile::remove(file);
}

// A Documents folder the account may not write into: the box names the
// photo's path and the system's reason.
TEST_F(CaptureTest, AReadOnlyDocumentsFolderGivesABoxWithPathAndReason) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // The folder has to exist before its permissions can be taken away.
  ASSERT_TRUE(QDir().mkpath(Documents()));
  QFile::setPermissions(Documents(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  Start();
  view->capture_clicked();
  // Writing is allowed again before the checks, because a failing ASSERT leaves the test at once
  // and the folder would stay read-only.
  QFile::setPermissions(Documents(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].startsWith("S53/S54\n" + Photo(1))) << boxes[0].toStdString();
  EXPECT_TRUE(boxes[0].contains(Documents() + ": Permission denied")) << boxes[0].toStdString();
}

TEST_F(CaptureTest, TheWatermarkDialogOpensBeforeTheFirstFrame) {
  Start(false);
  // Set before the click: if the dialog holds the call in its own event loop, the timer fires in
  // that loop after 50 ms and closes it.
  QTimer::singleShot(50, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QWaterMarkWidget") && w->isVisible()) w->close();
  });
  view->watermark_clicked();
  EXPECT_EQ(boxes, QStringList{"S81/S83"});
}

}  // namespace
