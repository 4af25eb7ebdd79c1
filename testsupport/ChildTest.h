// Running one test of the current test program in a process of its own, for
// measurements that must start clean (peak memory): the child is the same
// program, started afresh with a filter naming the test.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace testsupport {

struct ChildRun {
  int status = -1;  // the exit status, -1 when it did not end normally
  std::string output;
  // The one test ran and passed (a filter that names no test runs none).
  bool Passed() const { return status == 0 && output.find("[  PASSED  ] 1 test.") != std::string::npos; }
};

// Runs the test `suite.name` (a disabled one too) and returns how it ended
// and what it printed.
inline ChildRun RunTestInChild(const std::string& fullName) {
  ChildRun run;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return run;
  const std::string command = "'" + std::string(self, static_cast<size_t>(n)) +
                              "' --gtest_also_run_disabled_tests --gtest_filter='" + fullName + "' 2>&1";
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, got);
  const int status = pclose(p);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// The largest resident size this process has had so far, in KiB.
inline long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace testsupport
