// Camera recording from the view (dialog, parameters, call order, file
// names, stops at removal and at the end), the screen-recording frame and
// the view's screen slots, and the recording indicator.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include "recording/DialogRunner.h"
#include "recording/DotWidget.h"
#include "recording/QScreenRecRect.h"
#include "recording/QVideoRecordCfg.h"
#include "recording/VideoRecordSettings.h"
#include "tests/BoothFixture.h"
#include "tests/ScriptedCamera.h"
#include "tests/StubRecorders.h"
#include "view/QVideoView.h"
#include "view/QViewBar.h"

namespace {

// Runs the view against a scripted camera and stub recorders that log their calls as text, so a
// test can compare order and arguments. The dialog hook calls onDialog first and then presses OK
// if acceptDialog is set.
class RecordingTest : public BoothTest {
 protected:
  void SetUp() override {
    BoothTest::SetUp();
    // The settings dialog is accepted as it stands unless a test says.
    lumicast::SetDialogRunner([this](QDialog& d) {
      auto* cfg = qobject_cast<QVideoRecordCfg*>(&d);
      // Choices made here are in the combos before ok_clicked stores them.
      if (cfg != nullptr && onDialog) onDialog(*cfg);
      // Without the OK the result stays Rejected, the QDialog default, which is how a test
      // cancels.
      if (cfg != nullptr && acceptDialog) cfg->ok_clicked();
      return d.result();
    });
  }
  void TearDown() override {
    lumicast::SetDialogRunner({});
    // The choosers are shared by all dialogs and the tests set lambdas that capture locals by
    // reference. Left in place they would point into a finished test.
    QVideoRecordCfg::folderChooser() = {};
    QScreenRecRect::fileChooser() = {};
    BoothTest::TearDown();
  }

  std::unique_ptr<QVideoView> OpenWithCamera(QSize size = {1600, 1200}) {
    auto view = std::make_unique<QVideoView>();
    view->resize(1000, 570);
    Spin();
    // The camera arrives after the view exists, so the view learns of it as an arrival. The spin
    // after it lets the view handle that before a test presses record.
    camera.Plug(1, {{size}, 2, 1});
    Spin();
    return view;
  }
  // The button clicked on or off, as the tool bar does.
  static void Toggle(QVideoView& view, bool on) {
    view.viewBar()->video_recording->setChecked(on);
    view.video_recording_clicked(on);
  }
  // The view clears the button itself when a start fails or the camera goes, so this tells whether
  // a recording is running.
  static bool ButtonOn(QVideoView& view) { return view.viewBar()->video_recording->isChecked(); }

