// The per-page passes: margins, colour-mode changes and the rotate and flip
// filters on a page's Processed halves.
#include <filesystem>
#include <functional>

#include "book/tests/PreviewFixture.h"

namespace {

// The helpers name files inside book A: P under Processed, S under Source, and a thumbnail is
// reached through P with its KelvoThumbnail subfolder. Page1 dereferences bookA_, so the tests
// make the books before they use it.
class PassesTest : public PreviewTest {
 protected:
  std::string P(const std::string& name) const { return BookAPath("Processed/" + name); }
  std::string S(const std::string& name) const { return BookAPath("Source/" + name); }
  PageRecord* Page1() const { return bookA_->pages.GetAt(0); }
};

TEST_F(PassesTest, MarginsThatLeaveNoPixelChangeNothing) {
  MakeFixtureBooks();
  WriteHalves("p1", {1000, 600});
  FakeMainWindow& m = ShowBookA();
  // The thumbnail is saved first, so that the later byte comparison has a file that a failed crop
  // could have disturbed.
  m.preview.SaveThumbnail(U(P("p1_left.jpg")), 1);
  const std::string half = Bytes(P("p1_left.jpg")), thumb = Bytes(P("KelvoThumbnail/p1_left.jpg"));
  // The margins run left, right, top, bottom. 600 + 600 = 1200 exceeds the 1000 pixel width, so
  // both kinds must refuse with -1 before they write.
  for (int kind : {1, 2}) EXPECT_EQ(CDlg_ImgPreview::CropImageFileMargins(P("p1_left.jpg"), kind, 600, 600, 0, 0), -1);
  // These margins would fit, so the -1 comes from the kind alone: 3 is neither whitening (1) nor
  // cutting (2).
  EXPECT_EQ(CDlg_ImgPreview::CropImageFileMargins(P("p1_left.jpg"), 3, 10, 10, 10, 10), -1);
  EXPECT_EQ(CDlg_ImgPreview::CropImageFileMargins(P("missing.jpg"), 2, 10, 10, 10, 10), -1);
  // The pass over the page has to keep the same rule: margins refused for a half must not lead to
  // a rewritten file or a new thumbnail either.
  m.preview.CropPageMargins(Page1(), 2, 600, 600, 0, 0);
  EXPECT_EQ(Bytes(P("p1_left.jpg")), half);
  EXPECT_EQ(Bytes(P("KelvoThumbnail/p1_left.jpg")), thumb);
}

TEST_F(PassesTest, MarginsAreCutOffOrWhitenedKeepingTheStamp) {
  MakeFixtureBooks();
  WriteHalves("p1", {1000, 600});
  FakeMainWindow& m = ShowBookA();
  Page1()->ColorMode = 1;
  m.preview.CropPageMargins(Page1(), 2, 10, 20, 30, 40);
  pageview::LoadedImage cut = pageview::LoadImageFile(P("p1_left.jpg"));
  // The left and right margins take 10 + 20 from the width and the top and bottom 30 + 40 from the
  // height: 1000 x 600 becomes 970 x 530.
  EXPECT_EQ(cut.image.size(), cv::Size(970, 530));
  EXPECT_DOUBLE_EQ(cut.resolution.x, 300);
  // The other half's thumbnail shows that the pass reached both halves. It is made from the cut
  // picture: at 200 wide, 530 * 200 / 970 gives 109 rows.
  EXPECT_EQ(SizeOf(P("KelvoThumbnail/p1_right.jpg")), cv::Size(200, 109));

  // The right half was cut to 970 x 530 above, so a full-size picture is put back before the
  // whitening is tried.
  WriteImage(P("p1_right.jpg"), Picture(1000, 600));
  ASSERT_EQ(CDlg_ImgPreview::CropImageFileMargins(P("p1_right.jpg"), 1, 50, 0, 0, 0), 0);
  const cv::Mat white = pageview::LoadImageFile(P("p1_right.jpg")).image;
  EXPECT_EQ(white.size(), cv::Size(1000, 600));
  // Kind 1 keeps the size and paints the margin instead, so a left margin of 50 is the strip x
  // 0..49 over the full height.
  cv::Mat band = white(cv::Rect(0, 0, 50, 600)).clone();
  double lowest;
  // minMaxLoc needs a single channel; reshape(1) lays the channels side by side, so the lowest
  // value covers all of them.
  cv::minMaxLoc(band.reshape(1), &lowest);
  EXPECT_GE(lowest, 250);  // JPEG keeps a white band white
}

TEST_F(PassesTest, ColourChangeRemakesTheHalvesFromTheSourceHalvesOrChangesNothing) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 300});
  FakeMainWindow& m = ShowBookA();
  PageRecord* page = Page1();
  // The steps below depend on the page starting in grey (2): the first asks for its own mode, and
  // the next ones for a real change to colour (1).
  ASSERT_EQ(page->ColorMode, 2);
  auto bytes = [&] {
    return std::vector<std::string>{Bytes(P("p1_left.jpg")), Bytes(P("p1_right.jpg"))};
  };
  const std::vector<std::string> before = bytes();

  // To its own mode: nothing changes.
  EXPECT_EQ(m.preview.ChangePageColorMode(page, 2), 0);
  EXPECT_EQ(bytes(), before);

  // A missing Source half: the page keeps both Processed halves and its mode.
  const std::string sourceRight = Bytes(S("p1_right.jpg"));
  // Just the right half goes, so the left could still be remade. The change must fail as a whole
  // rather than leave one half in each mode.
  std::filesystem::remove(S("p1_right.jpg"));
  EXPECT_EQ(m.preview.ChangePageColorMode(page, 1), -1);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(page->ColorMode, 2);
  // A failed change must also leave no working file behind, recognised by "~colour-" in its name.
  for (const auto& entry : std::filesystem::directory_iterator(BookAPath("Processed")))
    EXPECT_EQ(entry.path().filename().string().find("~colour-"), std::string::npos);
  // The current page's change says so.
  {
    BoxAnswerer answer({true});
    EXPECT_EQ(m.preview.ChangeCurrentPageColorMode(1), -1);
    // The box may come up after the call has returned, so the event loop runs until it is seen;
    // the count then rules out a second one.
    SpinUntil([&] { return !answer.seen().empty(); });
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  // With the Source half back in place the following changes can succeed.
  testsupport::WriteFile(S("p1_right.jpg"), sourceRight);

  // To colour: plain copies of the Source halves.
  EXPECT_EQ(m.preview.ChangePageColorMode(page, 1), 0);
  EXPECT_EQ(page->ColorMode, 1);
  EXPECT_EQ(Bytes(P("p1_left.jpg")), Bytes(S("p1_left.jpg")));
  EXPECT_EQ(Bytes(P("p1_right.jpg")), Bytes(S("p1_right.jpg")));

  // To grey: one-channel halves, the Source halves untouched.
  const std::string sourceLeft = Bytes(S("p1_left.jpg"));
  EXPECT_EQ(m.preview.ChangePageColorMode(page, 2), 0);
  EXPECT_EQ(Bytes(S("p1_left.jpg")), sourceLeft);
  // After the change to colour the Processed half had the Source half's bytes, so a difference
  // here proves that it was written anew.
  EXPECT_NE(Bytes(P("p1_left.jpg")), sourceLeft);
  EXPECT_EQ(Bytes(P("KelvoThumbnail/p1_left.jpg")), Bytes(P("p1_left.jpg")));
}

