/*
 * Checks that programs are started with their arguments and folder intact, and that a failed start
 * is reported to the caller. Small shell scripts serve as programs, and the files they write are
 * the evidence. The scripts run on their own after the call returns, so the tests poll for the
 * result.
 */
#include "win/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"

namespace {

using testsupport::TempDir;

TEST(Shell, StartsAProgramWithItsArgumentsAndFolder) {
  TempDir dir;
  const std::string script = dir / "prog.sh";
  // Arguments arrive as they are: no shell splits or expands them.
  testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" > out.txt\n");
  // Without the execute bit the start would fail, as plain.txt does in the next test.
  chmod(script.c_str(), 0755);
  const auto r = win::StartProgram(script, {"a b", "$HOME;rm -rf x"}, dir.path());
  ASSERT_TRUE(r.ok) << r.error;
  const std::string out = dir / "out.txt";
  const std::string expected = "a b|$HOME;rm -rf x|" + dir.path();
  // Waits for the full text and not just for the file, which the shell creates before printf has
  // filled it.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(out) == expected; }))
      << testsupport::ReadFile(out);
}

TEST(Shell, ReportsWhatCannotStart) {
  TempDir dir;
  testsupport::WriteFile(dir / "plain.txt", "x");
  const struct {
    std::string path;
  } cases[] = {{dir / "missing"}, {dir / "plain.txt"}, {dir.path()}, {""}};
  for (const auto& c : cases) {
    const auto r = win::StartProgram(c.path, {});
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_FALSE(win::ShellOpen(dir / "missing.pdf").ok);
}

TEST(Shell, OpeningAnExecutableStartsIt) {
  TempDir dir;
  const std::string script = dir / "run.sh";
  testsupport::WriteFile(script, "#!/bin/sh\ntouch started\n");
  chmod(script.c_str(), 0755);
  ASSERT_TRUE(win::ShellOpen(script).ok);
  // The script names no folder for its file, so finding it here shows that the script ran in its
  // own folder.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return access((dir / "started").c_str(), F_OK) == 0; }));
}

}  // namespace
