// The books-folder rule as one table, folder comparison, and the chooser's
// refusal of folders that cannot hold books.
#include <sys/stat.h>
#include <unistd.h>

#include "settings/tests/DialogFixture.h"
#include "settings/BooksFolder.h"

namespace {

class BooksFolderTest : public DialogTest {};

TEST_F(BooksFolderTest, OutputDirRule) {
  const std::string plain = dir_ / "plain", books = dir_ / "withBooks", chinese = dir_ / "withChinese";
  win::MakeDirectories(plain);
  win::MakeDirectories(books + "/Books");
  win::MakeDirectories(chinese + "/书籍列表");
  std::tm tm{};
  // tm_year counts from 1900 and tm_mon from 0, so these fields mean 7 May 2024, 09:30:12, which
  // the table expects as "2024-05-07 093012".
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 4;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_sec = 12;
  struct Case {
    std::string chosen;
    std::u16string language;
    std::string expected;
  };
  // The dated sub-folder appears only when the chosen folder already holds the list folder of the
  // current language: "Books" for English, "书籍列表" for 中文. A list folder of the other language does
  // not count. Each result ends in exactly one slash, whether or not the input had one.
  const Case cases[] = {
      {plain, u"English", plain + "/"},
      {plain + "/", u"English", plain + "/"},
      {"/", u"English", "/"},
      {books, u"English", books + "/2024-05-07 093012/"},
      {books + "/", u"English", books + "/2024-05-07 093012/"},
      {books, u"中文", books + "/"},
      {chinese, u"中文", chinese + "/2024-05-07 093012/"},
      {chinese, u"English", chinese + "/"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U8(booksfolder::MakeOutputDir(U(c.chosen), c.language, tm)), c.expected) << c.chosen;
  // MakeOutputDir only works out the path; the dated folder must not exist on disk afterwards.
  EXPECT_FALSE(win::DirectoryExists(books + "/2024-05-07 093012"));
}

TEST_F(BooksFolderTest, SameFolderAfterResolving) {
  const std::string a = dir_ / "a";
  win::MakeDirectories(a + "/sub");
  // A failed link stops the test here, as the comparison through "link/" needs it.
  ASSERT_EQ(symlink(a.c_str(), (dir_ / "link").c_str()), 0);
  EXPECT_TRUE(booksfolder::SameFolder(U(a), U(a + "/")));
  EXPECT_TRUE(booksfolder::SameFolder(U(a + "/sub/.."), U(a)));
  EXPECT_TRUE(booksfolder::SameFolder(U(dir_ / "link/"), U(a)));
  EXPECT_FALSE(booksfolder::SameFolder(U(a + "/sub"), U(a)));
  EXPECT_FALSE(booksfolder::SameFolder(u"", U(a)));
}

TEST_F(BooksFolderTest, ChooserRefusesWhatCannotHoldBooks) {
  const std::string file = dir_ / "file";
  testsupport::WriteFile(file, "x");
  // A plain file is reported as kMissing too, just like a path that does not exist.
  EXPECT_EQ(booksfolder::CheckFolder(U(dir_ / "missing")), booksfolder::FolderProblem::kMissing);
  EXPECT_EQ(booksfolder::CheckFolder(U(file)), booksfolder::FolderProblem::kMissing);
  EXPECT_EQ(booksfolder::CheckFolder(U(Books())), booksfolder::FolderProblem::kNone);
  // Two answers are queued for two calls: the first call takes the missing folder, shows one
  // message box and returns nothing instead of asking again, so the second call gets Books().
  ChooseFolders({U(dir_ / "missing"), U(Books())});
  {
    BoxAnswerer boxes({true});
    EXPECT_FALSE(booksfolder::ChooseFolder(nullptr).has_value());
    EXPECT_EQ(boxes.seen().size(), 1u);
  }
  EXPECT_EQ(booksfolder::ChooseFolder(nullptr), U(Books()));
}

TEST_F(BooksFolderTest, AFolderThatCannotBeWrittenIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  const std::string locked = dir_ / "locked";
  win::MakeDirectories(locked);
  // Mode 0555 leaves reading and entering but no writing. The check below is an EXPECT, so the
  // mode is put back even when it fails.
  chmod(locked.c_str(), 0555);
  EXPECT_EQ(booksfolder::CheckFolder(U(locked)), booksfolder::FolderProblem::kNotWritable);
  chmod(locked.c_str(), 0755);
}

}  // namespace
