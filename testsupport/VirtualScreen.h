// A private virtual screen (Xvfb) for a test. Xvfb picks a free display
// itself and names it on a pipe once it accepts clients, so that parallel
// tests and the machine's own displays never collide. -noreset: a server
// that resets when its last client leaves refuses connections meanwhile.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class VirtualScreen {
 public:
  explicit VirtualScreen(const char* geometry = "1920x1200x24") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry, "-nolisten", "tcp", "-noreset",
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
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;
  ~VirtualScreen() {
    if (pid_ <= 0) return;  // never kill(-1, ...): that reaches every process of the account
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  // ":N", or empty when Xvfb did not start.
  const std::string& display() const { return display_; }

 private:
  std::string display_;
  pid_t pid_ = -1;
};

}  // namespace testsupport
