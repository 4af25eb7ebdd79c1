// Runs a peer command (argv[0] looked up on PATH) to its end and gives its
// own CPU time, user and system, from wait4: none of the benchmark's.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace bench {

inline double CpuSeconds(const rusage& u) {
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Whether the command ran and exited with 0; `cpuSeconds` its CPU time.
inline bool RunPeer(std::vector<std::string> args, double& cpuSeconds) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return false;
  cpuSeconds = CpuSeconds(u);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bench
