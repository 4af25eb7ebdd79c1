/*
 * Tests the HID key monitor in two parts: the decoding of one 42-byte report into an action, and
 * the running monitor reading from a FIFO. The monitor gets its device list and its window calls
 * through functions set before Start, so a test decides which interfaces exist and PostRecorder
 * collects the messages. A typical run lists the FIFO, opens its write end once the monitor is
 * reading, writes reports and waits for the posts. The interface list is shared with the monitor
 * and therefore changes only under the mutex.
 */
#include "capture/HidKeyMonitor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>

#include "PostRecorder.h"
#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"

namespace {

using namespace std::chrono_literals;
using hwkeys::HidKeyAction;
using keytest::PostRecorder;
using Clock = std::chrono::steady_clock;

// The constants in bytes 1, 2, 5 and 6 frame the kind in byte 3 and the key in byte 4. Report(1,
// 2) gives 00 5A A5 01 02 0B B0 followed by 35 zero bytes.
std::array<uint8_t, 42> Report(uint8_t kind, uint8_t key, std::array<uint8_t, 4> constants = {0x5A, 0xA5, 0x0B, 0xB0}) {
  std::array<uint8_t, 42> r{};
  r[1] = constants[0];
  r[2] = constants[1];
  r[3] = kind;
  r[4] = key;
  r[5] = constants[2];
  r[6] = constants[3];
  return r;
}

TEST(HidKeyReport, KindAndKeyTable) {
  struct Case {
    uint8_t kind, key;
    HidKeyAction action;
  };
  // A key number has meaning only together with its kind: key 2 captures under kind 1 but does
  // nothing under kind 2, and key 5 is the other way round.
  const Case cases[] = {{1, 2, HidKeyAction::kCapture},  {1, 8, HidKeyAction::kZoomIn},
                        {1, 9, HidKeyAction::kZoomOut},  {1, 24, HidKeyAction::kCycleFormat},
                        {2, 4, HidKeyAction::kZoomIn},   {2, 5, HidKeyAction::kCapture},
                        {2, 6, HidKeyAction::kZoomOut},  {2, 2, HidKeyAction::kNone},
                        {1, 5, HidKeyAction::kNone},     {3, 2, HidKeyAction::kNone},
                        {0, 0, HidKeyAction::kNone}};
  for (const Case& c : cases)
    EXPECT_EQ(HidKeyMonitor::ReportAction(Report(c.kind, c.key).data()), c.action) << int(c.kind) << "/" << int(c.key);
  // Each pair of constants has to match in its order; swapping just one pair turns a capture
  // report into no action.
  EXPECT_EQ(HidKeyMonitor::ReportAction(Report(1, 2, {0x5A, 0xA5, 0xB0, 0x0B}).data()), HidKeyAction::kNone);
  EXPECT_EQ(HidKeyMonitor::ReportAction(Report(1, 2, {0xA5, 0x5A, 0x0B, 0xB0}).data()), HidKeyAction::kNone);
}

TEST(HidKeyMonitorStart, OwnerAndIds) {
  HidKeyMonitor m;
  m.SetOwnerLink(PostRecorder::Link());
  m.SetDeviceLister([] { return std::vector<hid::HidInterface>{}; });
  EXPECT_FALSE(m.Start(nullptr, 1, 2));
  EXPECT_FALSE(m.IsRunning());
  EXPECT_TRUE(m.Start(keytest::kOwner, 0, 0x1234));  // a zero id keeps both built-in ids
  // The 0x1234 passed as vendor is dropped along with the zero product id. Start takes the product
  // first and the vendor second, the reverse of List below.
  EXPECT_EQ(m.ProductId(), 0x0101);
  EXPECT_EQ(m.VendorId(), 0x2E1A);
  // A second Start without a Stop in between succeeds and takes over the new ids.
  EXPECT_TRUE(m.Start(keytest::kOwner, 0x0007, 0x0008));
  EXPECT_EQ(m.ProductId(), 0x0007);
  EXPECT_EQ(m.VendorId(), 0x0008);
  m.Stop();
  EXPECT_FALSE(m.IsRunning());
}

// The key device is a FIFO the test lists (with the monitor's ids), writes
// reports into and closes to unplug.
class KeyDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared by the whole process, so posts or a dead owner window left by an
    // earlier test must be cleared first.
    PostRecorder::Get().Clear();
    path_ = dir_ / "hidraw0";
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    monitor_.SetOwnerLink(PostRecorder::Link());
    monitor_.SetDeviceLister([this] {
      std::lock_guard lock(mutex_);
      return interfaces_;
    });
  }
  void TearDown() override {
    // The lister reads mutex_ and interfaces_ through this, so the monitor has to stop before the
    // fixture goes. In tests that have already stopped it, this is a repeated Stop.
    monitor_.Stop();
    if (writer_ >= 0) ::close(writer_);
  }
  void List(uint16_t vendor, uint16_t product) {
    std::lock_guard lock(mutex_);
    // The entry with foreign ids comes first, so a monitor that simply took the first interface
    // would fail.
    interfaces_ = {{dir_ / "other", 0x1111, 0x2222}, {path_, vendor, product}};
  }
  // Opens the write end once the monitor has opened the device.
  bool Plug(std::chrono::milliseconds limit) {
    // A non-blocking open of a FIFO for writing fails as long as nobody has it open for reading,
    // so success shows that the monitor holds the device.
    for (auto until = Clock::now() + limit; Clock::now() < until; std::this_thread::sleep_for(10ms))
      if ((writer_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK)) >= 0) return true;
    return false;
  }
  // The monitor marks the device open just after opening it; a loaded machine
  // may run the test between the two.
  bool WaitOpen(bool open, std::chrono::milliseconds limit) {
    for (auto until = Clock::now() + limit; monitor_.IsDeviceOpen() != open && Clock::now() < until;)
      std::this_thread::sleep_for(10ms);
    return monitor_.IsDeviceOpen() == open;
  }
  void Press(const std::array<uint8_t, 42>& report) { ASSERT_EQ(::write(writer_, report.data(), 42), 42); }

  testsupport::TempDir dir_;
  std::string path_;
  int writer_ = -1;
  std::mutex mutex_;
  std::vector<hid::HidInterface> interfaces_;
  HidKeyMonitor monitor_;
};

