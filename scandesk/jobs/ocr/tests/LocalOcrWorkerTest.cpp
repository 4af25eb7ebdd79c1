// The local OCR worker against a recording stand-in of ocrcore's exports:
// the language table, which call each run makes, generated names, the
// start and failed-start paths, threads, an unbounded queue and paths
// that cannot be passed.
#include <gtest/gtest.h>

#include <regex>

#include "RecordingExports.h"
#include "ocr/LocalOcrWorker.h"
#include "win/paths.h"
#include "win/strings.h"

namespace {

using recording::Call;

// Drives a real worker through start, queueing, wake, wait and stop, and compares the engine calls
// it makes with the ones expected. The calls land in one process-wide recorder, so SetUp clears
// it, and tests that run several workers clear it again between them. A started run with one
// recognition records init, callback, the recognition and term in that order, which is why the
// tests read the recognition at index 2.
class Worker : public testing::Test {
 protected:
  void SetUp() override {
    recording::The().Reset();
    // A fixed folder makes the data path handed to init predictable;
    // GeneratedNamesAndInitArguments expects it with a closing slash.
    win::OverrideProgramFolder("/opt/vellox");
  }
  void TearDown() override { win::OverrideProgramFolder(""); }
  // One pass over `sources` and the final stop; the recorded calls.
  std::vector<Call> RunPass(LocalOcrWorker& w, const std::vector<std::u16string>& sources,
                            const std::u16string& target = u"") {
    // A worker that a test has already started may be passed in: a second Start also returns 0.
    EXPECT_EQ(w.Start(), 0);
    for (const auto& s : sources) w.AddJob(s, target);
    w.Wake();
    // The pass must finish before Stop, because Stop drops whatever is still queued.
    w.WaitDone();
    w.Stop();
    // The worker thread makes the term call, so this second wait is needed for it to be in the
    // copied calls.
    w.WaitDone();
    return recording::The().Calls();
  }
};

TEST_F(Worker, LanguageTable) {
  // The whole name is compared without regard to case. Any name not in the table, such as a list
  // of two languages or "english " with its trailing space, gets 0 and 1, the same pair as
  // chinesetaiwan.
  const struct {
    const char16_t* name;
    int output, recognition;
  } kCases[] = {
      {u"ChinesePRC", 0, 0}, {u"chinesetaiwan", 0, 1}, {u"ENGLISH", 3, 2},          {u"Japanese", 4, 3},
      {u"korean", 5, 4},     {u"French", 0, 1},        {u"ChinesePRC,English", 0, 1}, {u"english ", 0, 1},
  };
  for (const auto& c : kCases) {
    LocalOcrWorker w(recording::Exports());
    w.SetLanguage(c.name);
    EXPECT_EQ(w.OutputLangIndex(), c.output);
    EXPECT_EQ(w.RecogLangIndex(), c.recognition);
  }
  LocalOcrWorker w(recording::Exports());
  EXPECT_EQ(w.RecogLangIndex(), 0);
  w.SetLanguage(u"english");
  // An empty name changes nothing: the indexes 3 and 2 set by "english" remain.
  w.SetLanguage(u"");
  EXPECT_EQ(w.OutputLangIndex(), 3);
  EXPECT_EQ(w.RecogLangIndex(), 2);
}

TEST_F(Worker, CallChoiceByLanguageOptionAndFileCount) {
  // The option counts only for Chinese: japanese with option 2 still makes the plain call with
  // mode 1. For Chinese, options 2 and 3 pick the card calls whatever the file count, option 1
  // gives mode 2, and 0 or the unknown 7 give mode 1. Outside the card calls, one file goes to
  // "file" and more go to "multi".
  const struct {
    const char16_t* language;
    int option;
    size_t files;
    const char* call;
    int mode;  // -1 for the card calls
  } kCases[] = {
      {u"japanese", 2, 1, "file", 1},   {u"korean", 3, 1, "file", 1},      {u"english", 1, 1, "file", 1},
      {u"chineseprc", 1, 1, "file", 2}, {u"chineseprc", 0, 1, "file", 1},  {u"", 0, 1, "file", 1},
      {u"chineseprc", 2, 1, "namecard", -1}, {u"chinesetaiwan", 3, 1, "idcard", -1},
      {u"chineseprc", 1, 2, "multi", 2}, {u"japanese", 2, 3, "multi", 1},  {u"chineseprc", 7, 2, "multi", 1},
      {u"chineseprc", 2, 2, "namecard", -1}, {u"chineseprc", 3, 3, "idcard", -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.call) + " option " + std::to_string(c.option));
    recording::The().Reset();
    LocalOcrWorker w(recording::Exports());
    w.SetLanguage(c.language);
    w.SetOcrOption(c.option);
    w.SetOutputDir(u"/out/");
    std::vector<std::u16string> sources;
    for (size_t i = 0; i < c.files; ++i) sources.push_back(u"/pages/p" + std::u16string(1, u'0' + i) + u".png");
    const auto calls = RunPass(w, sources);
    // Stops the test here, since the checks below index the third call.
    ASSERT_EQ(calls.size(), 4u);  // init, callback, the call, term
    EXPECT_EQ(calls[2].name, c.call);
    EXPECT_EQ(calls[2].files.size(), c.files);
    if (c.mode >= 0) {
      EXPECT_EQ(calls[2].numbers, (std::vector<int>{0, c.mode}));
    }
  }
}

