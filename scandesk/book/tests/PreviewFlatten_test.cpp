// The flatten of a page: the files of each split kind, a library failure,
// two quick requests, a failed re-flatten, the thumbnails, the resolution
// stamp and the threshold setting.
#include <QElapsedTimer>
#include <filesystem>

#include <sys/stat.h>

#include "SpreadFixtures.h"
#include "book/PageFiles.h"
#include "book/tests/PreviewFixture.h"
#include "config/CAppData.h"
#include "config/PagePaths.h"

namespace {

class FlattenTest : public PreviewTest {
 protected:
  FlattenTest() {
    MakeSkin("Flat/Loading.jpg", 800, 600, 0xFF2F9BEA);
    MakeSkin("Flat/Fail.jpg", 800, 600, 0xFFE04848);
  }

  // Book A whose page `index` has the source picture, split kind and colour.
  FakeMainWindow& ShowPage(int index, const cv::Mat& source, int splitKind, int colorMode) {
    PageRecord* page = bookA_->pages.GetAt(index);
    page->ScanPaperType = splitKind;
    page->ColorMode = colorMode;
    WriteImage(BookAPath("Source/" + U8(page->baseName) + ".jpg"), source);
    FakeMainWindow& m = main_ ? *main_ : ShowBookA();
    m.list.SelectPageAt(index);
    m.list.ShowPage(page);
    m.preview.SetFlattenEndHandler([this](const FlattenEnd& e) { ends_.push_back(e); });
    return m;
  }

  bool WaitForEnds(size_t count, int ms = testsupport::kHangLimitMs) {
    QElapsedTimer t;
    t.start();
    while (ends_.size() < count && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return ends_.size() >= count;
  }

  std::string P(const std::string& name) const { return BookAPath("Processed/" + name); }
  std::string S(const std::string& name) const { return BookAPath("Source/" + name); }
  static bool Exists(const std::string& path) { return win::FileExists(path); }
  static double Dpi(const std::string& path) { return pageview::ReadResolution(Bytes(path)).x; }

  static const cv::Mat& Spread() {
    static const cv::Mat image = spreadfix::Render({}).image;
    return image;
  }
  // A desk without a book: the library cannot flatten it.
  static cv::Mat NoBook() { return cv::Mat(1200, 1600, CV_8UC3, cv::Scalar(40, 40, 40)); }

  std::vector<FlattenEnd> ends_;
};

TEST_F(FlattenTest, SplitKindsGiveTheirFiles) {
  MakeFixtureBooks();
  // A single page askew on the desk, flattened as one page (spread 0).
  spreadfix::Spec single;
  single.spread = false;
  single.tilt = 10;
  const cv::Mat page = spreadfix::Render(single).image;
  struct Case {
    int kind;
    BYTE spread;
    bool right, sourceRight;
  } cases[] = {{0, 1, true, true}, {1, 1, true, false}, {1, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " spread " << int(c.spread));
    ends_.clear();
    FakeMainWindow& m = ShowPage(0, c.spread ? Spread() : page, c.kind, 2);
    m.preview.SetFlattenDelayMs(0);
    const std::string sourceBefore = Bytes(S("p1.jpg"));
    ASSERT_EQ(m.preview.AutoFlatCurrentPage(0, c.spread, 0, 0, 0), 0);
    ASSERT_TRUE(WaitForEnds(1));
    EXPECT_EQ(ends_[0].result, 0);
    EXPECT_EQ(ends_[0].bookCreateTime, bookA_->createTime);
    EXPECT_EQ(ends_[0].source, U(S("p1.jpg")));
    EXPECT_EQ(Bytes(S("p1.jpg")), sourceBefore);  // the Source stays as captured
    ASSERT_TRUE(Exists(P("p1_left.jpg")));
    EXPECT_EQ(Exists(P("p1_right.jpg")), c.right);
    EXPECT_TRUE(Exists(S("p1_left.jpg")));
    EXPECT_EQ(Exists(S("p1_right.jpg")), c.sourceRight);
    // Flattened, not the loading picture; stamped with the settings' resolution.
    EXPECT_NE(SizeOf(P("p1_left.jpg")), cv::Size(800, 600));
    // One page is one upright page, not the frame as captured.
    if (!c.spread) {
      EXPECT_LT(SizeOf(P("p1_left.jpg")).width, SizeOf(P("p1_left.jpg")).height);
    }
    EXPECT_DOUBLE_EQ(Dpi(P("p1_left.jpg")), m.AppData().Settings().DpiX());
    // Grey: the halves took the colour pass, their thumbnails are full copies.
    EXPECT_EQ(pageview::ReadFileBytes(P("KelvoThumbnail/p1_left.jpg")), Bytes(P("p1_left.jpg")));
    EXPECT_NE(Bytes(S("p1_left.jpg")), Bytes(P("p1_left.jpg")));
    for (const char* f : {"Processed/p1_left.jpg", "Processed/p1_right.jpg", "Source/p1_left.jpg",
                          "Source/p1_right.jpg", "Processed/KelvoThumbnail/p1_left.jpg",
                          "Processed/KelvoThumbnail/p1_right.jpg"})
      std::filesystem::remove(BookAPath(f));
  }
}

// Kept as captured: the picture at its own scale, never resampled.
TEST_F(FlattenTest, KeepThePictureCopiesTheSourceAsTheLeftHalfOnly) {
  MakeFixtureBooks();
  FakeMainWindow& m = ShowPage(0, Picture(3264, 2448), 2, 1);
  const std::string before = Bytes(S("p1.jpg"));
  EXPECT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), 0);
  EXPECT_EQ(m.preview.RunningFlattens(), 0);
  EXPECT_EQ(SizeOf(P("p1_left.jpg")), cv::Size(3264, 2448));
  EXPECT_FALSE(Exists(P("p1_right.jpg")));
  EXPECT_EQ(SizeOf(S("p1_left.jpg")), cv::Size(3264, 2448));
  EXPECT_EQ(Bytes(S("p1.jpg")), before);
  EXPECT_EQ(SizeOf(P("KelvoThumbnail/p1_left.jpg")), cv::Size(200, 150));
}