TEST_F(KeyDevice, ListedLaterItsKeysArePostedAndUnplugClosesIt) {
  ASSERT_TRUE(monitor_.Start(keytest::kOwner, 0x0101, 0x2E1A));
  std::this_thread::sleep_for(1200ms);
  EXPECT_FALSE(monitor_.IsDeviceOpen());
  List(0x2E1A, 0x0101);
  // Found by a later search; how soon is not measured here.
  ASSERT_TRUE(Plug(testsupport::kHangLimit));
  EXPECT_TRUE(WaitOpen(true, testsupport::kHangLimit));

  Press(Report(1, 2));
  Press(Report(2, 2));                            // no key
  Press(Report(1, 2, {0x5A, 0xA5, 0xB0, 0x0B}));  // swapped constants
  Press(Report(1, 24));
  Press(Report(2, 4));
  const WPARAM hid = static_cast<WPARAM>(hwkeys::KeySource::kHidKey);
  const std::vector<keytest::Posted> want = {
      {keytest::kOwner, hwkeys::WM_HARDWARE_KEY, hid, static_cast<LPARAM>(HidKeyAction::kCapture)},
      {keytest::kOwner, hwkeys::WM_HARDWARE_KEY, hid, static_cast<LPARAM>(HidKeyAction::kCycleFormat)},
      {keytest::kOwner, hwkeys::WM_HARDWARE_KEY, hid, static_cast<LPARAM>(HidKeyAction::kZoomIn)}};
  // Both ignored reports are written before the last valid one. Had either been posted, it would
  // stand among the first three messages and break the comparison.
  EXPECT_EQ(PostRecorder::Get().WaitFor(3, testsupport::kHangLimit), want);

  ::close(writer_);  // unplugged
  // Keeps TearDown from closing the same descriptor number a second time.
  writer_ = -1;
  EXPECT_TRUE(WaitOpen(false, testsupport::kHangLimit));
  {
    std::lock_guard lock(mutex_);
    // With the FIFO off the list, a later search cannot open it again before Stop.
    interfaces_.clear();
  }

  monitor_.Stop();
  EXPECT_FALSE(monitor_.IsRunning());
}

TEST_F(KeyDevice, StopWhileTheDeviceIsOpenClosesIt) {
  List(0x2E1A, 0x0101);
  ASSERT_TRUE(monitor_.Start(keytest::kOwner, 0, 0));
  ASSERT_TRUE(Plug(testsupport::kHangLimit));
  monitor_.Stop();
  EXPECT_FALSE(monitor_.IsRunning());
  // The read end is closed: a write finds no reader.
  ::signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, writing to a FIFO without a reader returns -1 instead of ending the
  // process.
  const auto r = Report(1, 2);
  EXPECT_EQ(::write(writer_, r.data(), 42), -1);
}

TEST_F(KeyDevice, OtherIdsOrAMissingOwnerWindowOpenNothing) {
  // The vendor matches and only the product differs, so this fails if the monitor compares the
  // vendor alone.
  List(0x2E1A, 0x0999);
  ASSERT_TRUE(monitor_.Start(keytest::kOwner, 0, 0));
  EXPECT_FALSE(Plug(1300ms));
  monitor_.Stop();
  List(0x2E1A, 0x0101);
  // The right ids are listed now, which leaves the dead owner window as the only reason not to
  // open. Start still succeeds, as it did not with a null window.
  PostRecorder::Get().SetOwnerAlive(false);
  ASSERT_TRUE(monitor_.Start(keytest::kOwner, 0, 0));
  EXPECT_FALSE(Plug(1300ms));
}

}  // namespace