TEST_F(Worker, GeneratedNamesAndInitArguments) {
  // Only the last extension is cut, so scan.page.png keeps "scan.page", and the dot in the folder
  // /in.d plays no part. The time stamp is matched by its shape because it depends on the clock.
  const std::regex single(R"(/out/scan\.page-\[\d{8}-\d{6}\]\.txt)");
  const std::regex bare(R"(/out/scan-\[\d{8}-\d{6}\]\.txt)");
  // A combined document takes no source's name, only the time stamp.
  const std::regex combined(R"(/out/\[\d{8}-\d{6}\]\.pdf)");
  {
    LocalOcrWorker w(recording::Exports());
    w.SetLanguage(u"english");
    w.SetOutputFormat(kOcrFormatTxt);
    w.SetOutputDir(u"/out/");
    const auto calls = RunPass(w, {u"/in.d/scan.page.png"});
    EXPECT_EQ(calls[0].files[0], "/opt/vellox/");
    // The first two numbers are the indexes of "english" from the language table; the third is the
    // text code, 2 for TXT where the PDF case below has 1.
    EXPECT_EQ(calls[0].numbers, (std::vector<int>{3, 2, 2}));
    EXPECT_TRUE(std::regex_match(calls[2].output, single)) << calls[2].output;
    EXPECT_EQ(calls[2].files[0], "/in.d/scan.page.png");
    EXPECT_TRUE(std::regex_match(win::Utf16ToUtf8(w.OutputPath()), single));
  }
  recording::The().Reset();
  {
    LocalOcrWorker w(recording::Exports());
    w.SetOutputFormat(kOcrFormatTxt);
    w.SetOutputDir(u"/out/");
    EXPECT_TRUE(std::regex_match(RunPass(w, {u"/in/scan"})[2].output, bare));
  }
  recording::The().Reset();
  {
    LocalOcrWorker w(recording::Exports());
    w.SetOutputFormat(kOcrFormatPdf);
    w.SetOutputDir(u"/out/");
    // With two files queued the target given to AddJob is not used; the name is generated in the
    // output folder.
    const auto calls = RunPass(w, {u"/in/a.png", u"/in/b.png"}, u"/ignored.pdf");
    EXPECT_EQ(calls[0].numbers[2], 1);  // pdf: text code 1
    EXPECT_TRUE(std::regex_match(calls[2].output, combined)) << calls[2].output;
    EXPECT_EQ(calls[2].files, (std::vector<std::string>{"/in/a.png", "/in/b.png"}));
  }
  recording::The().Reset();
  {
    // A named target is used as given.
    LocalOcrWorker w(recording::Exports());
    EXPECT_EQ(RunPass(w, {u"/in/a.png"}, u"/chosen/name.rtf")[2].output, "/chosen/name.rtf");
  }
}

TEST_F(Worker, StartsOnceAndRecognisesOnItsOwnThread) {
  LocalOcrWorker w(recording::Exports());
  // RunPass starts the worker again, and the single "init" recorded shows that the second Start
  // does not initialise twice.
  EXPECT_EQ(w.Start(), 0);
  const auto calls = RunPass(w, {u"/in/a.png"});
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "file", "term"}));
  const auto self = std::this_thread::get_id();
  // Init and the callback registration run inside Start on the caller's thread; recognition and
  // term run together on the worker's own thread.
  EXPECT_EQ(calls[0].thread, self);
  EXPECT_EQ(calls[1].thread, self);
  EXPECT_NE(calls[2].thread, self);
  EXPECT_EQ(calls[3].thread, calls[2].thread);
  EXPECT_EQ(calls[1].numbers[0], 0);  // no cancel function
}