TEST_F(FlattenTest, ALibraryFailureLeavesTheSourceAndTheFailurePictureAndAsks) {
  MakeFixtureBooks();
  FakeMainWindow& m = ShowPage(0, NoBook(), 0, 1);
  m.preview.SetFlattenDelayMs(0);
  BoxAnswerer answer({true});
  ASSERT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), 0);
  ASSERT_TRUE(WaitForEnds(1));
  EXPECT_EQ(ends_[0].result, -1);
  SpinUntil([&] { return !answer.seen().empty(); });
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_EQ(answer.seen()[0].message, m.AppData().UiTexts()[UiTextId::MessageBox_FlatFailTooltip]);
  EXPECT_EQ(m.attention, 1);
  // The left half is the picture as captured, the right the failure picture.
  EXPECT_EQ(SizeOf(P("p1_left.jpg")), NoBook().size());
  const cv::Mat right = pageview::LoadImageFile(P("p1_right.jpg")).image;
  const cv::Mat fail = pageview::LoadImageFile(Bin("resource/image/Flat/Fail.jpg")).image;
  ASSERT_EQ(right.size(), fail.size());
  EXPECT_EQ(cv::norm(right, fail, cv::NORM_INF), 0);
  EXPECT_TRUE(Exists(S("p1_left.jpg")));
  EXPECT_TRUE(Exists(S("p1_right.jpg")));
}

