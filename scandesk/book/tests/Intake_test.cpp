// The capture intake on the fake main window: captures rendered as camera
// frames (pages and cards on a desk, or a spread) go through the four
// handlers into Book A; files and Config.xml are checked on disk.
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <regex>
#include <thread>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "DeskFixtures.h"
#include "SpreadFixtures.h"
#include "book/tests/PreviewFixture.h"
#include "capture/CDlg_Camera.h"
#include "capture/CDlg_CameraForSecScreen.h"
#include "controls/QtRect.h"
#include "controls/core/Geometry.h"
#include "book/PageFiles.h"
#include "book/PageJpegWriter.h"
#include "testsupport/DurableSteps.h"

namespace {

QImage ToCapture(const cv::Mat& bgr, int dpi = 300) {
  QImage image(bgr.cols, bgr.rows, QImage::Format_BGR888);
  for (int y = 0; y < bgr.rows; ++y) std::memcpy(image.scanLine(y), bgr.ptr(y), static_cast<size_t>(bgr.cols) * 3);
  image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  return image;
}

// A page tilted on the desk.
cv::Mat TiltedPage(float degrees = 5) {
  cv::Mat frame = deskfix::Desk({1600, 1200});
  deskfix::DrawSheet(frame, {{800, 600}, {700, 900}, degrees});
  return frame;
}

// A 16 MP frame with a page at a small tilt.
cv::Mat BigTiltedPage() {
  cv::Mat frame = deskfix::Desk({4608, 3456});
  deskfix::DrawSheet(frame, {{2300, 1730}, {2300, 3100}, -1.5f});
  return frame;
}

// Three cards side by side.
cv::Mat ThreeCards() {
  cv::Mat frame = deskfix::Desk({1800, 1000});
  for (int i = 0; i < 3; ++i) deskfix::DrawSheet(frame, {{300.0f + 600 * i, 500}, {420, 270}, 3.0f * (i - 1)});
  return frame;
}

std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How far the page's left tile, as last painted on the screen, is from its
// thumbnail file fitted into the tile: the mean difference per channel.
double TileDifferenceFromFile(FakeMainWindow& m, const PageRecord* page) {
  controls::FListBox& list = m.list.List();
  const controls::PageListModel& model = list.Model();
  const int index = list.FindItemIndex(page);
  const controls::VisibleRows v = model.Visible();
  if (index < v.first || index > v.last) return 255;
  const RECT items = model.ItemsRect();
  const int h = model.GetItemHeight();
  const RECT row{0, 0, controls::Width(items), h};
  const RECT content = model.Layout(row).content;
  const QImage thumb(QString::fromStdU16String(list.GetThumbnailPath(page, false, true)));
  if (thumb.isNull()) return 255;
  const RECT half{content.left, content.top, content.left + controls::Width(content) / 2, content.bottom};
  QRect fit = controls::ToQRect(controls::FitImageRect(half, thumb.width(), thumb.height(), false));
  fit.translate(items.left, items.top + (index - v.first) * h - model.Remainder());
  // The screen's picture, not a fresh paint: a tile nobody repainted shows what it showed.
  const QPoint at = list.mapTo(&m.window, fit.topLeft());
  const QImage shown = m.window.screen()->grabWindow(m.window.winId(), at.x(), at.y(), fit.width(), fit.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  const QImage want =
      thumb.scaled(fit.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
  if (shown.size() != want.size()) return 255;
  double sum = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb a = shown.pixel(x, y), b = want.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  return sum / (3.0 * want.width() * want.height());
}

}  // namespace

class IntakeTest : public PreviewTest {
 protected:
  IntakeTest() {
    MakeSkin("Flat/Loading.jpg", 800, 600, 0xFF2F9BEA);
    MakeSkin("Flat/Fail.jpg", 800, 600, 0xFFE04848);
  }
  // Book A in the capture view; the scan settings keep the picture with
  // deskew on unless a test says otherwise.
  FakeMainWindow& Start(int processType = 2, bool deskew = true, bool autoFlat = false) {
    MakeFixtureBooks();
    for (const char* name : {"p1", "p2"}) WriteImage(BookAPath(std::string("Source/") + name + ".jpg"), Picture(400, 300));
    FakeMainWindow& m = ShowBookA();
    m.uiMode = 1;
    m.previewMode = false;
    m.preview.SetFlattenDelayMs(0);
    m.list.SetDeskewAnimationEnabled(false);
    AppSettings& s = data_.Settings();
    s.ImageProcessType = processType == 2 ? u"2" : processType == 1 ? u"1" : u"0";
    s.DeskewCrop = deskew ? u"1" : u"0";
    s.MultiDeskewCrop = u"1";
    s.BlankPaperCheck = u"0";
    data_.SetAutoFlat(autoFlat ? 1 : 0);
    m.scanSettings.SetPageMode(processType);
    m.scanSettings.SetDeskewCrop(deskew);
    m.scanSettings.SetMultiDeskewCrop(false);
    return m;
  }

  // Back to a first run: no store, no books folder.
  void Restart() {
    main_.reset();
    SetUiTextSource(nullptr);
    data_.ClearBookTree();
    std::filesystem::remove_all(Books());
    win::MakeDirectories(Books());
  }

  // Lets flatten workers end and their ends reach the GUI thread.
  void Settle(FakeMainWindow& m) {
    QElapsedTimer t;
    t.start();
    while (m.preview.RunningFlattens() > 0 && t.elapsed() < testsupport::kHangLimitMs)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    Spin(50);
  }

  std::vector<std::string> PageNames() const {
    std::vector<std::string> names;
    for (const PageRecord* p : bookA_->pages) names.push_back(U8(p->baseName));
    return names;
  }
  std::vector<std::string> Source() const { return ListFiles(BookAPath("Source")); }
  std::vector<std::string> Processed() const { return ListFiles(BookAPath("Processed")); }
  std::vector<std::string> Thumbs() const { return ListFiles(BookAPath("Processed/KelvoThumbnail")); }

  // The page names Config.xml holds for Book A, read by a fresh store.
  std::vector<std::string> StoredPages() const {
    CAppData fresh;
    fresh.SetNoSave(true);
    fresh.Open(Bin("Config.xml"));
    std::vector<std::string> names;
    BookNode* root = fresh.GetRootNode();
    if (!root || root->children.IsEmpty()) return names;
    for (BookNode* book : root->children.GetAt(0)->children)
      if (book->name == u"Book A")
        for (const PageRecord* p : book->pages) names.push_back(U8(p->baseName));
    return names;
  }
};

TEST_F(IntakeTest, KeepPictureWithDeskewAndFlattenFilesOneStraightPage) {
  FakeMainWindow& m = Start(2, true, true);
  const QImage capture = ToCapture(TiltedPage());
  EXPECT_EQ(m.list.Custom_ScanAppend_ImgBack(capture), 0);
  Settle(m);
  ASSERT_EQ(bookA_->pages.GetSize(), 3);
  const PageRecord* page = bookA_->pages.GetAt(2);
  const std::string base = U8(page->baseName);
  EXPECT_EQ(base.size(), std::string("20240101_101010_123").size());
  EXPECT_EQ(page->ScanPaperType, 2);
  EXPECT_FALSE(page->PaperType);
  // The Source file is the cut page, not the frame, with the capture's resolution.
  const cv::Size size = SizeOf(BookAPath("Source/" + base + ".jpg"));
  EXPECT_NEAR(size.width, 700, 40);
  EXPECT_NEAR(size.height, 900, 40);
  EXPECT_NEAR(pageview::LoadImageFile(BookAPath("Source/" + base + ".jpg")).resolution.x, 300, 1);
  EXPECT_EQ(Source(), (std::vector<std::string>{base + ".jpg", base + "_left.jpg", "p1.jpg", "p2.jpg"}));
  EXPECT_EQ(Processed(), (std::vector<std::string>{base + "_left.jpg"}));
  EXPECT_EQ(Thumbs(), (std::vector<std::string>{base + "_left.jpg"}));
  // The list draws the thumbnail the intake wrote.
  EXPECT_TRUE(win::FileExists(U8(m.list.List().GetThumbnailPath(page, false, true))))
      << U8(m.list.List().GetThumbnailPath(page, false, true));
  EXPECT_EQ(StoredPages(), (std::vector<std::string>{"p1", "p2", base}));
  EXPECT_EQ(m.list.GetCurrentPage(), page);
  // The capture is ended and the camera button released.
  EXPECT_EQ(m.busyCalls, std::vector<bool>{false});
}

// The bytes every capture road leaves behind: each file in Book A's folder
// and Config.xml, the new pages' time names replaced by their place in the
// book and the test folder by a mark. The digests were taken from the intake
// that saved first and copied its files; a changed output byte shows here.
TEST_F(IntakeTest, EveryRoadLeavesTheSameBytes) {
  // The spread's desk noise comes from OpenCV's generator of this thread:
  // started afresh, so that the bytes do not depend on the tests run before.
  cv::theRNG() = cv::RNG();
  struct Case {
    const char* road;
    int processType;
    bool deskew, autoFlat, multi;
    cv::Mat frame;
    QImage::Format format;
    std::map<std::string, std::string> digests;  // file: first 16 hex digits of its SHA-256
  } cases[] = {
      {"keep, deskew, flatten", 2, true, true, false, TiltedPage(), QImage::Format_BGR888,
       {{"Config.xml", "cd0bdda220461fe4"},
        {"Processed/KelvoThumbnail/page3_left.jpg", "8dbda38611d635a9"},
        {"Processed/page3_left.jpg", "e2118a8f280a2962"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "e2118a8f280a2962"},
        {"Source/page3_left.jpg", "e2118a8f280a2962"}}},
      {"keep, deskew, a 32-bit capture", 2, true, false, false, TiltedPage(-3), QImage::Format_RGB32,
       {{"Config.xml", "4e2a85c383538d4c"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "50e70847e4a8d983"}}},
      {"keep, deskew, nothing found", 2, true, true, false, deskfix::Desk({1200, 900}), QImage::Format_RGB888,
       {{"Config.xml", "cd0bdda220461fe4"},
        {"Processed/KelvoThumbnail/page3_left.jpg", "79c701229d33a1a0"},
        {"Processed/page3_left.jpg", "277384fb4549c122"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "277384fb4549c122"},
        {"Source/page3_left.jpg", "277384fb4549c122"}}},
      {"keep as captured", 2, false, true, false, TiltedPage(2), QImage::Format_RGB888,
       {{"Config.xml", "ea22fb3681062d3b"},
        {"Processed/KelvoThumbnail/page3_left.jpg", "8d8e66f4e5636162"},
        {"Processed/page3_left.jpg", "10b184ac5c678bdb"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "10b184ac5c678bdb"},
        {"Source/page3_left.jpg", "10b184ac5c678bdb"}}},
      {"three cards", 2, false, false, true, ThreeCards(), QImage::Format_BGR888,
       {{"Config.xml", "2c5990af87d445f6"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "f0a2805d085df477"},
        {"Source/page4.jpg", "6ca29a4fa3ef14e1"},
        {"Source/page5.jpg", "14ca909d6265e8f6"}}},
      {"keep, deskew, a 16 MP frame", 2, true, false, false, BigTiltedPage(), QImage::Format_BGR888,
       {{"Config.xml", "4e2a85c383538d4c"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "60dd0e09999c9531"}}},
      {"double page, flatten", 0, true, true, false, spreadfix::Render({}).image, QImage::Format_BGR888,
       {{"Config.xml", "366ac5cf146f2cf2"},
        {"Processed/KelvoThumbnail/page3_left.jpg", "283853241cfc75f5"},
        {"Processed/KelvoThumbnail/page3_right.jpg", "f2a8ddc3c7bceef3"},
        {"Processed/page3_left.jpg", "566da09d4d3cb9a9"},
        {"Processed/page3_right.jpg", "7c576d347ca5e1b1"},
        {"Source/p1.jpg", "de2b4045e9674412"},
        {"Source/p2.jpg", "de2b4045e9674412"},
        {"Source/page3.jpg", "234d0c9e98bfd89d"},
        {"Source/page3_left.jpg", "566da09d4d3cb9a9"},
        {"Source/page3_right.jpg", "7c576d347ca5e1b1"}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.road);
    Restart();
    FakeMainWindow& m = Start(c.processType, c.deskew, c.autoFlat);
    m.scanSettings.SetMultiDeskewCrop(c.multi);
    BoxAnswerer boxes({});
    ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(c.frame).convertToFormat(c.format)), 0);
    Settle(m);
    for (const auto& b : boxes.seen()) ADD_FAILURE() << U8(b.message);
    ASSERT_GT(bookA_->pages.GetSize(), 2);
    std::vector<std::pair<std::string, std::string>> names{{dir_.path(), "<dir>"}};
    for (int i = 2; i < bookA_->pages.GetSize(); ++i)
      names.push_back({U8(bookA_->pages.GetAt(i)->baseName), "page" + std::to_string(i + 1)});
    auto named = [&names](std::string text) {
      for (const auto& [from, to] : names)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
          text.replace(at, from.size(), to);
      return text;
    };
    auto digest = [](const std::string& bytes) {
      return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
          .toHex()
          .left(16)
          .toStdString();
    };
    std::map<std::string, std::string> seen;
    for (const auto& e : std::filesystem::recursive_directory_iterator(BookAPath("")))
      if (e.is_regular_file())
        seen[named(std::filesystem::relative(e.path(), BookAPath("")).string())] = digest(Bytes(e.path().string()));
    // The default recording file is named after the store's first run.
    const std::regex firstRun("[0-9]{8}_[0-9]{6}\\.avi");
    seen["Config.xml"] = digest(std::regex_replace(named(ConfigXml()), firstRun, "<time>.avi"));
    EXPECT_EQ(seen, c.digests);
  }
}

// A crash at any moment of a capture leaves no page listed without its
// files: each file is flushed before it is renamed into place, and its
// folder is synced (once for the capture) before Config.xml, which lists the
// page, is renamed into place.
TEST_F(IntakeTest, EveryFileOfACaptureIsOnDiskBeforeConfigXmlListsIt) {
  using win::DurableStep;
  FakeMainWindow& m = Start(2, true, true);
  testsupport::DurableSteps durable;
  ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(TiltedPage())), 0);
  Settle(m);
  ASSERT_EQ(bookA_->pages.GetSize(), 3);
  const std::vector<testsupport::DurableSteps::Step> steps = durable.Take();
  auto at = [&steps](DurableStep step, const std::string& path, size_t from = 0) {
    for (size_t i = from; i < steps.size(); ++i)
      if (steps[i].first == step && steps[i].second == path) return i;
    return steps.size();
  };
  const size_t listed = at(DurableStep::kRenamed, Bin("Config.xml"));
  ASSERT_LT(listed, steps.size());
  const std::string base = U8(bookA_->pages.GetAt(2)->baseName);
  std::map<std::string, int> folders;
  for (const std::string& file : {"Source/" + base + ".jpg", "Source/" + base + "_left.jpg",
                                  "Processed/" + base + "_left.jpg", "Processed/KelvoThumbnail/" + base + "_left.jpg"}) {
    SCOPED_TRACE(file);
    const std::string path = BookAPath(file);
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string temp = folder + "/." + path.substr(path.rfind('/') + 1) + ".";
    const size_t renamed = at(DurableStep::kRenamed, path);
    ASSERT_LT(renamed, listed);
    size_t flushed = steps.size();
    for (size_t i = 0; i < renamed; ++i)
      if (steps[i].first == DurableStep::kFlushed && steps[i].second.rfind(temp, 0) == 0) flushed = i;
    EXPECT_LT(flushed, renamed);
    EXPECT_LT(at(DurableStep::kFolderSynced, folder, renamed), listed);
    folders[folder] = 0;
  }
  for (size_t i = 0; i < listed; ++i)
    if (steps[i].first == DurableStep::kFolderSynced && folders.count(steps[i].second)) ++folders[steps[i].second];
  for (const auto& [folder, syncs] : folders) EXPECT_EQ(syncs, 1) << folder;
}

