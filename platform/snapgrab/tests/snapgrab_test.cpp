#include "snapgrab/snapgrab.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "MediaProbe.h"
#include "snapgrab/SlotClock.h"
#include "testsupport/TempDir.h"
#include "testsupport/VirtualScreen.h"

namespace {

SnapgrabParams Params(const std::string& path, int left, int top, int width, int height) {
  SnapgrabParams p{};
  std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
  p.audioDevice = -1;
  p.frameRate = 20;
  p.left = left;
  p.top = top;
  p.width = width;
  p.height = height;
  p.quality = 3;
  return p;
}

class Snapgrab : public ::testing::Test {
 protected:
  testsupport::VirtualScreen screen_;
  testsupport::ScopedEnv display_{"DISPLAY", screen_.display()};
  testsupport::ScopedEnv mic_{"VX_MICROPHONE", "none"};
  testsupport::TempDir dir_;

  // Records for at least `ms` milliseconds; the file's path. `took` gets
  // the seconds from the start call to the end of the stop call.
  std::string Record(const std::string& name, int ms, int left = 560, int top = 300, int width = 800,
                     int height = 600, double* took = nullptr) {
    snapgrab_Init();
    const int h = snapgrab_CreateSnapgrab();
    EXPECT_NE(h, 0);
    EXPECT_EQ(snapgrab_GetAudioDevNum(), 0);
    const SnapgrabParams p = Params(dir_ / name, left, top, width, height);
    EXPECT_EQ(snapgrab_PreCap(h, &p), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(snapgrab_Start(h), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    EXPECT_EQ(snapgrab_Stop(h), 0);
    if (took != nullptr) *took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
    return p.path;
  }
};

// Grabs that wake late keep their slots; only a grab more than the limit
// behind gives slots up, and the recording ends with the last slot filled.
TEST(SlotClock, LateGrabsKeepTheirSlotsAndOnlyLongStallsGiveSlotsUp) {
  using std::chrono::milliseconds;
  const auto t0 = snapgrab::SlotClock::Clock::now();
  snapgrab::SlotClock slots(t0, 20, 20);  // 50 ms a slot, a second of slack
  EXPECT_EQ(slots.due(), t0);
  EXPECT_FALSE(slots.Late(t0 + milliseconds(49)));
  EXPECT_EQ(slots.Next(t0 + milliseconds(49)), 0);
  // Slot 1 grabbed 70 ms late: late, but the slots after it stay due, one
  // picture each, though their times have passed.
  EXPECT_TRUE(slots.Late(t0 + milliseconds(120)));
  EXPECT_EQ(slots.Next(t0 + milliseconds(121)), 0);
  EXPECT_EQ(slots.slot(), 2);
  EXPECT_EQ(slots.due(), t0 + milliseconds(100));
  EXPECT_EQ(slots.Next(t0 + milliseconds(122)), 0);
  EXPECT_EQ(slots.slot(), 3);
  // A stall of a second and a half: slot 4 was due at 200 ms, 30 periods
  // ago; they are given up and the next slot is the one due now.
  EXPECT_EQ(slots.Next(t0 + milliseconds(1700)), 30);
  EXPECT_EQ(slots.slot(), 34);
  EXPECT_EQ(slots.end(), t0 + milliseconds(1700));
}

// The file holds what was grabbed between start and stop, 20 frames a
// second. A loaded machine may start the grab late: the file is never
// longer than the time it ran, and its frames match its length.
TEST_F(Snapgrab, TwoSecondsOfTheFrameGiveTwentyFramesASecond) {
  double took = 0;
  const mediaprobe::Media m = mediaprobe::Probe(Record("screen.mp4", 2000, 560, 300, 800, 600, &took));
  ASSERT_TRUE(m.video());
  EXPECT_EQ(m.video()->codec, "h264");
  EXPECT_EQ(m.video()->width, 800);
  EXPECT_EQ(m.video()->height, 600);
  EXPECT_GT(m.video()->frames, 1);
  EXPECT_LE(m.duration, took + 0.1);
  EXPECT_NEAR(m.video()->frames, 20 * m.duration, 2);
}

TEST_F(Snapgrab, EveryFormatOpens) {
  for (const char* name : {"a.wmv", "b.flv", "c.AVI"}) {
    const mediaprobe::Media m = mediaprobe::Probe(Record(name, 300));
    ASSERT_TRUE(m.ok && m.video()) << name;
    EXPECT_EQ(m.video()->width, 800) << name;
  }
}

TEST_F(Snapgrab, PartsOffTheScreenRecordBlackAndOddSizesLoseAColumn) {
  const std::string path = Record("edge.mp4", 300, 1800, -50, 201, 100);
  const mediaprobe::Media m = mediaprobe::Probe(path);
  ASSERT_TRUE(m.video());
  EXPECT_EQ(m.video()->width, 200);
  EXPECT_EQ(m.video()->height, 100);
  const std::string grey = mediaprobe::GreyFrame(path, 0);
  ASSERT_EQ(grey.size(), 200u * 100u);
  // Right of x = 120 and above y = 50 lies off the screen.
  EXPECT_LT(static_cast<uint8_t>(grey[10 * 200 + 190]), 24);
}

TEST_F(Snapgrab, WrongCallsFailWithTheirReasonAndLeaveNoFile) {
  const int h = snapgrab_CreateSnapgrab();
  auto reason = [h] {
    char text[256] = "unset";
    EXPECT_EQ(snapgrab_GetLastError(h, text, sizeof text), 0);
    return std::string(text);
  };
  auto says = [&](const std::string& part) {
    const std::string r = reason();
    return r.find(part) != std::string::npos ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << r;
  };
  SnapgrabParams p = Params(dir_ / "x.mp4", 0, 0, 800, 600);
  EXPECT_EQ(snapgrab_Start(h), -1);  // no PreCap
  EXPECT_TRUE(says("not prepared"));
  EXPECT_EQ(snapgrab_Stop(h), -1);
  EXPECT_EQ(snapgrab_PreCap(h + 1000, &p), -1);
  char unknown[8];
  EXPECT_EQ(snapgrab_GetLastError(h + 1000, unknown, sizeof unknown), -1);
  EXPECT_EQ(snapgrab_PreCap(h, nullptr), -1);
  SnapgrabParams bad = p;
  bad.frameRate = 0;
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  EXPECT_TRUE(says("frame rate"));
  bad = p;
  std::memset(bad.path, 'a', sizeof bad.path);  // no terminator
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  EXPECT_TRUE(says("path"));
  bad = Params(dir_ / "x.mov", 0, 0, 800, 600);
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  EXPECT_NE(reason(), "");
  EXPECT_FALSE(std::filesystem::exists(bad.path));
  bad = Params(dir_ / "missing/x.mp4", 0, 0, 800, 600);
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  EXPECT_TRUE(says("No such file or directory"));
  {
    testsupport::ScopedEnv noDisplay("DISPLAY", ":7999");
    EXPECT_EQ(snapgrab_PreCap(h, &p), -1);
    EXPECT_TRUE(says("display"));
  }
  EXPECT_FALSE(std::filesystem::exists(p.path));
  // A success clears the reason; a short buffer gets its start.
  EXPECT_EQ(snapgrab_Start(h), -1);
  char two[3];
  EXPECT_EQ(snapgrab_GetLastError(h, two, sizeof two), 0);
  EXPECT_STREQ(two, "th");
  ASSERT_EQ(snapgrab_PreCap(h, &p), 0);
  EXPECT_EQ(reason(), "");
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), -1);
}

TEST_F(Snapgrab, DestroyWhileRecordingFinishesTheFile) {
  const int h = snapgrab_CreateSnapgrab();
  const SnapgrabParams p = Params(dir_ / "kept.flv", 0, 0, 320, 240);
  ASSERT_EQ(snapgrab_PreCap(h, &p), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(snapgrab_Start(h), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const mediaprobe::Media m = mediaprobe::Probe(p.path);
  ASSERT_TRUE(m.ok && m.video());
  // The file is finished with what was recorded, and no longer than that:
  // counted in frames, as the container's length also holds the encoder's
  // reordering delay (its first picture shows two frames in).
  EXPECT_GT(m.video()->frames, 0);
  EXPECT_LE(m.video()->frames / double(p.frameRate), took + 0.05);
}

}  // namespace