TEST_F(FlattenTest, TwoQuickRequestsEachFlattenTheirOwnPage) {
  MakeFixtureBooks();
  spreadfix::Spec narrow;
  narrow.page = {760, 1380};
  ShowPage(0, Spread(), 0, 1);
  FakeMainWindow& m = ShowPage(1, spreadfix::Render(narrow).image, 0, 1);
  // Page 1 first, page 2 100 ms later, both inside the worker's start delay.
  m.list.ShowPage(bookA_->pages.GetAt(0));
  ASSERT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), 0);
  Spin(100);
  m.list.ShowPage(bookA_->pages.GetAt(1));
  ASSERT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), 0);
  ASSERT_TRUE(WaitForEnds(2));
  for (const FlattenEnd& e : ends_) EXPECT_EQ(e.result, 0);
  const cv::Size p1 = SizeOf(P("p1_left.jpg")), p2 = SizeOf(P("p2_left.jpg"));
  EXPECT_NE(p1, cv::Size(800, 600));
  EXPECT_NE(p2, cv::Size(800, 600));
  // The narrower page gives the narrower half.
  EXPECT_GT(p1.width, p2.width * 1.1);
}

TEST_F(FlattenTest, AFailedReflattenLeavesTheOldHalves) {
  MakeFixtureBooks();
  WriteHalves("p1", {500, 700});
  FakeMainWindow& m = ShowPage(0, NoBook(), 0, 1);
  std::map<std::string, std::string> before;
  for (const std::string& f : {P("p1_left.jpg"), P("p1_right.jpg"), S("p1_left.jpg"), S("p1_right.jpg")})
    before[f] = Bytes(f);
  EXPECT_EQ(m.preview.ReflattenCurrentPage(0, 1, 1), -1);
  for (const auto& [file, bytes] : before) EXPECT_EQ(Bytes(file), bytes) << file;
  // The views show the old halves again.
  EXPECT_EQ(m.preview.ViewImage(1), U(P("p1_left.jpg")));
}

TEST_F(FlattenTest, AnEmptySingleViewDoesNothing) {
  MakeFixtureBooks();
  FakeMainWindow& m = ShowBookA();
  m.preview.SetSingleImage(u"");
  EXPECT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), -1);
  EXPECT_FALSE(Exists(P("p1_left.jpg")));
  // A name without an extension cannot give half names: the operator hears of it.
  m.preview.SetSingleImage(U(S("noextension")));
  BoxAnswerer answer({true});
  EXPECT_EQ(m.preview.AutoFlatCurrentPage(0, 1, 0, 0, 0), -4);
  SpinUntil([&] { return !answer.seen().empty(); });
  EXPECT_EQ(answer.seen().size(), 1u);
}

TEST_F(FlattenTest, ThumbnailsAreScaledToTwoHundredExceptGrey) {
  MakeFixtureBooks();
  FakeMainWindow& m = ShowBookA();
  struct Case {
    cv::Size size;
    int code;
    cv::Size thumb;
  } cases[] = {{{4896, 3672}, 1, {200, 150}}, {{5413, 4052}, 3, {200, 149}}, {{300, 900}, 1, {66, 200}},
               {{1000, 800}, 2, {1000, 800}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.width);
    const std::string half = P("t" + std::to_string(c.size.width) + "_left.jpg");
    WriteImage(half, Picture(c.size.width, c.size.height));
    ASSERT_TRUE(m.preview.SaveThumbnail(U(half), c.code));
    const std::string thumb = P("KelvoThumbnail/t" + std::to_string(c.size.width) + "_left.jpg");
    EXPECT_EQ(SizeOf(thumb), c.thumb);
    if (c.code == 2) {
      EXPECT_EQ(Bytes(thumb), Bytes(half));
    }
  }
  EXPECT_FALSE(m.preview.SaveThumbnail(U(P("missing_left.jpg")), 1));
}

