// Devices of the runtime under VX_CAMERA=test: the virtual camera's arrival,
// its frames and events, plugging it out and in, and a folder it cannot play.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <thread>
#include <mutex>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "vx/Device.h"
#include "vx/ImageStore.h"
#include "vx/VirtualCamera.h"
#include "vx/VxTesting.h"
#include "vx/vx.h"

namespace {

using namespace std::chrono_literals;

// The virtual camera alone, whatever cameras the machine has; set before
// the runtime first looks.
const bool kVirtualOnly = setenv("VX_CAMERA", "test", 1) == 0;

// Collects what the device and frame callbacks report. They run on the runtime's side while the
// test waits, so every field is read and written under `mutex`.
struct Recorder {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, int>> devices;  // (index, event)
  int frames = 0;
  // Nonzero event numbers from the frame callback, in the order they came.
  std::vector<int> events;
  cv::Size size;

  // The condition runs with `mutex` held, so it may read the fields directly but must not lock
  // again. False means that the time ran out.
  template <class Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds timeout = testsupport::kHangLimit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, pred);
  }
};

void OnDevice(int kind, int index, int event, void* user) {
  auto* r = static_cast<Recorder*>(user);
  std::lock_guard lock(r->mutex);
  if (kind == 1) r->devices.emplace_back(index, event);
  r->changed.notify_all();
}

void OnFrame(int, int image, int event, void* user) {
  auto* r = static_cast<Recorder*>(user);
  // Looked up before taking the lock; the shared pointer keeps the image alive until the callback
  // returns.
  auto m = vx::FindImage(image);
  std::lock_guard lock(r->mutex);
  ++r->frames;
  if (event != 0) r->events.push_back(event);
  if (m) r->size = m->pixels.size();
  r->changed.notify_all();
}

// Plays two flat pages, of grey 40 and 200, so that a test can tell which page a frame came from
// and whether anything has changed it. The tests create and release their own devices.
class VxDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    cv::imwrite(dir / "a.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(40, 40, 40)));
    cv::imwrite(dir / "b.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(200, 200, 200)));
    vx::testing::SetVirtualCamera(dir.path(), 100, 100);
    vxInitDevs(&OnDevice, &rec);
  }
  // Replaces OnDevice before `rec` is destroyed with the fixture.
  void TearDown() override { vxInitDevs(nullptr, &rec); }

  // Gives the index of the latest device event once there is one. After a timeout it returns -1,
  // since reading the last entry of an empty list would be undefined.
  int ArrivedIndex() {
    EXPECT_TRUE(rec.WaitFor([&] { return !rec.devices.empty(); }));
    std::lock_guard lock(rec.mutex);
    return rec.devices.empty() ? -1 : rec.devices.back().first;
  }

  testsupport::TempDir dir;
  Recorder rec;
};