// The remake from the Source halves drops saved edits: the operator is asked
// first, and only then; a cancel keeps the page as it is.
TEST_F(PassesTest, AColourChangeAsksBeforeItDropsSavedEdits) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 300});
  FakeMainWindow& m = ShowBookA();
  PageRecord* page = Page1();
  {
    BoxAnswerer answer({});
    EXPECT_TRUE(m.preview.ConfirmColorModeRebuild(page));
    // A box that was merely queued would be missed by an immediate check, so the event loop gets
    // time to show it.
    Spin(30);
    EXPECT_TRUE(answer.seen().empty()) << "untouched halves";
  }
  struct Edit {
    const char* name;
    std::function<void()> save;
  };
  const std::vector<Edit> edits = {
      {"crop of the left half", [&] { CDlg_ImgPreview::CropImageFileMargins(P("p1_left.jpg"), 2, 10, 20, 30, 40); }},
      {"quarter turn of the right half", [&] {
         // The filter turns both halves. The left is then written again at 400 x 300, so the
         // turned right half is what the question has to notice.
         m.preview.ApplyFilterToPage(page, 1);
         WriteImage(P("p1_left.jpg"), Picture(400, 300, 1));
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // Fresh halves remove the previous case's edit, so that each question is caused by the edit
    // named in the trace.
    WriteHalves("p1", {400, 300});
    e.save();
    // Cancel comes first: the second round asks again, which shows that the cancelled question
    // left the edit in place.
    for (const bool ok : {false, true}) {
      BoxAnswerer answer({ok});
      EXPECT_EQ(m.preview.ConfirmColorModeRebuild(page), ok);
      ASSERT_EQ(answer.seen().size(), 1u);
      EXPECT_TRUE(answer.seen()[0].twoButtons);
      EXPECT_EQ(answer.seen()[0].message, m.AppData().UiTexts()[UiTextId::MessageBox_ColorModeDiscardsEdits]);
    }
  }
}

TEST_F(PassesTest, ASinglePageChangesColourWithoutItsRightSourceHalf) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 300});
  std::filesystem::remove(S("p1_right.jpg"));
  FakeMainWindow& m = ShowBookA();
  PageRecord* page = Page1();
  // With paper type 1 the missing right Source half is no failure: the left is remade and the
  // right Processed half keeps its bytes.
  page->ScanPaperType = 1;
  const std::string right = Bytes(P("p1_right.jpg"));
  EXPECT_EQ(m.preview.ChangePageColorMode(page, 1), 0);
  EXPECT_EQ(Bytes(P("p1_left.jpg")), Bytes(S("p1_left.jpg")));
  EXPECT_EQ(Bytes(P("p1_right.jpg")), right);
}

