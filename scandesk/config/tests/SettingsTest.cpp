// Config.xml settings: the default file, loading, saving, the registry
// seeding of the language mode and the protected secret.
#include <cstdio>
#include <regex>

#include "StoreFixture.h"
#include "config/CAppData.h"
#include "config/CRegistry.h"
#include "config/LanguageMode.h"
#include "config/xml/XmlDocument.h"
#include "win/protect.h"

namespace {

// The recorded file holds the markers @OUTPUT_DIR@ and @SAVE_PATH@ where the text depends on the
// test folder or the clock. A test has to fill them in before it compares.
std::string Golden() {
  return testsupport::ReadFile(std::string(VELLOX_CONFIG_TESTDATA) + "/DefaultConfig.golden.xml");
}

// Changes the first occurrence only and returns the text unchanged when there is none, so a marker
// missing from the golden file shows up as a difference in the comparison.
std::string Replace(std::string s, const std::string& what, const std::string& with) {
  const size_t at = s.find(what);
  if (at != std::string::npos) s.replace(at, what.size(), with);
  return s;
}

TEST_F(StoreTest, FirstStartWritesTheDefaultFile) {
  // The spaces around the value must not reach the language mode, which is expected as plain
  // "English" below.
  SetRegistryLanguage(" English ");
  CAppData app;
  app.SetNoSave(true);
  app.Open(ConfigPath());
  const std::string written = Read(ConfigPath());
  // The recording path carries the time of writing.
  std::smatch m;
  // The time of writing can't be predicted, so the path is taken from the written file, its form
  // is checked (eight digits, an underscore, six digits), and it is then put into the golden text.
  // Everything else is compared byte for byte.
  ASSERT_TRUE(std::regex_search(written, m, std::regex("<SavePath>([^<]*)</SavePath>")));
  EXPECT_TRUE(std::regex_match(m[1].str(), std::regex(Documents() + "/\\d{8}_\\d{6}\\.avi")))
      << m[1].str();
  std::string expected = Replace(Golden(), "@OUTPUT_DIR@", Documents() + "/KelvoOutput Books");
  expected = Replace(expected, "@SAVE_PATH@", m[1].str());
  EXPECT_EQ(written, expected);
  // The settings hold the file's values, not the constructor's.
  EXPECT_EQ(app.Settings().DPIX, u"300");
  EXPECT_EQ(app.GetLanguageMode(), u"English");
  EXPECT_EQ(app.Settings().OutputDir, U(Documents() + "/KelvoOutput Books"));
  EXPECT_EQ(app.GetRootNode(), nullptr);
  EXPECT_TRUE(app.TakeNotices().empty());
}

TEST_F(StoreTest, DatedBooksFolderWhenOldListFolderExists) {
  // The presence of this subfolder is what switches FileDefaults to a dated folder. Without it, as
  // in the test above, the result is the plain books folder with no slash at the end.
  win::MakeDirectories(Documents() + "/KelvoOutput Books/书籍列表");
  const AppSettings s = AppSettings::FileDefaults(u"English");
  EXPECT_TRUE(std::regex_match(
      U8(s.OutputDir),
      std::regex(Documents() + "/KelvoOutput Books/\\d{4}-\\d\\d-\\d\\d \\d{6}/")))
      << U8(s.OutputDir);
}

TEST_F(StoreTest, LanguageModeFromRegistry) {
  struct Case {
    const char* value;  // null: no registry file
    std::u16string_view mode;
  } cases[] = {
      {" English ", u"English"}, {"ENGLISH", u"English"},   {"ChineseSimple", u"中文"},
      {"Spanish", u"spanish"},   {"中文", u"中文"},          {"TraditionalChinese", u"繁体"},
      {nullptr, u"中文"},
  };
  for (const Case& c : cases) {
    // Removes the file of the case before; otherwise the null case would read that old value. The
    // result is ignored because the first round has no file to remove.
    std::remove((dir_ / "config/vellox/registry.ini").c_str());
    if (c.value) SetRegistryLanguage(c.value);
    // Known names match in any letter case and give a fixed spelling: "ENGLISH" becomes "English".
    // An unknown name comes back in lower case, as "Spanish" does, and a missing file gives "中文".
    EXPECT_EQ(LanguageModeFromRegistry(), c.mode) << (c.value ? c.value : "(none)");
  }
  // A value of 100 units does not fit the reader's buffer.
  SetRegistryLanguage(std::string(100, 'e'));
  EXPECT_EQ(LanguageModeFromRegistry(), u"中文");
  // Together with the check above this fixes the limit: 99 characters come back whole, while 100
  // are not cut short but give the fallback.
  SetRegistryLanguage(std::string(99, 'e'));
  EXPECT_EQ(LanguageModeFromRegistry(), std::u16string(99, u'e'));
  // A key without the value.
  testsupport::WriteFile(dir_ / "config/vellox/registry.ini",
                         "[HKEY_CURRENT_USER\\Software\\Vellox\\Vellox Book Scanner]\nOther=1\n");
  EXPECT_EQ(LanguageModeFromRegistry(), u"中文");
}

TEST_F(StoreTest, ExistingFileIsNotRewrittenAndRegistryNotRead) {
  SetRegistryLanguage("English");
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<LanguageMode>Korean</LanguageMode>\r\n</Setting>\r\n";
  testsupport::WriteFile(ConfigPath(), text);
  CAppData app;
  // 0 means that a file is already there and was left alone; the next test shows 1 for a file
  // written and -1 for a failure.
  EXPECT_EQ(app.WriteDefaultConfig(ConfigPath()), 0);
  app.SetNoSave(true);
  app.Open(ConfigPath());
  // The file says Korean and the registry English, so the result shows which of the two was used.
  EXPECT_EQ(app.GetLanguageMode(), u"Korean");
  EXPECT_EQ(Read(ConfigPath()), text);
}

TEST_F(StoreTest, WriteDefaultReportsTheRealResult) {
  CAppData app;
  // A missing parent folder is reported as a failure.
  EXPECT_EQ(app.WriteDefaultConfig(dir_ / "missing/folder/Config.xml"), -1);
  EXPECT_EQ(app.WriteDefaultConfig(dir_ / "Config.xml"), 1);
}

TEST_F(StoreTest, LoadRules) {
  testsupport::WriteFile(ConfigPath(),
                         "<Other>\r\n<DPIX>150</DPIX>\r\n<dpix>999</dpix>\r\n<Log>1</Log>\r\n"
                         "<Log>2</Log>\r\n<TooltipState><StartScan/></TooltipState>\r\n"
                         "<CameraTracker ShowFlag=\"1\" Left=\"5\"/>\r\n</Other>\r\n");
  AppSettings s;
  ASSERT_TRUE(s.Load(ConfigPath()));
  // The element "dpix" with 999 comes later but does not win: key names are compared with their
  // letter case.
  EXPECT_EQ(s.DPIX, u"150");         // the root's name does not matter
  EXPECT_EQ(s.Log, u"2");            // the later occurrence wins
  EXPECT_TRUE(s.startScanTipShown);  // a missing hasClick reads as shown
  EXPECT_EQ(s.ShowFlag, u"1");
  EXPECT_EQ(s.Top, u"");             // a missing attribute reads empty
  // 200 comes from the constructor. The default file carries 300, but Load on its own does not
  // bring that in.
  EXPECT_EQ(s.DPIY, u"200");         // a missing key keeps its value

  struct HasClick {
    const char* attribute;
    bool shown;
  } cases[] = {{" hasClick=\"0\"", false}, {" hasClick=\"1\"", true}, {" hasClick=\"\"", true}};
  // Only the exact value "0" reads as not shown. An empty value counts as shown, like the missing
  // attribute above.
  for (const HasClick& c : cases) {
    testsupport::WriteFile(ConfigPath(), std::string("<Setting><TooltipState><StartScan") +
                                             c.attribute + "/></TooltipState></Setting>");
    AppSettings t;
    t.Load(ConfigPath());
    EXPECT_EQ(t.startScanTipShown, c.shown) << c.attribute;
  }
}

TEST_F(StoreTest, SaveUpdatesKeepsUnknownAndAddsMissingKeys) {
  testsupport::WriteFile(ConfigPath(),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<Log>0</Log>\r\n"
                         "<Log>0</Log>\r\n<Mine>keep</Mine>\r\n<TooltipState>\r\n<StartScan hasClick=\"0\"/>\r\n"
                         "</TooltipState>\r\n<Node name=\"r\" type=\"0\" createTime=\"t\"/>\r\n</Setting>\r\n");
  AppSettings s;
  ASSERT_TRUE(s.Load(ConfigPath()));
  s.Log = u"1";
  s.BlankPaperCheck = u"2";  // no element in the file
  s.Format = u"MP4";         // no VideoRecord section
  s.startScanTipShown = true;
  // Save takes no path and writes back to the file that Load read.
  ASSERT_TRUE(s.Save());
  const std::string text = Read(ConfigPath());
  // Both Log elements are updated. Load lets the later one win, so changing only the first would
  // lose the new value at the next start.
  EXPECT_NE(text.find("<Log>1</Log>\r\n<Log>1</Log>\r\n<Mine>keep</Mine>"), std::string::npos);
  EXPECT_NE(text.find("<StartScan hasClick=\"1\"/>"), std::string::npos);
  const size_t node = text.find("<Node ");
  // New keys go in front of the book tree. The comparison also fails when the key is absent,
  // because find then returns npos, which is not less than any position.
  EXPECT_LT(text.find("<BlankPaperCheck>2</BlankPaperCheck>\r\n"), node);
  EXPECT_LT(text.find("<VideoRecord>\r\n<Format>MP4</Format>"), node);
  AppSettings back;
  back.Load(ConfigPath());
  EXPECT_EQ(back.BlankPaperCheck, u"2");
  EXPECT_EQ(back.Format, u"MP4");
  XmlDocument doc;
  EXPECT_TRUE(doc.LoadFile(ConfigPath()));
}

TEST_F(StoreTest, SecretIsProtectedInTheFile) {
  CAppData app;
  app.Open(ConfigPath());
  app.Settings().TQOnlineOcrClientSecret = u"s3cr3t-value";
  ASSERT_TRUE(app.Settings().Save());
  const std::string text = Read(ConfigPath());
  EXPECT_EQ(text.find("s3cr3t-value"), std::string::npos);
  // The prefix marks a protected value; text without it is read as plain, as the old file further
  // down shows.
  EXPECT_NE(text.find("<TQOnlineOcrClientSecret>vxp1:"), std::string::npos);
  // Saving again keeps the same protected text.
  ASSERT_TRUE(app.Settings().Save());
  // The whole file is compared, so an unchanged secret must not get a different protected form at
  // each save.
  EXPECT_EQ(Read(ConfigPath()), text);
  AppSettings back;
  back.Load(ConfigPath());
  EXPECT_EQ(back.TQOnlineOcrClientSecret, u"s3cr3t-value");
  app.SetNoSave(true);

  // An old plain value still reads.
  testsupport::WriteFile(dir_ / "old.xml",
                         "<Setting><ExportSetting><TQOnlineOcrClientSecret>plain-old</TQOnlineOcrClientSecret>"
                         "</ExportSetting></Setting>");
  AppSettings old;
  old.Load(dir_ / "old.xml");
  EXPECT_EQ(old.TQOnlineOcrClientSecret, u"plain-old");
  // The first save of an old file is what moves its plain secret to the protected form.
  ASSERT_TRUE(old.Save());
  EXPECT_EQ(Read(dir_ / "old.xml").find("plain-old"), std::string::npos);
}

TEST_F(StoreTest, SecretThatCannotBeOpenedIsKeptAsRead) {
  {
    CAppData app;
    app.Open(ConfigPath());
    app.Settings().TQOnlineOcrRegister = u"1";
    app.Settings().TQOnlineOcrClientId = u"id-1";
    app.Settings().TQOnlineOcrClientSecret = u"s3cr3t-value";
    ASSERT_TRUE(app.SaveAll());
    // The file is complete after SaveAll; this keeps the destructor from writing it again.
    app.SetNoSave(true);
  }
  const std::string text = Read(ConfigPath());
  const size_t at = text.find("<TQOnlineOcrClientSecret>vxp1:");
  ASSERT_NE(at, std::string::npos);
  // Runs from the start tag up to, but not including, the end tag. Later searches append the end
  // tag, so they match the full value and not just its beginning.
  const std::string stored = text.substr(at, text.find("</TQOnlineOcrClientSecret>", at) - at);
  // A restored backup on an account without the key.
  ASSERT_EQ(std::remove(win::SecretKeyPath().c_str()), 0);
  {
    CAppData app;
    app.Open(ConfigPath());
    EXPECT_EQ(app.Settings().TQOnlineOcrClientSecret, u"");
    // The secret reads as empty here, so this flag is what tells a stored value that can't be
    // opened from no value at all.
    EXPECT_TRUE(app.Settings().ClientSecretLocked());
    const std::vector<std::u16string> notices = app.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].find(u"not logged in") != std::u16string::npos ||
                notices[0].find(u"未登录") != std::u16string::npos)
        << U8(notices[0]);
    app.Settings().OutputDir = u"/elsewhere";  // some other change is saved
    ASSERT_TRUE(app.SaveAll());
    // The empty string in memory must not overwrite the stored value; saving puts back the
    // protected text exactly as it was read, so it can still be opened if the key returns.
    EXPECT_NE(Read(ConfigPath()).find(stored + "</TQOnlineOcrClientSecret>"), std::string::npos);
    EXPECT_NE(Read(ConfigPath()).find("<TQOnlineOcrClientId>id-1<"), std::string::npos);
    app.SetNoSave(true);
  }
  {
    // Once more without the key: still the same bytes; a new registration
    // then replaces them.
    CAppData app;
    app.Open(ConfigPath());
    ASSERT_TRUE(app.SaveAll());
    EXPECT_NE(Read(ConfigPath()).find(stored + "</TQOnlineOcrClientSecret>"), std::string::npos);
    // A value that is no longer empty takes the place of the kept bytes at the next save.
    app.Settings().TQOnlineOcrClientSecret = u"new-secret";
    ASSERT_TRUE(app.SaveAll());
    EXPECT_EQ(Read(ConfigPath()).find(stored), std::string::npos);
    app.SetNoSave(true);
  }
  AppSettings back;
  back.Load(ConfigPath());
  EXPECT_EQ(back.TQOnlineOcrClientSecret, u"new-secret");
  EXPECT_FALSE(back.ClientSecretLocked());
}