// The page writer gives the bytes of OpenCV's JPEG writer with the density
// stamped afterwards, at every quality (low ones clamp the tables), for odd
// sizes, written in one piece or row by row, with and without a density.
TEST(PageJpegWriter, WritesTheBytesOfTheEncoderAndStamp) {
  testsupport::TempDir dir;
  cv::Mat picture(173, 251, CV_8UC3);
  cv::randu(picture, 0, 256);
  cv::GaussianBlur(picture, picture, {5, 5}, 1.5);
  const std::string path = dir / "page.jpg";
  for (const int quality : {1, 10, 24, 50, 90, 100})
    for (const auto& [dpiX, dpiY] : {std::pair{300, 300}, std::pair{0, 0}, std::pair{72, 96000}}) {
      SCOPED_TRACE(testing::Message() << quality << " " << dpiX << " " << dpiY);
      std::vector<uchar> encoded;
      ASSERT_TRUE(cv::imencode(".jpg", picture, encoded, {cv::IMWRITE_JPEG_QUALITY, quality}));
      std::string want(encoded.begin(), encoded.end());
      if (dpiX > 0 && dpiY > 0) {
        ASSERT_TRUE(pagefiles::StampJpegDensity(&want, dpiX, dpiY));
      }
      ASSERT_TRUE(pagefiles::WritePageJpeg(picture, path, quality, dpiX, dpiY));
      EXPECT_EQ(testsupport::ReadFile(path), want);
      pagefiles::PageJpegWriter rows(path, picture.cols, picture.rows, quality, dpiX, dpiY);
      for (int y = 0; y < picture.rows; y += 37)
        ASSERT_TRUE(rows.Write(picture.rowRange(y, std::min(picture.rows, y + 37))));
      ASSERT_TRUE(rows.Commit());
      EXPECT_EQ(testsupport::ReadFile(path), want);
    }
  // Too few rows, or rows of another width, leave the file as it was.
  const std::string before = testsupport::ReadFile(path);
  {
    pagefiles::PageJpegWriter shortOne(path, picture.cols, picture.rows, 90, 300, 300);
    ASSERT_TRUE(shortOne.Write(picture.rowRange(0, 10)));
    EXPECT_FALSE(shortOne.Commit());
    pagefiles::PageJpegWriter wrongWidth(path, picture.cols + 1, picture.rows, 90, 300, 300);
    EXPECT_FALSE(wrongWidth.Write(picture));
    EXPECT_FALSE(wrongWidth.Commit());
  }
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

// Bands converted to planes (in any order, by any thread) encode to the
// bytes of the same rows given to the encoder, whether the encoder takes
// the planes or their blocks made here: noise reaches every rounding of the
// conversion, the halving, the DCT and the quantisation, odd sizes every
// padding (a row or a column of one sample, a short last band of one row or
// of an odd count, half a macroblock across, an odd count of blocks across
// or down, which the encoder fills out with blocks of its own), and quality
// 100 keeps every sample's change.
TEST(PageJpegWriter, PlanesEncodeToTheBytesOfTheirRows) {
  testsupport::TempDir dir;
  const std::string path = dir / "page.jpg";
  cv::Mat desk = TiltedPage();
  struct Case {
    cv::Size size;
    bool blurred;
    int quality;
  };
  const Case cases[] = {
      {{1, 1}, false, 100},    {{1, 17}, false, 100},   {{17, 1}, false, 100},   {{2, 2}, false, 100},
      {{15, 15}, false, 100},  {{16, 16}, false, 100},  {{17, 33}, false, 100},  {{33, 17}, false, 100},
      {{24, 40}, false, 100},  {{31, 47}, false, 100},  {{251, 173}, true, 90},  {{251, 173}, false, 100},
      {{640, 481}, false, 50}, {{1600, 1200}, false, 100}, {{1599, 1199}, false, 90}, {{1021, 767}, false, 100},
      {{1, 1}, false, 90},     {{1, 1}, false, 50},     {{17, 9}, false, 100},   {{17, 9}, false, 90},
      {{17, 9}, false, 50},    {{640, 481}, false, 100}, {{640, 481}, true, 90}, {{1599, 1199}, false, 100},
      {{1599, 1199}, false, 50},
  };
  const auto kPlanes = pagefiles::PageJpegWriter::Input::kPlanes, kBlocks = pagefiles::PageJpegWriter::Input::kBlocks;
  auto same = [](const std::string& got, const std::string& want) {
    if (got == want) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "sizes " << got.size() << " and " << want.size() << ", first difference at "
           << std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin();
  };
  cv::RNG rng(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " q" << c.quality);
    cv::Mat picture;
    if (c.size.width >= 1000) {
      picture = desk(cv::Rect({0, 0}, c.size)).clone();  // the desk fixture's page
    } else {
      picture.create(c.size, CV_8UC3);
      rng.fill(picture, cv::RNG::UNIFORM, 0, 256);
      if (c.blurred) cv::GaussianBlur(picture, picture, {5, 5}, 1.5);
    }
    ASSERT_TRUE(pagefiles::WritePageJpeg(picture, path, c.quality, 300, 300));
    const std::string want = testsupport::ReadFile(path);
    pagefiles::JpegPlanes planes(picture.cols, picture.rows);
    for (int b = planes.Bands() - 1; b >= 0; --b) {
      const int first = b * pagefiles::JpegPlanes::kBandRows;
      planes.Convert(b, picture.rowRange(first, std::min(picture.rows, first + pagefiles::JpegPlanes::kBandRows)));
    }
    pagefiles::PageJpegWriter writer(path, picture.cols, picture.rows, c.quality, 300, 300, kPlanes);
    for (int b = 0; b < planes.Bands(); ++b) ASSERT_TRUE(writer.WriteBand(planes, b));
    ASSERT_TRUE(writer.Commit());
    EXPECT_TRUE(same(testsupport::ReadFile(path), want)) << "planes";
    // Blocks made from the last band up, and blocks the encoder asks for
    // as it comes to them: every other band, in order.
    pagefiles::PageJpegWriter blocks(path, picture.cols, picture.rows, c.quality, 300, 300, kBlocks);
    for (int b = planes.Bands() - 1; b >= 0; b -= 2) ASSERT_TRUE(blocks.MakeBlocks(planes, b));
    std::vector<int> asked, unmade;
    for (int b = planes.Bands() % 2 == 0 ? 0 : 1; b < planes.Bands(); b += 2) unmade.push_back(b);
    ASSERT_TRUE(blocks.Commit([&](int b) {
      asked.push_back(b);
      return blocks.MakeBlocks(planes, b);
    }));
    EXPECT_EQ(asked, unmade);
    EXPECT_TRUE(same(testsupport::ReadFile(path), want)) << "blocks";
  }
  // Blocks made by four threads at once while the encoder codes the ones
  // made already, waiting for the rest.
  {
    const cv::Mat picture = desk(cv::Rect(0, 0, 1599, 1199)).clone();
    ASSERT_TRUE(pagefiles::WritePageJpeg(picture, path, 90, 300, 300));
    const std::string want = testsupport::ReadFile(path);
    pagefiles::JpegPlanes planes(picture.cols, picture.rows);
    pagefiles::PageJpegWriter blocks(path, picture.cols, picture.rows, 90, 300, 300, kBlocks);
    std::vector<std::atomic<int>> made(static_cast<size_t>(planes.Bands()));
    std::atomic<int> next{0};
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int b; (b = next.fetch_add(1)) < planes.Bands();) {
          const int first = b * pagefiles::JpegPlanes::kBandRows;
          planes.Convert(b, picture.rowRange(first, std::min(picture.rows, first + pagefiles::JpegPlanes::kBandRows)));
          made[static_cast<size_t>(b)] = blocks.MakeBlocks(planes, b) ? 1 : 2;
          made[static_cast<size_t>(b)].notify_all();
        }
      });
    ASSERT_TRUE(blocks.Commit([&](int b) {
      made[static_cast<size_t>(b)].wait(0);
      return made[static_cast<size_t>(b)] == 1;
    }));
    EXPECT_TRUE(same(testsupport::ReadFile(path), want)) << "blocks made on four threads";
  }
  // Bands out of order, too few of them, rows to a planes writer, bands
  // whose blocks are not all made (or are made twice, or from other planes),
  // or blocks the encoder is refused leave the file as it was.
  const std::string before = testsupport::ReadFile(path);
  cv::Mat picture(40, 24, CV_8UC3, cv::Scalar(10, 200, 90));
  pagefiles::JpegPlanes planes(picture.cols, picture.rows);
  for (int b = 0; b < planes.Bands(); ++b) planes.Convert(b, picture.rowRange(b * 16, std::min(40, b * 16 + 16)));
  pagefiles::PageJpegWriter skips(path, picture.cols, picture.rows, 90, 300, 300, kPlanes);
  EXPECT_FALSE(skips.WriteBand(planes, 1));
  EXPECT_FALSE(skips.Commit());
  pagefiles::PageJpegWriter stops(path, picture.cols, picture.rows, 90, 300, 300, kPlanes);
  ASSERT_TRUE(stops.WriteBand(planes, 0));
  ASSERT_TRUE(stops.WriteBand(planes, 1));
  EXPECT_FALSE(stops.Commit());
  pagefiles::PageJpegWriter rows(path, picture.cols, picture.rows, 90, 300, 300, kPlanes);
  EXPECT_FALSE(rows.Write(picture));
  EXPECT_FALSE(rows.Commit());
  pagefiles::PageJpegWriter wrongSize(path, picture.cols + 1, picture.rows, 90, 300, 300, kPlanes);
  EXPECT_FALSE(wrongSize.WriteBand(planes, 0));
  pagefiles::PageJpegWriter missing(path, picture.cols, picture.rows, 90, 300, 300, kBlocks);
  ASSERT_TRUE(missing.MakeBlocks(planes, 0));
  EXPECT_FALSE(missing.MakeBlocks(planes, 0));
  EXPECT_FALSE(missing.MakeBlocks(planes, 3));
  ASSERT_TRUE(missing.MakeBlocks(planes, 2));
  EXPECT_FALSE(missing.WriteBand(planes, 1));
  EXPECT_FALSE(missing.Write(picture));
  EXPECT_FALSE(missing.Commit());
  pagefiles::PageJpegWriter refused(path, picture.cols, picture.rows, 90, 300, 300, kBlocks);
  for (int b = 0; b < planes.Bands(); b += 2) ASSERT_TRUE(refused.MakeBlocks(planes, b));
  EXPECT_FALSE(refused.Commit([](int) { return false; }));
  pagefiles::PageJpegWriter lied(path, picture.cols, picture.rows, 90, 300, 300, kBlocks);
  EXPECT_FALSE(lied.Commit([](int) { return true; }));
  pagefiles::PageJpegWriter otherPlanes(path, picture.cols + 1, picture.rows, 90, 300, 300, kBlocks);
  EXPECT_FALSE(otherPlanes.MakeBlocks(planes, 0));
  EXPECT_FALSE(rows.MakeBlocks(planes, 0));  // a planes writer
  EXPECT_EQ(testsupport::ReadFile(path), before);
}

