// What the video recording dialog chooses is what the tool bar records: the
// dialog edits the settings on the main window, the capture tool bar starts
// and stops the camera panel's recording of the virtual camera, and ffprobe
// reads the file.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <filesystem>

#include "settings/tests/DialogFixture.h"
#include "MediaProbe.h"
#include "capture/CDlg_ScanOperator.h"
#include "capture/CDlg_StartVideo.h"
#include "capture/CaptureBoxes.h"
#include "vx/VxTesting.h"
#include "testsupport/Waiting.h"
#include "win/messagebox.h"

namespace {

namespace fs = std::filesystem;

void Pump(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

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

// The dialog with its save dialog answered by the test.
class ChoosingDialog : public CDlg_StartVideo {
 public:
  ChoosingDialog(QWidget* parent, AppSettings* settings, const VideoCameraInfo* camera, std::u16string chosen)
      : CDlg_StartVideo(parent, settings, camera), chosen_(std::move(chosen)) {}
  using CDlg_StartVideo::OnInitDialog;

 protected:
  std::optional<std::u16string> ChooseSavePath(const std::u16string&, const std::u16string&) override {
    return chosen_;
  }

 private:
  std::u16string chosen_;
};

class RecordingSettings : public DialogTest {
 protected:
  RecordingSettings() {
    win::MakeDirectories(dir_ / "frames");
    // A page with detail, so that the compression has something to keep.
    QImage page(1280, 960, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x)
        page.setPixel(x, y, qRgb((x * 7 + y * 3) & 255, (x ^ y) & 255, ((x / 5) * (y / 7)) & 255));
    page.save(QString::fromStdString(dir_ / "frames/1.png"));
    vx::testing::SetVirtualCamera(dir_ / "frames", 100000, 30);
    capture::SetCaptureBoxHook([this](const capture::CaptureBox& b) {
      boxes.push_back(b);
      return IDCANCEL;  // the success box's "open the file?"
    });
  }
  ~RecordingSettings() override { capture::SetCaptureBoxHook(nullptr); }

  void Start() {
    FakeMainWindow& main = StartMain();
    main.previewMode = false;
    main.camera.setGeometry(0, 0, 640, 480);
    toolbar.SetHost(&main);
    toolbar.Create(&main.window);
    toolbar.setGeometry(0, 620, 640, 60);
    main.window.show();
    main.camera.show();
    ASSERT_TRUE(WaitUntil([&] { return main.camera.FramesShown() >= 2; }));
    ASSERT_TRUE(main.camera.HasRecorder());
  }

  // Opens the dialog on the main window, lets `choose` work its controls
  // and closes it with the close button.
  void Choose(const std::u16string& browsed, const std::function<void(ChoosingDialog&)>& choose) {
    ChoosingDialog dlg(&main_->window, &data_.Settings(), &main_->camera, browsed);
    dlg.OnInitDialog();
    choose(dlg);
    dlg.OnClose();
  }
  static void Select(QComboBox& combo, const QString& text) {
    combo.setCurrentIndex(combo.findText(text));
    emit combo.activated(combo.currentIndex());
  }

  // Records for at least `ms` from the tool bar; the recorded file.
  // `ran` gets the seconds from the start to the end of the stop.
  std::string Record(int ms, double* ran = nullptr) {
    QElapsedTimer clock;
    clock.start();
    toolbar.OnBnClickedRecordStart();
    EXPECT_TRUE(main_->camera.IsRecording());
    Pump(ms);
    toolbar.OnBnClickedRecordStop();
    if (ran != nullptr) *ran = clock.elapsed() / 1000.0;
    EXPECT_FALSE(main_->camera.IsRecording());
    return main_->camera.RecordingPath();
  }

  std::string FrameRate(const std::string& file) {
    std::string rate = mediaprobe::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "stream=r_frame_rate", "-of", "csv=p=0", file});
    while (!rate.empty() && (rate.back() == '\n' || rate.back() == '\r')) rate.pop_back();
    return rate;
  }

  CDlg_ScanOperator toolbar;
  std::vector<capture::CaptureBox> boxes;
};