TEST_F(VxDevices, VirtualCameraPreviewsAtTheChosenSizeAndStops) {
  const int device = vxCreateDevice(1, ArrivedIndex());
  ASSERT_NE(device, 0);
  char name[128];
  ASSERT_EQ(vxGetDevDisplayName(device, name), 1);
  EXPECT_NE(std::string(name).find("vid_0000&pid_0000&"), std::string::npos);

  const int mask = vxGetSubtype(device);
  ASSERT_GT(mask & VX_FORMAT_MJPEG, 0);
  const int count = vxGetResolutionCountEx(device, VX_FORMAT_MJPEG);
  ASSERT_GE(count, 6);
  EXPECT_EQ(vxGetResolutionWidthEx(device, VX_FORMAT_MJPEG, 0), 2592);
  EXPECT_EQ(vxGetResolutionHeightEx(device, VX_FORMAT_MJPEG, count - 1), 480);
  // Each size must have a smaller area than the one before, which makes the last entry the
  // smallest.
  for (int i = 1; i < count; ++i)
    EXPECT_LT(vxGetResolutionWidthEx(device, 2, i) * vxGetResolutionHeightEx(device, 2, i),
              vxGetResolutionWidthEx(device, 2, i - 1) * vxGetResolutionHeightEx(device, 2, i - 1));

  // An index past the list takes its last (smallest) size; a second start
  // while running changes nothing.
  ASSERT_EQ(vxStartPreview(device, &OnFrame, &rec, 0, 0, 99, VX_FORMAT_MJPEG, 0, 0, 1, 2), 1);
  // Size 0 is 2592 wide. Had this second start taken effect, the frames would not still be 640x480
  // below.
  ASSERT_EQ(vxStartPreview(device, &OnFrame, &rec, 0, 0, 0, VX_FORMAT_MJPEG, 0, 0, 1, 2), 1);
  // Runs far enough for all three events checked below to have come.
  ASSERT_TRUE(rec.WaitFor([&] { return rec.frames >= 52; }));
  {
    // Held in a block of its own, so the callbacks can take the mutex again while the test calls
    // the runtime.
    std::lock_guard lock(rec.mutex);
    EXPECT_EQ(rec.size, cv::Size(640, 480));
    EXPECT_EQ(rec.events, (std::vector<int>{10, 30, 50}));
  }

  const int still = vxGetImageFromDev(device);
  ASSERT_NE(still, 0);
  EXPECT_EQ(vx::FindImage(still)->pixels.size(), cv::Size(640, 480));
  // A still belongs to the caller. Without this release the count of live images at the end would
  // not be 0.
  vxReleaseImage(still);

  vxStopPreview(device);
  int after;
  {
    std::lock_guard lock(rec.mutex);
    // Read after the stop has returned. A callback still running by then would raise the count
    // during the pause that follows.
    after = rec.frames;
  }
  std::this_thread::sleep_for(50ms);
  {
    std::lock_guard lock(rec.mutex);
    EXPECT_EQ(rec.frames, after);
  }
  vxReleaseDevice(device);
  EXPECT_EQ(vxGetSubtype(device), -1);
  EXPECT_EQ(vx::testing::LiveImageCount(), 0u);
}

// Frames are read into the pixels of the frame before when nothing holds
// them: a frame the callback keeps (by its image or by its pixels) stays as
// it was, and drawing into a frame never reaches the pages the camera plays.
struct Keeper {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> centres;  // the centre pixel's blue as each frame came
  std::shared_ptr<vx::Image> firstImage;
  // Assigning a cv::Mat shares its pixels, while clone() copies them. `secondPixels` therefore
  // holds on to the camera's own buffer, and the copies show what was in it when the frame came.
  cv::Mat firstCopy, secondPixels, secondCopy;
};

// Keeps the first frame by its image and the second by its pixels, then blackens every later one.
// The centre is noted before that, so it shows what the camera delivered.
void KeepAndDraw(int, int image, int, void* user) {
  auto* k = static_cast<Keeper*>(user);
  auto m = vx::FindImage(image);
  std::lock_guard lock(k->mutex);
  cv::Mat& pixels = m->pixels;
  k->centres.push_back(pixels.at<cv::Vec3b>(pixels.rows / 2, pixels.cols / 2)[0]);
  if (k->centres.size() == 1) {
    k->firstImage = m;
    k->firstCopy = pixels.clone();
  } else if (k->centres.size() == 2) {
    k->secondPixels = pixels;
    k->secondCopy = pixels.clone();
  } else {
    // One memset over the whole picture relies on rows that follow each other without padding.
    std::memset(vxGetImageData(image), 0, pixels.total() * pixels.elemSize());
  }
  k->changed.notify_all();
}

