// The OCR jobs against the recording stand-in: the format, filter and
// language tables, the page job's sequence, the export branch's page
// choice and queueing, cancel, failed start and refused settings.
#include <gtest/gtest.h>

#include <regex>

#include "RecordingExports.h"
#include "RecordingHost.h"
#include "ocr/OcrJobs.h"
#include "testsupport/TempDir.h"
#include "win/strings.h"

namespace {

using Events = std::vector<std::string>;

// Checks the jobs' decisions without an engine: the lookup tables directly, then whole page and
// export runs. A worker built on recorded exports shows which engine calls a job caused, while the
// recording host shows what the operator would have seen, so most runs are checked from both
// sides. The recorder is shared by the whole process and has to be cleared between runs, and a
// host keeps its events, so a further run whose events matter gets a new one. Workers are closed
// in a block before the full call list is read, because term is recorded only when they end.
TEST(OcrJobTables, FormatsFiltersAndLanguage) {
  // Case and surrounding spaces do not matter, and an unknown or empty extension falls back to 0,
  // the PDF format.
  const struct {
    const char16_t* extension;
    int format;
  } kExtensions[] = {{u"pdf", 0}, {u" DOCX ", 1}, {u"xlsx", 2}, {u"Txt", 5},
                     {u"rtf", 4}, {u"xls", 2},    {u"tif", 0},  {u"", 0}};
  for (const auto& c : kExtensions) EXPECT_EQ(OcrFormatFromExtension(c.extension), c.format);
  // The position is the setting's value: 0 gives format 1, 1 gives 2, 2 gives 5 and 3 gives 0.
  // Values outside that range give no format at all, not a default.
  const std::optional<int> kSaveTypes[] = {1, 2, 5, 0};
  for (int t = 0; t < 4; ++t) EXPECT_EQ(OcrFormatFromSaveType(t), kSaveTypes[t]);
  EXPECT_FALSE(OcrFormatFromSaveType(4));
  EXPECT_FALSE(OcrFormatFromSaveType(-1));
  // The two numberings are crossed: option 2 asks for ItemType 3, and option 3 for ItemType 2.
  EXPECT_EQ(OcrRequiredItemType(2), 3);
  EXPECT_EQ(OcrRequiredItemType(3), 2);
  EXPECT_EQ(OcrSaveFilter(2), u"Excel File(*.xls)|*.xls||");
  EXPECT_EQ(OcrSaveFilter(1), u"Doc File(*.rtf)|*.rtf||");
  EXPECT_EQ(OcrSaveFilter(0),
            u"Doc File(*.rtf)|*.rtf|Xls File(*.xls;)|*.xls;|Searchable Pdf File(*.pdf;)|*.pdf;|Txt File(*.txt;)|*.txt;||");
  EXPECT_EQ(OcrExportLanguage(1, u"english"), u"chineseprc");
  EXPECT_EQ(OcrExportLanguage(0, u"english"), u"english");
  EXPECT_EQ(OcrPageSource(2, u"whole.png", u"left.png", u"right.png"), u"right.png");
  EXPECT_EQ(OcrPageSource(0, u"whole.png", u"left.png", u"right.png"), u"whole.png");
  EXPECT_EQ(OcrPageSource(3, u"whole.png", u"left.png", u"right.png"), u"");
  std::tm t{};
  // The year counts from 1900 and the month from 0, so 126 and 11 mean December 2026. With
  // tm_isdst at -1, mktime works out daylight saving itself, and the local time comes back
  // unchanged in the name.
  t.tm_year = 126, t.tm_mon = 11, t.tm_mday = 15, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7, t.tm_isdst = -1;
  EXPECT_EQ(OcrProposedName(u"book_0001", std::mktime(&t)), u"book_0001-20261215090507");
}

class Jobs : public testing::Test {
 protected:
  void SetUp() override { recording::The().Reset(); }
  // Creates a real file, because the export branch skips halves that do not exist; the content is
  // never recognised here.
  std::u16string File(const std::string& name) {
    const std::string path = dir / name;
    testsupport::WriteFile(path, "page");
    return win::Utf8ToUtf16(path);
  }
  testsupport::TempDir dir;
  RecordingHost host;
};

TEST_F(Jobs, PageJobOffersTheResultOnlyAfterSuccess) {
  {
    LocalOcrWorker worker(recording::Exports());
    OcrRunSettings settings;
    settings.outputFormat = OcrFormatFromExtension(u"xls");
    settings.ocrOption = 2;
    EXPECT_EQ(RunPageOcr(worker, host, settings, u"/in/right.png", u"/out/name.xls"), OcrRunOutcome::kSucceeded);
  }
  EXPECT_EQ(host.events, (Events{"InitEngine", "Ocr", "open?", "Success", "ExitEngine"}));
  EXPECT_EQ(host.offered, (std::vector<std::u16string>{u"/out/name.xls"}));
  const auto calls = recording::The().Calls();
  EXPECT_EQ(calls[0].numbers[2], 2);  // ".xls" is the spreadsheet, format 2
  EXPECT_EQ(calls[2].name, "namecard");  // no language: the Chinese indexes stay, option 2 is cards
  EXPECT_EQ(calls[2].files[0], "/in/right.png");

  recording::The().Reset();
  // The engine starts but recognition returns 6, which has to reach the host unchanged as "failed
  // 6". "ExitEngine" still follows, unlike after a failed start.
  recording::The().recognitionResult = 6;
  RecordingHost failed;
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunPageOcr(worker, failed, {}, u"/in/a.png", u"/out/a.pdf"), OcrRunOutcome::kFailed);
  }
  EXPECT_EQ(failed.events, (Events{"InitEngine", "Ocr", "Fail", "failed 6", "ExitEngine"}));
}