TEST_F(RecordingSettings, Mp4At720PAnd15FramesChosenInTheDialog) {
  Start();
  const std::u16string browsed = U(dir_ / "clip.avi");
  Choose(browsed, [](ChoosingDialog& d) {
    d.OnBrowse();
    Select(d.FormatList(), "MP4");  // the extension follows: clip.MP4
    Select(d.SizeList(), "720P");
    d.FrameRateSlider().setValue(15);
  });
  for (const char* stored : {"<Format>MP4</Format>", "<Size>720P</Size>", "<FrameRate>15</FrameRate>"})
    EXPECT_NE(ConfigXml().find(stored), std::string::npos) << stored;  // written at close

  double ran = 0;
  const std::string file = Record(2000, &ran);
  EXPECT_EQ(file, dir_ / "clip.MP4");
  const mediaprobe::Media m = mediaprobe::Probe(file);
  ASSERT_TRUE(m.ok) << file;
  EXPECT_NE(m.format.find("mp4"), std::string::npos) << m.format;
  ASSERT_NE(m.video(), nullptr);
  EXPECT_EQ(m.video()->codec, "h264");
  EXPECT_EQ(m.video()->width, 1280);
  EXPECT_EQ(m.video()->height, 720);
  EXPECT_EQ(FrameRate(file), "15/1");
  // As long as it ran (a loaded machine may take longer than planned).
  EXPECT_GE(m.duration, 1.4);
  EXPECT_LE(m.duration, ran + 0.2);
  EXPECT_EQ(boxes.size(), 1u);  // the success box
}

TEST_F(RecordingSettings, EveryFormatOpensAndHigherCompressionMakesASmallerFile) {
  Start();
  for (const char* format : {"WMV", "FLV", "AVI"}) {
    SCOPED_TRACE(format);
    Choose(U(dir_ / "take.mp4"), [&](ChoosingDialog& d) {
      d.OnBrowse();
      Select(d.FormatList(), format);
      Select(d.SizeList(), "480P");
      d.FrameRateSlider().setValue(10);
    });
    const std::string file = Record(800);
    EXPECT_EQ(fs::path(file).extension().string(), std::string(".") + format);
    const mediaprobe::Media m = mediaprobe::Probe(file);
    ASSERT_TRUE(m.ok) << file;
    ASSERT_NE(m.video(), nullptr);
    EXPECT_EQ(m.video()->width, 720);
    EXPECT_GT(m.video()->frames, 0);
  }

  std::map<int, uintmax_t> sizes;
  for (int position : {4, 0}) {
    Choose(U(dir_ / ("ratio" + std::to_string(position) + ".avi")), [&](ChoosingDialog& d) {
      d.OnBrowse();
      Select(d.FormatList(), "MP4");
      Select(d.SizeList(), "720P");
      d.FrameRateSlider().setValue(15);
      d.CompressionSlider().setValue(position);
    });
    sizes[position] = fs::file_size(Record(1500));
  }
  EXPECT_LT(sizes[0], sizes[4]);
}

// A new account has no Documents folder: the default path's folder is made
// before the file; where it cannot be, the box says which path and why.
TEST_F(RecordingSettings, AFreshAccountRecordsIntoTheDocumentsFolderTheStartMakes) {
  const std::string documents = dir_ / "Documents";
  ASSERT_FALSE(fs::exists(documents));
  Start();
  const std::string file = Record(1200);
  EXPECT_EQ(file.rfind(documents + "/", 0), 0u) << file;
  const mediaprobe::Media m = mediaprobe::Probe(file);
  ASSERT_TRUE(m.ok) << file;
  EXPECT_NE(m.video(), nullptr);
  EXPECT_EQ(boxes.size(), 1u);  // the success box
}

TEST_F(RecordingSettings, AFolderThatCannotBeMadeFailsTheStartNamingPathAndReason) {
  testsupport::WriteFile(dir_ / "Documents", "a file where the folder should be");
  Start();
  toolbar.OnBnClickedRecordStart();
  EXPECT_FALSE(main_->camera.IsRecording());
  ASSERT_EQ(boxes.size(), 1u);
  const std::string message = U8(boxes[0].message);
  EXPECT_NE(message.find(U8(data_.Settings().SavePath)), std::string::npos) << message;
  EXPECT_NE(message.find(dir_ / "Documents: Not a directory"), std::string::npos) << message;
}

}  // namespace