TEST(PageFiles, ResolutionStampRewritesOnlyTheJpegHeader) {
  testsupport::TempDir dir;
  cv::Mat image(120, 160, CV_8UC3, cv::Scalar(10, 120, 240));
  cv::circle(image, {80, 60}, 30, cv::Scalar(255, 255, 255), cv::FILLED);
  std::string plain;
  ASSERT_TRUE(pageview::EncodeImage("x.jpg", image, {}, &plain));
  // With a JFIF header and without one (the header is inserted).
  std::string withoutJfif = plain;
  ASSERT_EQ(withoutJfif.compare(2, 2, "\xFF\xE0"), 0);
  const size_t app0 = 4 + ((size_t(uint8_t(withoutJfif[4])) << 8) | uint8_t(withoutJfif[5]));
  withoutJfif.erase(2, app0 - 2);
  for (const std::string& bytes : {plain, withoutJfif}) {
    const std::string path = dir / "page.jpg";
    testsupport::WriteFile(path, bytes);
    const cv::Mat before = pageview::LoadImageFile(path).image;
    ASSERT_TRUE(pagefiles::StampResolution(path, 300, 250));
    const pageview::LoadedImage after = pageview::LoadImageFile(path);
    EXPECT_DOUBLE_EQ(after.resolution.x, 300);
    EXPECT_DOUBLE_EQ(after.resolution.y, 250);
    EXPECT_EQ(cv::norm(before, after.image, cv::NORM_INF), 0);
    // Stamped again with the same density: the file is not written anew.
    const std::string stamped = testsupport::ReadFile(path);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    ASSERT_TRUE(pagefiles::StampResolution(path, 300, 250));
    struct stat again {};
    ASSERT_EQ(stat(path.c_str(), &again), 0);
    EXPECT_EQ(again.st_ino, st.st_ino);
    EXPECT_EQ(testsupport::ReadFile(path), stamped);
  }
  // Other formats are written again with the stamp; unreadable files are left.
  const std::string png = dir / "page.png";
  ASSERT_TRUE(pageview::SaveImageFile(png, image, {}));
  ASSERT_TRUE(pagefiles::StampResolution(png, 400, 400));
  EXPECT_NEAR(pageview::LoadImageFile(png).resolution.x, 400, 0.5);
  testsupport::WriteFile(dir / "bad.jpg", "not a picture");
  EXPECT_FALSE(pagefiles::StampResolution(dir / "bad.jpg", 300, 300));
}

TEST(PageFiles, ThresholdOutsideOneToHundredIsFiftyOne) {
  struct Case {
    const char16_t* setting;
    int value;
  } cases[] = {{u"0", 51}, {u"101", 51}, {u"35", 35}, {u"1", 1}, {u"100", 100}, {u"", 51}};
  for (const Case& c : cases) EXPECT_EQ(pagefiles::FlattenThreshold(c.setting), c.value) << U8(c.setting);
}

// The flatten writes a page's halves and thumbnails where the page list
// looks for them, dotted file names included.
TEST(PageFiles, HalfPathsAreThePageListsOwn) {
  for (const std::u16string name : {u"p1.jpg", u"scan.2024.12.png"}) {
    const std::u16string source = u"/b/Book/Source/" + name;
    PageRecord page;
    page.filePath = source;
    page.baseName = CAppData::BaseNameOf(source);
    pagefiles::HalfPaths h;
    ASSERT_TRUE(pagefiles::MakeHalfPaths(source, u"/b/Book/Processed/", u"/b/Book/Source/", &h));
    for (bool left : {true, false}) {
      EXPECT_EQ(left ? h.left : h.right, pagepaths::PageImagePath(u"/b/Book", &page, false, left));
      EXPECT_EQ(left ? h.thumbLeft : h.thumbRight, pagepaths::PageThumbnailPath(u"/b/Book", &page, false, left));
      EXPECT_EQ(left ? h.sourceLeft : h.sourceRight, pagepaths::PageSplitSourcePath(u"/b/Book", &page, left));
    }
  }
}

}  // namespace
