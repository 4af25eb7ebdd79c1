/*
 * Checks how Windows-style paths are mapped onto a case-sensitive file system, where the program,
 * data, config, documents and temp folders are found, and how folders are made. Each test builds
 * its own temporary tree. The program folder override and the environment are shared by the whole
 * process, so tests that change them put them back before they end.
 */
#include "win/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "win/folders.h"
#include "win/strings.h"

namespace {

using testsupport::TempDir;

TEST(Paths, ResolverMatchesComponentsIgnoringCase) {
  TempDir dir;
  testsupport::WriteFile(dir / "Resource/Language/English.xml", "x");
  // Two top folders that differ only in case, each with its own content, so picking the wrong one
  // shows in the result.
  testsupport::WriteFile(dir / "resource/image/Switch/hover_show.png", "x");

  struct Case {
    const char* relative;
    std::string expected;
  } cases[] = {
      {"Resource\\Language\\English.xml", dir / "Resource/Language/English.xml"},
      {"resource\\language\\english.XML", dir / "Resource/Language/English.xml"},
      {"resource\\image\\switch\\hover_show.png", dir / "resource/image/Switch/hover_show.png"},
      {"RESOURCE\\IMAGE\\Switch\\", dir / "resource/image/Switch/"},
      // Missing components are kept as written: where a new file would go.
      {"resource\\image\\new\\a.png", dir / "resource/image/new/a.png"},
      {"Resource\\\\Language\\missing.xml", dir / "Resource/Language/missing.xml"},
  };
  // One matching component is not enough. In the second case the folder resource exists exactly as
  // written but has no language inside, so the answer lies under Resource. In the fourth, RESOURCE
  // fits both folders and only the lower-case one holds image. The last case also shows a doubled
  // separator collapsing into one.
  for (const Case& c : cases) EXPECT_EQ(win::ResolvePath(dir.path(), c.relative), c.expected) << c.relative;
}

TEST(Paths, ResolverPrefersExactAndLeavesAbsolutePaths) {
  TempDir dir;
  testsupport::WriteFile(dir / "a/Bg.png", "1");
  testsupport::WriteFile(dir / "a/bg.png", "2");
  EXPECT_EQ(win::ResolvePath(dir.path(), "a\\bg.png"), dir / "a/bg.png");
  // Neither file is spelled BG.png, so byte order decides: B (0x42) sorts before b (0x62).
  EXPECT_EQ(win::ResolvePath(dir.path(), "a\\BG.png"), dir / "a/Bg.png");  // first in order
  EXPECT_EQ(win::ResolvePath(dir.path(), "/etc\\passwd"), "/etc/passwd");
}

TEST(Paths, ProgramFolderIsTheExecutablesUnlessOverridden) {
  // Taken before the override so that the last check can compare against it.
  const std::string real = win::ProgramFolder();
  EXPECT_TRUE(win::FileExists(win::JoinPath(real, "platform_win_tests")));
  TempDir dir;
  win::OverrideProgramFolder(dir.path() + "/");
  EXPECT_EQ(win::ProgramFolder(), dir.path());
  EXPECT_EQ(win::ResolveProgramPath("Config.xml"), dir / "Config.xml");
  EXPECT_EQ(win::WritableProgramFolder(), dir.path());
  // Without this the override would carry over into later tests of the same process.
  win::OverrideProgramFolder("");
  EXPECT_EQ(win::ProgramFolder(), real);
}

TEST(Paths, ReadOnlyProgramFolderWritesToTheDataFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  TempDir dir;
  TempDir data;
  testsupport::ScopedEnv env("XDG_DATA_HOME", data.path());
  // Mode 0555 leaves the folder readable but takes away the right to create files in it, which
  // forces the fallback.
  chmod(dir.path().c_str(), 0555);
  win::OverrideProgramFolder(dir.path());
  EXPECT_EQ(win::WritableProgramFolder(), data / "vellox");
  win::OverrideProgramFolder("");
}

TEST(Paths, XdgFolders) {
  TempDir home;
  testsupport::ScopedEnv h("HOME", home.path());
  testsupport::ScopedEnv c("XDG_CONFIG_HOME", home / "cfg");
  EXPECT_EQ(win::ConfigFolder(), home / "cfg");
  // No user-dirs.dirs exists yet, so the answer is the Documents folder under HOME.
  EXPECT_EQ(win::DocumentsFolder(), home / "Documents");
  testsupport::WriteFile(home / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  // The same call now gives another answer, so the file has to be read again and not remembered
  // from the first call. $HOME inside the value is expanded.
  EXPECT_EQ(win::DocumentsFolder(), home / "Dokumente");
  testsupport::ScopedEnv t("TMPDIR", home.path() + "/");
  EXPECT_EQ(win::TempFolder(), home.path());
}

TEST(Paths, JoinAndMakeDirectories) {
  EXPECT_EQ(win::JoinPath("/a/", "/b"), "/a/b");
  EXPECT_EQ(win::JoinPath("/", "b"), "/b");
  EXPECT_EQ(win::NormalizeSeparators("a\\\\b//c"), "a/b/c");
  TempDir dir;
  EXPECT_TRUE(win::MakeDirectories(dir / "x/y/z"));
  EXPECT_TRUE(win::DirectoryExists(dir / "x/y/z"));
}

TEST(Paths, AFolderThatCannotBeMadeSaysWhichAndWhy) {
  TempDir dir;
  testsupport::WriteFile(dir / "file", "x");
  // The owner may list and enter this folder but not create anything in it.
  ASSERT_EQ(mkdir((dir / "locked").c_str(), 0500), 0);
  struct Case {
    std::string path;
    std::string reason;  // empty: made
  } cases[] = {
      {dir / "a/b/c", ""},
      {dir / "a/b/c", ""},  // already there
      {dir / "file/sub", dir / "file/sub: Not a directory"},
      {dir / "file", dir / "file: Not a directory"},
      {"", "no folder named"},
  };
  for (const Case& c : cases) {
    std::string reason;
    // The reason has to stay empty on success, including for a folder that already exists. On
    // failure it names the path and the system's text; an existing plain file counts as a failure
    // too.
    EXPECT_EQ(win::MakeDirectories(c.path, reason), c.reason.empty()) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
  }
  if (geteuid() != 0) {  // root writes into read-only folders
    std::string reason;
    EXPECT_FALSE(win::MakeDirectories(dir / "locked/x/y", reason));
    // The message names locked/x, the first level that could not be made, and not the full path
    // asked for.
    EXPECT_EQ(reason, dir / "locked/x: Permission denied");
  }
}

TEST(Paths, Utf16HelpersOfThePanels) {
  TempDir dir;
  testsupport::WriteFile(dir / "页.jpg", "x");
  const std::u16string file = win::Utf8ToUtf16(dir / "页.jpg");
  EXPECT_EQ(win::U8(file), dir / "页.jpg");
  EXPECT_TRUE(win::Exists(file));
  EXPECT_FALSE(win::Exists(win::Utf8ToUtf16(dir.path())));  // a folder is no file
  EXPECT_FALSE(win::Exists(u""));

  const std::pair<std::u16string, std::u16string> slashes[] = {
      {u"", u""}, {u"/a", u"/a/"}, {u"/a/", u"/a/"}, {u"C:\\a\\", u"C:\\a\\"}};
  // A backslash at the end counts as a separator, so no second one is added. Empty input stays
  // empty, since a slash alone would mean the root folder.
  for (const auto& [in, out] : slashes) EXPECT_EQ(win::WithSlash(in), out);
  EXPECT_EQ(win::Trim(u" \t/a b\r\n"), u"/a b");
  EXPECT_EQ(win::Trim(u" \r\n"), u"");
  // ASCII letters are lowered; Ä stays as it is.
  EXPECT_EQ(win::Lower(u"Page.JPG Ä"), u"page.jpg Ä");
}

}  // namespace