TEST_F(IntakeTest, DoublePageWithFlattenKeepsTheSourceAsCapturedAndMakesBothHalves) {
  FakeMainWindow& m = Start(0, true, true);
  const cv::Mat spread = spreadfix::Render({}).image;
  BoxAnswerer boxes({});
  ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(spread)), 0);
  Settle(m);
  for (const auto& b : boxes.seen()) ADD_FAILURE() << U8(b.message);
  ASSERT_EQ(bookA_->pages.GetSize(), 3);
  const std::string base = U8(bookA_->pages.GetAt(2)->baseName);
  EXPECT_TRUE(bookA_->pages.GetAt(2)->PaperType);
  EXPECT_EQ(SizeOf(BookAPath("Source/" + base + ".jpg")), spread.size());
  EXPECT_EQ(Source(), (std::vector<std::string>{base + ".jpg", base + "_left.jpg", base + "_right.jpg", "p1.jpg",
                                                "p2.jpg"}));
  EXPECT_EQ(Processed(), (std::vector<std::string>{base + "_left.jpg", base + "_right.jpg"}));
  EXPECT_EQ(Thumbs(), (std::vector<std::string>{base + "_left.jpg", base + "_right.jpg"}));
}

TEST_F(IntakeTest, TheNewPagesTileShowsItsThumbnailAfterTheCaptureAndEachRotation) {
  FakeMainWindow& m = Start(0, true, true);
  m.window.show();
  Spin(50);
  BoxAnswerer boxes({});
  // The flatten runs on its worker: the tile first shows the loading picture.
  ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(spreadfix::Render({}).image)), 0);
  Settle(m);
  ASSERT_EQ(bookA_->pages.GetSize(), 3);
  PageRecord* page = bookA_->pages.GetAt(2);
  m.list.EnsurePageVisible(page);
  EXPECT_TRUE(SpinUntil([&] { return TileDifferenceFromFile(m, page) < 12.0; })) << "after the capture";
  // A turn and the turn back, as the page jobs do them (off the GUI thread).
  for (const int filter : {1, 2}) {
    std::thread([&] { m.preview.ApplyFilterToPage(page, filter); }).join();
    EXPECT_TRUE(SpinUntil([&] { return TileDifferenceFromFile(m, page) < 12.0; })) << "after filter " << filter;
  }
}

