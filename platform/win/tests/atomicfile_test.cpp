#include "win/atomicfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testsupport/TempDir.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

int ModeOf(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

TEST(AtomicFile, ReplacesContentAndKeepsMode) {
  TempDir dir;
  const std::string f = dir / "Config.xml";
  testsupport::WriteFile(f, "old");
  chmod(f.c_str(), 0640);
  ASSERT_TRUE(win::WriteFileAtomically(f, std::string_view("new content")).ok);
  EXPECT_EQ(ReadFile(f), "new content");
  EXPECT_EQ(ModeOf(f), 0640);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // no temporary file left
}

TEST(AtomicFile, WritesThroughSymlinks) {
  TempDir dir;
  testsupport::WriteFile(dir / "real/Config.xml", "old");
  ASSERT_EQ(symlink((dir / "real/Config.xml").c_str(), (dir / "link.xml").c_str()), 0);
  ASSERT_TRUE(win::WriteFileAtomically(dir / "link.xml", std::string_view("new")).ok);
  EXPECT_EQ(ReadFile(dir / "real/Config.xml"), "new");
  struct stat st;
  ASSERT_EQ(lstat((dir / "link.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(AtomicFile, FailureLeavesTheOldFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempDir dir;
  const std::string f = dir / "ro/Config.xml";
  testsupport::WriteFile(f, "precious");
  chmod((dir / "ro").c_str(), 0555);
  const win::AtomicWriteResult r = win::WriteFileAtomically(f, std::string_view("x"));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(ReadFile(f), "precious");
}

TEST(AtomicFile, FailedRenameReportsAndKeepsWhatWasThere) {
  // A folder in the target's place cannot be replaced by a file, even by root.
  TempDir dir;
  testsupport::WriteFile(dir / "Config.xml/inside", "kept");
  const win::AtomicWriteResult r = win::WriteFileAtomically(dir / "Config.xml", std::string_view("x"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error, 0);
  EXPECT_EQ(ReadFile(dir / "Config.xml/inside"), "kept");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);  // the temporary file is gone
}

TEST(AtomicFile, ReplacerCommitsOrCleansUp) {
  TempDir dir;
  const std::string f = dir / "out.pdf";
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "half");
  }
  EXPECT_FALSE(std::filesystem::exists(f));
  EXPECT_EQ(EntriesIn(dir.path()), 0u);
  {
    win::AtomicFileReplacer r(f);
    testsupport::WriteFile(r.TempPath(), "whole");
    EXPECT_TRUE(r.Commit().ok);
  }
  EXPECT_EQ(ReadFile(f), "whole");
}

}  // namespace
