// The booth's device calls on the virtual camera: type and index (also for
// a camera already unplugged) and its property page.
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <QApplication>
#include <QSlider>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "ui/message.h"
#include "vx/VxTesting.h"
#include "vx/vx.h"

namespace {

using namespace std::chrono_literals;

// Collects device events from the callback for the test to wait on. The mutex guards `events`,
// which only grows, so an event that came before a wait still satisfies it.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<int, int>> events;  // (index, state)

  // A negative index in `wanted` matches any device, so {-1, 1} means any event with state 1.
  // Returns false once kHangLimit has passed without a match.
  bool WaitFor(std::pair<int, int> wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, testsupport::kHangLimit, [&] {
      for (auto& e : events)
        if ((wanted.first < 0 || e.first == wanted.first) && e.second == wanted.second) return true;
      return false;
    });
  }
  // Searches from the newest event back and gives -1 when no event has state 1.
  int LastArrived() {
    std::lock_guard lock(mutex);
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->second == 1) return it->first;
    return -1;
  }
};

// A window of platform/ui owned by a widget, as a caller's panel has one.
class PanelWindow final : public ui::MessageTarget {
 public:
  explicit PanelWindow(QWidget* panel) : MessageTarget(panel) {}

 protected:
  LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

// `user` is the Arrivals object handed to vxInitDevs. Events of other kinds are dropped but still
// wake the waiter, which simply checks its condition again.
void OnDevice(int kind, int index, int state, void* user) {
  auto* a = static_cast<Arrivals*>(user);
  std::lock_guard lock(a->mutex);
  if (kind == 1) a->events.emplace_back(index, state);
  a->changed.notify_all();
}

class DeviceCalls : public ::testing::Test {
 protected:
  // The order matters: the picture is written before the camera is pointed at its folder, the
  // camera is set before vxInitDevs starts the reports, and the index is known only once an
  // arrival has been recorded.
  void SetUp() override {
    cv::imwrite(dir / "a.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)));
    vx::testing::SetVirtualCamera(dir.path(), 100, 30);
    vxInitDevs(&OnDevice, &arrivals);
    ASSERT_TRUE(arrivals.WaitFor({-1, 1}));
    index = arrivals.LastArrived();
    device = vxCreateDevice(1, index);
    ASSERT_NE(device, 0);
  }
  // Runs while the members are still alive, so `arrivals` is a valid pointer in this last call.
  void TearDown() override {
    vxReleaseDevice(device);
    vxInitDevs(nullptr, &arrivals);
  }

  testsupport::TempDir dir;
  Arrivals arrivals;
  int index = -1;
  int device = 0;
};

TEST_F(DeviceCalls, TypeAndIndexAnswerUntilTheHandleIsReleased) {
  EXPECT_EQ(vxGetDevVelloxType(device), 1);
  EXPECT_EQ(vxGetDevIndex(device), index);
  // The removal names the index: the handle must still say it.
  vx::testing::UnplugVirtualCamera();
  ASSERT_TRUE(arrivals.WaitFor({index, 2}));
  EXPECT_EQ(vxGetDevIndex(device), index);
  vxReleaseDevice(device);
  EXPECT_EQ(vxGetDevVelloxType(device), 0);
  EXPECT_EQ(vxGetDevIndex(device), -1);
  // TearDown then releases 0 and not the handle already released above.
  device = 0;
  vx::testing::PlugVirtualCamera();
  ASSERT_TRUE(arrivals.WaitFor({-1, 1}));
}

TEST_F(DeviceCalls, ThePropertyPageShowsTheVirtualCamerasControlsAndChangesThem) {
  // The panel is a child: its top-level window owns the dialog.
  QWidget frame;
  auto* panel = new QWidget(&frame);
  PanelWindow window(panel);
  QWidget* owner = nullptr;
  int exposureMin = 0, focusMax = 0;
  // vxShowProperty does not return until the dialog closes, so the checks are queued beforehand
  // and run from the dialog's own event loop. They only collect values; the comparisons follow
  // after the call.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    owner = dialog->parentWidget();
    auto* exposure = dialog->findChild<QSlider*>(QString("control_%1").arg(VX_CONTROL_EXPOSURE));
    auto* focus = dialog->findChild<QSlider*>(QString("control_%1").arg(VX_CONTROL_FOCUS));
    if (exposure != nullptr) exposureMin = exposure->minimum();
    if (focus != nullptr) {
      focusMax = focus->maximum();
      focus->setValue(40);
    }
    // Ends the modal loop and lets vxShowProperty return.
    dialog->close();
  });
  EXPECT_EQ(vxShowProperty(device, window.GetSafeHwnd()), 1);
  EXPECT_EQ(owner, &frame);
  EXPECT_EQ(exposureMin, vxGetCameraControl(device, VX_CONTROL_EXPOSURE, VX_CONTROL_MIN));
  EXPECT_EQ(focusMax, 255);
  // Moving the slider was enough to change the camera; the dialog has no separate confirming step.
  EXPECT_EQ(vxGetCameraControl(device, VX_CONTROL_FOCUS, VX_CONTROL_CURRENT), 40);
}

TEST_F(DeviceCalls, ThePropertyPageIsRefusedWithoutDeviceWindowOrGuiThread) {
  HWND gone;
  {
    // Both objects die at the end of this block, leaving `gone` as a handle that was once valid,
    // which is a different case from a null one.
    QWidget panel;
    PanelWindow window(&panel);
    gone = window.GetSafeHwnd();
  }
  EXPECT_EQ(vxShowProperty(device + 1000, nullptr), 0);
  EXPECT_EQ(vxShowProperty(device, gone), 0);
  int fromWorker = -1;
  // Joined at once, so the worker's result is written before it is read. The device is valid here,
  // which leaves the calling thread as the reason for the refusal.
  std::thread([&] { fromWorker = vxShowProperty(device, nullptr); }).join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), 0) << "no dialog was made";
}

}  // namespace