TEST_F(IntakeTest, ThreeCardsAreAppendedInDetectorOrderAndInsertedAfterInReverse) {
  for (const bool after : {false, true}) {
    SCOPED_TRACE(after);
    Restart();
    FakeMainWindow& m = Start(2, false);
    m.scanSettings.SetMultiDeskewCrop(true);
    const QImage capture = ToCapture(ThreeCards());
    if (after) {
      m.list.SelectPageAt(0);
      ASSERT_EQ(m.list.OnScanInsertAfter(capture), 0);
    } else {
      ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(capture), 0);
    }
    const std::vector<std::u16string>& cut = m.list.DeskewFiles();
    ASSERT_EQ(cut.size(), 3u);
    std::vector<std::string> cards;
    for (const std::u16string& f : cut) {
      const std::string name = U8(f.substr(f.rfind(u'/') + 1));
      cards.push_back(name.substr(0, name.size() - 4));
      const cv::Size size = SizeOf(U8(f));
      EXPECT_NEAR(size.width, 420, 30);
      EXPECT_NEAR(size.height, 270, 30);
    }
    // Later documents get later time names.
    EXPECT_TRUE(std::is_sorted(cards.begin(), cards.end()));
    const std::vector<std::string> expected =
        after ? std::vector<std::string>{"p1", cards[2], cards[1], cards[0], "p2"}
              : std::vector<std::string>{"p1", "p2", cards[0], cards[1], cards[2]};
    EXPECT_EQ(PageNames(), expected);
    EXPECT_EQ(StoredPages(), expected);
    EXPECT_EQ(m.busyCalls, std::vector<bool>{false});
  }
}

