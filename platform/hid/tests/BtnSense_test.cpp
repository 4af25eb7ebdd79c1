/*
 * Tests the settings parser alone, then the whole library through its two exported calls. A FIFO
 * takes the place of the input device, and BTNSENSE_CONFIG names a settings file that lists it.
 * The tests write input_event records into the FIFO, and the callbacks run on the library's own
 * thread, so results pass through a mutex or atomics and the tests poll for them.
 */
#include "hid/BtnSense.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "hid/BtnSenseConfig.h"
#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"

namespace {

using namespace std::chrono_literals;

TEST(BtnSenseConfig, ReadsDevicesAndKeyTable) {
  // Each skipped piece fails differently: the first line has no equals sign, "bad" has no colon,
  // "1:" has no second number and "Other" is no known setting.
  const btnsense::Config c = btnsense::ParseConfig(
      "# buttons\nDevices= /dev/input/event3 ; /tmp/x\nKeys=30:84, 48:86,bad,1:\nOther=1\n");
  EXPECT_EQ(c.devices, (std::vector<std::string>{"/dev/input/event3", "/tmp/x"}));
  EXPECT_EQ(c.keys, (std::map<int, int>{{30, 84}, {48, 86}}));
  const btnsense::Config d = btnsense::ParseConfig("");
  EXPECT_TRUE(d.devices.empty());
  EXPECT_EQ(d.keys.at(KEY_F13), 81);
  EXPECT_EQ(d.keys.at(KEY_F19), 87);
}

std::mutex g_mutex;
std::vector<int> g_codes;
std::atomic<int> g_inCallback{0};

int Record(int code) {
  // Set before the sleep and cleared only after the code is stored, so the test can catch a
  // callback halfway and tell whether it ran to its end.
  g_inCallback = 1;
  std::this_thread::sleep_for(20ms);  // a slow callback: Close must wait for it
  {
    std::lock_guard lock(g_mutex);
    g_codes.push_back(code);
  }
  g_inCallback = 0;
  return 0;
}

std::vector<int> Codes() {
  std::lock_guard lock(g_mutex);
  return g_codes;
}

void WriteKey(int fd, int code, int value) {
  // The zeroed second record becomes the sync event that ends a group on a real device; the reader
  // passes over it because it is not a key event.
  input_event ev[2]{};
  ev[0].type = EV_KEY;
  ev[0].code = static_cast<__u16>(code);
  ev[0].value = value;
  ev[1].type = EV_SYN;
  ASSERT_EQ(::write(fd, ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
}

TEST(BtnSense, PressesOfListedKeysReachTheCallbackUntilClosed) {
  testsupport::TempDir dir;
  const std::string fifo = dir / "event0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string ini = dir / "BtnSense.ini";
  {
    FILE* f = std::fopen(ini.c_str(), "w");
    ASSERT_TRUE(f);
    // The missing device comes first to show that it does not keep the FIFO behind it from being
    // read. KEY_Z is left out of the table on purpose.
    std::fprintf(f, "Devices=%s;%s\nKeys=%d:84,%d:86,%d:87\n", (dir / "missing").c_str(), fifo.c_str(), KEY_A,
                 KEY_B, KEY_C);
    std::fclose(f);
  }
  ::setenv("BTNSENSE_CONFIG", ini.c_str(), 1);
  g_codes.clear();
  ASSERT_EQ(OpenCmdControl(&Record), 0);

  int writer = -1;
  for (auto until = std::chrono::steady_clock::now() + testsupport::kHangLimit; writer < 0 && std::chrono::steady_clock::now() < until;) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails until the library has opened it
    if (writer < 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(writer, 0);
  WriteKey(writer, KEY_A, 1);
  WriteKey(writer, KEY_A, 2);  // repeat
  WriteKey(writer, KEY_A, 0);  // release
  WriteKey(writer, KEY_Z, 1);  // not in the table
  WriteKey(writer, KEY_B, 1);
  WriteKey(writer, KEY_C, 1);
  for (auto until = std::chrono::steady_clock::now() + testsupport::kHangLimit;
       Codes().size() < 3 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  // Six records of keys give three codes, in the order written: the repeat, the release and the
  // unlisted key leave no trace.
  EXPECT_EQ(Codes(), (std::vector<int>{84, 86, 87}));

  // This press puts a callback in flight for Close to wait on. If it has already finished by the
  // time the loop looks, the fourth code ends the loop instead.
  WriteKey(writer, KEY_A, 1);
  while (!g_inCallback && Codes().size() < 4) std::this_thread::yield();
  CloseCmdControl();
  EXPECT_EQ(g_inCallback, 0);  // the running callback finished before Close returned
  const size_t after = Codes().size();
  // The library has closed the device: the write may find no reader.
  ::signal(SIGPIPE, SIG_IGN);
  // KEY_B is in the table, so a reader that was still running would add a code and change the
  // count.
  input_event late{};
  late.type = EV_KEY;
  late.code = KEY_B;
  late.value = 1;
  (void)!::write(writer, &late, sizeof late);
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(Codes().size(), after);
  ::close(writer);
  ::unsetenv("BTNSENSE_CONFIG");
}

std::atomic<int> g_closeCalls = 0;
// Runs on the reader thread, which cannot join itself. Close therefore detaches the thread, and
// the reader ends and deletes itself once this callback has returned.
int CloseFromCallback(int) {
  ++g_closeCalls;
  CloseCmdControl();
  return 0;
}

TEST(BtnSense, CloseFromTheCallbackEndsTheCallbacks) {
  testsupport::TempDir dir;
  const std::string fifo = dir / "event0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string ini = dir / "BtnSense.ini";
  FILE* f = std::fopen(ini.c_str(), "w");
  ASSERT_TRUE(f);
  std::fprintf(f, "Devices=%s\nKeys=%d:81\n", fifo.c_str(), KEY_A);
  std::fclose(f);
  ::setenv("BTNSENSE_CONFIG", ini.c_str(), 1);
  g_closeCalls = 0;
  ASSERT_EQ(OpenCmdControl(&CloseFromCallback), 0);
  int writer = -1;
  for (auto until = std::chrono::steady_clock::now() + testsupport::kHangLimit; writer < 0 && std::chrono::steady_clock::now() < until;) {
    writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) std::this_thread::sleep_for(10ms);
  }
  ASSERT_GE(writer, 0);
  // Both presses in one write, so that they are in the pipe before the
  // first callback closes its read end.
  input_event ev[4]{};
  // Presses go to records 0 and 2, their sync events to 1 and 3.
  for (int i : {0, 2}) {
    ev[i].type = EV_KEY;
    ev[i].code = KEY_A;
    ev[i].value = 1;
    ev[i + 1].type = EV_SYN;
  }
  // The reader takes up to 16 records at a time, so it can already hold the second press when the
  // first callback closes. Only its stop flag then keeps that press from being delivered.
  ASSERT_EQ(::write(writer, ev, sizeof ev), static_cast<ssize_t>(sizeof ev));
  for (auto until = std::chrono::steady_clock::now() + testsupport::kHangLimit; g_closeCalls == 0 && std::chrono::steady_clock::now() < until;)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);  // time for a second callback that must not come
  EXPECT_EQ(g_closeCalls, 1);
  ::close(writer);
  ::unsetenv("BTNSENSE_CONFIG");
  // A null callback is refused before a reader is created, so there is nothing to close
  // afterwards.
  EXPECT_EQ(OpenCmdControl(nullptr), -1);
}

}  // namespace
