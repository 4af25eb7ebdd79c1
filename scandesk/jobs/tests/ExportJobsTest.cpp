/*
 * Runs export jobs on a fake host whose books and export folder live in a temporary folder, then
 * judges them by what is on disk: file names, raw bytes and the reports of the TIFF and PDF tools.
 * A test fills the host's settings and folder, sets the job code and calls ProcessWaittingModeJob,
 * which returns when the job is over. The outcome is then read from the core through its progress
 * text, its list of problems and whether it wants to stay open. Further cores in a test share the
 * same host and settings but start with a fresh state. Two tests watch or cancel the job from a
 * second thread while it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <memory>
#include <regex>

#include "config/AppSettings.h"
#include "jobs/WaittingCore.h"
#include "tests/FakeJobHost.h"
#include "testsupport/Shell.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Shell;

// A missing folder counts as empty, so tests can ask about folders a job may not have made. The
// names are sorted because directory iteration has no fixed order.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Finds an output by the known start of its name. It returns the first match in sorted order, or
// an empty string, which the tests use as "no such file".
std::string Only(const std::string& folder, const std::string& prefix) {
  for (const std::string& n : Names(folder))
    if (n.rfind(prefix, 0) == 0) return folder + "/" + n;
  return {};
}

// Starts with only the source pages switched on and an existing export folder. Tests that want the
// halves switch them on themselves.
class ExportJobsTest : public ::testing::Test {
 protected:
  ExportJobsTest() {
    core.SetHost(&host);
    AppSettings& s = host.app.Settings();
    s.ImageNamePrefix = u"Image";
    s.ImageType_SourceCheck = u"1";
    s.SplitCheck = u"0";
    s.PDFQuality = u"6";
    out = host.dir / "out";
    fs::create_directories(out);
    host.folder = U(out);
  }
  // Type 0 writes images, 1 a PDF, and 2 asks for recognition. Image 0 to 3 are JPEG, PNG, BMP and
  // TIFF, and 4 is one TIFF with many pages. Job 6 takes the checked pages, 10 all pages of the
  // book and 8 the chosen books.
  void Export(const char* type, const char* image, int job = 6) {
    host.app.Settings().ExportType = U(type);
    host.app.Settings().Image = U(image);
    core.jobCode = job;
    core.ProcessWaittingModeJob();
  }
  // Declared before the core, so it is destroyed after it: the core works through a pointer to
  // this host.
  FakeJobHost host;
  WaittingCore core;
  std::string out;
};

TEST_F(ExportJobsTest, CheckedPagesAsPngKeepTheirBookNumbersAndJpegIsCopied) {
  // Only pages 2 and 5 are checked. Their files have to be numbered 2 and 5 as in the book, not 1
  // and 2 as in the export.
  for (int i = 1; i <= 5; ++i) host.AddPage(100, false, i == 2 || i == 5);
  Export("0", "1");
  EXPECT_EQ(Names(out + "/Source"), (std::vector<std::string>{"Image0002.png", "Image0005.png"}));
  EXPECT_EQ(QImage(QString::fromStdString(out + "/Source/Image0002.png")).width(), 100);
  EXPECT_EQ(core.ProgressText(), u"Success");

  WaittingCore jpeg;
  jpeg.SetHost(&host);
  host.app.Settings().Image = u"0";
  jpeg.jobCode = 10;
  jpeg.ProcessWaittingModeJob();
  // Page 3 is not checked, so this also shows that job 10 ignores the marks. Equal bytes mean that
  // the JPEG was copied and not encoded again.
  EXPECT_EQ(testsupport::ReadFile(out + "/Source/Image0003.jpg"),
            testsupport::ReadFile(U8(host.book->pages[2]->filePath)));
}

TEST_F(ExportJobsTest, EveryImageFormatWritesItsOwnBytes) {
  host.AddPage(64, false);
  // The TIFF mark holds a zero byte, so its length is given. Built from the plain literal, the
  // string would end after three characters and the check would be weaker.
  const struct {
    const char* image;
    std::string file, magic;
  } cases[] = {{"0", "Image0001.jpg", "\xFF\xD8"}, {"1", "Image0001.png", "\x89PNG"},
               {"2", "Image0001.bmp", "BM"}, {"3", "Image0001.tif", std::string("II*\0", 4)}};
  for (const auto& c : cases) {
    // A new core for each format, so one run's problems cannot decide whether the next one stays
    // open.
    WaittingCore one;
    one.SetHost(&host);
    host.app.Settings().Image = U(c.image);
    host.app.Settings().ExportType = u"0";
    one.jobCode = 10;
    one.ProcessWaittingModeJob();
    EXPECT_EQ(testsupport::ReadFile(out + "/Source/" + c.file).substr(0, c.magic.size()), c.magic) << c.image;
    EXPECT_FALSE(one.ShouldStayOpen()) << c.image;
  }
  // The first bytes only prove the header. This reads the image's width back from the finished
  // TIFF.
  EXPECT_NE(Shell("tiffinfo '" + out + "/Source/Image0001.tif'").find("Image Width: 64"), std::string::npos);
}

TEST_F(ExportJobsTest, HalvesGoBelowProcessedSplitOrStraightIntoTheFolder) {
  host.AddPage(100, true);
  host.app.Settings().ImageType_SourceCheck = u"0";
  host.app.Settings().SplitCheck = u"1";
  // The job asks one question about the halves: OK puts them below ProcessedSplit, Cancel straight
  // into the export folder.
  host.answers = {IDOK};
  Export("0", "0");
  EXPECT_EQ(Names(out + "/ProcessedSplit"), (std::vector<std::string>{"Image0001_left.jpg", "Image0001_right.jpg"}));
  host.answers = {IDCANCEL};
  Export("0", "0");
  EXPECT_TRUE(fs::exists(out + "/Image0001_left.jpg"));
}

TEST_F(ExportJobsTest, MultiPageTiffHoldsTheHalvesInOrderAndNeedsNoSplitFolder) {
  host.AddPage(100, false);  // no halves: the document starts on page 2
  host.AddPage(120, true);
  host.AddPage(140, true);
  host.app.Settings().SplitCheck = u"0";
  Export("0", "4");
  const std::string tiff = Only(out, "ExportMultiTiff-");
  ASSERT_FALSE(tiff.empty()) << "the TIFF lands in the export folder";
  const std::string info = Shell("tiffinfo '" + tiff + "'");
  std::vector<std::string> widths;
  // tiffinfo prints one width per page in file order, so the list shows both the number and the
  // order of the pages.
  std::regex width("Image Width: (\\d+)");
  for (std::sregex_iterator it(info.begin(), info.end(), width), end; it != end; ++it) widths.push_back((*it)[1]);
  // The fake's right half is 10 pixels wider than its left, so the halves can be told apart: 120
  // gives 60 and 70, 140 gives 70 and 80. Page 1 has no halves and adds nothing.
  EXPECT_EQ(widths, (std::vector<std::string>{"60", "70", "70", "80"}));
  EXPECT_EQ(Names(out).size(), 2u);  // the TIFF and Source: no temporary file left
}

// A long TIFF export shows the page count as it goes, not only a spinner.
TEST_F(ExportJobsTest, MultiPageTiffShowsThePageCountAsItGoes) {
  // Many wide pages keep the job busy long enough for the watcher to catch some counts. The
  // pattern below spells out the 12, so both must change together.
  constexpr int kPages = 12;
  for (int i = 0; i < kPages; ++i) host.AddPage(2400, true);
  std::atomic<bool> finished{false};
  std::vector<std::u16string> seen;
  // The job runs on the test's thread while this one polls its text and keeps each change. Only
  // this thread touches the list until it is joined.
  std::thread watcher([&] {
    while (!finished) {
      const std::u16string text = core.ProgressText();
      if (seen.empty() || seen.back() != text) seen.push_back(text);
      std::this_thread::yield();
    }
  });
  Export("0", "4");
  finished = true;
  watcher.join();
  std::vector<int> counts;
  // The standard regex has no char16_t form, so the texts are widened first. Digits and the slash
  // keep their values in that step.
  std::wregex count(L"(\\d+)/12");
  for (const std::u16string& t : seen) {
    const std::wstring w(t.begin(), t.end());
    std::wsmatch m;
    if (std::regex_match(w, m, count)) counts.push_back(std::stoi(m[1]));
  }
  ASSERT_FALSE(counts.empty()) << "no page count was shown";
  // Polling can miss counts, so the test does not ask for all twelve. Those seen must not fall and
  // must not pass the total.
  EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
  EXPECT_LE(counts.back(), kPages);
  EXPECT_EQ(core.ProgressText(), u"Success");
}

TEST_F(ExportJobsTest, PdfPagesTakeTheAverageWidthAndKeepJpegBytes) {
  host.AddPage(100, false);
  host.AddPage(300, false);
  host.AddPage(200, false);
  // The record stays in the book but its file no longer decodes, so the job has to skip this page
  // and go on.
  testsupport::WriteFile(U8(host.book->pages[2]->filePath), "not an image");
  Export("1", "0");
  const std::string pdf = Only(out, "Source_");
  ASSERT_FALSE(pdf.empty());
  EXPECT_NE(Shell("qpdf --check '" + pdf + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = Shell("pdfinfo -f 1 -l 9 '" + pdf + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // The readable pages are 100 and 300 wide, so both become (100 + 300) / 2 = 200 wide. Heights
  // follow in proportion: 100 x 100 grows to 200 x 200, and 300 x 100 shrinks to 200 x 66.67.
  EXPECT_NE(info.find("Page    1 size:  200 x 200 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  200 x 66.6667 pts"), std::string::npos) << info;
  // With -all, pdfimages writes JPEG streams out as they are stored, so equal bytes show that the
  // pages went into the PDF without being encoded again.
  Shell("cd '" + out + "' && pdfimages -all '" + pdf + "' img");
  EXPECT_EQ(testsupport::ReadFile(out + "/img-000.jpg"), testsupport::ReadFile(U8(host.book->pages[0]->filePath)));
  EXPECT_EQ(testsupport::ReadFile(out + "/img-001.jpg"), testsupport::ReadFile(U8(host.book->pages[1]->filePath)));
  ASSERT_EQ(core.Problems().size(), 1u);  // the unreadable page is named
  EXPECT_NE(core.Problems()[0].find(u"Page0003"), std::u16string::npos);
  EXPECT_TRUE(Names(U8(host.BookFolder())) == (std::vector<std::string>{"Page0001.jpg", "Page0002.jpg", "Page0003.jpg"}));
}

TEST_F(ExportJobsTest, FailedWritesLeaveNoFileAndTheBookUntouched) {
  host.AddPage(100, false);
  const std::string before = testsupport::ReadFile(U8(host.book->pages[0]->filePath));
  // A folder in the target's place makes the write fail even for a user whom file permissions
  // would not stop.
  fs::create_directories(out + "/Source/Image0001.png");  // the target name is taken by a folder
  Export("0", "1");
  EXPECT_TRUE(fs::is_directory(out + "/Source/Image0001.png"));
  // The blocking folder is the only entry, so the failed write left no partial or temporary file
  // beside it.
  EXPECT_EQ(Names(out + "/Source").size(), 1u);
  EXPECT_TRUE(core.ShouldStayOpen());

  WaittingCore pdf;
  pdf.SetHost(&host);
  // A missing export folder is made; one that cannot be made (a file holds
  // its parent's name) fails the job, naming the folder and the reason.
  testsupport::WriteFile(host.dir / "missing", "a file");
  // The parent is a regular file, so creating the folder fails with "Not a directory", and that
  // reason has to reach the problem text.
  host.folder = U(host.dir / "missing/folder");
  host.app.Settings().ExportType = u"1";
  pdf.jobCode = 6;
  pdf.ProcessWaittingModeJob();
  EXPECT_TRUE(fs::is_regular_file(host.dir / "missing"));
  EXPECT_TRUE(pdf.ShouldStayOpen());
  ASSERT_FALSE(pdf.Problems().empty());
  EXPECT_NE(pdf.Problems()[0].find(U(host.dir / "missing/folder: Not a directory")), std::u16string::npos)
      << U8(pdf.Problems()[0]);
  EXPECT_EQ(testsupport::ReadFile(U8(host.book->pages[0]->filePath)), before);
}

// A new account's export folder (Documents and below) does not exist yet.
TEST_F(ExportJobsTest, AMissingExportFolderIsMadeWithItsParents) {
  host.AddPage(100, false);
  // Neither level of this path exists, so creating only the last folder would not be enough.
  host.folder = U(host.dir / "Documents/exports");
  host.app.Settings().ExportType = u"1";
  core.jobCode = 6;
  core.ProcessWaittingModeJob();
  EXPECT_FALSE(core.ShouldStayOpen()) << (core.Problems().empty() ? "" : U8(core.Problems()[0]));
  ASSERT_TRUE(fs::is_directory(host.dir / "Documents/exports"));
  EXPECT_EQ(Names(host.dir / "Documents/exports").size(), 1u);
}

TEST_F(ExportJobsTest, CancelledPdfIsValidWithThePagesDoneAndKeepsExit) {
  // Enough pages for the other thread to cancel while the page loop is still running.
  for (int i = 0; i < 40; ++i) host.AddPage(100, false);
  host.app.Settings().ExportType = u"1";
  core.jobCode = 10;
  std::atomic<bool> finished{false};
  // The close button during the page loop: its text stays.
  std::thread closer([&] {
    while (!finished && core.ProgressText().find(u'/') == std::u16string::npos) std::this_thread::yield();
    // Reached once the text shows a page count, which has a slash in it. The finished flag ends
    // the wait if the job is over first, so the join cannot hang.
    core.RequestCancel();
  });
  core.ProcessWaittingModeJob();
  finished = true;
  closer.join();
  const std::string pdf = Only(out, "Source_");
  ASSERT_FALSE(pdf.empty());
  // Cancelling must still close the document properly, so the pages written so far stay readable.
  EXPECT_NE(Shell("qpdf --check '" + pdf + "'").find("No syntax or stream encoding errors"), std::string::npos);
  EXPECT_EQ(core.ProgressText(), u"Exit");

  // Cancelled before the first page: no pages, no file.
  fs::remove(pdf);
  // The first PDF is removed before this run, so any PDF found at the end would be this job's. The
  // cancel comes before the job starts, and the job must still honour it.
  WaittingCore early;
  early.SetHost(&host);
  early.RequestCancel();
  early.jobCode = 10;
  early.ProcessWaittingModeJob();
  EXPECT_TRUE(Only(out, "Source_").empty());
}

TEST_F(ExportJobsTest, ChosenBooksGoBelowTheirBookFolders) {
  host.AddPage(100, true);
  host.app.Settings().SplitCheck = u"1";
  host.answers = {IDCANCEL};  // job 8 still writes below ProcessedSplit
  // For chosen books, image 4 gives no multi-page TIFF: the expected files are separate JPEGs in a
  // folder per book.
  Export("0", "4", 8);
  EXPECT_EQ(Names(out + "/Source/Book1"), (std::vector<std::string>{"Image0001.jpg"}));
  EXPECT_EQ(Names(out + "/ProcessedSplit/Book1"),
            (std::vector<std::string>{"Image0001_left.jpg", "Image0001_right.jpg"}));
  EXPECT_EQ(core.ProgressText(), u"Success");
}

// Runs the test body inside `folder` as the current folder.
class CurrentFolder {
 public:
  // The current folder belongs to the whole process. The old one is saved before the change and
  // restored by the destructor, so a test that returns early does not leave later tests in the
  // wrong place.
  explicit CurrentFolder(const fs::path& folder) : saved_(fs::current_path()) { fs::current_path(folder); }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// An export folder left empty (or relative) sends the files to the books
// folder; without an absolute books folder nothing is written. Never into
// the current folder.
TEST_F(ExportJobsTest, AnEmptyExportFolderNeverWritesIntoTheCurrentFolder) {
  host.AddPage(100, true);
  host.app.Settings().SplitCheck = u"1";
  host.app.Settings().ExportType = u"0";
  host.app.Settings().Image = u"0";
  const CurrentFolder here(host.dir.path());
  // Listed after the page is added, so the book's own files are not taken for something a job
  // wrote.
  const std::vector<std::string> before = Names(host.dir.path());
  // The current folder is the host's folder, so the relative "books" of the last case leads to the
  // same place as the absolute path. A job that resolved it would leave files where the checks
  // look.
  struct Case {
    std::u16string exportFolder, booksFolder;
    bool written;
  } cases[] = {
      {u"", U(host.dir / "books"), true},
      {u"  ", U(host.dir / "books"), true},
      {u"exports", U(host.dir / "books"), true},
      {u"", u"books", false},
  };
  for (const Case& c : cases) {
    // Each case has to start without the previous one's output, or the last case would find files
    // although it wrote none.
    fs::remove_all(host.dir / "books/Source");
    fs::remove_all(host.dir / "books/ProcessedSplit");
    host.folder = c.exportFolder;  // what the export-node dialog stores
    host.app.Settings().OutputDir = c.booksFolder;
    WaittingCore job;
    job.SetHost(&host);
    job.jobCode = 8;
    job.ProcessWaittingModeJob();
    const std::string label = U8(c.exportFolder + u" | " + c.booksFolder);
    EXPECT_EQ(Names(host.dir.path()), before) << label;
    EXPECT_EQ(Names(host.dir / "books/Source/Book1"),
              c.written ? std::vector<std::string>{"Image0001.jpg"} : std::vector<std::string>{})
        << label;
    EXPECT_EQ(Names(host.dir / "books/ProcessedSplit/Book1").size(), c.written ? 2u : 0u) << label;
    // A case that cannot write anything must stay open to tell the user, while the others finish
    // without a problem.
    EXPECT_EQ(job.ShouldStayOpen(), !c.written) << label;
  }
}

TEST_F(ExportJobsTest, RecognitionExportIsNotAvailableYet) {
  host.AddPage(100, false);
  // Type 2 asks for recognition. The job has to end as failed and stay open, not report success
  // without any output.
  Export("2", "0");
  EXPECT_EQ(core.ProgressText(), u"Fail");
  EXPECT_TRUE(core.ShouldStayOpen());
}

}  // namespace