TEST_F(IntakeTest, ACutThatFindsNothingFilesTheCaptureUnchanged) {
  // Multi-document box ticked in double-page mode, and in keep mode on a
  // desk without a document.
  struct Case {
    int processType;
    cv::Mat frame;
  } cases[] = {{0, ThreeCards()}, {2, deskfix::Desk({1200, 900})}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.processType);
    Restart();
    FakeMainWindow& m = Start(c.processType, false);
    m.scanSettings.SetMultiDeskewCrop(true);
    ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(c.frame)), 0);
    ASSERT_EQ(bookA_->pages.GetSize(), 3);
    EXPECT_EQ(SizeOf(BookAPath("Source/" + U8(bookA_->pages.GetAt(2)->baseName) + ".jpg")), c.frame.size());
  }
}

TEST_F(IntakeTest, NoBookNoPageOrNoPictureFilesNothingAndEndsTheCapture) {
  FakeMainWindow& m = Start();
  const QImage capture = ToCapture(TiltedPage());
  const std::vector<std::string> before = Source();
  {
    // A category is selected: told, nothing written anywhere.
    Select(bookA_->parent);
    BoxAnswerer boxes({true});
    EXPECT_EQ(m.list.Custom_ScanAppend_ImgBack(capture), 0);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(ListFiles(BooksPath("Books/Cat")), std::vector<std::string>{});
  }
  Select(bookA_);
  for (PageRecord* p : bookA_->pages) p->isCurrent = false;
  {
    // Insert before with no current page.
    BoxAnswerer boxes({true});
    EXPECT_EQ(m.list.OnScanInsertBefore(capture), -1);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].message, data_.UiTexts()[UiTextId::MessageBox_NoImageSelected]);
  }
  EXPECT_EQ(m.list.Custom_ScanAppend_ImgBack(QImage()), -1);
  EXPECT_EQ(m.list.OnScanReplacePage(QImage()), -1);
  EXPECT_EQ(Source(), before);
  EXPECT_EQ(bookA_->pages.GetSize(), 2);
  EXPECT_EQ(m.busyCalls, (std::vector<bool>{false, false, false, false}));
}