  ScriptedCamera camera;
  StubRecorders stub;
  bool acceptDialog = true;
  std::function<void(QVideoRecordCfg&)> onDialog;
};

TEST_F(RecordingTest, DialogDefaultsNoMicrophoneAndAFolderKeptOnCancel) {
  {
    // Nothing is stored yet, so these are the built-in defaults. The case table further down
    // expects the sizes at 0.8, 0.5, 0.4 and 0.2 of the frame: 1600 gives 800 at index 1 and 320
    // at index 3.
    QVideoRecordCfg dialog(1600, 1200);
    EXPECT_EQ(dialog.pathEdit()->text(), Documents());
    EXPECT_EQ(dialog.formatCombo()->currentText(), "mp4");
    EXPECT_EQ(dialog.sizeCombo()->count(), 4);
    EXPECT_EQ(dialog.sizeCombo()->currentText(), "800*600");
    EXPECT_EQ(dialog.sizeCombo()->itemText(3), "320*240");
    EXPECT_EQ(dialog.rateCombo()->currentText(), "30");
    EXPECT_EQ(dialog.compressCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog.micCombo()->currentText(), "Mic One");
  }
  {
    // No frame yet: no sizes; no microphone: OK stores neither, so that
    // no -1 reaches a later recording.
    stub.microphones.clear();
    QVideoRecordCfg dialog(0, 0);
    EXPECT_EQ(dialog.sizeCombo()->count(), 0);
    EXPECT_EQ(dialog.micCombo()->count(), 0);
    dialog.ok_clicked();
    // The first dialog had a microphone and sizes but was closed without OK, so this also shows
    // that building a dialog does not store these two keys.
    EXPECT_FALSE(settingsStore()->contains("video_mic"));
    EXPECT_FALSE(settingsStore()->contains("video_Size"));
    // The OK still stores what does have a choice; format 1 is mp4.
    EXPECT_EQ(settingsStore()->value("video_format").toInt(), 1);
  }
  {
    const QString chosen = Documents() + "/clips";
    QVideoRecordCfg::folderChooser() = [&](QWidget*, const QString& start) {
      EXPECT_EQ(start, Documents());
      return chosen;
    };
    QVideoRecordCfg dialog(1600, 1200);
    dialog.change_clicked();
    EXPECT_EQ(dialog.pathEdit()->text(), chosen);
    dialog.cancel_clicked();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The folder is stored by the change itself, so rejecting the dialog does not take it back.
    EXPECT_EQ(settingsStore()->value("video_path").toString(), chosen);
  }
}

// Compares the complete call lists of one start and one stop, so an extra call fails as much as a
// missing or misplaced one. The stub gives out 7 as the recorder's handle.
TEST_F(RecordingTest, StartWithDefaultsThenStopCallsTheRecorderInOrder) {
  auto view = OpenWithCamera();
  const int device = view->currentDevice();
  Toggle(*view, true);
  ASSERT_TRUE(ButtonOn(*view));
  EXPECT_TRUE(view->recordingIndicator()->isVisibleTo(view.get()));
  // The recorder is emptied before the camera is added, and the file is prepared before the start.
  // The numbers after the device are left, top, width and height.
  EXPECT_EQ(stub.calls, (QStringList{"init", "create", "removeAll 7", QString("add 7 %1 0 0 800 600 255 255").arg(device),
                                     "preCap 7", "start 7"}));

  // The record as the recorder reads it.
  const auto& rec = stub.videoRecord;
  // The path comes first and the numbers follow from offset 260, four bytes apiece.
  ASSERT_EQ(rec.size(), 288u);
  const QString path = QString::fromStdString(StubRecorders::PathOf(rec));
  EXPECT_EQ(QFileInfo(path).absolutePath(), Documents());
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.mp4$").match(QFileInfo(path).fileName()).hasMatch())
      << path.toStdString();
  // The last byte before the numbers has to stay zero, so a path can be at most 259 bytes long.
  EXPECT_EQ(rec[259], 0);
  EXPECT_EQ(StubRecorders::Int32At(rec, 260), 0);    // the first microphone
  EXPECT_EQ(StubRecorders::Int32At(rec, 264), 30);   // frames per second
  // The recorder gets twice the index of the compression list: index 1 gives 2, index 2 gives 4.
  EXPECT_EQ(StubRecorders::Int32At(rec, 268), 2);    // the default compression
  EXPECT_EQ(StubRecorders::Int32At(rec, 272), 800);
  EXPECT_EQ(StubRecorders::Int32At(rec, 276), 600);
  EXPECT_EQ(StubRecorders::Int32At(rec, 280), 1);

  // Cleared so that the next comparison sees the calls of the stop alone.
  stub.calls.clear();
  Toggle(*view, false);
  // The camera control is read and set while the recorder still runs, and the stop comes last. The
  // recorder is not destroyed here; that waits for the next start or the end of the view.
  EXPECT_EQ(stub.calls, (QStringList{QString("getControl %1 7 5").arg(device),
                                     QString("setControl %1 7 99 1").arg(device), "stop 7"}));
  EXPECT_EQ(stub.focusAutomatic, 1);
  EXPECT_FALSE(view->recordingIndicator()->isVisibleTo(view.get()));
  EXPECT_EQ(boxes, QStringList{"S41/S42" + Documents()});
}

// Kiosko.ini edited by hand: choices outside their lists show and record as
// their defaults and are written back sound; an empty folder is Documents.
TEST_F(RecordingTest, HandEditedChoicesAndAnEmptyFolderRecordAsTheirDefaults) {
  QSettings* s = settingsStore();
  const std::pair<const char*, QVariant> stored[] = {{"video_format", 9}, {"video_Size", -3}, {"video_Rate", 42},
                                                     {"video_Compress", 17}, {"video_path", ""}};
  // A folder and four choices that their lists do not offer: -3 lies before the first index, for
  // example.
  for (const auto& [key, value] : stored) s->setValue(key, value);
  {
    // Building the dialog is enough to write the sound values back, as no OK is pressed before the
    // store is read again.
    QVideoRecordCfg dialog(1600, 1200);
    EXPECT_EQ(dialog.formatCombo()->currentText(), "mp4");
    EXPECT_EQ(dialog.sizeCombo()->currentText(), "800*600");
    EXPECT_EQ(dialog.rateCombo()->currentText(), "30");
    EXPECT_EQ(dialog.compressCombo()->currentIndex(), 1);
    EXPECT_EQ(dialog.pathEdit()->text(), Documents());
  }
  // These are list positions, not the values shown: video_Rate 3 is the entry "30".
  const std::pair<const char*, int> sound[] = {{"video_format", 1}, {"video_Size", 1}, {"video_Rate", 3}, {"video_Compress", 1}};
  for (const auto& [key, value] : sound) EXPECT_EQ(s->value(key).toInt(), value) << key;
  // Recording without the dialog's OK reads the same, into Documents (made).
  for (const auto& [key, value] : stored) s->setValue(key, value);
  acceptDialog = false;
  // This runner accepts the dialog without ok_clicked, so the OK handler does not store the
  // combos.
  lumicast::SetDialogRunner([](QDialog& d) {
    d.accept();
    return d.result();
  });
  auto view = OpenWithCamera();
  Toggle(*view, true);
  ASSERT_TRUE(ButtonOn(*view)) << boxes.join("; ").toStdString();
  const QString path = QString::fromStdString(StubRecorders::PathOf(stub.videoRecord));
  EXPECT_EQ(QFileInfo(path).absolutePath(), Documents());
  EXPECT_EQ(QFileInfo(path).suffix(), "mp4");
  EXPECT_EQ(StubRecorders::Int32At(stub.videoRecord, 264), 30);
  EXPECT_EQ(StubRecorders::Int32At(stub.videoRecord, 268), 2);
  EXPECT_EQ(StubRecorders::Int32At(stub.videoRecord, 272), 800);
  Toggle(*view, false);
}

TEST_F(RecordingTest, SizeTurnAndCompressionReachTheRecorder) {
  struct Case {
    const char* name;
    QSize frame;
    // The first two are positions in the dialog's lists. A turn to the left is made of three turns
    // to the right, 3 x 90 = 270 degrees.
    int sizeIndex, compress, turnsRight;
    // The area stays as chosen even for a quarter turn, 800 600 and not 600 800; the angle goes to
    // the recorder in a call of its own.
    QString add;
    QString rotate;  // empty: no call
    int quality;
  } cases[] = {
      {"720p at index 0", {1280, 720}, 0, 0, 0, "0 0 1024 576", "", 0},
      {"quarter turn right", {1600, 1200}, 1, 2, 1, "0 0 800 600", "90", 4},
      {"half turn", {1600, 1200}, 3, 1, 2, "0 0 320 240", "180", 2},
      {"quarter turn left", {1600, 1200}, 2, 1, 3, "0 0 640 480", "270", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stub.calls.clear();
    // What the OK of the case before stored must not become the starting point of this one.
    settingsStore()->clear();
    auto view = OpenWithCamera(c.frame);
    for (int i = 0; i < c.turnsRight; ++i) view->RotateRight_clicked();
    // Captures the case by reference and is replaced in each round before the button is pressed.
    onDialog = [&](QVideoRecordCfg& d) {
      d.sizeCombo()->setCurrentIndex(c.sizeIndex);
      d.compressCombo()->setCurrentIndex(c.compress);
    };
    Toggle(*view, true);
    ASSERT_TRUE(ButtonOn(*view));
    const QString device = QString::number(view->currentDevice());
    // Looks for the one call rather than the full list, because the order is checked by the test
    // of the defaults.
    EXPECT_TRUE(stub.calls.contains(QString("add 7 %1 %2 255 255").arg(device, c.add)));
    const QStringList rotations = stub.calls.filter("rotate");
    // Comparing the filtered list also fails on a second rotate call, or on one for a picture that
    // is not turned.
    EXPECT_EQ(rotations, c.rotate.isEmpty() ? QStringList{} : QStringList{"rotate 7 " + device + " " + c.rotate});
    EXPECT_EQ(StubRecorders::Int32At(stub.videoRecord, 268), c.quality);
    Toggle(*view, false);
    // The next round plugs camera 1 in again with another frame size, so it has to be gone first.
    camera.Unplug(1);
    Spin();
  }
}

TEST_F(RecordingTest, FailuresShowTheirBoxAndLeaveTheButtonOff) {
  struct Case {
    const char* name;
    // Run after the reset and after the view is open, since the reset would undo a result set
    // earlier.
    std::function<void()> arrange;
    QString box;
    // False where the start gives up before a file is prepared. That includes the long path: a
    // slash, 240 letters, another slash and a 23-character name make 265, past the 259 that fit,
    // whatever Documents adds.
    bool reachesPreCap;
    QString reason = {};  // a line the box ends with
  } cases[] = {
      {"recording unavailable", [&] { stub.initResult = -1; }, "S32/S33", false},
      {"no recorder", [&] { stub.createResult = 0; }, "S34/S35", false},
      {"dialog cancelled", [&] { acceptDialog = false; }, "", false},
      // The file and the settings the recorder refused.
      {"file not prepared", [&] { stub.preCapResult = -1; }, "S37/S38\n" + Documents() + "/", true,
       "\nThe recorder could not make a mp4 file of 800 × 600 pixels at 30 frames a second."},
      {"start refused", [&] { stub.startResult = -1; }, "S39/S40", true},
      {"path too long", [&] { settingsStore()->setValue("video_path", Documents() + "/" + QString(240, 'x')); },
       "S37/S38", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the stub's results back, or the failure of the case before would hide the one under
    // test.
    stub.Reset();
    acceptDialog = true;
    boxes.clear();
    settingsStore()->clear();
    auto view = OpenWithCamera();
    c.arrange();
    Toggle(*view, true);
    EXPECT_FALSE(ButtonOn(*view));
    EXPECT_FALSE(view->recordingIndicator()->isVisibleTo(view.get()));
    // A box about the file names it after its text.
    ASSERT_EQ(boxes.size(), c.box.isEmpty() ? 0 : 1);
    if (!c.box.isEmpty()) {
      EXPECT_TRUE(boxes[0].startsWith(c.box)) << boxes[0].toStdString();
      EXPECT_TRUE(boxes[0].endsWith(c.reason)) << boxes[0].toStdString();
    }
    EXPECT_EQ(stub.calls.contains("preCap 7"), c.reachesPreCap);
    camera.Unplug(1);
    Spin();
  }
  // Without a camera nothing is called.
  stub.Reset();
  // The camera was unplugged at the end of the last round, so this view opens with none.
  auto view = std::make_unique<QVideoView>();
  Spin();
  Toggle(*view, true);
  EXPECT_FALSE(ButtonOn(*view));
  EXPECT_TRUE(stub.calls.isEmpty());
}

TEST_F(RecordingTest, TwoStartsInOneSecondNameTwoFilesAndTheOldRecorderGoes) {
  const QDateTime at(QDate(2021, 3, 3), QTime(14, 5, 9));
  // The folder has to exist, or the files below could not be created and no name would count as
  // taken.
  QDir().mkpath(Documents());
  const QString first = lumicast::VideoFileName(Documents(), 1, at);
  EXPECT_EQ(first, Documents() + "/2021-03-03-14-05-09.mp4");
  // Opening for writing creates the empty file, and the temporary closes it at the end of the
  // statement. Its presence is what moves the next name on to "-2".
  QFile(first).open(QIODevice::WriteOnly);
  EXPECT_EQ(lumicast::VideoFileName(Documents(), 1, at), Documents() + "/2021-03-03-14-05-09-2.mp4");
  QFile(Documents() + "/2021-03-03-14-05-09-2.mp4").open(QIODevice::WriteOnly);
  EXPECT_EQ(lumicast::VideoFileName(Documents(), 1, at), Documents() + "/2021-03-03-14-05-09-3.mp4");
  // The name is free or taken with its suffix: the mp4 files of the same second do not push the
  // wmv to "-2".
  EXPECT_EQ(lumicast::VideoFileName(Documents(), 3, at), Documents() + "/2021-03-03-14-05-09.wmv");
  // Format 4 is past the last one and gives an empty name.
  EXPECT_EQ(lumicast::VideoFileName(Documents(), 4, at), "");

  auto view = OpenWithCamera();
  Toggle(*view, true);
  const std::string a = StubRecorders::PathOf(stub.videoRecord);
  Toggle(*view, false);
  stub.calls.clear();
  Toggle(*view, true);
  const std::string b = StubRecorders::PathOf(stub.videoRecord);
  EXPECT_NE(a, b);
  // The recorder of the first clip outlives its stop and is destroyed here, after the init and
  // before the new one is created.
  EXPECT_EQ(stub.calls.mid(0, 3), (QStringList{"init", "destroy 7", "create"}));
}

TEST_F(RecordingTest, RemovalAndTheEndStopARunningRecording) {
  {
    auto view = OpenWithCamera();
    Toggle(*view, true);
    // With the start's calls gone, the stop found below can come from the removal alone.
    stub.calls.clear();
    camera.Unplug(1);
    Spin();
    EXPECT_TRUE(stub.calls.contains("stop 7"));
    EXPECT_FALSE(ButtonOn(*view));
    EXPECT_FALSE(view->recordingIndicator()->isVisibleTo(view.get()));
    EXPECT_EQ(boxes, QStringList{"S41/S42" + Documents()});
  }
  boxes.clear();
  stub.calls.clear();
  {
    // The view goes out of scope while it records. Its destructor has to stop the recorder, and
    // does so without a box, unlike the removal above.
    auto view = OpenWithCamera();
    Toggle(*view, true);
    stub.calls.clear();
  }
  EXPECT_TRUE(stub.calls.contains("stop 7"));
  EXPECT_TRUE(boxes.isEmpty());
  // A failed stop says so and keeps the indicator.
  auto view = OpenWithCamera();
  Toggle(*view, true);
  boxes.clear();
  stub.stopResult = -1;
  Toggle(*view, false);
  EXPECT_EQ(boxes, QStringList{"S44/S45"});
  EXPECT_TRUE(view->recordingIndicator()->isVisibleTo(view.get()));
  // The view still shows a running recording when the test ends, so a stop made by its destructor
  // succeeds again.
  stub.stopResult = 0;
}

// ---- the screen-recording frame ----

class ScreenFrameTest : public RecordingTest {
 protected:
  // Delivers the event directly to the widget, without the window system. The global position is
  // worked out anew for each event, so it follows a frame that moves under the same local point.
  static void Send(QWidget& w, QEvent::Type type, QPoint p) {
    QMouseEvent e(type, p, w.mapToGlobal(p), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
  }
};

TEST_F(ScreenFrameTest, TheLeftGripStopsAtWidth107AndTheRightEdgeStays) {
  QScreenRecRect frame;
  frame.show();
  // QRect::right() is left + width - 1, so it stays equal only if the left edge moves by as much
  // as the width shrinks.
  const int right = frame.geometry().right();
  const QPoint grip = frame.leftGrip().center();
  Send(frame, QEvent::MouseButtonPress, grip);
  // The frame follows the mouse, so each step is one pixel from the press.
  for (int i = 0; i < 800; ++i) Send(frame, QEvent::MouseMove, grip + QPoint(1, 0));
  Send(frame, QEvent::MouseButtonRelease, grip);
  // The 800 moves of one pixel would use up the whole width of 800; the frame refuses to go below
  // 107.
  EXPECT_EQ(frame.width(), 107);
  EXPECT_EQ(frame.geometry().right(), right);
  // This constructor takes two corners that both belong to the area: x 78 to 106 and y 570 to 596,
  // which is 29 x 27. Column 106 is the last one of a frame 107 wide, so the area moved along with
  // the right edge.
  EXPECT_EQ(frame.closeArea(), QRect(QPoint(107 - 29, 600 - 30), QPoint(106, 596)));
}

TEST_F(ScreenFrameTest, OnePresetButtonShowsPressed) {
  QScreenRecRect frame;
  // One place for full screen and one for each of the three areas, so a second pressed button
  // would show: "--2-" is area two alone, the state of a new frame.
  auto pressed = [&] {
    QString s;
    s += frame.fullScreenButton()->isChecked() ? "F" : "-";
    for (int n = 1; n <= 3; ++n) s += frame.areaButton(n)->isChecked() ? QString::number(n) : "-";
    return s;
  };
  EXPECT_EQ(pressed(), "--2-");
  frame.SetFullScreen();
  EXPECT_EQ(pressed(), "F---");
  EXPECT_EQ(frame.pos(), QPoint(0, 0));
  frame.SetOneArelScreen();
  EXPECT_EQ(pressed(), "-1--");
  EXPECT_EQ(frame.size(), QSize(1024, 768));
  frame.SetThreeArelScreen();
  EXPECT_EQ(pressed(), "---3");
}

TEST_F(ScreenFrameTest, StartFillsTheRecordHidesTheFrameAndSignalsOnce) {
  QScreenRecRect frame;
  frame.show();
  // These four numbers come back in the record, at offsets 268 to 280.
  frame.setGeometry(100, 50, 640, 480);
  QSignalSpy started(&frame, &QScreenRecRect::start_ScreenRec);
  // The name comes back without a suffix, so the ".wmv" expected below has to be taken from the
  // chosen filter.
  QScreenRecRect::fileChooser() = [&](QWidget*, QString* filter) {
    *filter = "(*.wmv)";
    return Documents() + "/screen";
  };
  frame.StartScreenRecord();
  EXPECT_EQ(started.count(), 1);
  EXPECT_FALSE(frame.isVisible());
  EXPECT_TRUE(frame.recording());
  EXPECT_EQ(stub.grabCalls, (QStringList{"init", "create", "audioDevNum", "preCap 5", "start 5"}));
  const auto& rec = stub.screenRecord;
  // 260 bytes for the path and eight numbers of four bytes: 260 + 32 = 292.
  ASSERT_EQ(rec.size(), 292u);
  EXPECT_EQ(StubRecorders::PathOf(rec), (Documents() + "/screen.wmv").toStdString());
  const int expected[] = {-1, 20, 100, 50, 640, 480, 3, 0};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(StubRecorders::Int32At(rec, 260 + 4 * i), expected[i]) << i;

  EXPECT_TRUE(frame.stop());
  EXPECT_FALSE(frame.recording());
}

TEST_F(ScreenFrameTest, AFailedStartSaysSoAndTheFrameStays) {
  struct Case {
    const char* name;
    int preCap, start;
    // The last case is 265 characters after the folder, too long for the path field. It fails
    // although both results of the stub are good, and its box need not name the file.
    QString file;
    std::string reason;  // the recorder's
  } cases[] = {
      {"prepare fails", -1, 0, "/a.mp4", "cannot open the file: No space left on device"},
      {"start fails", 0, -1, "/a.MP4", "the recording was not prepared"},
      {"fails without a reason", -1, 0, "/a.mp4", ""},
      {"path too long", 0, 0, "/" + QString(260, 'y') + ".mp4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    stub.grabPreCapResult = c.preCap;
    stub.grabStartResult = c.start;
    stub.grabError = c.reason;
    QScreenRecRect frame;
    frame.show();
    QSignalSpy started(&frame, &QScreenRecRect::start_ScreenRec);
    QScreenRecRect::fileChooser() = [&](QWidget*, QString*) { return Documents() + c.file; };
    frame.StartScreenRecord();
    // The signal tells the view that recording has begun, so a failed start must not send it.
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(frame.isVisible());
    ASSERT_EQ(boxes.size(), 1);
    // The box names the file and the recorder's reason.
    if (c.preCap != 0 || c.start != 0) {
      EXPECT_TRUE(boxes[0].contains(Documents() + c.file)) << boxes[0].toStdString();
    }
    EXPECT_TRUE(boxes[0].contains(QString::fromStdString(c.reason))) << boxes[0].toStdString();
  }
  stub.grabError.clear();
  // Cancelled: nothing at all.
  boxes.clear();
  stub.grabCalls.clear();
  QScreenRecRect frame;
  // A null name is what the chooser gives when the user cancels.
  QScreenRecRect::fileChooser() = [](QWidget*, QString*) { return QString(); };
  frame.StartScreenRecord();
  EXPECT_TRUE(boxes.isEmpty());
  // The recorder is created before the file is asked for, so a cancel leaves these two calls and
  // no preCap.
  EXPECT_EQ(stub.grabCalls, (QStringList{"init", "create"}));
}

TEST_F(ScreenFrameTest, ViewSlotsDriveTheFrameAndReportTheStop) {
  auto view = std::make_unique<QVideoView>();
  Spin();
  QViewBar* bar = view->viewBar();
  struct Case {
    const char* name;
    int stopResult;
    QString box;
  } cases[] = {{"saved", 0, "S46/S47\n" + Documents() + "/s.mp4"},
               {"stop failed", -1, "S46/The screen recording could not be saved."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    stub.grabCalls.clear();
    stub.grabStopResult = c.stopResult;
    bar->screen_recording->setChecked(true);
    view->screen_recording_clicked(true);
    QScreenRecRect* frame = view->screenRecordingFrame();
    ASSERT_NE(frame, nullptr);
    // The tool bar is off while the frame is being placed and comes on again with the start,
    // because the stop is pressed there.
    EXPECT_FALSE(bar->isEnabled());
    // Set late on purpose of order: the frame asks for a file in StartScreenRecord, not when it
    // opens.
    QScreenRecRect::fileChooser() = [&](QWidget*, QString*) { return Documents() + "/s.mp4"; };
    frame->StartScreenRecord();
    EXPECT_TRUE(bar->isEnabled());
    bar->screen_recording->setChecked(false);
    view->screen_recording_clicked(false);
    // Events are run before the checks that the view has dropped the frame and that its recorder
    // is destroyed.
    Spin();
    EXPECT_EQ(view->screenRecordingFrame(), nullptr);
    EXPECT_EQ(boxes, QStringList{c.box});
    EXPECT_TRUE(stub.grabCalls.contains("destroy 5")) << "the closed frame is deleted";
  }
  // A press in the close area cancels: the tool bar comes back.
  view->screen_recording_clicked(true);
  QScreenRecRect* frame = view->screenRecordingFrame();
  frame->show();
  // The first pixel that belongs to the area, in the frame's own coordinates.
  const QPoint corner = frame->closeArea().topLeft();
  Send(*frame, QEvent::MouseButtonPress, corner);
  Spin();
  EXPECT_TRUE(bar->isEnabled());
  EXPECT_FALSE(bar->screen_recording->isChecked());
  EXPECT_EQ(view->screenRecordingFrame(), nullptr);
  // A frame recording at the end is stopped and destroyed.
  view->screen_recording_clicked(true);
  // The chooser set in the loop is still in place and names the file here too.
  view->screenRecordingFrame()->StartScreenRecord();
  stub.grabCalls.clear();
  // The stub's stop still fails from the last case, so this also shows that the frame destroys its
  // recorder after a failed stop.
  view.reset();
  EXPECT_EQ(stub.grabCalls, (QStringList{"stop 5", "destroy 5"}));
}

// ---- the indicator ----

TEST(DotWidgetTest, TimeTextAndTheDotInEvenSeconds) {
  struct Case {
    // Parts of a second are cut off, not rounded: 3726999 is 01:02:06. Hours run past a day and
    // past two digits, as 360000 seconds are 100 hours.
    qint64 ms;
    const char* text;
    // Second 3725 is odd and has no dot; 3726 is even and has one.
    bool dot;
  } cases[] = {
      {0, "00:00:00", true},
      {3725000, "01:02:05", false},
      {3726999, "01:02:06", true},
      {360000000, "100:00:00", true},
      {86400000 + 1000, "24:00:01", false},
  };
  QWidget parent;
  parent.resize(1000, 500);
  DotWidget dot(&parent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DotWidget::elapsedText(c.ms), c.text);
    // The time comes from the case, so nothing waits for a real clock. The lambda refers to an
    // entry of the table, which outlives the widget, so the later show can still read it.
    dot.setClock([&] { return c.ms; });
    // grab paints the widget into a picture even though it has not been shown yet.
    const QImage shot = dot.grab().toImage();
    EXPECT_EQ(shot.pixelColor(14, 14) == QColor(Qt::red), c.dot);
  }
  parent.show();
  dot.show();
  // Flush with the parent's right edge: 1000 - 150 = 850.
  EXPECT_EQ(dot.pos(), QPoint(850, 10));
  EXPECT_EQ(dot.size(), QSize(150, 30));
}

}  // namespace
