/*
 * Runs the camera button monitor against a scripted camera and records what it posts. The fixture
 * offers a list of candidates; the monitor binds the listed one, and its thread then takes button
 * values from the script and writes busy states back into it. The test thread and the polling
 * thread share the script under its mutex, so tests wait by checking it repeatedly up to a time
 * limit. Other tests cover the parsing of display names and property calls without a camera.
 */
#include "capture/CameraButtonMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "PostRecorder.h"
#include "capture/keys/HardwareKeyMessage.h"
#include "testsupport/Waiting.h"

namespace {

using namespace std::chrono_literals;
using keytest::PostRecorder;
using Clock = std::chrono::steady_clock;

TEST(ParseVidPid, CutsIdsFromTheDisplayName) {
  struct Case {
    const char* name;
    bool ok;
    const char* vid;
    const char* pid;
  };
  // Ids come out in lower case, and the text after the product id is optional. The vendor id must
  // come first: the same two parts in reverse order are refused. Zero ids still parse, so refusing
  // them is not the parser's task.
  const Case cases[] = {
      {"usb#vid_2e1a&pid_0201&#/dev/video0", true, "2e1a", "0201"},
      {"USB#VID_2E1A&PID_0201&MI_00#7&1", true, "2e1a", "0201"},
      {"usb#vid_2e1a&pid_0201", true, "2e1a", "0201"},
      {"virtual#vid_0000&pid_0000&#vx-virtual", true, "0000", "0000"},
      {"usb#vid_2e1a", false, "", ""},
      {"usb#pid_0201&vid_2e1a", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string vid, pid;
    ASSERT_EQ(ParseVidPid(c.name, &vid, &pid), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(vid, c.vid);
      EXPECT_EQ(pid, c.pid);
    }
  }
}

// A scripted camera: button reads come from a script (nullopt fails the
// read), busy writes are recorded.
struct Script {
  // Guards the members below, which the polling thread changes while a test looks at them.
  std::mutex mutex;
  std::deque<std::optional<int>> buttons;
  std::vector<int> busyWrites;
  int binds = 0;
  // Returns a copy, so the caller can examine the writes after the lock is released.
  std::vector<int> BusyWrites() {
    std::lock_guard lock(mutex);
    return busyWrites;
  }
};

class ScriptedCamera : public hid::XuCamera {
 public:
  explicit ScriptedCamera(Script* s) : s_(s) {}
  int GetProperty(uint8_t selector, void* data, uint16_t size) override {
    std::lock_guard lock(s_->mutex);
    if (size != 4) return -EINVAL;
    int value = 0;
    if (selector == CameraButtonMonitor::kButtonProperty) {
      // An exhausted script reads as 0, no button, so the monitor can go on polling after the
      // scripted values are used up.
      std::optional<int> next = 0;
      if (!s_->buttons.empty()) {
        next = s_->buttons.front();
        s_->buttons.pop_front();
      }
      // The failing entry has already been taken off the queue, so it fails one read and the next
      // gets the value after it.
      if (!next) return -EIO;
      value = *next;
    } else if (selector == CameraButtonMonitor::kBusyProperty) {
      value = s_->busyWrites.empty() ? 0 : s_->busyWrites.back();
    }
    auto* b = static_cast<uint8_t*>(data);
    // The value goes out low byte first, whatever the host's byte order: 16 becomes 16, 0, 0, 0.
    // SetProperty puts the bytes together in the same order.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
    return 0;
  }
  int SetProperty(uint8_t selector, const void* data, uint16_t size) override {
    std::lock_guard lock(s_->mutex);
    const auto* b = static_cast<const uint8_t*>(data);
    if (selector == CameraButtonMonitor::kBusyProperty && size == 4)
      s_->busyWrites.push_back(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
    return 0;
  }

 private:
  Script* s_;
};

class ButtonCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    PostRecorder::Get().Clear();
    monitor_.SetOwnerLink(PostRecorder::Link());
    monitor_.SetCameraList({{"2e1a", "0201"}, {"2e1a", "0202"}});
  }
  // Stops polling while the script is still alive, even when an assertion has ended the test
  // early.
  void TearDown() override { monitor_.Stop(); }
  // Two unlisted cameras (whose binding fails the test), then the listed one.
  void ListCameras() {
    monitor_.SetCameraLister([this] {
      std::vector<CameraButtonMonitor::CameraCandidate> out;
      for (const char* name : {"usb#vid_046d&pid_0825&#/dev/video0", "usb#vid_2e1a&pid_0999&#/dev/video2"})
        out.push_back({name, [] {
                         ADD_FAILURE() << "an unlisted camera was bound";
                         return std::unique_ptr<hid::XuCamera>();
                       }});
      // The upper-case vendor id must still match the lower-case "2e1a" in the camera list.
      out.push_back({"usb#vid_2E1A&pid_0202&#/dev/video4", [this] {
                       std::lock_guard lock(script_.mutex);
                       ++script_.binds;
                       return std::unique_ptr<hid::XuCamera>(new ScriptedCamera(&script_));
                     }});
      return out;
    });
  }
  std::vector<int> PostedCodes(size_t count, std::chrono::milliseconds limit) {
    std::vector<int> codes;
    for (const keytest::Posted& p : PostRecorder::Get().WaitFor(count, limit)) {
      EXPECT_EQ(p.message, hwkeys::WM_HARDWARE_KEY);
      EXPECT_EQ(p.wParam, static_cast<WPARAM>(hwkeys::KeySource::kCameraButton));
      codes.push_back(static_cast<int>(p.lParam));
    }
    return codes;
  }

  // Declared before the monitor, so it is destroyed after it; the scripted camera keeps a bare
  // pointer to it.
  Script script_;
  CameraButtonMonitor monitor_;
};

TEST_F(ButtonCamera, NoListedCameraStartsNoThread) {
  monitor_.SetCameraLister([] {
    return std::vector<CameraButtonMonitor::CameraCandidate>{
        {"usb#vid_046d&pid_0825&#/dev/video0", [] { return std::unique_ptr<hid::XuCamera>(); }},
        {"no ids here", [] { return std::unique_ptr<hid::XuCamera>(); }}};
  });
  // One name has unlisted ids and the other has none to parse; 0 means that neither was taken.
  EXPECT_EQ(FindScannerCamera(monitor_), 0);
  monitor_.Start(keytest::kOwner);
  EXPECT_FALSE(monitor_.IsRunning());
  EXPECT_FALSE(monitor_.HasCamera());
}

TEST_F(ButtonCamera, ListedCameraAfterUnlistedOnesIsPolled) {
  ListCameras();
  // The repeated 2 must arrive twice: the monitor passes on each non-zero read and does not merge
  // equal ones.
  script_.buttons = {2, 2, 6, 16, 32};
  monitor_.Start(keytest::kOwner);
  ASSERT_TRUE(monitor_.IsRunning());
  EXPECT_EQ(PostedCodes(5, testsupport::kHangLimit), (std::vector<int>{2, 2, 6, 16, 32}));
}

TEST_F(ButtonCamera, FailedReadDispatchesNothingAndBindsAgain) {
  ListCameras();
  // The zeros after the failure can only be consumed through a second binding, so an empty queue
  // shows that polling has resumed.
  script_.buttons = {6, std::nullopt, 0, 0};
  monitor_.Start(keytest::kOwner);
  for (auto until = Clock::now() + testsupport::kHangLimit; Clock::now() < until; std::this_thread::sleep_for(20ms)) {
    // The lock ends with the loop body, before the sleep in the loop header, so the polling thread
    // can get in between checks.
    std::lock_guard lock(script_.mutex);
    if (script_.buttons.empty()) break;
  }
  // Stopping first means that no further post or bind can arrive while the results are compared.
  monitor_.Stop();
  EXPECT_EQ(PostedCodes(1, 0ms), (std::vector<int>{6}));
  EXPECT_EQ(script_.binds, 2);  // Start, then the search after the failed read
}

TEST_F(ButtonCamera, BusyStateReachesTheCamera) {
  ListCameras();
  // Set before Start, so the state has to be kept until a camera is bound.
  monitor_.SetBusy(true);
  monitor_.Start(keytest::kOwner);
  // Waits for the first write before clearing the state; clearing it sooner could leave the 1
  // unwritten.
  for (auto until = Clock::now() + testsupport::kHangLimit; script_.BusyWrites().empty() && Clock::now() < until;)
    std::this_thread::sleep_for(20ms);
  monitor_.SetBusy(false);  // the page list has filed the capture
  for (auto until = Clock::now() + testsupport::kHangLimit; script_.BusyWrites().size() < 2 && Clock::now() < until;)
    std::this_thread::sleep_for(20ms);
  monitor_.Stop();
  EXPECT_FALSE(monitor_.IsRunning());
  EXPECT_FALSE(monitor_.HasCamera());
  const std::vector<int> writes = script_.BusyWrites();
  // More than two writes are allowed, as only the first two are checked.
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[0], 1);
  EXPECT_EQ(writes[1], 0);
}

TEST(XuProperty, NoCameraIsAnError) {
  int value = 0;
  // A null camera must give a non-zero result; the exact error code is left open.
  EXPECT_NE(GetXuProperty(nullptr, 12, &value, 4), 0);
  EXPECT_NE(SetXuProperty(nullptr, 11, &value, 4), 0);
}

}  // namespace
