/*
 * Checks that file reading accepts regular files and links to them, and turns away folders, pipes,
 * devices and missing paths without hanging. One function fills a byte vector, the other returns a
 * stdio stream. The last test covers the limit on decoded image size.
 */
#include "win/regularfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "testsupport/TempDir.h"
#include "win/imagelimits.h"

namespace {

using testsupport::TempDir;

TEST(RegularFile, OnlyReadableRegularFilesAreRead) {
  TempDir dir;
  testsupport::WriteFile(dir / "model.db", "abc");
  testsupport::WriteFile(dir / "empty.db", "");
  std::filesystem::create_directory(dir / "folder.db");
  ASSERT_EQ(mkfifo((dir / "fifo.db").c_str(), 0600), 0);
  std::filesystem::create_symlink(dir / "model.db", dir / "link.db");
  // Starts with old content, so bytes left over from before the read would show.
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_TRUE(win::ReadRegularFile(dir / "model.db", &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(win::ReadRegularFile(dir / "link.db", &bytes));  // a link to a file is that file
  EXPECT_EQ(bytes.size(), 3u);
  EXPECT_TRUE(win::ReadRegularFile(dir / "empty.db", &bytes));
  EXPECT_TRUE(bytes.empty());
  for (const std::string& refused :
       {dir / "folder.db", dir / "fifo.db", std::string("/dev/null"), dir / "missing.db"}) {
    // Filled again on each pass, so an empty vector afterwards proves that the refused call
    // cleared it.
    bytes = {1};
    EXPECT_FALSE(win::ReadRegularFile(refused, &bytes)) << refused;
    EXPECT_TRUE(bytes.empty());
  }
  EXPECT_FALSE(win::ReadRegularFile(dir / "model.db", &bytes, 2));  // over the limit
  // Root can read a file whatever its mode, so this check would fail there.
  if (geteuid() != 0) {
    chmod((dir / "model.db").c_str(), 0);
    EXPECT_FALSE(win::ReadRegularFile(dir / "model.db", &bytes));
  }
}

TEST(RegularFile, OpenRefusesWhatIsNoRegularFileWithoutWaiting) {
  TempDir dir;
  testsupport::WriteFile(dir / "words.db", "abc");
  std::filesystem::create_directory(dir / "folder.db");
  ASSERT_EQ(mkfifo((dir / "fifo.db").c_str(), 0600), 0);  // no writer: opening it would wait
  std::FILE* f = win::OpenRegularFile(dir / "words.db");
  ASSERT_NE(f, nullptr);
  // One byte more than is read: the zero left at the end terminates the text for the comparison.
  char text[4] = {};
  EXPECT_EQ(std::fread(text, 1, 3, f), 3u);  // the stream blocks again as a file does
  EXPECT_STREQ(text, "abc");
  std::fclose(f);
  for (const std::string& refused : {dir / "folder.db", dir / "fifo.db", std::string("/dev/null"), dir / "missing"})
    EXPECT_EQ(win::OpenRegularFile(refused), nullptr) << refused;
}

TEST(ImageLimits, DecodedSizeLimit) {
  // The limit is on the product: 20000 * 15000 = 300000000 just passes, 17320 * 17320 = 299982400
  // passes, and 30000 * 20000 = 600000000 does not.
  struct Case {
    int64_t width, height;
    bool allowed;
  } cases[] = {{1, 1, true},          {20000, 15000, true}, {17320, 17320, true},
               {1, 300000000, true},  {300000000, 1, true}, {1, 300000001, false},
               {30000, 20000, false}, {0, 5, false},        {5, -1, false},
               {INT64_MAX, 2, false}, {2, INT64_MAX, false}, {INT64_MIN, INT64_MIN, false}};
  // The INT64 cases would overflow if the sides were simply multiplied, and a wrapped product
  // could look small enough to pass. Zero and negative sides are refused as well.
  for (const Case& c : cases)
    EXPECT_EQ(win::DecodedSizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

}  // namespace