TEST_F(StoreTest, TypedAccessors) {
  struct Case {
    std::u16string_view text;
    int dpi;
  } cases[] = {{u"300", 300}, {u"", 200}, {u"abc", 200}, {u"0", 200}, {u"-5", 200}, {u"72dpi", 200}};
  // A text that is not wholly a positive number gives 200. "72dpi" is refused as a whole and not
  // read as 72.
  for (const Case& c : cases) {
    AppSettings s;
    s.DPIX = s.DPIY = c.text;
    EXPECT_EQ(s.DpiX(), c.dpi) << U8(c.text);
    EXPECT_EQ(s.DpiY(), c.dpi);
  }
  CAppData app;
  // The object is never opened; this keeps its destructor from saving.
  app.SetNoSave(true);
  struct Flag {
    std::u16string_view text;
    bool on;
  } flags[] = {{u"01", true}, {u"1", true}, {u"2", false}, {u"", false}};
  // On means the number 1: "01" counts, "2" does not, and an empty text is off.
  for (const Flag& f : flags) {
    app.Settings().AutoFlat = f.text;
    EXPECT_EQ(app.IsAutoFlatOn(), f.on) << U8(f.text);
  }
  app.SetOutputImageFormat(1);
  EXPECT_EQ(app.Settings().OutputImageFormat, u"1");
  EXPECT_EQ(app.GetOutputImageFormat(), 1);
}

}  // namespace
