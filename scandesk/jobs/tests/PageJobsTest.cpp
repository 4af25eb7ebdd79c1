/*
 * Runs the page jobs of WaittingCore by their number against FakeJobHost and checks what they
 * leave behind. A test adds pages, scripts the host's answers and failures, and starts a job
 * through Run(); the job calls back into the host, which records the calls and writes small marker
 * images. Afterwards the test reads the text, the problems and the result code from the core, the
 * calls from the host, and the files from the temporary folder. A core keeps its state from job to
 * job, so tests that need a clean start make another core on the same host.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <new>
#include <stdexcept>

#include "jobs/WaittingCore.h"
#include "tests/FakeJobHost.h"
#include "win/paths.h"

namespace fs = std::filesystem;

namespace {

// Maps the path of each regular file below the folder to its bytes, so a later comparison notices
// a changed or missing file. The keys keep the spelling of the folder argument, so look them up
// with paths built from the same string.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[e.path().string()] = testsupport::ReadFile(e.path().string());
  return files;
}

// GoogleTest builds a new fixture for each test, so pages, counters and the temporary folder are
// not carried over. The host is declared before the core, which holds a pointer to it, and so is
// destroyed after it.
class PageJobsTest : public ::testing::Test {
 protected:
  PageJobsTest() { core.SetHost(&host); }
  void Run(int job) {
    core.jobCode = job;
    core.ProcessWaittingModeJob();
  }
  FakeJobHost host;
  WaittingCore core;
};

// No job has the code -1, so the text the core starts with stays and nothing asks to be kept on
// screen.
TEST_F(PageJobsTest, NoJobKeepsTheInitialText) {
  Run(-1);
  EXPECT_EQ(core.ProgressText(), u"Processing...");
  EXPECT_FALSE(core.ShouldStayOpen());
}

// Four pages take four ways through job 4: a plain page, one of type 1, one of type 2, and one
// whose flatten fails.
TEST_F(PageJobsTest, FlattenSkipsType2CountsItKeepsOnlyLeftForType1AndLeavesFailedPagesAlone) {
  host.AddPage(200, false);
  PageRecord* single = host.AddPage(200, false);
  single->ScanPaperType = 1;
  PageRecord* skipped = host.AddPage(200, false);
  skipped->ScanPaperType = 2;
  PageRecord* failing = host.AddPage(200, true);
  failing->ColorMode = 2;
  // The core builds the key itself, so it matches the source path that the job hands to
  // FlattenPageLogged.
  host.failFlatten[core.PagePath(host.book, failing, true, false)] = 1;
  // Old Source halves of the failing page must survive its failure.
  testsupport::WriteFile(U8(host.BookFolder() + u"Page0004_left.jpg"), "old left");
  // Taken after the old left half is written, so that file is among those that must stay the same.
  const auto before = Snapshot(U8(host.BookFolder()));

  // The job asks before it starts; host.answers is empty, so the fake confirms.
  Run(4);

  EXPECT_EQ(host.flattened.size(), 3u);  // the type 2 page is not flattened
  const std::u16string src = host.BookFolder();
  EXPECT_TRUE(fs::exists(U8(src + u"Page0001_left.jpg")));
  EXPECT_TRUE(fs::exists(U8(src + u"Page0001_right.jpg")));
  EXPECT_TRUE(fs::exists(U8(src + u"Page0002_left.jpg")));
  // The fake writes both halves for each page it flattens, so the missing right half is the job's
  // doing.
  EXPECT_FALSE(fs::exists(U8(src + u"Page0002_right.jpg")));
  EXPECT_FALSE(fs::exists(U8(src + u"Page0003_left.jpg")));
  for (const auto& [path, bytes] : before)
    if (path.find("Page0004") != std::string::npos) {
      EXPECT_EQ(testsupport::ReadFile(path), bytes) << path;
    }
  EXPECT_TRUE(host.coloured.empty());  // the only page in colour mode 2 failed
  EXPECT_EQ(host.thumbnails.size(), 4u);  // two halves each of pages 1 and 2
  ASSERT_EQ(core.Problems().size(), 1u);
  EXPECT_NE(core.Problems()[0].find(u"Page0004"), std::u16string::npos);
  EXPECT_TRUE(core.ShouldStayOpen());
  // One save for the whole run, not one a page, and a failed page does not prevent it.
  EXPECT_EQ(host.saves, 1);
}

// Job 12 at start, on a book a kill left behind: the page whose left half
// still holds the processing picture and the pages without halves are
// processed from their Source; a failed flatten ends as a capture's does;
// finished pages stay as they are.
TEST_F(PageJobsTest, UnfinishedPagesAreProcessedAgainFromTheirSource) {
  testsupport::TempDir program;
  win::OverrideProgramFolder(program.path());
  // Puts the program folder back on each way out, including the early return of a failed ASSERT.
  // Declared after program, it runs before that folder is deleted.
  struct Restore {
    ~Restore() { win::OverrideProgramFolder(""); }
  } restore;
  MakeImage(program / "resource/image/Flat/Loading.jpg", 80, 60, Qt::gray, "JPEG");
  MakeImage(program / "resource/image/Flat/Fail.jpg", 80, 60, Qt::red, "JPEG");
  const std::string loadingPicture = testsupport::ReadFile(program / "resource/image/Flat/Loading.jpg");
  host.app.SetAutoFlat(1);
  // None of the five pages is checked, so the job cannot be going by the check marks.
  PageRecord* finished = host.AddPage(200, true, false);
  PageRecord* loading = host.AddPage(200, true, false);
  // The half gets the exact bytes of the picture, the state in which a page counts as unfinished
  // although both its halves exist.
  testsupport::WriteFile(U8(host.Half(loading, true)), loadingPicture);
  PageRecord* none = host.AddPage(200, false, false);
  PageRecord* failing = host.AddPage(200, false, false);
  host.failFlatten[core.PagePath(host.book, failing, true, false)] = 1;
  PageRecord* whole = host.AddPage(200, false, false);
  whole->ScanPaperType = 2;
  const auto before = Snapshot(fs::path(U8(host.Half(finished, true))).parent_path().string());
  // Pages 2 to 5: loading, none, failing and whole. Only the finished page is left out.
  ASSERT_EQ(WaittingCore::UnfinishedPages(host.app, host.BooksFolder(), host.book).size(), 4u);
  host.selected = nullptr;  // every book, whatever is selected

  Run(12);

  // The pages come in book order. The type 2 page is missing because it is completed without a
  // flatten.
  EXPECT_EQ(host.flattened, (std::vector<std::u16string>{core.PagePath(host.book, loading, true, false),
                                                         core.PagePath(host.book, none, true, false),
                                                         core.PagePath(host.book, failing, true, false)}));
  for (bool left : {true, false}) {
    const std::string half = U8(host.Half(finished, left));
    // at() throws for a path not in the snapshot, so a half that was never there cannot pass as
    // unchanged.
    EXPECT_EQ(testsupport::ReadFile(half), before.at(half));
  }
  EXPECT_NE(testsupport::ReadFile(U8(host.Half(loading, true))), loadingPicture);
  // After a failed flatten the left half is a copy of the Source image and the right half is the
  // failure picture.
  EXPECT_EQ(testsupport::ReadFile(U8(host.Half(failing, true))), testsupport::ReadFile(U8(failing->filePath)));
  EXPECT_EQ(testsupport::ReadFile(U8(host.Half(failing, false))),
            testsupport::ReadFile(program / "resource/image/Flat/Fail.jpg"));
  EXPECT_EQ(testsupport::ReadFile(U8(host.Half(whole, true))), testsupport::ReadFile(U8(whole->filePath)));
  // The failed page counts as finished too, so the next start does not try it again.
  EXPECT_FALSE(WaittingCore::HasUnfinishedPages(host.app, host.BooksFolder()));
  // Unlike in job 4, a failed flatten is not reported as a problem here.
  EXPECT_TRUE(core.Problems().empty());
  EXPECT_FALSE(core.ShouldStayOpen());
  EXPECT_EQ(host.saves, 1);

  // Without automatic flattening a page without halves is no fault; the
  // processing picture still is.
  host.app.SetAutoFlat(0);
  PageRecord* plain = host.AddPage(200, false, false);
  EXPECT_TRUE(WaittingCore::UnfinishedPages(host.app, host.BooksFolder(), host.book).empty());
  testsupport::WriteFile(U8(host.Half(plain, true)), loadingPicture);
  EXPECT_EQ(WaittingCore::UnfinishedPages(host.app, host.BooksFolder(), host.book).size(), 1u);
}

TEST_F(PageJobsTest, JobsRefuseABookThatMayNotBeWritten) {
  host.app.SetAutoFlat(1);
  host.AddPage(200, false);
  // The name and the flag are set by hand. With automatic flattening on and no halves, the page
  // would otherwise count as unfinished.
  host.book->name = u"../../outside_probe";
  host.book->unsafeName = true;
  Run(4);
  EXPECT_TRUE(host.flattened.empty());
  ASSERT_FALSE(core.Problems().empty());
  EXPECT_NE(core.Problems()[0].find(u"\"../../outside_probe\""), std::u16string::npos);
  EXPECT_TRUE(core.ShouldStayOpen());
  // The start's repair passes it by.
  EXPECT_FALSE(WaittingCore::HasUnfinishedPages(host.app, host.BooksFolder()));
  WaittingCore repair;
  repair.SetHost(&host);
  repair.jobCode = 12;
  repair.ProcessWaittingModeJob();
  EXPECT_TRUE(host.flattened.empty());
  // From books/Books below the temporary folder, "../../outside_probe" leads to outside_probe
  // directly in it, so that is where a stray write would land.
  EXPECT_FALSE(fs::exists(host.dir / "outside_probe"));
}

// Two ways to end job 4 before any work: first no page is checked, then a page is checked but the
// question is answered with cancel.
TEST_F(PageJobsTest, FlattenAnsweredCancelOrNothingCheckedChangesNothing) {
  host.AddPage(200, false, false);
  Run(4);
  EXPECT_EQ(core.ProgressText(), u"Cancel");
  host.book->pages[0]->isChecked = true;
  host.answers = {IDCANCEL};
  Run(4);
  EXPECT_EQ(core.ProgressText(), u"Cancel");
  EXPECT_TRUE(host.flattened.empty());
  EXPECT_EQ(host.saves, 0);
}

// The result is what the fake's preview operations return; text and resultCode are what the core
// must make of it. A return of 1 already fails job 7. Jobs 17 and 0 pass the value on as
// resultCode, while the others leave it at 0. Job 0 does not touch the text, so even -2 does not
// keep it open.
TEST_F(PageJobsTest, PreviewJobsReportFailure) {
  struct Case {
    int job, result;
    std::u16string text;
    int resultCode;
  } cases[] = {{11, -1, u"Fail", 0}, {11, 0, u"Success", 0}, {7, 1, u"Fail", 0},   {15, -1, u"Fail", 0},
               {17, -1, u"Fail", -1}, {17, 0, u"Success", 0}, {0, -2, u"Processing...", -2}};
  for (const Case& c : cases) {
    WaittingCore one;
    one.SetHost(&host);
    host.flattenResult = c.result;
    one.jobCode = c.job;
    one.ProcessWaittingModeJob();
    EXPECT_EQ(one.ProgressText(), c.text) << c.job << " " << c.result;
    EXPECT_EQ(one.resultCode, c.resultCode) << c.job;
    EXPECT_EQ(one.ShouldStayOpen(), c.text == u"Fail") << c.job;
  }
}

// The host throws inside job 7 and the core must turn that into an ordinary failure. An int
// carries no message, so the third case gets the general wording.
TEST_F(PageJobsTest, AJobThatThrowsFailsAndSaysWhatStoppedIt) {
  struct Case {
    std::function<void()> thrower;
    std::u16string said;
  } cases[] = {{[] { throw std::runtime_error("the camera went away"); }, u"the camera went away"},
               {[] { throw std::bad_alloc(); }, u"bad_alloc"},
               {[] { throw 7; }, u"unexpected error"}};
  for (const Case& c : cases) {
    WaittingCore one;
    one.SetHost(&host);
    host.throwInCurveDots = c.thrower;
    one.jobCode = 7;
    EXPECT_NO_THROW(one.ProcessWaittingModeJob());
    EXPECT_EQ(one.ProgressText(), u"Fail");
    ASSERT_EQ(one.Problems().size(), 1u);
    EXPECT_NE(one.Problems()[0].find(c.said), std::u16string::npos) << U8(one.Problems()[0]);
    EXPECT_TRUE(one.ShouldStayOpen());
  }
}

TEST_F(PageJobsTest, ColourPassStopsOnCancelAndStillSaves) {
  for (int i = 0; i < 3; ++i) host.AddPage(100, true);
  host.AddPage(100, true, false);
  core.colorMode = 2;
  // The first page asks for the cancel while it is being processed: it still gets mode 2, and the
  // second page keeps its initial 1.
  host.onPage = [&](PageRecord*) { core.RequestCancel(); };
  Run(18);
  EXPECT_EQ(core.ProgressText(), u"Exit");
  EXPECT_EQ(host.book->pages[0]->ColorMode, 2);
  EXPECT_EQ(host.book->pages[1]->ColorMode, 1);
  EXPECT_EQ(host.saves, 1);
}

// Unlike job 4, which shows "Cancel" when nothing is checked, these passes leave the text
// untouched. It is set anew for each job, so a change is pinned on the right one.
TEST_F(PageJobsTest, CheckedPagePassesLeaveTheTextWithNothingChecked) {
  host.AddPage(100, false, false);
  for (int job : {18, 19, 20, 21, 22}) {
    core.SetProgressText(u"before");
    Run(job);
    EXPECT_EQ(core.ProgressText(), u"before") << job;
  }
  EXPECT_EQ(host.saves, 0);
}

TEST_F(PageJobsTest, ImportStopsAtARefusedFileSavesWhatWasAddedAndNamesIt) {
  host.files = {u"/in/a.jpg", u"/in/b.jpg", u"/in/c.jpg"};
  host.refuse[u"/in/b.jpg"] = 1;
  Run(2);
  // The fake notes a.jpg and the refused b.jpg; c.jpg is never tried. The save still follows,
  // because a.jpg was added.
  EXPECT_EQ(host.appended.size(), 2u);
  EXPECT_EQ(core.resultCode, -1);
  EXPECT_EQ(host.saves, 1);
  ASSERT_EQ(core.Problems().size(), 1u);
  EXPECT_NE(core.Problems()[0].find(u"b.jpg"), std::u16string::npos);

  WaittingCore again;
  again.SetHost(&host);
  host.selected = host.app.Model().root.get();  // no book: nothing imported
  again.jobCode = 2;
  again.ProcessWaittingModeJob();
  EXPECT_EQ(again.ProgressText(), u"Fail");
  // Still the two from the first import, as the host keeps its record across both cores.
  EXPECT_EQ(host.appended.size(), 2u);
}

TEST_F(PageJobsTest, FolderImportTakesOnlyVisibleImagesByExtension) {
  const std::string in = host.dir / "in";
  // Each file holds just "x", so the choice can rest only on the name. "A.JPG" shows that upper
  // case is accepted.
  for (const char* name : {"A.JPG", ".hidden.png", "c.gif", "d.Png ", "e.bmp"}) testsupport::WriteFile(in + "/" + name, "x");
  // A folder with an image's name must not be taken for a file.
  fs::create_directories(in + "/f.jpg");
  host.folder = U(in);
  Run(3);
  ASSERT_EQ(host.appended.size(), 3u);
  // Directory iteration promises no order, so these positions hold only if the job puts the names
  // in order itself.
  EXPECT_EQ(host.appended[0], U(in + "/A.JPG"));
  EXPECT_EQ(host.appended[2], U(in + "/e.bmp"));
  EXPECT_EQ(core.ProgressText(), u"Success");
}

TEST_F(PageJobsTest, PaperTypeAsksAndSetsCheckedPages) {
  host.AddPage(100, false);
  host.AddPage(100, false, false);
  // Set to false first, so that the true expected below can come only from the job.
  host.book->pages[0]->PaperType = false;
  core.p1 = 1;
  core.pageAttrValue = 1;
  Run(16);
  EXPECT_TRUE(host.book->pages[0]->PaperType);
  EXPECT_EQ(host.book->pages[0]->ScanPaperType, 1);
  // The second page is unchecked and keeps its initial 0.
  EXPECT_EQ(host.book->pages[1]->ScanPaperType, 0);
  EXPECT_EQ(core.ProgressText(), u"Success");
  EXPECT_EQ(host.saves, 1);
}

}  // namespace