TEST_F(IntakeTest, AFailedFlattenCopyKeepsTheCaptureFiled) {
  FakeMainWindow& m = Start(2, false, true);
  // Processed is a file: the keep-picture copy into it fails (-2).
  std::filesystem::remove_all(BookAPath("Processed"));
  testsupport::WriteFile(BookAPath("Processed"), "not a folder");
  BoxAnswerer boxes({true, true, true});
  ASSERT_EQ(m.list.Custom_ScanAppend_ImgBack(ToCapture(TiltedPage())), 0);
  ASSERT_EQ(bookA_->pages.GetSize(), 3);
  EXPECT_TRUE(win::FileExists(BookAPath("Source/" + U8(bookA_->pages.GetAt(2)->baseName) + ".jpg")));
  EXPECT_EQ(StoredPages().size(), 3u);
  EXPECT_FALSE(boxes.seen().empty());  // the flatten told the operator
}

TEST_F(IntakeTest, BlankCapturesAreRemovedAfterTheirFlattenNotTheReferencePage) {
  FakeMainWindow& m = Start(2, false, true);
  data_.Settings().BlankPaperCheck = u"1";
  m.list.SelectPageAt(0);
  const cv::Mat white(900, 700, CV_8UC3, cv::Scalar(250, 250, 250));
  ASSERT_EQ(m.list.OnScanInsertBefore(ToCapture(white)), 0);
  Settle(m);
  EXPECT_EQ(PageNames(), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(Source(), (std::vector<std::string>{"p1.jpg", "p2.jpg"}));
  EXPECT_EQ(Processed(), std::vector<std::string>{});
  EXPECT_EQ(StoredPages(), (std::vector<std::string>{"p1", "p2"}));
  // A page with content stays.
  ASSERT_EQ(m.list.OnScanInsertBefore(ToCapture(TiltedPage())), 0);
  Settle(m);
  EXPECT_EQ(bookA_->pages.GetSize(), 3);
}

TEST_F(IntakeTest, ReplaceTakesTheTickedPagesInListOrder) {
  FakeMainWindow& m = Start(2, false);
  m.scanSettings.SetMultiDeskewCrop(true);
  m.scanSettings.SetScanType(3);
  m.list.SelectPageAt(0);
  // Ticked out of order, one unticked and ticked again.
  for (int i : {1, 0, 1, 1}) m.list.OnToggleCheck(bookA_->pages.GetAt(i));
  cv::Mat frame = deskfix::Desk({1200, 1000});
  for (int i = 0; i < 2; ++i) deskfix::DrawSheet(frame, {{300.0f + 600 * i, 500}, {420, 270}, 0});
  ASSERT_EQ(m.list.OnScanReplacePage(ToCapture(frame)), 0);
  const std::vector<std::u16string>& cut = m.list.DeskewFiles();
  ASSERT_EQ(cut.size(), 2u);
  auto base = [](const std::u16string& f) {
    const std::string n = U8(f.substr(f.rfind(u'/') + 1));
    return n.substr(0, n.size() - 4);
  };
  EXPECT_EQ(PageNames(), (std::vector<std::string>{base(cut[0]), base(cut[1])}));
  EXPECT_EQ(Source(), (std::vector<std::string>{base(cut[0]) + ".jpg", base(cut[1]) + ".jpg"}));
  EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(1));
  EXPECT_EQ(StoredPages(), PageNames());
  // Too few ticked pages: nothing replaced.
  for (PageRecord* p : bookA_->pages) p->isChecked = false;
  BoxAnswerer boxes({true});
  const std::vector<std::string> names = PageNames();
  ASSERT_EQ(m.list.OnScanReplacePage(ToCapture(frame)), 0);
  EXPECT_EQ(PageNames(), names);
  EXPECT_EQ(boxes.seen().size(), 1u);
}

