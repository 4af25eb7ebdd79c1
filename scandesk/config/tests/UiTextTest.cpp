// The UI text table: defaults, language files and the language mode.
#include "StoreFixture.h"
#include "config/CAppData.h"
#include "config/UiTextTable.h"
#include "config/xml/XmlDocument.h"

#include <algorithm>

namespace {

class UiTexts : public StoreTest {
 protected:
  std::string LanguageFile(const std::string& body, const std::string& name = "t.xml") {
    const std::string path = dir_ / name;
    testsupport::WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body);
    return path;
  }
};

TEST_F(UiTexts, Defaults) {
  UiTextTable t;
  int withDefault = 0;
  for (size_t i = 0; i < kUiTextCount; ++i) withDefault += !t.Get(static_cast<UiTextId>(i)).empty();
  // The spec's 109, and the English of the texts added for messages that
  // were written into the code.
  EXPECT_EQ(withDefault, 117);
  EXPECT_EQ(t[UiTextId::MessageBox_MBConfirm], u"OK");
  EXPECT_EQ(t[UiTextId::MessageBox_MBCancel], u"Cancel");
  EXPECT_EQ(t[UiTextId::MessageBox_InvalidImage], u"Invalid image\nPlease choose a valid image");
  EXPECT_EQ(t[UiTextId::TreeMenu_SetoutputDir], u" 设置输出目录");
  EXPECT_EQ(t[UiTextId::MainDialog_RootName], u"");
  // One text for the key listed twice, and keys found only in their section.
  EXPECT_EQ(UiTextTable::Find(u"Setting", u"FillHole_banjing"), UiTextId::Setting_FillHole_banjing);
  EXPECT_EQ(UiTextTable::Find(u"Wizard", u"Caption"), UiTextId::Wizard_Caption);
  EXPECT_EQ(UiTextTable::Find(u"Setting", u"MBConfirm"), std::nullopt);
  EXPECT_EQ(UiTextTable::Find(u"messagebox", u"MBConfirm"), std::nullopt);
}

TEST_F(UiTexts, LoadingALanguageFile) {
  UiTextTable t;
  t.Load(LanguageFile(
      "<AnyRoot>\r\n<MessageBox>\r\n<MBConfirm>  Yes &amp; go  </MBConfirm>\r\n<mbcancel>no</mbcancel>\r\n"
      "<Warning></Warning>\r\n</MessageBox>\r\n<Setting>\r\n<MBCancel>wrong section</MBCancel>\r\n"
      "<Tooltip><StartScan>nested</StartScan></Tooltip>\r\n<Caption>Options</Caption>\r\n</Setting>\r\n"
      "<Wizard><Caption>first</Caption><Caption>second</Caption></Wizard>\r\n"
      "<Unknown><Caption>x</Caption></Unknown>\r\n</AnyRoot>\r\n<MessageBox><Error>outside</Error></MessageBox>"));
  EXPECT_EQ(t[UiTextId::MessageBox_MBConfirm], u"  Yes & go  ");
  EXPECT_EQ(t[UiTextId::MessageBox_MBCancel], u"Cancel");
  EXPECT_EQ(t[UiTextId::MessageBox_Warning], u"");  // an empty element empties the text
  EXPECT_EQ(t[UiTextId::Setting_Caption], u"Options");
  EXPECT_EQ(t[UiTextId::Tooltip_StartScan], u"");
  EXPECT_EQ(t[UiTextId::Wizard_Caption], u"second");
  EXPECT_EQ(t[UiTextId::MainDialog_Caption], u"");
  EXPECT_EQ(t[UiTextId::MessageBox_Error], u"Error");  // outside the root: not read

  // A second file that names fewer texts keeps the earlier ones.
  t.Load(LanguageFile("<L><Setting><Load>Load</Load></Setting></L>", "u.xml"));
  EXPECT_EQ(t[UiTextId::Setting_Caption], u"Options");
  EXPECT_EQ(t[UiTextId::Setting_Load], u"Load");
  // No file: nothing changes.
  t.Load(dir_ / "missing.xml");
  EXPECT_EQ(t[UiTextId::Setting_Caption], u"Options");
}

TEST_F(UiTexts, LanguageModeNamesAFileInTheProgramFolder) {
  testsupport::WriteFile(dir_ / "program/Resource/Language/English.xml",
                         "<L><MessageBox><MBConfirm>Confirm</MBConfirm></MessageBox></L>");
  testsupport::WriteFile(dir_ / "program/evil.xml",
                         "<L><MessageBox><MBConfirm>Evil</MBConfirm></MessageBox></L>");
  SetRegistryLanguage("English");
  {
    CAppData app;
    app.SetNoSave(true);
    app.Open(ConfigPath());
    EXPECT_EQ(app.UiTexts()[UiTextId::MessageBox_MBConfirm], u"Confirm");
  }
  // Config.xml elsewhere (a read-only program folder): the texts still come
  // from the program folder.
  {
    CAppData app;
    app.SetNoSave(true);
    app.Open(dir_ / "data/vellox/Config.xml");
    EXPECT_EQ(app.UiTexts()[UiTextId::MessageBox_MBConfirm], u"Confirm");
  }
  // A mode that is a path loads nothing.
  for (std::u16string_view mode : {u"../evil", u"Resource/../../evil", u"", u".."}) {
    CAppData app;
    app.SetNoSave(true);
    app.Open(ConfigPath());
    UiTextTable fresh;
    app.UiTexts() = fresh;
    app.LoadUiTexts(std::u16string(mode));
    EXPECT_EQ(app.UiTexts()[UiTextId::MessageBox_MBConfirm], u"OK") << U8(mode);
  }
}

}  // namespace

namespace {

// The shipped language files name every text; each keeps the built-in
// defaults of its own language.
TEST(LanguageFiles, NameEveryText) {
  struct File {
    const char* name;
    bool chinese;
  } files[] = {{"English.xml", false}, {"中文.xml", true}};
  for (const File& f : files) {
    const std::string path = std::string(VELLOX_CONFIG_LANGUAGE_DIR) + "/" + f.name;
    XmlDocument doc;
    EXPECT_TRUE(doc.LoadFile(path)) << f.name;
    UiTextTable t;
    t.Load(path);
    UiTextTable empty;
    for (size_t i = 0; i < kUiTextCount; ++i) empty.Set(static_cast<UiTextId>(i), u"");
    empty.Load(path);
    for (size_t i = 0; i < kUiTextCount; ++i) {
      const UiTextId id = static_cast<UiTextId>(i);
      EXPECT_FALSE(empty[id].empty()) << f.name << " " << U8(kUiTextKeys[i].key);
      const std::u16string_view d = kUiTextKeys[i].defaultText;
      const bool chineseDefault =
          std::any_of(d.begin(), d.end(), [](char16_t c) { return c >= 0x2E80; });
      if (!d.empty() && chineseDefault == f.chinese) {
        EXPECT_EQ(t[id], d) << f.name << " " << U8(kUiTextKeys[i].key);
      }
    }
  }
}

}  // namespace
