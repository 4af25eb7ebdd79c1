#include "win/registry.h"

#include <gtest/gtest.h>

#include "testsupport/TempDir.h"

namespace {

using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr const char16_t* kKey = u"Software\\Vellox\\Vellox Book Scanner";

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

}  // namespace
