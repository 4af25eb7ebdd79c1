#include "snapgrab/snapgrab.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "MediaProbe.h"
#include "testsupport/TempDir.h"

namespace {

// A private virtual screen of 1920 x 1200 x 24 for the test. Xvfb picks a
// free display itself and names it on a pipe once it accepts clients, so
// that parallel tests and the machine's own displays never collide.
class VirtualScreen {
 public:
  VirtualScreen() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
             nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~VirtualScreen() {
    if (pid_ <= 0) return;  // never kill(-1, ...): that reaches every process of the account
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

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
  VirtualScreen screen_;
  testsupport::ScopedEnv display_{"DISPLAY", screen_.display()};
  testsupport::ScopedEnv mic_{"VX_MICROPHONE", "none"};
  testsupport::TempDir dir_;

  // Records for `ms` milliseconds; the file's path.
  std::string Record(const std::string& name, int ms, int left = 560, int top = 300, int width = 800,
                     int height = 600) {
    snapgrab_Init();
    const int h = snapgrab_CreateSnapgrab();
    EXPECT_NE(h, 0);
    EXPECT_EQ(snapgrab_GetAudioDevNum(), 0);
    const SnapgrabParams p = Params(dir_ / name, left, top, width, height);
    EXPECT_EQ(snapgrab_PreCap(h, &p), 0);
    EXPECT_EQ(snapgrab_Start(h), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    EXPECT_EQ(snapgrab_Stop(h), 0);
    EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
    return p.path;
  }
};

TEST_F(Snapgrab, TwoSecondsOfTheFrameGiveFortyFrames) {
  const mediaprobe::Media m = mediaprobe::Probe(Record("screen.mp4", 2000));
  ASSERT_TRUE(m.video());
  EXPECT_EQ(m.video()->codec, "h264");
  EXPECT_EQ(m.video()->width, 800);
  EXPECT_EQ(m.video()->height, 600);
  // About 2 s at 20 frames a second; a loaded machine may start the grab late.
  EXPECT_NEAR(m.duration, 2.0, 0.3);
  EXPECT_NEAR(m.video()->frames, 40, 6);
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

TEST_F(Snapgrab, WrongCallsFailAndLeaveNoFile) {
  const int h = snapgrab_CreateSnapgrab();
  SnapgrabParams p = Params(dir_ / "x.mp4", 0, 0, 800, 600);
  EXPECT_EQ(snapgrab_Start(h), -1);  // no PreCap
  EXPECT_EQ(snapgrab_Stop(h), -1);
  EXPECT_EQ(snapgrab_PreCap(h + 1000, &p), -1);
  EXPECT_EQ(snapgrab_PreCap(h, nullptr), -1);
  SnapgrabParams bad = p;
  bad.frameRate = 0;
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  bad = p;
  std::memset(bad.path, 'a', sizeof bad.path);  // no terminator
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  bad = Params(dir_ / "x.mov", 0, 0, 800, 600);
  EXPECT_EQ(snapgrab_PreCap(h, &bad), -1);
  EXPECT_FALSE(std::filesystem::exists(bad.path));
  {
    testsupport::ScopedEnv noDisplay("DISPLAY", ":7999");
    EXPECT_EQ(snapgrab_PreCap(h, &p), -1);
  }
  EXPECT_FALSE(std::filesystem::exists(p.path));
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), -1);
}

TEST_F(Snapgrab, DestroyWhileRecordingFinishesTheFile) {
  const int h = snapgrab_CreateSnapgrab();
  const SnapgrabParams p = Params(dir_ / "kept.flv", 0, 0, 320, 240);
  ASSERT_EQ(snapgrab_PreCap(h, &p), 0);
  ASSERT_EQ(snapgrab_Start(h), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(snapgrab_DestroySnapgrab(h), 0);
  const mediaprobe::Media m = mediaprobe::Probe(p.path);
  ASSERT_TRUE(m.ok);
  // The file is finished with what was recorded; a loaded machine starts
  // the grab late or stops it a frame or two later.
  EXPECT_GT(m.duration, 0.2);
  EXPECT_LT(m.duration, 1.2);
}

}  // namespace
