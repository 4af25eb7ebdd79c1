// Zoom steps, the resolution list, recording names and times, the scan
// settings' tables and the automatic page scan's worker.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "capture/core/AutoPageScanner.h"
#include "capture/core/CameraZoom.h"
#include "capture/core/Recording.h"
#include "capture/core/ResolutionList.h"
#include "capture/core/ScanSettingsRules.h"
#include "capture/core/Snapshot.h"
#include "testsupport/Waiting.h"

namespace capture {
namespace {

// Each step multiplies the zoom by 1.2, and the result is held between 1 and 16.
TEST(CameraZoom, StepsCapsAndSlider) {
  double z = 1.0;
  for (int i = 0; i < 11; ++i) z = NextZoom(z, true);
  // 1.2 to the power 11 is about 7.430, so the tolerance only absorbs the rounding of the expected
  // value.
  EXPECT_NEAR(z, 7.43, 0.005);
  for (int i = 11; i < 16; ++i) z = NextZoom(z, true);
  // Fifteen steps reach about 15.41 and the next would give 18.49. The cap returns 16 itself, so
  // an exact comparison holds.
  EXPECT_EQ(z, 16.0);  // the sixteenth step is capped
  EXPECT_EQ(NextZoom(z, true), 16.0);
  EXPECT_EQ(NextZoom(1.0, false), 1.0);

  EXPECT_EQ(ZoomOfSliderStep(16), 16.0);  // 1.2^16 is larger, capped
  EXPECT_NEAR(ZoomOfSliderStep(2), 1.44, 1e-9);
  EXPECT_EQ(SliderStepOf(1.0), 0);
  EXPECT_EQ(SliderStepOf(NextZoom(NextZoom(1.0, true), true)), 2);
  EXPECT_EQ(SliderStepOf(16.0), 16);
  // Slider and zoom agree both ways over the whole range below the cap.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(SliderStepOf(ZoomOfSliderStep(n)), n) << n;
}

// Tick reports true on the tick that hides the label, and false before and after it.
TEST(CameraZoom, LabelGoesAtTheThirdTickAfterItFirstShowed) {
  ZoomLabel label;
  label.Show();
  EXPECT_FALSE(label.Tick());
  label.Show();  // a later step does not restart the count
  EXPECT_FALSE(label.Tick());
  EXPECT_TRUE(label.Tick());
  EXPECT_FALSE(label.shown);
  EXPECT_FALSE(label.Tick());  // disarmed
}

// The models cover each kind of list: no extra entry (0 and 15), the 4898*3672 entry (1 and 9),
// the 0*0 entry (3) and the fixed list (4). The setting -3 checks the clamp to 0.
TEST(ResolutionList, EntriesAndTheIndexStarted) {
  const std::vector<std::pair<int, int>> sizes{{2592, 1944}, {1280, 960}};
  struct Case {
    int model, settingsIndex;
    std::vector<std::u16string> entries;
    int selected;
    bool fixed;
  } cases[] = {
      {0, 1, {u"2592*1944", u"1280*960"}, 1, false},
      {1, -3, {u"4898*3672", u"2592*1944", u"1280*960"}, 0, false},
      {9, 2, {u"4898*3672", u"2592*1944", u"1280*960"}, 2, false},
      {3, 1, {u"0*0", u"2592*1944", u"1280*960"}, 1, false},
      {4, 0, {u"2592*1944", u"1280*960"}, 5, true},
      {15, 1, {u"2592*1944", u"1280*960"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const ResolutionListing l = ListResolutions(c.model, sizes, c.settingsIndex);
    EXPECT_EQ(l.entries, c.entries);
    EXPECT_EQ(l.selected, c.selected);
    EXPECT_EQ(l.fixed, c.fixed);
  }
  // Without camera sizes the extra entry is left out too, so it never stands alone in the list.
  EXPECT_TRUE(ListResolutions(1, {}, 0).entries.empty());
  // The extra entry and the first real size both start the largest size;
  // each later entry starts its own size, not the next one.
  EXPECT_EQ(CameraResolutionIndex(1, 0), 0);
  // Models 0 and 13 have no extra entry, so for them list index 2 stays camera index 2, while
  // model 1 turns it into 1.
  EXPECT_EQ(CameraResolutionIndex(1, 1), 0);
  EXPECT_EQ(CameraResolutionIndex(1, 2), 1);
  EXPECT_EQ(CameraResolutionIndex(0, 2), 2);
  EXPECT_EQ(CameraResolutionIndex(13, 2), 2);
}

// The settings arrive as text and must reach the record as numbers. An unknown size such as "x"
// gets the same 1920 x 1080 as "1080P".
TEST(Recording, StartRecordSizesNamesAndTime) {
  struct { const char16_t* size; int w, h; } sizes[] = {
      {u"720P", 1280, 720}, {u"600P", 1024, 600}, {u"480P", 720, 480}, {u"1080P", 1920, 1080}, {u"x", 1920, 1080}};
  for (const auto& s : sizes) {
    const VideoCaptureParams p = MakeVideoCaptureParams({s.size, u"15", u"3", "/v/a.avi"}, 7);
    EXPECT_EQ(p.width, s.w);
    EXPECT_EQ(p.height, s.h);
    EXPECT_EQ(p.frameRate, 15);
    EXPECT_EQ(p.reserved268, 3);
    EXPECT_EQ(p.reserved280, 1);
    // No setting feeds this field, so it must keep its default through all the other assignments.
    EXPECT_EQ(p.audioDevice, -1);
    EXPECT_EQ(p.window, 7);
    EXPECT_STREQ(p.path, "/v/a.avi");
  }
  // Starts as true so that the check below proves the call wrote false: 300 characters exceed the
  // 259 that the record holds.
  bool fits = true;
  const VideoCaptureParams tooLong = MakeVideoCaptureParams({u"720P", u"10", u"2", std::string(300, 'a')}, 0, &fits);
  EXPECT_FALSE(fits);
  EXPECT_EQ(tooLong.path[0], '\0');

  std::set<std::string> files;
  // The set is captured by reference, so each change to it below changes what the next search
  // finds.
  auto exists = [&](const std::string& p) { return files.count(p) > 0; };
  EXPECT_EQ(NextFreeRecordingPath("/v/rec.avi", exists), "/v/rec.avi");
  files = {"/v/rec.avi"};
  EXPECT_EQ(NextFreeRecordingPath("/v/rec.avi", exists), "/v/rec-2.avi");
  files.insert("/v/rec-2.avi");
  EXPECT_EQ(NextFreeRecordingPath("/v/rec.avi", exists), "/v/rec-3.avi");
  // The dot in the directory name must not be taken for the start of an extension. The file name
  // has none, so the suffix goes at the very end.
  files = {"/v.d/rec"};
  EXPECT_EQ(NextFreeRecordingPath("/v.d/rec", exists), "/v.d/rec-2");

  EXPECT_EQ(FormatRecordTime(1), u"[00:00:01]");
  EXPECT_EQ(FormatRecordTime(3600), u"[01:00:00]");
  EXPECT_EQ(FormatRecordTime(3 * 3600 + 25 * 60 + 7), u"[03:25:07]");
  EXPECT_EQ(FormatRecordTime(-5), u"[00:00:00]");
}

// The tables are compared entry by entry, because a swapped pair would still look plausible.
// Numbers past the ends must give nullopt and not a neighbouring entry.
TEST(ScanSettingsRules, Tables) {
  const std::optional<int> colors[] = {1, 2, 3, 6, 5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ColorCodeOfClrMode(i), colors[i]);
  EXPECT_EQ(ColorCodeOfClrMode(9), std::nullopt);
  EXPECT_EQ(ColorCodeOfClrMode(-1), std::nullopt);
  const std::optional<int> targets[] = {3, 0, 2, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CaptureTargetOfScanType(i), targets[i]);
  EXPECT_EQ(CaptureTargetOfScanType(4), std::nullopt);

  EXPECT_EQ(NormalizeProcessMode(7), kBook);
  EXPECT_TRUE(ExposureForProcessMode(0, 2, false).automatic);
  EXPECT_EQ(ExposureForProcessMode(1, 15, false).value, -14);
  EXPECT_EQ(ExposureForProcessMode(1, 15, true).value, std::nullopt);  // start-up knows model 2 only
  EXPECT_EQ(ExposureForProcessMode(2, 1, false).value, -3);
  EXPECT_EQ(ExposureForProcessMode(2, 2, true).value, -12);
  EXPECT_FALSE(ExposureForProcessMode(1, 5, false).automatic);
  EXPECT_EQ(ExposureForProcessMode(1, 5, false).value, std::nullopt);
}

// A detector that plays a script: each check takes the next answer.
struct Script {
  std::mutex m;
  std::deque<std::pair<int, bool>> answers;  // (result, turning)
  int resets = 0, checks = 0;
  // A reset call is counted and returns 0 without using up an answer, so the script lists real
  // checks only. Once the answers run out, each check returns 0 and leaves `turning` as it was,
  // which lets a scan idle on until the test ends it.
  int Detect(const cv::Mat* image, BYTE* turning, float*, int reset) {
    std::lock_guard lock(m);
    if (reset) {
      ++resets;
      return 0;
    }
    // A null image is acceptable only together with the reset flag.
    EXPECT_NE(image, nullptr);
    ++checks;
    if (answers.empty()) return 0;
    auto [r, t] = answers.front();
    answers.pop_front();
    *turning = t ? 1 : 0;
    return r;
  }
};

// Connects the scanner's hooks to the script and records status colours, progress numbers and
// captures in one ordered list. The test body plays the frame thread through Feed while the
// scanner's worker calls the hooks, so `m` guards the list and the capture count. Scanners are
// locals of the test bodies and are therefore destroyed before the members that the hooks write
// to.
class PageScan : public ::testing::Test {
 protected:
  PageScan() {
    hooks.detect = [this](const cv::Mat* i, BYTE* t, float* v, int r) { return script.Detect(i, t, v, r); };
    hooks.status = [this](AutoPageScanner::Status s) {
      std::lock_guard lock(m);
      events.push_back(s == AutoPageScanner::Status::kReady     ? "white"
                       : s == AutoPageScanner::Status::kTurning ? "yellow"
                                                                : "green");
    };
    hooks.progress = [this](int p) {
      std::lock_guard lock(m);
      events.push_back(std::to_string(p));
    };
    hooks.capture = [this] {
      std::lock_guard lock(m);
      events.push_back("capture");
      ++captures;
    };
    hooks.sleep = [this](int ms) {
      // A countdown step is counted before its sleep begins, so a test can wait for the count and
      // then act in mid-countdown. Only these steps use stepMs; other waits shrink to 1 ms.
      if (ms == AutoPageScanner::kCountdownStepMs) countdownSteps.fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms == AutoPageScanner::kCountdownStepMs ? stepMs : 1));
    };
  }
  // Feeds snapshots as the frame thread would until `done`.
  template <class Pred>
  bool Feed(AutoPageScanner& s, Pred done, int ms = testsupport::kHangLimitMs) {
    // The limit turns a stuck scanner into a false result, not a hanging test, which is why
    // callers assert on it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (s.WantsSnapshot()) s.OfferSnapshot(cv::Mat(4, 4, CV_8UC3, cv::Scalar(1, 2, 3)));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Returns a copy made under the lock, so a caller can examine it while the worker adds more.
  std::vector<std::string> Events() {
    std::lock_guard lock(m);
    return events;
  }
  int Captures() {
    std::lock_guard lock(m);
    return captures;
  }

  Script script;
  AutoPageScanner::Hooks hooks;
  std::mutex m;
  std::vector<std::string> events;
  int captures = 0;
  // Milliseconds per countdown step: 1 keeps a test quick, while 40 or 60 leave time to stop
  // inside the countdown.
  int stepMs = 1;
  std::atomic<int> countdownSteps{0};
};

// The first still check adds no event. The two turning checks give the two pairs of "yellow" and
// "0", and the result 1 gives "green", the countdown 10, 20, 30 and the capture.
TEST_F(PageScan, StillTurningStillCapturesOnceAfterTheCountdown) {
  script.answers = {{0, false}, {0, true}, {0, true}, {1, false}, {0, false}};
  AutoPageScanner scan(hooks);
  scan.Start();
  ASSERT_TRUE(Feed(scan, [&] { return Captures() == 1 && Events().size() >= 10; }));
  // Waiting for the fifth check lets the scan run on past the capture, so a second capture of the
  // same page would show.
  ASSERT_TRUE(Feed(scan, [&] { return script.checks >= 5; }));
  // The scanner is closed before the lists are compared, so that no worker changes them meanwhile.
  scan.Close();
  const std::vector<std::string> expected{"yellow", "0", "yellow", "0", "green", "10", "20", "30", "capture", "white", "0"};
  EXPECT_EQ(Events(), expected);
  EXPECT_EQ(Captures(), 1);
  EXPECT_GE(script.resets, 1);  // reset before the first check
}

// The stop falls in the first 60 ms step. The page being counted down is still captured, but the
// two answers left over are not used, so the check count stays at 1.
TEST_F(PageScan, StopInTheCountdownFilesThatPageOnly) {
  stepMs = 60;
  script.answers = {{1, false}, {1, false}, {1, false}};
  AutoPageScanner scan(hooks);
  scan.Start();
  ASSERT_TRUE(Feed(scan, [&] { return countdownSteps.load() >= 1; }));
  scan.Stop();
  EXPECT_FALSE(scan.WantsSnapshot());
  scan.Close();
  EXPECT_EQ(Captures(), 1);
  EXPECT_EQ(script.checks, 1);
  EXPECT_EQ(scan.LiveWorkers(), 0);
}

// Start follows Stop while the old worker is still in its countdown, so two workers may overlap
// briefly. The test waits until one is left and the old page has been captured once.
TEST_F(PageScan, StopStartLeavesOneWorkerAndResetsTheDetector) {
  stepMs = 40;
  script.answers = {{1, false}};
  AutoPageScanner scan(hooks);
  scan.Start();
  ASSERT_TRUE(Feed(scan, [&] { return countdownSteps.load() >= 1; }));
  // Read before the restart, so that a higher count later can only come from another reset.
  const int resetsBefore = script.resets;
  scan.Stop();
  scan.Start();
  ASSERT_TRUE(Feed(scan, [&] { return Captures() == 1 && scan.LiveWorkers() == 1; }));
  EXPECT_TRUE(scan.IsRunning());
  EXPECT_GT(script.resets, resetsBefore);  // the new worker reset before its first check
  scan.Close();
  EXPECT_EQ(scan.LiveWorkers(), 0);
}

// An empty image does not answer a request, so the frame thread is asked again. After Close, an
// offer must not reopen one.
TEST_F(PageScan, AFailedSnapshotKeepsTheRequestAndStopDropsAHeldOne) {
  AutoPageScanner scan(hooks);
  scan.Start();
  scan.Stop();
  scan.Start();
  EXPECT_TRUE(scan.WantsSnapshot());
  scan.OfferSnapshot(cv::Mat());
  EXPECT_TRUE(scan.WantsSnapshot());
  scan.Close();
  EXPECT_FALSE(scan.WantsSnapshot());
  scan.OfferSnapshot(cv::Mat(2, 2, CV_8UC1));  // nothing kept once stopped
  EXPECT_FALSE(scan.WantsSnapshot());
}

// The scanner gives a checked snapshot's buffer back once; a second TakeSpare returns an empty
// image.
TEST_F(PageScan, ACheckedSnapshotsBufferServesTheNextCopy) {
  AutoPageScanner scan(hooks);
  scan.Start();
  ASSERT_TRUE(Feed(scan, [&] { return script.checks >= 1 && scan.WantsSnapshot(); }));
  cv::Mat spare = scan.TakeSpare();
  ASSERT_EQ(spare.size(), cv::Size(4, 4));
  const uchar* buffer = spare.data;
  const cv::Mat frame(4, 4, CV_8UC3, cv::Scalar(9, 8, 7));
  // The frame has the spare's size and type, so cv::Mat::create keeps the allocation. Another size
  // or depth would replace it and move the data pointer.
  ASSERT_TRUE(CopySnapshotInto(frame.data, 4, 4, static_cast<int>(frame.step), 24, spare));
  EXPECT_EQ(spare.data, buffer);  // no new allocation
  EXPECT_EQ(spare.at<cv::Vec3b>(3, 3), cv::Vec3b(9, 8, 7));
  EXPECT_TRUE(scan.TakeSpare().empty());
  scan.Close();
}

TEST_F(PageScan, AnOutsideStopEndsTheWorker) {
  // Declared before the scanner, so it outlives the worker that reads it through the hook.
  std::atomic<bool> closing{false};
  hooks.stopRequested = [&] { return closing.load(); };
  AutoPageScanner scan(hooks);
  scan.Start();
  // Neither Stop nor Close is called and no snapshot is offered: the worker has to notice the flag
  // while it waits.
  closing = true;
  const auto end = std::chrono::steady_clock::now() + testsupport::kHangLimit;
  while (scan.LiveWorkers() > 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(scan.LiveWorkers(), 0);
}

}  // namespace
}  // namespace capture
