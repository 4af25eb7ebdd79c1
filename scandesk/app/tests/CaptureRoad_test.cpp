// The capture road through the program on the virtual camera: pages and
// spreads photographed askew come out at the frame's own scale, and a card
// recognised from the tool bar is written in the type the save dialog
// offers. The program folder links the built one (skins, language files,
// recognition data), with Config.xml and the books in the test's own.
#include <QElapsedTimer>
#include <QFileDialog>
#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "testsupport/CardRenderer.h"
#include "SpreadFixtures.h"
#include "app/ScanDeskDlg.h"
#include "book/CDlg_CreateBookNode.h"
#include "config/CAppData.h"
#include "config/PagePaths.h"
#include "dialogbase/tests/FrameFixture.h"
#include "pageview/passes/ImageFile.h"
#include "settings/CDlg_OcrSetting.h"
#include "testsupport/HangGuard.h"
#include "testsupport/TempDir.h"
#include "testsupport/ThreadWarnings.h"
#include "vx/VxTesting.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a flatten on a loaded machine; only a hang reaches it.
constexpr int kPatienceMs = 60000;

bool WaitUntil(const std::function<bool()>& done, int ms = kPatienceMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class CaptureRoadTest : public FrameTest {
 protected:
  CaptureRoadTest() : home_("HOME", dir_ / "home") { LinkProgramFolder(VELLOX_PROGRAM_DIR); }
  // Later tests see the camera as it plays by default.
  ~CaptureRoadTest() override {
    vx::testing::SetVirtualCamera(std::string(VELLOX_PROGRAM_DIR) + "/resource/democamera", 4000, 30);
  }
  void TearDown() override { SetUiTextSource(nullptr); }

  // The settings of the next start, written as the options would.
  void Settings(const std::function<void(AppSettings&)>& change) {
    CAppData data;
    data.Open(Bin("Config.xml"));
    change(data.Settings());
    ASSERT_TRUE(data.Settings().Save());
  }

  // The main window in the capture view of its book, the virtual camera
  // showing `frame`, its preview running.
  std::unique_ptr<CScanDeskDlg> StartCapturing(const cv::Mat& frame, const std::string& name) {
    const std::string folder = dir_ / ("camera-" + name);
    fs::create_directories(folder);
    cv::imwrite(folder + "/frame.png", frame);
    vx::testing::SetVirtualCamera(folder, 600000, 15);
    auto d = std::make_unique<CScanDeskDlg>();
    SetUiTextSource(&d->AppData());
    d->OnInitDialog();
    d->show();
    d->m_bFirstUse = 0;
    d->m_dlgFileList.SetDeskewAnimationEnabled(false);
    const BookNode* selected = d->m_dlgTree.GetSelectedNode();
    if (!selected || selected->type != kBookNodeBook)
      WhenModal<CDlg_CreateBookNode>([](CDlg_CreateBookNode* w) { w->OnCreate(); });
    EXPECT_TRUE(d->EnsureBookSelected());
    EXPECT_TRUE(WaitUntil([&] { return d->m_dlgCamera.HasDevice(); })) << "no camera arrived";
    d->OnScan();
    EXPECT_TRUE(WaitUntil([&] { return d->m_dlgCamera.FramesShown() >= 3; })) << "no preview";
    return d;
  }

  // Captures one picture and waits until its page is filed and processed.
  static PageRecord* Capture(CScanDeskDlg& d) {
    BookNode* book = d.m_dlgTree.GetSelectedNode();
    const int before = book->pages.GetSize();
    d.m_dlgScanOperator.OnBnClickedCapture();
    EXPECT_TRUE(WaitUntil([&] { return book->pages.GetSize() > before && d.m_dlgPreview.RunningFlattens() == 0; }))
        << "the capture was not filed";
    QApplication::processEvents();
    return book->pages.GetSize() > before ? book->pages.GetAt(book->pages.GetSize() - 1) : nullptr;
  }

  static std::string PageFile(CScanDeskDlg& d, const PageRecord* page, bool source, bool left) {
    const std::u16string folder = CAppData::GetNodeFolderPath(d.m_dlgTree.GetSelectedNode(), d.AppData().GetOutputDir());
    return win::Utf16ToUtf8(pagepaths::PageImagePath(folder, page, source, left));
  }

  testsupport::ScopedEnv home_;
  testsupport::HangGuard hang_{std::chrono::seconds(300)};
};

// One page and one spread, each photographed level and askew: every page
// of a kind has one size within 3 %, stamped with the settings' resolution.
TEST_F(CaptureRoadTest, PagesKeepTheFramesScaleWhateverTheirTilt) {
  testsupport::ThreadWarnings warnings;
  struct Kind {
    const char* name;
    int processType;
    std::vector<double> tilts;
  } const kinds[] = {{"single", 1, {-10, 0, 10}}, {"spread", 0, {-6, 9}}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Settings([&](AppSettings& s) {
      s.ImageProcessType = kind.processType == 1 ? u"1" : u"0";
      s.DPIX = s.DPIY = u"300";
    });
    std::vector<cv::Size> sizes;
    for (double tilt : kind.tilts) {
      SCOPED_TRACE(tilt);
      spreadfix::Spec spec;
      spec.frame = {2592, 1944};
      spec.spread = kind.processType == 0;
      spec.tilt = tilt;
      const std::string name = std::string(kind.name) + std::to_string(int(tilt));
      auto d = StartCapturing(spreadfix::Render(spec).image, name);
      PageRecord* page = Capture(*d);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(pageview::LoadImageFile(PageFile(*d, page, true, false)).image.size(), cv::Size(2592, 1944));
      for (bool left : {true, false}) {
        if (!left && kind.processType == 1) continue;
        const std::string half = PageFile(*d, page, false, left);
        const pageview::LoadedImage image = pageview::LoadImageFile(half);
        ASSERT_FALSE(image.image.empty()) << half;
        EXPECT_DOUBLE_EQ(image.resolution.x, 300) << half;
        sizes.push_back(image.image.size());
      }
      d->StopDeviceMonitors();
    }
    // At the frame's scale: about the page as it lies on the desk.
    spreadfix::Spec spec;
    for (const cv::Size& s : sizes) {
      EXPECT_NEAR(s.width, spec.page.width, 0.08 * spec.page.width);
      EXPECT_NEAR(s.height, spec.page.height, 0.08 * spec.page.height);
    }
    const auto [w0, w1] = std::minmax_element(sizes.begin(), sizes.end(),
                                              [](cv::Size a, cv::Size b) { return a.width < b.width; });
    const auto [h0, h1] = std::minmax_element(sizes.begin(), sizes.end(),
                                              [](cv::Size a, cv::Size b) { return a.height < b.height; });
    EXPECT_LE(w1->width, 1.03 * w0->width);
    EXPECT_LE(h1->height, 1.03 * h0->height);
  }
  EXPECT_EQ(warnings.Warnings(), std::vector<std::string>{});
}

// A card captured and recognised from the tool bar: the save dialog offers
// only the spreadsheet, the name is typed without an extension (and then
// with a wrong one): the file is a workbook named .xls.
TEST_F(CaptureRoadTest, CardRecognitionWritesTheSpreadsheetTheSaveDialogOffers) {
  Settings([](AppSettings& s) {
    s.ImageProcessType = u"2";
    s.DeskewCrop = u"1";
    s.TQProcessMode = u"2";
  });
  cardtest::CardScene scene;
  scene.imageWidth = 2592;
  scene.imageHeight = 1944;
  scene.cardShare = 0.5;
  cv::Mat card;
  cv::cvtColor(cardtest::RenderCard(scene), card, cv::COLOR_GRAY2BGR);
  auto d = StartCapturing(card, "card");
  PageRecord* page = Capture(*d);
  ASSERT_NE(page, nullptr);
  d->OnBack();  // to the page view, where the tool bar recognises
  d->m_dlgFileList.ShowPage(page);
  ASSERT_TRUE(d->HasCurrentPageFile());
  const std::string out = dir_ / "out";
  fs::create_directories(out);
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"card1", "card1.xls"}, {"card2.rtf", "card2.xls"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    WhenModal<CDlg_OcrSetting>([](CDlg_OcrSetting* s) {
      s->SendMessage(WM_COMMAND, 1003, 0);  // simplified Chinese
      s->SendMessage(WM_COMMAND, 1026, 0);  // business card
      s->ConfirmButton().click();
    });
    const char* typed = c.typed;
    WhenModal<QFileDialog>([&out, typed](QFileDialog* f) {
      f->setDirectory(QString::fromStdString(out));
      SelectInChooser(f, {typed});
      QMetaObject::invokeMethod(f, "accept", Qt::QueuedConnection);
    });
    BoxAnswerer openIt({false});
    d->OnOcr();
    const std::string written = out + "/" + c.written;
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(written); }, 5000));
    // A workbook in its compound file, not an RTF table.
    EXPECT_EQ(testsupport::ReadFile(written).substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  }
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"card1.xls", "card2.xls"}));
  d->StopDeviceMonitors();
}

}  // namespace