TEST_F(PassesTest, FiltersTurnBothHalvesAndUnknownCodesOnlyRemakeThumbnails) {
  MakeFixtureBooks();
  WriteHalves("p1", {400, 300});
  FakeMainWindow& m = ShowBookA();
  PageRecord* page = Page1();
  for (int code : {0, 6}) {
    SCOPED_TRACE(code);
    const std::string left = Bytes(P("p1_left.jpg")), right = Bytes(P("p1_right.jpg"));
    // With the thumbnail folder gone, the thumbnails found afterwards must have been made by this
    // call.
    std::filesystem::remove_all(BookAPath("Processed/KelvoThumbnail"));
    m.preview.ApplyFilterToPage(page, code);
    EXPECT_EQ(Bytes(P("p1_left.jpg")), left);
    EXPECT_EQ(Bytes(P("p1_right.jpg")), right);
    EXPECT_TRUE(win::FileExists(P("KelvoThumbnail/p1_left.jpg")));
    EXPECT_TRUE(win::FileExists(P("KelvoThumbnail/p1_right.jpg")));
  }
  // Code 1 is a quarter turn, so 400 x 300 becomes 300 x 400 on both halves.
  m.preview.ApplyFilterToPage(page, 1);
  EXPECT_EQ(SizeOf(P("p1_left.jpg")), cv::Size(300, 400));
  EXPECT_EQ(SizeOf(P("p1_right.jpg")), cv::Size(300, 400));
  // A null page has to be accepted without a crash; there is no result to check.
  m.preview.ApplyFilterToPage(nullptr, 1);

  // Levels change the pixels and keep the stamp.
  const std::string left = Bytes(P("p1_left.jpg"));
  m.preview.ApplySaturationContrastSharpenToPage(page, 2, 2, 0);
  EXPECT_NE(Bytes(P("p1_left.jpg")), left);
  EXPECT_DOUBLE_EQ(pageview::ReadResolution(Bytes(P("p1_left.jpg"))).x, 300);
}

}  // namespace
