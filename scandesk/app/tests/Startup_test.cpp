// Start-up order and the start of the companion programs.
#include "app/Startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testsupport/TempDir.h"
#include "testsupport/Waiting.h"
#include "win/paths.h"

namespace {

// Writes down each step in call order and answers from first and launcher, so a test row can
// choose the path through startup::Run without a window being opened.
class RecordingHost : public startup::Host {
 public:
  bool first = true;
  startup::LauncherResult launcher = startup::LauncherResult::kScanner;
  std::vector<std::string> steps;

  bool ClaimInstance() override {
    steps.push_back("instance");
    return first;
  }
  void ShowSplash() override { steps.push_back("splash"); }
  startup::LauncherResult RunLauncher() override {
    steps.push_back("launcher");
    return launcher;
  }
  void RunMainDialog() override { steps.push_back("main"); }
};

// The full step list is compared, so an extra, missing or swapped step fails. The result is 0 in
// each row, also when the launcher was closed or the instance was refused.
TEST(Startup, OrderAndEndings) {
  using R = startup::LauncherResult;
  const struct {
    bool first;
    R launcher;
    std::vector<std::string> steps;
  } rows[] = {
      {true, R::kScanner, {"instance", "splash", "launcher", "main"}},
      {true, R::kClosed, {"instance", "splash", "launcher"}},
      {true, R::kCompanionStarted, {"instance", "splash", "launcher"}},
      // A second start shows nothing and opens no settings.
      {false, R::kScanner, {"instance"}},
  };
  for (const auto& r : rows) {
    RecordingHost host;
    host.first = r.first;
    host.launcher = r.launcher;
    EXPECT_EQ(startup::Run(host), 0);
    EXPECT_EQ(host.steps, r.steps);
  }
}

// Points the program folder at a temporary directory. TearDown resets the override while dir_
// still exists, because members are destroyed after TearDown has run.
class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override { win::OverrideProgramFolder(dir_.path()); }
  void TearDown() override { win::OverrideProgramFolder({}); }

  // The mode decides whether the file can be started: 0755 carries the execute bits, 0644 does
  // not.
  void MakeProgram(const std::string& relative, const std::string& body, mode_t mode) {
    testsupport::WriteFile(dir_ / relative, body);
    chmod((dir_ / relative).c_str(), mode);
  }

  testsupport::TempDir dir_;
};

TEST_F(ProgramFolder, CompanionStartsFromItsSubFolderWithoutArguments) {
  EXPECT_EQ(startup::CompanionPath(startup::kChoiceVideoBooth), "Lumicast\\Lumicast");
  EXPECT_EQ(startup::CompanionPath(startup::kChoicePrintProgram), "VelloxPrint\\VelloxPrint");
  EXPECT_EQ(startup::CompanionPath(startup::kChoiceScanner), "");

  // The script records its arguments; the folder's case differs from the spelling.
  MakeProgram("lumicast/Lumicast", "#!/bin/sh\necho \"[$#]\" > \"$(dirname \"$0\")/ran\"\n", 0755);
  const win::LaunchResult r = startup::StartCompanion(startup::kChoiceVideoBooth);
  ASSERT_TRUE(r.ok) << r.error;
  // The shell creates the file before echo fills it, so the wait is for content and not for
  // existence.
  testsupport::WaitUntil([&] { return !testsupport::ReadFile(dir_ / "lumicast/ran").empty(); });
  // The script writes its argument count in brackets: no arguments give [0].
  EXPECT_EQ(testsupport::ReadFile(dir_ / "lumicast/ran"), "[0]\n");
}

TEST_F(ProgramFolder, MissingOrUnstartableCompanionIsReported) {
  win::LaunchResult r = startup::StartCompanion(startup::kChoiceVideoBooth);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Lumicast"), std::string::npos) << r.error;

  MakeProgram("VelloxPrint/VelloxPrint", "not a program", 0644);
  r = startup::StartCompanion(startup::kChoicePrintProgram);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.error.empty());

  // The scanner has an empty companion path, as checked in the test above, so starting it must
  // fail as well.
  EXPECT_FALSE(startup::StartCompanion(startup::kChoiceScanner).ok);
}

}  // namespace
