// The camera recorder over the virtual camera: the recorded size, rate and
// length, the quarter turn, recordings that outlive their camera or handle,
// wrong calls, microphone names and the focus's automatic mode.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "MediaProbe.h"
#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "vx/VxTesting.h"
#include "vx/recorder/TextFit.h"
#include "vx/recorder/vxVideoCap.h"
#include "vx/vx.h"

namespace {

using namespace std::chrono_literals;

// Initialising a constant runs both calls before main, so the variables are set before any test
// touches the runtime.
const bool kVirtualOnly = setenv("VX_CAMERA", "test", 1) == 0 && setenv("VX_MICROPHONE", "none", 1) == 0;

constexpr int k1600x1200 = 3;  // index in the virtual camera's sizes

// What the callbacks report to the waiting test, shared under `mutex`. `arrived` stays -1 until a
// camera shows up, as 0 can be a real index.
struct Events {
  std::mutex mutex;
  std::condition_variable changed;
  int arrived = -1;
  int frames = 0;
};

// Notes the index for a camera's arrival and wakes the waiter on other events too; the waiter
// checks its own condition again each time.
void OnDevice(int kind, int index, int event, void* user) {
  auto* e = static_cast<Events*>(user);
  std::lock_guard lock(e->mutex);
  if (kind == 1 && event == 1) e->arrived = index;
  e->changed.notify_all();
}

// Turns each frame in place, as a preview may: the recording must not see it.
void OnFrame(int, int image, int, void* user) {
  vxRotateImage(image, 180, 0, 0, 0);
  auto* e = static_cast<Events*>(user);
  std::lock_guard lock(e->mutex);
  ++e->frames;
  e->changed.notify_all();
}

// Sound and quality are left as the struct starts out, and the tests rely on that giving a file
// without an audio track.
VideoCaptureParams Params(const std::string& path, int width = 800, int height = 600, int fps = 30) {
  VideoCaptureParams p;
  std::strncpy(p.path, path.c_str(), sizeof p.path - 1);
  p.frameRate = fps;
  p.width = width;
  p.height = height;
  return p;
}

// Gives each test a virtual camera showing one still page, with its preview already running at
// 1600x1200. The recordings are made beside that preview, whose callback turns every frame it
// gets.
class VxRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mid grey with a white block in the top left corner.
    cv::Mat page(1200, 1600, CV_8UC3, cv::Scalar(128, 128, 128));
    // A quarter of the page each way, so it covers 200x150 once the picture is scaled to 800x600.
    cv::rectangle(page, cv::Rect(0, 0, 400, 300), cv::Scalar(255, 255, 255), cv::FILLED);
    cv::imwrite(pages / "page.png", page);
    vx::testing::SetVirtualCamera(pages.path(), 100000, 30);
    vxInitDevs(&OnDevice, &events);
    std::unique_lock lock(events.mutex);
    ASSERT_TRUE(events.changed.wait_for(lock, testsupport::kHangLimit, [&] { return events.arrived >= 0; }));
    // Let go before calling into the runtime, because the callbacks take the same mutex.
    lock.unlock();
    device = vxCreateDevice(1, events.arrived);
    ASSERT_NE(device, 0);
    ASSERT_EQ(vxStartPreview(device, &OnFrame, &events, 0, 0, k1600x1200, 2, 0, 0, 0, 2), 1);
    lock.lock();
    // A first frame proves that the preview runs, so a recording started by a test has something
    // to read.
    ASSERT_TRUE(events.changed.wait_for(lock, testsupport::kHangLimit, [&] { return events.frames > 0; }));
  }
  // The device goes first, which ends the frames, and then the null callback replaces OnDevice
  // before `events` is destroyed with the fixture.
  void TearDown() override {
    vxReleaseDevice(device);
    vxInitDevs(nullptr, &events);
  }

  // A recorder filming the device, prepared for `path`.
  int Prepared(const VideoCaptureParams& p, int rotation = 0) {
    // EXPECT and not ASSERT throughout, since gtest's ASSERT returns without a value and this
    // method has one to return.
    EXPECT_EQ(vxVideoCapInit(), 0);
    const int r = vxCreatVideoCap();
    EXPECT_NE(r, 0);
    EXPECT_EQ(vxVideoCapRemoveAllVideoSrc(r), 0);
    EXPECT_EQ(vxVideoCapAddVideoSrc(r, device, 0, 0, p.width, p.height, 255, 255), 0);
    if (rotation != 0) {
      EXPECT_EQ(vxVideoCapVideoSrcRotate(r, device, rotation), 0);
    }
    // Comes last because preparing needs the source and takes over the rotation set by then.
    EXPECT_EQ(vxVideoCapPreCap(r, &p), 0);
    return r;
  }

  testsupport::TempDir pages, out;
  Events events;
  int device = 0;
};

