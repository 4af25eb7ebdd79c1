// The reader thread polls every listed input device (and a wake-up pipe),
// turns key presses into button codes and calls the callback. Devices that
// are missing or hang up are tried again once a second.
#include "hid/BtnSense.h"

#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "hid/BtnSenseConfig.h"
#include "win/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

btnsense::Config LoadConfig() {
  const char* named = std::getenv("BTNSENSE_CONFIG");
  const std::string path =
      named && *named ? std::string(named) : win::ModuleFolder(reinterpret_cast<const void*>(&OpenCmdControl)) + "/BtnSense.ini";
  std::ifstream in(path);
  if (!in) return btnsense::ParseConfig("");
  std::ostringstream text;
  text << in.rdbuf();
  return btnsense::ParseConfig(text.str());
}

class Reader {
 public:
  Reader(BtnSenseCallback callback, btnsense::Config config)
      : callback_(callback), config_(std::move(config)), fds_(config_.devices.size(), -1) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~Reader() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  bool OnOwnThread() const { return thread_.get_id() == std::this_thread::get_id(); }

  // Wakes the thread and waits for its end; on the reader's own thread (a
  // close from within the callback) the thread ends after the callback
  // returns and deletes the reader itself.
  static void Close(std::unique_ptr<Reader> r) {
    const char b = 1;
    if (r->wake_[1] >= 0) (void)!::write(r->wake_[1], &b, 1);
    if (r->OnOwnThread()) {
      r->selfDelete_ = true;
      r->thread_.detach();
      (void)r.release();
      return;
    }
    r->thread_.join();
  }

 private:
  void Reopen() {
    for (size_t i = 0; i < fds_.size(); ++i)
      if (fds_[i] < 0) fds_[i] = ::open(config_.devices[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    lastOpen_ = Clock::now();
  }

  void Run() {
    Loop();
    if (selfDelete_) delete this;
  }

  void Loop() {
    Reopen();
    std::vector<pollfd> p;
    for (;;) {
      if (Clock::now() - lastOpen_ > std::chrono::seconds(1)) Reopen();
      p.clear();
      p.push_back({wake_[0], POLLIN, 0});
      for (int fd : fds_) p.push_back({fd, POLLIN, 0});  // fd -1 is ignored by poll
      if (::poll(p.data(), p.size(), 200) < 0) continue;
      if (p[0].revents || selfDelete_) return;
      for (size_t i = 1; i < p.size() && !selfDelete_; ++i)
        if (p[i].revents && !ReadEvents(i - 1)) {
          ::close(fds_[i - 1]);
          fds_[i - 1] = -1;
        }
    }
  }

  // False when the device hung up or failed.
  bool ReadEvents(size_t index) {
    input_event ev[16];
    const ssize_t got = ::read(fds_[index], ev, sizeof ev);
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    if (got == 0) return false;
    for (size_t k = 0; k < static_cast<size_t>(got) / sizeof(input_event) && !selfDelete_; ++k) {
      if (ev[k].type != EV_KEY || ev[k].value != 1) continue;  // presses only, no repeats
      const auto it = config_.keys.find(ev[k].code);
      if (it != config_.keys.end()) callback_(it->second);
    }
    return true;
  }

  BtnSenseCallback callback_;
  btnsense::Config config_;
  std::vector<int> fds_;
  int wake_[2];
  Clock::time_point lastOpen_;
  std::atomic<bool> selfDelete_{false};
  std::thread thread_;
};

std::mutex g_mutex;
std::unique_ptr<Reader> g_reader;

}  // namespace

extern "C" int OpenCmdControl(BtnSenseCallback callback) {
  if (!callback) return -1;
  std::lock_guard lock(g_mutex);
  if (g_reader) Reader::Close(std::move(g_reader));
  g_reader = std::make_unique<Reader>(callback, LoadConfig());
  return 0;
}

extern "C" int CloseCmdControl() {
  std::lock_guard lock(g_mutex);
  if (g_reader) Reader::Close(std::move(g_reader));
  return 0;
}