TEST_F(VxDevices, KeptFramesStayAsTheyCameAndDrawingStaysInItsFrame) {
  vx::testing::SetVirtualCamera(dir.path(), 20, 100);
  Keeper k;
  const int device = vxCreateDevice(1, ArrivedIndex());
  ASSERT_EQ(vxStartPreview(device, &KeepAndDraw, &k, 0, 0, 8, 2, 0, 0, 1, 2), 1);
  {
    std::unique_lock lock(k.mutex);
    // Thirty frames leave time for both pages to be shown and for buffers to be used again after
    // the drawing.
    ASSERT_TRUE(k.changed.wait_for(lock, 5s, [&] { return k.centres.size() >= 30; }));
  }
  // Released before `k.mutex` is taken: a callback may be waiting for that mutex, and a release
  // that waits for the callback would then never return.
  vxReleaseDevice(device);
  std::lock_guard lock(k.mutex);
  // The largest difference over all pixels; 0 means that not one byte has changed.
  EXPECT_EQ(cv::norm(k.firstImage->pixels, k.firstCopy, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(k.secondPixels, k.secondCopy, cv::NORM_INF), 0);
  int dark = 0, light = 0;
  for (const int c : k.centres) {
    // PNG is lossless and the pages are flat, so the values come back exactly. A 0 here would mean
    // that the drawing had reached a page the camera plays.
    EXPECT_TRUE(c == 40 || c == 200) << c;
    (c == 40 ? dark : light)++;
  }
  EXPECT_GT(dark, 0);
  EXPECT_GT(light, 0);
}

TEST_F(VxDevices, UnplugEndsThePreviewAndReplugArrivesUnderANewIndex) {
  const int index = ArrivedIndex();
  const int device = vxCreateDevice(1, index);
  ASSERT_EQ(vxStartPreview(device, &OnFrame, &rec, 0, 0, 8, 2, 0, 0, 1, 2), 1);
  ASSERT_TRUE(rec.WaitFor([&] { return rec.frames > 0; }));

  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(rec.WaitFor([&] { return rec.devices.back() == std::make_pair(index, 2); }));
  // The handle outlives its camera but gives no more pictures, and the old index no longer opens a
  // device.
  EXPECT_EQ(vxGetImageFromDev(device), 0);
  EXPECT_EQ(vxCreateDevice(1, index), 0);
  vxReleaseDevice(device);

  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(rec.WaitFor([&] { return rec.devices.back().second == 1; }));
  // A new, higher index, so one remembered from before the unplugging cannot be mistaken for the
  // camera that came back.
  EXPECT_GT(rec.devices.back().first, index);
}

TEST_F(VxDevices, AFolderWithoutReadableImagesDeliversNoFrames) {
  testsupport::TempDir bad;
  std::ofstream(bad / "broken.jpg") << "not a picture";
  vx::testing::SetVirtualCamera(bad.path(), 100, 100);
  const int device = vxCreateDevice(1, ArrivedIndex());
  ASSERT_NE(device, 0);
  // The result is left unchecked, as the test is about frames and not about whether the start
  // succeeds.
  vxStartPreview(device, &OnFrame, &rec, 0, 0, 8, 2, 0, 0, 1, 2);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(vxGetImageFromDev(device), 0);
  vxReleaseDevice(device);
  std::lock_guard lock(rec.mutex);
  EXPECT_EQ(rec.frames, 0);
}

// Works on vx::Device directly to make a stop and a release meet on two threads. Whichever comes
// second must also wait until the last callback is done.
TEST_F(VxDevices, StopsFromTwoThreadsBothWaitAndAReleasedDeviceStaysStopped) {
  auto device = std::make_shared<vx::Device>(0, std::make_unique<vx::VirtualCamera>(dir.path(), 100, 100));
  ASSERT_TRUE(device->StartPreview(&OnFrame, &rec, 8, VX_FORMAT_MJPEG));
  ASSERT_TRUE(rec.WaitFor([&] { return rec.frames > 2; }));
  int seenByOther = -1;
  std::thread other([&] {
    device->StopPreview();
    std::lock_guard lock(rec.mutex);
    seenByOther = rec.frames;
  });
  device->Release();
  // Joined before `seenByOther` is read, which makes the other thread's write visible here.
  other.join();
  std::this_thread::sleep_for(30ms);
  std::lock_guard lock(rec.mutex);
  EXPECT_EQ(rec.frames, seenByOther);  // no frame after either stop returned
  EXPECT_FALSE(device->StartPreview(&OnFrame, &rec, 8, VX_FORMAT_MJPEG));
}

}  // namespace
