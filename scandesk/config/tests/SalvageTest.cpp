// A Config.xml that is not well-formed: what can be read is kept, the
// original is set aside byte for byte, and saving works from then on.
#include <filesystem>

#include "StoreFixture.h"
#include "config/CAppData.h"
#include "config/xml/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

// rfind with position 0 tests only the start of the name, so it works as a prefix check. A
// directory iterator gives no fixed order, so a caller has to check the count before it uses
// element 0.
std::vector<std::string> AsideFiles(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind("Config.xml.damaged-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST_F(StoreTest, CutOffFileIsSalvaged) {
  // A file cut off inside the book tree.
  const std::string damaged =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<LanguageMode>English</LanguageMode>\r\n"
      "<DPIX>250</DPIX>\r\n<OutputDir>/books</OutputDir>\r\n<Node name=\"R\" type=\"0\" createTime=\"r\">\r\n"
      "<Node name=\"C\" type=\"1\" createTime=\"c\">\r\n<Node name=\"B\" type=\"2\" createTime=\"b\">\r\n"
      "<Node name=\"/books/R/C/B/Source/1.jpg\" type=\"3\"/>\r\n<Node name=\"/books/R/C/B/Sou";
  // The text stops in the middle of the second page's name: R, C and B have no end tags, and just
  // one page is complete. That is why a single page is expected below.
  testsupport::WriteFile(ConfigPath(), damaged);
  {
    // The inner scope makes the destructor run before the folder and the file are checked further
    // down.
    CAppData app;
    app.Open(ConfigPath());
    EXPECT_EQ(app.Settings().DPIX, u"250");
    EXPECT_EQ(app.Settings().DPIY, u"300");  // a key the file lost: the default file's value
    ASSERT_NE(app.GetRootNode(), nullptr);
    const BookNode* book = app.GetRootNode()->children.GetAt(0)->children.GetAt(0);
    EXPECT_EQ(book->name, u"B");
    ASSERT_EQ(book->pages.GetSize(), 1);
    const auto notices = app.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(u"damaged"), std::u16string::npos);
    // No SaveAll follows, so this value reaches the file only through the destructor. Finding Log
    // as 1 after the second Open proves that saving still works after a salvage.
    app.Settings().Log = u"1";
  }  // the destructor saves normally
  const auto aside = AsideFiles(dir_ / "program");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Read(aside[0]), damaged);
  XmlDocument doc;
  // Checked on the raw document first, because CAppData would also accept a damaged file by
  // salvaging it.
  EXPECT_TRUE(doc.LoadFile(ConfigPath()));
  CAppData again;
  again.SetNoSave(true);
  again.Open(ConfigPath());
  EXPECT_EQ(again.Settings().Log, u"1");
  EXPECT_EQ(again.Settings().DPIX, u"250");
  ASSERT_NE(again.GetRootNode(), nullptr);
  EXPECT_EQ(again.GetRootNode()->children.GetAt(0)->children.GetAt(0)->pages.GetSize(), 1);
  // An empty list means that the second start found nothing left to repair.
  EXPECT_TRUE(again.TakeNotices().empty());
}

TEST_F(StoreTest, UnreadableFileIsReplacedByDefaults) {
  SetRegistryLanguage("English");
  testsupport::WriteFile(ConfigPath(), "this is not XML at all");
  CAppData app;
  // Has to be set before Open: in this mode Open leaves the unreadable file as it is and puts no
  // copy aside.
  app.SetNoSave(true);  // the launcher's copy only reads
  app.Open(ConfigPath());
  EXPECT_EQ(Read(ConfigPath()), "this is not XML at all");
  EXPECT_TRUE(AsideFiles(dir_ / "program").empty());

  CAppData main;
  // The same file opened with saving allowed: now the original is moved to one side copy, the
  // settings come from the defaults and the language from the registry value set above.
  main.Open(ConfigPath());
  EXPECT_EQ(main.Settings().DPIX, u"300");
  EXPECT_EQ(main.GetLanguageMode(), u"English");
  ASSERT_EQ(main.TakeNotices().size(), 1u);
  const auto aside = AsideFiles(dir_ / "program");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Read(aside[0]), "this is not XML at all");
  main.Settings().ImageQuality = u"100";
  EXPECT_TRUE(main.SaveAll());
  main.SetNoSave(true);
  AppSettings back;
  back.Load(ConfigPath());
  EXPECT_EQ(back.ImageQuality, u"100");
}

TEST_F(StoreTest, LauncherCopyNeverSaves) {
  CAppData launcher;
  launcher.SetNoSave(true);
  launcher.Open(ConfigPath());  // writes the missing default file
  const std::string first = Read(ConfigPath());
  launcher.Settings().Log = u"1";
  {
    CAppData other;
    other.SetNoSave(true);
    // This copy is destroyed before the comparison, so its destructor is covered as well as its
    // Open.
    other.Open(ConfigPath());
  }
  EXPECT_EQ(Read(ConfigPath()), first);
}

TEST_F(StoreTest, StartRemovesTemporaryFilesOfKilledSaves) {
  { CAppData first; first.Open(ConfigPath()); }
  const std::string folder = fs::path(ConfigPath()).parent_path();
  // A leading dot and six characters after the last dot. The two neighbours each miss one of
  // these: ".Config.xml.note" has four characters at the end, "Config.xml.Q1w2E3" has no leading
  // dot, and both must survive.
  const std::string stale = folder + "/.Config.xml.Q1w2E3";
  testsupport::WriteFile(stale, "<?xml version=\"1.0\"?>\r\n<Con");
  testsupport::WriteFile(folder + "/.Config.xml.note", "keep");
  testsupport::WriteFile(folder + "/Config.xml.Q1w2E3", "keep");
  {
    // A read-only start writes nothing.
    CAppData launcher;
    launcher.SetNoSave(true);
    launcher.Open(ConfigPath());
    EXPECT_TRUE(fs::exists(stale));
  }
  CAppData app;
  app.Open(ConfigPath());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(folder + "/.Config.xml.note"));
  EXPECT_TRUE(fs::exists(folder + "/Config.xml.Q1w2E3"));
  EXPECT_TRUE(app.TakeNotices().empty());
}

}  // namespace