TEST_F(Worker, FailedInitCallsNothingButTerm) {
  // Must be set before Start, which turns the engine's code into -1 and keeps the code itself for
  // InitResult.
  recording::The().initResult = 1;
  LocalOcrWorker w(recording::Exports());
  EXPECT_EQ(w.Start(), -1);
  EXPECT_EQ(w.InitResult(), 1);
  // One file and then two, so that neither the single nor the combined call is tried after a
  // failed init. The waits must still return and the queue must still be emptied.
  for (const auto& sources : {std::vector<std::u16string>{u"/in/a.png"}, {u"/in/a.png", u"/in/b.png"}}) {
    for (const auto& s : sources) w.AddJob(s, u"");
    w.Wake();
    w.WaitDone();
    EXPECT_EQ(w.LastResult(), kOcrWorkerNotStarted);
    EXPECT_EQ(w.QueuedJobs(), 0u);
  }
  w.Stop();
  w.WaitDone();
  // The callback is not registered after a failed init, but term is still called once when the
  // worker stops.
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "term"}));
}

TEST_F(Worker, ThreeHundredFilesReachOneCall) {
  LocalOcrWorker w(recording::Exports());
  std::vector<std::u16string> sources;
  for (int i = 0; i < 300; ++i) {
    const std::string s = "/in/page" + std::to_string(i) + ".png";
    sources.emplace_back(s.begin(), s.end());
  }
  const auto calls = RunPass(w, sources);
  ASSERT_EQ(calls.size(), 4u);
  ASSERT_EQ(calls[2].files.size(), 300u);
  EXPECT_EQ(calls[2].files[299], "/in/page299.png");
  // A long path is passed whole.
  recording::The().Reset();
  LocalOcrWorker w2(recording::Exports());
  // 4 + 400 + 9 = 413 characters, all ASCII, so the UTF-16 length and the recorded byte length can
  // be compared directly.
  const std::u16string deep = u"/in/" + std::u16string(400, u'd') + u"/page.png";
  EXPECT_EQ(RunPass(w2, {deep})[2].files[0].size(), deep.size());
}

TEST_F(Worker, PathsWithoutAnEightBitFormAreReported) {
  // A high surrogate without its partner has no UTF-8 form. The dot after it ends the hex escape,
  // so the code unit is exactly D800.
  const std::u16string bad = u"/in/bad\xD800.png";
  LocalOcrWorker w(recording::Exports());
  EXPECT_EQ(w.Start(), 0);
  w.AddJob(bad, u"");
  w.Wake();
  w.WaitDone();
  EXPECT_EQ(w.LastResult(), kOcrPathNotPassed);
  EXPECT_EQ(w.RefusedPaths(), (std::vector<std::u16string>{bad}));
  // Among others, it is left out of the combined call.
  for (const auto& s : {u"/in/a.png", bad.c_str(), u"/in/b.png"}) w.AddJob(s, u"");
  w.Wake();
  w.WaitDone();
  w.Stop();
  w.WaitDone();
  // The pass with the refused path alone made no recognition call; in the second pass two of three
  // files remain, which is still a combined call.
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "multi", "term"}));
  EXPECT_EQ(recording::The().Calls()[2].files, (std::vector<std::string>{"/in/a.png", "/in/b.png"}));
  // Refused paths add up over the passes: one from the first and one from the second.
  EXPECT_EQ(w.RefusedPaths().size(), 2u);
}

TEST_F(Worker, StopDropsTheQueueAndTheDestructorEndsTheThread) {
  {
    LocalOcrWorker idle(recording::Exports());  // never started: nothing to wait for
  }
  {
    LocalOcrWorker w(recording::Exports());
    ASSERT_EQ(w.Start(), 0);
    w.AddJob(u"/in/a.png", u"");
    w.Stop();  // before any wake: the queued file is dropped
    w.WaitDone();
  }
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "term"}));
  recording::The().Reset();
  {
    LocalOcrWorker w(recording::Exports());
    // Neither Stop nor WaitDone is called here, so the destructor has to end the thread and have
    // term recorded before the check after the block.
    ASSERT_EQ(w.Start(), 0);
  }
  EXPECT_EQ(recording::The().Names(), (std::vector<std::string>{"init", "callback", "term"}));
}

}  // namespace
