#include "capture/CDlg_StartVideo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "dialogbase/MainUiTexts.h"
#include "config/AppSettings.h"
#include "config/UiTextTable.h"
#include "testsupport/TempDir.h"
#include "win/paths.h"
#include "win/messagebox.h"
#include "win/strings.h"

namespace {


// The frame rate of 30 becomes the slider's maximum in the tests; having a camera at all is what
// fills the size list.
class Camera : public VideoCameraInfo {
 public:
  int GetActiveDevice() const override { return 1; }
  int GetFrameRate() const override { return 30; }
};

// A dialog whose save dialog answers from the test.
class TestDialog : public CDlg_StartVideo {
 public:
  using CDlg_StartVideo::CDlg_StartVideo;
  using CDlg_StartVideo::OnInitDialog;
  // Left empty it acts as a cancelled save dialog; set it to act as a chosen path.
  std::optional<std::u16string> answer;
  std::u16string askedFormat, askedName;

 protected:
  // Records what the dialog proposed, so that a test can check the format and the suggested name.
  std::optional<std::u16string> ChooseSavePath(const std::u16string& format, const std::u16string& name) override {
    askedFormat = format;
    askedName = name;
    return answer;
  }
};

class StartVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "Config.xml";
    // Written from a separate default object, so settings_ gets its values by way of the file.
    testsupport::WriteFile(path_, win::Utf16ToUtf8(AppSettings().BuildDefaultDocument()));
    ASSERT_TRUE(settings_.Load(path_));
  }
  // Runs OnInitDialog directly, which fills the controls without entering a modal loop.
  std::unique_ptr<TestDialog> Open(const VideoCameraInfo* camera = nullptr) {
    auto d = std::make_unique<TestDialog>(nullptr, &settings_, camera);
    d->OnInitDialog();
    return d;
  }
  // Reads the file into a new object, so values held only in settings_ cannot satisfy a check.
  AppSettings Reloaded() const {
    AppSettings s;
    EXPECT_TRUE(s.Load(path_));
    return s;
  }
  testsupport::TempDir dir_;
  std::string path_;
  AppSettings settings_;
};

TEST_F(StartVideoTest, StoredValuesSelectTheEntries) {
  // Lower-case texts, to show that the stored letter case does not matter for the selection.
  settings_.Format = u"mp4";
  settings_.Size = u"720p";
  settings_.FrameRate = u"12";
  settings_.CompressionRatio = u"1";
  Camera camera;
  auto d = Open(&camera);
  EXPECT_EQ(d->FormatList().currentText(), "MP4");
  EXPECT_EQ(d->SizeList().count(), 4);
  EXPECT_EQ(d->SizeList().currentText(), "720P");
  EXPECT_EQ(d->FrameRateSlider().maximum(), 30);
  EXPECT_EQ(d->FrameRateSlider().value(), 12);
  EXPECT_EQ(d->FrameRateText(), u"12");
  EXPECT_EQ(d->CompressionSlider().value(), 1);
  // the description of position 4 until the trackbar moves
  EXPECT_EQ(d->CompressionText(), MainUiTexts()[UiTextId::Setting_CompressRatioDesc_low]);
  d->CompressionSlider().setValue(0);
  EXPECT_EQ(d->CompressionText(), MainUiTexts()[UiTextId::Setting_CompressRatioDesc_high]);
  EXPECT_EQ(settings_.CompressionRatio, u"0");
  d->FrameRateSlider().setValue(15);
  EXPECT_EQ(settings_.FrameRate, u"15");
  EXPECT_EQ(d->FrameRateText(), u"15");
  // nothing was changed by loading
  EXPECT_EQ(settings_.Format, u"mp4");
}

TEST_F(StartVideoTest, UnknownValuesAndNoCamera) {
  settings_.Format = u"xyz";
  settings_.Size = u"4k";
  auto d = Open();
  EXPECT_EQ(d->FormatList().currentText(), "AVI");
  EXPECT_EQ(settings_.Format, u"xyz");  // kept until another format is chosen
  EXPECT_EQ(d->SizeList().count(), 0);
  Camera camera;
  auto withCamera = Open(&camera);
  EXPECT_EQ(withCamera->SizeList().currentText(), "1080P");
}

TEST_F(StartVideoTest, FormatChangesTheFileNamesExtension) {
  settings_.SavePath = u"/home/op/my.videos/clip.avi";
  auto d = Open();
  // Changing the index from code does not emit activated, so the handler is called by hand.
  d->FormatList().setCurrentIndex(2);
  d->OnFormatChanged();
  EXPECT_EQ(settings_.Format, u"WMV");
  EXPECT_EQ(settings_.SavePath, u"/home/op/my.videos/clip.WMV");
  EXPECT_EQ(d->PathEdit().text(), "/home/op/my.videos/clip.WMV");

  // The open dialog keeps its old text, so a second one is opened to start from the new path.
  settings_.SavePath = u"/home/op/my.videos/clip";
  auto plain = Open();
  plain->FormatList().setCurrentIndex(1);
  plain->OnFormatChanged();
  EXPECT_EQ(settings_.Format, u"MP4");
  EXPECT_EQ(settings_.SavePath, u"/home/op/my.videos/clip");
}

TEST_F(StartVideoTest, BrowseProposesATimeNameAndACancelChangesNothing) {
  settings_.SavePath = u"/v/old.avi";
  auto d = Open();
  d->FormatList().setCurrentIndex(3);
  // No answer is set yet, so this first browse is a cancel.
  d->OnBrowse();
  EXPECT_EQ(d->askedFormat, u"FLV");
  EXPECT_EQ(d->askedName.size(), 15u);  // YYYYMMDD_HHMMSS
  EXPECT_EQ(d->askedName[8], u'_');
  EXPECT_EQ(settings_.SavePath, u"/v/old.avi");
  d->answer = u"/v/new.FLV";
  d->OnBrowse();
  EXPECT_EQ(settings_.SavePath, u"/v/new.FLV");
  EXPECT_EQ(d->PathEdit().text(), "/v/new.FLV");
}

TEST_F(StartVideoTest, CloseWritesConfigEnterAndEscKeepItOpen) {
  // Pass 0 closes by command 1004, pass 1 by closing the widget; both must end with IDOK and a
  // written file.
  for (int way = 0; way < 2; ++way) {
    auto d = std::make_unique<TestDialog>(nullptr, &settings_, nullptr);
    int result = -1;
    // DoModal blocks until the dialog ends, so the steps are queued to run inside its event loop.
    QTimer::singleShot(0, d.get(), [&, way] {
      for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(d.get(), &press);
      }
      // Handles pending events first, so that a close queued by either key would show in the next
      // check.
      QApplication::processEvents();
      EXPECT_TRUE(d->isVisible());
      // Each pass uses its own path, so the file cannot pass on what the other one wrote.
      settings_.SavePath = way == 0 ? u"/v/by-button.mp4" : u"/v/by-close.mp4";
      if (way == 0)
        d->SendMessage(WM_COMMAND, 1004);
      else
        d->close();
    });
    result = d->DoModal();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Reloaded().SavePath, way == 0 ? u"/v/by-button.mp4" : u"/v/by-close.mp4");
  }
}

}  // namespace
