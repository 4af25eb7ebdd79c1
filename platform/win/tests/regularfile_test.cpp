#include "win/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testsupport/TempDir.h"

namespace {

using testsupport::TempDir;

TEST(RegularFile, OnlyReadableRegularFilesAreRead) {
  TempDir dir;
  testsupport::WriteFile(dir / "model.db", "abc");
  testsupport::WriteFile(dir / "empty.db", "");
  std::filesystem::create_directory(dir / "folder.db");
  ASSERT_EQ(mkfifo((dir / "fifo.db").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "model.db", dir / "link.db");
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_TRUE(win::ReadRegularFile(dir / "model.db", &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(win::ReadRegularFile(dir / "link.db", &bytes));  // a link to a file is that file
  EXPECT_EQ(bytes.size(), 3u);
  EXPECT_TRUE(win::ReadRegularFile(dir / "empty.db", &bytes));
  EXPECT_TRUE(bytes.empty());
  for (const std::string& refused :
       {dir / "folder.db", dir / "fifo.db", std::string("/dev/null"), dir / "missing.db"}) {
    bytes = {1};
    EXPECT_FALSE(win::ReadRegularFile(refused, &bytes)) << refused;
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_FALSE(win::ReadRegularFile(dir / "model.db", &bytes, 2));  // over the limit
  if (geteuid() != 0) {
    chmod((dir / "model.db").c_str(), 0);
    EXPECT_FALSE(win::ReadRegularFile(dir / "model.db", &bytes));
  }
}

}  // namespace