TEST_F(IntakeTest, SingleReplaceSwapsTheCurrentPageInPlace) {
  FakeMainWindow& m = Start(2, true);
  m.list.SelectPageAt(0);
  ASSERT_EQ(m.list.OnScanReplacePage(ToCapture(TiltedPage())), 0);
  ASSERT_EQ(bookA_->pages.GetSize(), 2);
  const std::string base = U8(bookA_->pages.GetAt(0)->baseName);
  EXPECT_NE(base, "p1");
  EXPECT_EQ(PageNames()[1], "p2");
  EXPECT_EQ(Source(), (std::vector<std::string>{base + ".jpg", "p2.jpg"}));
  EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(0));
  EXPECT_EQ(StoredPages(), PageNames());
}

TEST_F(IntakeTest, AnAppendKeepsTheSecondScreenBusyUntilItEndsEveryWay) {
  setenv("VX_CAMERA", "none", 1);  // the panel without any camera
  FakeMainWindow& m = Start(2, false);
  CDlg_Camera camera;
  camera.SetHost(&m);
  camera.Create(&m.window);
  m.camera = &camera;
  CDlg_CameraForSecScreen* second = camera.SecondScreen();
  ASSERT_NE(second, nullptr);
  std::vector<bool> busyAtStart;
  m.onLog = [&](const std::u16string& line) {
    if (line == u"AppendFile begin") busyAtStart.push_back(second->IsBusy());
  };
  const QImage capture = ToCapture(TiltedPage());
  // Filed, then refused on a category: set on entry, cleared both ways.
  EXPECT_EQ(m.list.Custom_ScanAppend_ImgBack(capture), 0);
  EXPECT_FALSE(second->IsBusy());
  Select(bookA_->parent);
  {
    BoxAnswerer boxes({true});
    EXPECT_EQ(m.list.AppendFile(capture, bookA_->parent, u"", u"Cat", false), -1);
    EXPECT_EQ(boxes.seen().size(), 1u);
  }
  EXPECT_FALSE(second->IsBusy());
  EXPECT_EQ(busyAtStart, (std::vector<bool>{true, true}));
  EXPECT_EQ(bookA_->pages.GetSize(), 3);
  m.onLog = nullptr;
  m.camera = nullptr;
  Settle(m);
}