TEST_F(Jobs, FailedStartIsReportedAndRecognisesNothing) {
  recording::The().initResult = 1;
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunPageOcr(worker, host, {}, u"/in/a.png", u"/out/a.pdf"), OcrRunOutcome::kFailed);
  }
  EXPECT_EQ(host.events, (Events{"InitEngine", "Fail", "init failed 1"}));
  EXPECT_TRUE(host.offered.empty());
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "term"}));
}

TEST_F(Jobs, ExportQueuesTheMatchingHalvesIntoOneDocument) {
  OcrExportRequest r;
  r.tqocrOptions = 0;
  r.ocrSaveType = 2;  // txt
  r.exportDirectory = win::Utf8ToUtf16(dir.path());
  r.pages = {
      {true, 0, File("1_left.png"), File("1_right.png")},
      {false, 0, File("2_left.png"), File("2_right.png")},  // not checked
      {true, 1, File("3_left.png"), File("3_right.png")},   // other ItemType
      {true, 0, File("4_left.png"), File("4_right.png")},
      {true, 0, win::Utf8ToUtf16(dir / "missing_left.png"), u""},
  };
  int queued = 0;
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunExportOcr(worker, host, r, &queued), OcrRunOutcome::kSucceeded);
    // Checked while the worker still exists.
    EXPECT_EQ(worker.OutputLangIndex(), 0);  // empty ExporOcrLanguage: indexes stay
    EXPECT_EQ(worker.RecogLangIndex(), 0);
  }
  // Pages 1 and 4 give two halves each. The unchecked page, the one with ItemType 1 and the
  // missing file add nothing.
  EXPECT_EQ(queued, 4);
  const auto calls = recording::The().Calls();
  ASSERT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "multi", "term"}));
  // The order decides the document's page order: page by page, left before right.
  EXPECT_EQ(calls[2].files, (std::vector<std::string>{dir / "1_left.png", dir / "1_right.png", dir / "4_left.png",
                                                      dir / "4_right.png"}));
  EXPECT_TRUE(std::regex_match(calls[2].output, std::regex(dir.path() + R"(/\[\d{8}-\d{6}\]\.txt)")))
      << calls[2].output;
  ASSERT_EQ(host.offered.size(), 1u);
  EXPECT_EQ(win::Utf16ToUtf8(host.offered[0]), calls[2].output);

  // The chosen books of job 8: every checked page, whatever its ItemType.
  recording::The().Reset();
  r.filterByItemType = false;
  // This option would require ItemType 3, which none of these pages has, so only the switched-off
  // filter lets them through.
  r.tqocrOptions = 2;  // forces Chinese; cards
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunExportOcr(worker, host, r, &queued), OcrRunOutcome::kSucceeded);
  }
  // The page with ItemType 1 now adds its two halves to the four; the unchecked page and the
  // missing file stay out.
  EXPECT_EQ(queued, 6);
  EXPECT_EQ(recording::The().Calls()[2].name, "namecard");
}

TEST_F(Jobs, ExportCancelNothingQueuedAndBadSaveType) {
  OcrExportRequest r;
  r.exportDirectory = win::Utf8ToUtf16(dir.path());
  r.pages = {{true, 0, File("1_left.png"), File("1_right.png")}, {true, 0, File("2_left.png"), u""}};
  // The first page's halves are already queued when the cancel is seen, and still no recognition
  // call may follow; the engine is only closed.
  host.cancelAfterPolls = 1;  // cancelled at the second page
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunExportOcr(worker, host, r), OcrRunOutcome::kCancelled);
  }
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "term"}));

  recording::The().Reset();
  RecordingHost none;
  r.pages = {{false, 0, File("x_left.png"), u""}};
  {
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunExportOcr(worker, none, r), OcrRunOutcome::kNothingQueued);
  }
  // The engine is started before the pages are gone through, so "InitEngine" is shown even when no
  // page takes part, and nothing is reported as a failure.
  EXPECT_EQ(none.events, (Events{"InitEngine"}));

  recording::The().Reset();
  // One value just beyond each end of the accepted range 0 to 3.
  for (int bad : {4, -1}) {
    RecordingHost refused;
    r.ocrSaveType = bad;
    LocalOcrWorker worker(recording::Exports());
    EXPECT_EQ(RunExportOcr(worker, refused, r), OcrRunOutcome::kRefused);
    EXPECT_EQ(refused.events, (Events{"Fail", "bad save type " + std::to_string(bad)}));
  }
  // The setting is checked before the worker starts, so not even init was recorded for either
  // value.
  EXPECT_TRUE(recording::The().Names().empty());
}

}  // namespace