// The file lasts from the start to the stop (a loaded machine may take
// longer than planned between them), at the chosen rate.
TEST_F(VxRecorder, TwoSecondsOfThePreviewAtTheChosenSizeAndRate) {
  const VideoCaptureParams p = Params(out / "clip.mp4");
  const int r = Prepared(p);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(vxVideoCapStart(r), 0);
  std::this_thread::sleep_for(2s);
  ASSERT_EQ(vxVideoCapStop(r), 0);
  // Measured from before the start to after the stop, so it is an upper bound for the length of
  // the file however slow the machine is.
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(vxDestroyVideoCap(r), 0);

  const mediaprobe::Media m = mediaprobe::Probe(p.path);
  ASSERT_TRUE(m.ok);
  ASSERT_NE(m.video(), nullptr);
  EXPECT_EQ(m.video()->codec, "h264");
  EXPECT_EQ(m.video()->width, 800);
  EXPECT_EQ(m.video()->height, 600);
  EXPECT_GE(m.duration, 1.9);
  EXPECT_LE(m.duration, ran + 0.1);
  // The frame count has to match the file's own length and not the planned two seconds: a file of
  // 2.0 s may hold 57 to 63 frames.
  EXPECT_NEAR(m.video()->frames, 30 * m.duration, 3);
  EXPECT_EQ(m.audio(), nullptr);
}

TEST_F(VxRecorder, AQuarterTurnClockwiseSwapsTheSizeAndPutsTheCornerTopRight) {
  const VideoCaptureParams p = Params(out / "turned.MP4");
  const int r = Prepared(p, 90);
  ASSERT_EQ(vxVideoCapStart(r), 0);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(vxVideoCapStop(r), 0);
  vxDestroyVideoCap(r);

  const mediaprobe::Media m = mediaprobe::Probe(p.path);
  ASSERT_TRUE(m.ok && m.video());
  ASSERT_EQ(m.video()->width, 600);
  ASSERT_EQ(m.video()->height, 800);
  const std::string grey = mediaprobe::GreyFrame(p.path, 5);
  ASSERT_EQ(grey.size(), 600u * 800u);
  // One byte per pixel, row after row of 600: the point (560, 40) is byte 40 * 600 + 560 = 24560.
  const auto at = [&](int x, int y) { return static_cast<unsigned char>(grey[static_cast<size_t>(y) * 600 + x]); };
  // Turned clockwise, the 200x150 block covers x from 450 to 599 and y from 0 to 199, so (560, 40)
  // lies well inside it. The limits 220 and 160 leave room on both sides for what compression does
  // to 255 and 128.
  EXPECT_GT(at(560, 40), 220);  // top right: the white block
  EXPECT_LT(at(40, 40), 160);
  EXPECT_LT(at(560, 760), 160);
  // The white block would land here if the recording saw the half turn that OnFrame makes: bottom
  // right in the preview, then bottom left after the quarter turn.
  EXPECT_LT(at(40, 760), 160);
}

// The camera goes, or the handle is destroyed, while recording: the file
// still ends at the stop with the time recorded.
TEST_F(VxRecorder, RecordingsOutliveTheirCameraAndHandle) {
  const VideoCaptureParams unplugged = Params(out / "unplugged.avi", 640, 480, 15);
  const VideoCaptureParams destroyed = Params(out / "destroyed.wmv", 640, 480, 15);
  const int a = Prepared(unplugged);
  const int b = Prepared(destroyed);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(vxVideoCapStart(a), 0);
  ASSERT_EQ(vxVideoCapStart(b), 0);
  std::this_thread::sleep_for(500ms);
  vx::testing::UnplugVirtualCamera();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(vxVideoCapStop(a), 0);
  // This one is never stopped by hand; destroying the handle has to finish its file.
  EXPECT_EQ(vxDestroyVideoCap(b), 0);
  EXPECT_EQ(vxDestroyVideoCap(a), 0);
  const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Plugged in again before the checks, so a failing one cannot leave the camera out for the next
  // test.
  vx::testing::PlugVirtualCamera();

  for (const auto& p : {unplugged, destroyed}) {
    SCOPED_TRACE(p.path);
    const mediaprobe::Media m = mediaprobe::Probe(p.path);
    ASSERT_TRUE(m.ok && m.video());
    EXPECT_EQ(m.video()->width, 640);
    // Half a second with the camera and one without it make 1.5 s, less 0.1 for slack. A file that
    // ended at the unplugging would last only about 0.5 s.
    EXPECT_GE(m.duration, 1.4);
    EXPECT_LE(m.duration, ran + 0.1);
  }
}