TEST_F(IntakeTest, ScanToPositionRequestsSwitchTheCamera) {
  FakeMainWindow& m = Start();
  m.list.OnScanBefore(bookA_->pages.GetAt(1));
  m.list.OnScanReplace(nullptr);
  m.list.OnScanAfter(bookA_->pages.GetAt(0));
  EXPECT_EQ(m.cameraSwitches, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(m.list.GetTrackedPage(), bookA_->pages.GetAt(0));
}

// Run by the test below in a child process: captures in a loop, reporting
// each page whose handler has returned.
TEST_F(IntakeTest, DISABLED_CaptureLoopChild) {
  FakeMainWindow& m = Start(2, true, true);
  const QImage capture = ToCapture(TiltedPage());
  std::printf("CONFIG %s\nREADY\n", Bin("Config.xml").c_str());
  std::fflush(stdout);
  for (int i = 0; i < 400; ++i) {
    m.list.Custom_ScanAppend_ImgBack(capture);
    std::printf("FILED %s\n", U8(bookA_->pages.GetAt(bookA_->pages.GetSize() - 1)->baseName).c_str());
    std::fflush(stdout);
  }
}

TEST_F(IntakeTest, KilledDuringCapturesConfigHoldsEveryReturnedPage) {
  std::srand(20);
  size_t total = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=IntakeTest.DISABLED_CaptureLoopChild"});
    ASSERT_TRUE(child.waitForStarted(testsupport::kHangLimitMs));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("READY") && t.elapsed() < testsupport::kHangLimitMs && child.state() == QProcess::Running) {
      child.waitForReadyRead(100);
      out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("READY"));
    // The kill lands among the captures: after the first one is filed, at a
    // random moment (a loaded machine captures slowly).
    t.restart();
    while (!out.contains("FILED ") && t.elapsed() < testsupport::kHangLimitMs && child.state() == QProcess::Running) {
      child.waitForReadyRead(5);
      out += child.readAllStandardOutput();
    }
    const int delay = std::rand() % 600;
    t.restart();
    while (t.elapsed() < delay) {
      child.waitForReadyRead(5);
      out += child.readAllStandardOutput();
    }
    child.kill();
    child.waitForFinished(testsupport::kHangLimitMs);
    out += child.readAllStandardOutput();

    std::string config;
    std::vector<std::string> filed;
    for (const QByteArray& line : out.split('\n')) {
      if (line.startsWith("CONFIG ")) config = line.mid(7).toStdString();
      if (line.startsWith("FILED ")) filed.push_back(line.mid(6).toStdString());
    }
    ASSERT_FALSE(config.empty());
    CAppData stored;
    stored.SetNoSave(true);
    stored.Open(config);
    EXPECT_TRUE(stored.TakeNotices().empty());  // read as it was written, nothing salvaged
    std::vector<std::string> pages;
    ASSERT_NE(stored.GetRootNode(), nullptr);
    for (BookNode* book : stored.GetRootNode()->children.GetAt(0)->children)
      if (book->name == u"Book A")
        for (const PageRecord* p : book->pages) pages.push_back(U8(p->baseName));
    total += filed.size();
    for (const std::string& name : filed) EXPECT_NE(std::find(pages.begin(), pages.end(), name), pages.end()) << name;
    std::filesystem::remove_all(config.substr(0, config.rfind("/bin/")));
  }
  EXPECT_GE(total, 20u);  // every kill landed among captures, not before them
}
