// The video recording dialog opened from the options dialog's recording
// button over the virtual camera: the camera panel's device gives the size
// list and the frame-rate range.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "settings/tests/DialogFixture.h"
#include "capture/CDlg_StartVideo.h"
#include "settings/CDlg_Option.h"
#include "testsupport/Waiting.h"
#include "vx/VxTesting.h"

namespace {

// Keeps the event loop running while it waits, since a plain sleep would block the events that may
// make the condition true. Gives false once the limit has passed.
bool WaitUntil(const std::function<bool()>& pred, int ms = testsupport::kHangLimitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!pred()) {
    if (timer.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

class StartVideoFromOptions : public DialogTest {};

TEST_F(StartVideoFromOptions, RecordingButtonOpensTheDialogOnTheCameraPanel) {
  win::MakeDirectories(dir_ / "frames");
  QImage page(1280, 960, QImage::Format_RGB32);
  page.fill(0xFF404040);
  page.save(QString::fromStdString(dir_ / "frames/1.png"));
  // The last argument, 25, is the frame rate expected back as the slider's maximum.
  vx::testing::SetVirtualCamera(dir_ / "frames", 100000, 25);
  // Set before the dialog opens, since it takes its selection from the settings; "480p" must
  // select "480P".
  data_.Settings().Size = u"480p";
  data_.Settings().FrameRate = u"20";
  FakeMainWindow& main = StartMain();
  main.previewMode = false;
  // The size list depends on the camera, so the dialog may only be opened once the panel has its
  // device.
  ASSERT_TRUE(WaitUntil([&] { return main.camera.HasDevice(); }));

  CDlg_Option options(main, &main.window);
  options.Create();
  options.show();
  QApplication::processEvents();

  // Copies of the control values, because the dialog is closed by the time the checks run.
  struct Seen {
    bool opened = false;
    QWidget* parent = nullptr;
    QStringList sizes;
    QString size;
    int maxFrameRate = -1, frameRate = -1;
  } seen;
  // The click below blocks while the dialog is modal; this timer still fires in its loop and reads
  // the dialog from there.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dlg = dynamic_cast<CDlg_StartVideo*>(QApplication::activeModalWidget());
    // Skips ticks before the dialog is up and ticks after it has been read.
    if (!dlg || seen.opened) return;
    seen.opened = true;
    seen.parent = dlg->parentWidget();
    for (int i = 0; i < dlg->SizeList().count(); ++i) seen.sizes << dlg->SizeList().itemText(i);
    seen.size = dlg->SizeList().currentText();
    seen.maxFrameRate = dlg->FrameRateSlider().maximum();
    seen.frameRate = dlg->FrameRateSlider().value();
    // Ends the modal loop, without which the click would not return.
    dlg->OnClose();
  });
  poll.start();
  options.RecordButton().click();  // returns once the dialog has closed
  poll.stop();

  ASSERT_TRUE(seen.opened);
  EXPECT_EQ(seen.parent, &options);
  EXPECT_EQ(seen.sizes, (QStringList{"1080P", "720P", "600P", "480P"}));
  EXPECT_EQ(seen.size, "480P");
  EXPECT_EQ(seen.maxFrameRate, 25);
  EXPECT_EQ(seen.frameRate, 20);
  options.close();
}

}  // namespace