TEST_F(VxRecorder, WrongCallsFailAndLeaveNoFile) {
  EXPECT_EQ(vxVideoCapStart(9999), -1);
  EXPECT_EQ(vxVideoCapStop(9999), -1);
  EXPECT_EQ(vxDestroyVideoCap(9999), -1);
  EXPECT_EQ(vxVideoCapAddVideoSrc(9999, device, 0, 0, 8, 8, 255, 255), -1);

  const int r = vxCreatVideoCap();
  VideoCaptureParams p = Params(out / "never.mp4");
  EXPECT_EQ(vxVideoCapPreCap(r, &p), -1) << "no source";
  EXPECT_EQ(vxVideoCapVideoSrcRotate(r, device, 90), -1) << "no source";
  ASSERT_EQ(vxVideoCapAddVideoSrc(r, device, 0, 0, 800, 600, 255, 255), 0);
  // Refused because it differs from the camera already noted, whether or not such a device exists.
  // Changing cameras takes a vxVideoCapRemoveAllVideoSrc first.
  EXPECT_EQ(vxVideoCapAddVideoSrc(r, device + 1, 0, 0, 800, 600, 255, 255), -1) << "a second camera";
  EXPECT_EQ(vxVideoCapVideoSrcRotate(r, device, 45), -1);
  EXPECT_EQ(vxVideoCapStart(r), -1) << "not prepared";
  EXPECT_EQ(vxVideoCapStop(r), -1) << "not recording";

  struct Case {
    const char* what;
    VideoCaptureParams params;
  };
  VideoCaptureParams unterminated = p;
  // Fills the array to its last byte, so there is no NUL to end the path.
  std::memset(unterminated.path, 'a', sizeof unterminated.path);
  // The wrong extensions and the missing folder are refused on opening the recorder; the others
  // fail the checks on the parameters before that.
  const Case cases[] = {
      {"unknown extension", Params(out / "clip.mov")},
      {"no extension", Params(out / "clip")},
      {"empty path", Params("")},
      {"unterminated path", unterminated},
      {"missing folder", Params(out / "no/such/clip.mp4")},
      {"rate 0", Params(out / "clip.mp4", 800, 600, 0)},
      {"width 0", Params(out / "clip.mp4", 0, 600)},
  };
  for (const Case& c : cases) EXPECT_EQ(vxVideoCapPreCap(r, &c.params), -1) << c.what;

  // Prepared but destroyed unstarted: the file goes.
  ASSERT_EQ(vxVideoCapPreCap(r, &p), 0);
  EXPECT_EQ(vxDestroyVideoCap(r), 0);
  // Covers the failed prepares above as well: none of them may leave a file behind.
  EXPECT_TRUE(std::filesystem::is_empty(out.path()));
}

TEST(VxRecorderText, MicrophoneNamesAreCutAtACharacterBoundary) {
  struct Case {
    const char* text;
    size_t limit;
    const char* fits;
  };
  // With limit 5 the two three-byte characters are cut at byte 5, a continuation byte; stepping
  // back over 5 and 4 reaches the start at 3, so three bytes stay. In the last case the steps run
  // from 3 down to 0 and nothing fits.
  const Case cases[] = {
      {"Mic", 200, "Mic"},
      {"Mic", 2, "Mi"},
      {"a\xC3\xA9", 2, "a"},               // é would be split
      {"a\xC3\xA9", 3, "a\xC3\xA9"},
      {"\xE9\xBA\xA6\xE5\x85\x8B", 5, "\xE9\xBA\xA6"},  // two three-byte characters
      {"\xF0\x9F\x8E\xA4x", 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vx::FitUtf8(c.text, c.limit), c.fits) << c.text << " " << c.limit;

  // Takes the place of the "none" set for the whole program. The count below reads the list anew
  // and so finds the test microphone.
  testsupport::ScopedEnv tone("VX_MICROPHONE", "test");
  ASSERT_EQ(vxVideoCapGetAudioDevNum(), 1);
  char name[200];
  ASSERT_EQ(vxVideoCapGetAudioDevName(0, name, sizeof name), 0);
  EXPECT_GT(std::strlen(name), 0u);
  char small[4];
  ASSERT_EQ(vxVideoCapGetAudioDevName(0, small, sizeof small), 0);
  // At most three bytes beside the NUL, and fewer if the cut would fall inside a character.
  EXPECT_LE(std::strlen(small), 3u);
  EXPECT_EQ(vxVideoCapGetAudioDevName(1, name, sizeof name), -1);
  EXPECT_EQ(vxVideoCapGetAudioDevName(0, nullptr, 200), -1);
}

TEST_F(VxRecorder, FocusSwitchesBetweenManualAndAutomatic) {
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_AUTOMATIC), 1);
  ASSERT_EQ(vxSetCameraControl(device, VX_CONTROL_FOCUS, 300, 0), 1);
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_AUTOMATIC), 0);
  // The 300 set above reads back as 255, so a value past the range is cut to its upper end and not
  // refused.
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_CURRENT), 255);
  // The booth's stop: automatic, keeping the current value.
  ASSERT_EQ(vxSetCameraControl(device, 7, vxGetCameraControl(device, 7, 5), 1), 1);
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_AUTOMATIC), 1);
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_CURRENT), 255);
}

}  // namespace
