/*
 * Checks the registry calls against vellox/registry.ini under the config folder, where a section
 * is a key and a line is a value. Two helpers open or create the key, read or write Language and
 * close the key again. Each test points XDG_CONFIG_HOME at a temporary folder first, so the file
 * starts out missing and the user's own settings are not touched.
 */
#include "win/registry.h"

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

// The path leaves out the root; the sections in the file carry HKEY_CURRENT_USER in front of it.
constexpr const char16_t* kKey = u"Software\\Vellox\\Vellox Book Scanner";

// Sets out only on success, so a caller can check that a failed read left its string alone. The
// limit counts bytes, not characters: 200 bytes hold 100 UTF-16 units, terminator included.
LONG ReadLanguage(std::u16string& out, DWORD limitBytes = 200) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_ALL_ACCESS, &key);
  if (rc != ERROR_SUCCESS) return rc;
  std::u16string buf(limitBytes / 2, u'\0');
  DWORD size = limitBytes;
  DWORD type = 0;
  rc = RegQueryValueEx(key, u"Language", nullptr, &type,
                       reinterpret_cast<BYTE*>(buf.data()), &size);
  if (rc == ERROR_SUCCESS) {
    EXPECT_EQ(type, REG_SZ);
    // The buffer is larger than the value, so the copy stops at the first null.
    out = buf.c_str();
  }
  RegCloseKey(key);
  return rc;
}

TEST(Registry, ReadsTheLanguageValueFromTheIniFile) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  testsupport::WriteFile(cfg / "vellox/registry.ini",
                         "; written by the installer\n"
                         "[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\n"
                         "language= English \n");
  std::u16string value;
  // The file spells the name in lower case, and it still matches Language.
  ASSERT_EQ(ReadLanguage(value), ERROR_SUCCESS);
  EXPECT_EQ(value, u" English ");  // blanks are the reader's to trim
}

TEST(Registry, MissingFileKeyOrValue) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  std::u16string value = u"untouched";
  EXPECT_EQ(ReadLanguage(value), ERROR_FILE_NOT_FOUND);
  testsupport::WriteFile(cfg / "vellox/registry.ini",
                         "[hkey_current_user\\software\\vellox\\vellox book scanner]\nOther=1\n");
  // The section is now found, in spite of its lower-case spelling, but it has no Language line.
  // The code is the same as for a missing file.
  EXPECT_EQ(ReadLanguage(value), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(value, u"untouched");
}

TEST(Registry, ValueTooLongForTheBufferIsRefused) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  testsupport::WriteFile(cfg / "vellox/registry.ini",
                         "[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\nLanguage=" +
                             std::string(100, 'x') + "\n");
  std::u16string value = u"untouched";
  EXPECT_EQ(ReadLanguage(value), ERROR_MORE_DATA);  // 101 units do not fit 200 bytes
  EXPECT_EQ(value, u"untouched");
  // 100 characters and the terminator make 101 units, or 202 bytes: an exact fit.
  EXPECT_EQ(ReadLanguage(value, 202), ERROR_SUCCESS);
  EXPECT_EQ(value.size(), 100u);
}

TEST(Registry, ChineseValues) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  testsupport::WriteFile(cfg / "vellox/registry.ini",
                         "[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\n"
                         "Language=\xE4\xB8\xAD\xE6\x96\x87\n");
  std::u16string value;
  ASSERT_EQ(ReadLanguage(value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"中文");
}

// Creates the key when it is missing; disposition tells whether that happened and may be null.
LONG WriteLanguage(const std::u16string& value, DWORD* disposition = nullptr) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition);
  if (rc != ERROR_SUCCESS) return rc;
  // The size is in bytes and includes the terminator: English has 7 characters, so (7 + 1) * 2 =
  // 16.
  rc = RegSetValueEx(key, u"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
  return rc;
}

TEST(Registry, WrittenValuesReadBackAndLeaveTheRestOfTheFile) {
  TempDir cfg;
  ScopedEnv env("XDG_CONFIG_HOME", cfg.path());
  // No file yet: the key and the value are made.
  DWORD disposition = 0;
  ASSERT_EQ(WriteLanguage(u"English", &disposition), ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  std::u16string value;
  ASSERT_EQ(ReadLanguage(value), ERROR_SUCCESS);
  EXPECT_EQ(value, u"English");
  // A file of other keys and comments: only the value's own line changes.
  const std::string before =
      "; written by the installer\n"
      "[HKEY_CURRENT_USER\\Software\\Other]\nLanguage=keep\n\n"
      "[hkey_current_user\\software\\vellox\\vellox book scanner]\nTheme=dark\nLANGUAGE=ChineseSimple\n";
  // Replaces the file written above. Language also stands under another key here, so a search by
  // value name alone would change the wrong line.
  testsupport::WriteFile(cfg / "vellox/registry.ini", before);
  // Each pass overwrites the value of the pass before. The last one has quotes of its own, which
  // must come back as part of the value.
  for (const std::u16string& v : {std::u16string(u"English"), std::u16string(u"中文"), std::u16string(u"\"q\"")}) {
    ASSERT_EQ(WriteLanguage(v, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(ReadLanguage(value), ERROR_SUCCESS);
    EXPECT_EQ(value, v);
  }
  std::string after = testsupport::ReadFile(cfg / "vellox/registry.ini");
  // "Theme=dark\n" is 11 characters long, so both substrings run from the start of the file to the
  // end of that line and must match byte for byte, comment and section spelling included.
  EXPECT_EQ(after.substr(0, after.find("Theme=dark\n") + 11), before.substr(0, before.find("Theme=dark\n") + 11));
  EXPECT_EQ(after.find("ChineseSimple"), std::string::npos);
  EXPECT_NE(after.find("Language=keep"), std::string::npos);
  // A line break cannot be stored; the file stays.
  EXPECT_EQ(WriteLanguage(u"a\nb"), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(testsupport::ReadFile(cfg / "vellox/registry.ini"), after);
}

}  // namespace
