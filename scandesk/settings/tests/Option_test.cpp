// The options dialog: the language list and a live language change, what
// is saved when, the radio groups, the DPI and prefix fields, the camera
// area, and the books-folder change with its refusals.
#include <QDir>
#include <QTreeWidgetItem>
#include <QTest>
#include <regex>

#include "settings/tests/DialogFixture.h"
#include "config/LanguageMode.h"
#include "settings/CDlg_Option.h"
#include "win/messagebox.h"

namespace {

// Drives the options dialog through its real widgets and checks three places: the settings in
// memory, Config.xml on disk and the calls recorded by the fake main window. A test starts the
// main window, puts stored values in place and then opens the dialog, because the dialog shows the
// values it finds when it opens. Radio, check and text edits reach the settings at once and are
// saved on closing, whereas a language or folder change is saved on the spot. Tests that raise
// message boxes set up the answers before the click that raises them.
class OptionTest : public DialogTest {
 protected:
  // The dialog initialised as a modeless window over the fake main window.
  std::unique_ptr<CDlg_Option> Open() {
    // The dialog has the fake's window as parent but is owned by the caller's pointer, so it must
    // be destroyed before main_, which a local variable in a test ensures.
    auto dlg = std::make_unique<CDlg_Option>(*main_, &main_->window);
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    return dlg;
  }
  static QStringList Items(QComboBox& combo) {
    QStringList out;
    for (int i = 0; i < combo.count(); ++i) out << combo.itemText(i);
    return out;
  }
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the helper
  // emits it itself. An entry that is not in the list gives index -1.
  static void Choose(QComboBox& combo, const QString& text) {
    combo.setCurrentIndex(combo.findText(text));
    emit combo.activated(combo.currentIndex());
  }
};

// Four decoys and extras are added to the two copied files, and just Deutsch.xml joins the list:
// the hidden file, the text file and the folder named like an XML file are left out. The stored
// name "english" matches no entry, so the current text is empty.
TEST_F(OptionTest, LanguageListShowsSortedTitlesAndMatchesCaseSensitively) {
  testsupport::WriteFile(Bin("Resource/Language/Deutsch.xml"), "<Language/>");
  testsupport::WriteFile(Bin("Resource/Language/.hidden.xml"), "<Language/>");
  testsupport::WriteFile(Bin("Resource/Language/notes.txt"), "x");
  win::MakeDirectories(Bin("Resource/Language/folder.xml"));
  StartMain();
  for (const auto& [stored, selected] : std::vector<std::pair<std::u16string, QString>>{
           {u"中文", QString::fromUtf16(u"中文")}, {u"English", "English"}, {u"english", ""}}) {
    data_.SetLanguageMode(stored);
    auto dlg = Open();
    EXPECT_EQ(Items(dlg->LanguageList()), (QStringList{"Deutsch", "English", QString::fromUtf16(u"中文")}));
    EXPECT_EQ(dlg->LanguageList().currentText(), selected) << U8(stored);
  }
}

// With no entry selected, the change handler is called directly and must leave the stored language
// as it was.
TEST_F(OptionTest, NoLanguageFilesLeaveTheListEmpty) {
  std::filesystem::remove_all(Bin("Resource"));
  StartMain();
  auto dlg = Open();
  EXPECT_EQ(dlg->LanguageList().count(), 0);
  EXPECT_EQ(dlg->LanguageList().currentIndex(), -1);
  dlg->OnLanguageChanged();
  EXPECT_EQ(data_.GetLanguageMode(), u"中文");
}

TEST_F(OptionTest, ChoosingALanguageRenewsTheWindowsAndSavesAtOnce) {
  FakeMainWindow& main = StartMain();
  data_.SetLanguageMode(u"中文");
  data_.LoadUiTexts(u"中文");
  MakeBook();
  // MakeBook fills the store only; the tree needs its root item before the change of language can
  // rename it.
  main.tree.FillFromBookStore();
  auto dlg = Open();
  EXPECT_EQ(dlg->TitleLabel().GetText(), u"选项");
  Choose(dlg->LanguageList(), "English");
  // While the dialog is still open.
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->TitleLabel().GetText(), u"Options");
  EXPECT_EQ(main.title, u"Options");
  // The exact list fixes both the order of the calls and that no others are made, LoadFlatOptions
  // included, which belongs to closing.
  EXPECT_EQ(main.calls, (std::vector<std::string>{"ApplyTitleTexts", "InitToolTips(true)", "UpdatePanelTexts"}));
  EXPECT_NE(ConfigXml().find("<LanguageMode>English</LanguageMode>"), std::string::npos);
  EXPECT_EQ(main.tree.RootItem()->text(0), "Book List");
  // The registry value the video booth starts in follows, both ways.
  EXPECT_EQ(LanguageModeFromRegistry(), u"English");
  Choose(dlg->LanguageList(), QString::fromUtf16(u"中文"));
  EXPECT_EQ(LanguageModeFromRegistry(), u"中文");
}

// The broken file is still offered in the list and is refused when chosen. The stored language,
// the list selection, the loaded texts and the file on disk then all stay with English.
TEST_F(OptionTest, ALanguageFileThatDoesNotLoadIsRefused) {
  testsupport::WriteFile(Bin("Resource/Language/Broken.xml"), "not xml at all");
  StartMain();
  data_.SetLanguageMode(u"English");
  data_.LoadUiTexts(u"English");
  ASSERT_TRUE(data_.SaveAll());
  const std::string before = ConfigXml();
  auto dlg = Open();
  // Must exist before the choice, so that the message box finds an answer; seen() then gives the
  // boxes that came up.
  BoxAnswerer boxes({true});
  Choose(dlg->LanguageList(), "Broken");
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(data_.GetLanguageMode(), u"English");
  EXPECT_EQ(dlg->LanguageList().currentText(), "English");
  EXPECT_EQ(dlg->TitleLabel().GetText(), u"Options");
  EXPECT_EQ(ConfigXml(), before);
}

TEST_F(OptionTest, OpeningSavesNothingEnterAndEscKeepItOpenEveryCloseSaves) {
  FakeMainWindow& main = StartMain();
  ASSERT_TRUE(data_.SaveAll());
  for (int way = 0; way < 2; ++way) {
    const std::string before = ConfigXml();
    auto dlg = Open();
    EXPECT_EQ(ConfigXml(), before);
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    QTest::mouseClick(dlg->Radio(1018), Qt::LeftButton);
    // The click has changed the setting in memory; the file is checked after closing.
    EXPECT_EQ(data_.Settings().PDFQuality, u"1");
    // Drops earlier calls so that the comparison below covers closing alone.
    main.calls.clear();
    if (way == 0)
      QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
    else
      dlg->close();  // the window's close request
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), IDOK);
    EXPECT_EQ(main.calls, std::vector<std::string>{"LoadFlatOptions"});
    EXPECT_NE(ConfigXml().find("<PDFQuality>1</PDFQuality>"), std::string::npos);
    // Puts a value other than 1 back on disk. Without it the second pass would find the 1 saved by
    // the first and would pass even if the close request saved nothing.
    data_.Settings().PDFQuality = u"9";
    ASSERT_TRUE(data_.SaveAll());
  }
}

TEST_F(OptionTest, RadioGroupsShowTheStoredValueAndWriteTheirOwn) {
  StartMain();
  struct Case {
    // A pointer to member, so that one loop can read and write whichever setting the row names.
    std::u16string AppSettings::*key;
    std::u16string stored;
    int checkedAtStart;  // 0: none
    int click;
    std::u16string written;
  };
  // In the first row the stored "60" belongs to no radio, so none is checked at the start, and
  // clicking 1026 writes "95". In the second, "100" checks 1024 and clicking 1025 writes "10".
  const Case cases[] = {
      {&AppSettings::ImageQuality, u"60", 0, 1026, u"95"},  {&AppSettings::ImageQuality, u"100", 1024, 1025, u"10"},
      {&AppSettings::PDFQuality, u"6", 1016, 1015, u"9"},   {&AppSettings::PDFQuality, u"x", 0, 1018, u"1"},
      {&AppSettings::ImageXuLie, u"2", 1014, 1003, u"1"},   {&AppSettings::ImageXuLie, u"3", 0, 1014, u"2"},
  };
  // The last group has two radios; its 0 is padding, which the loops below skip.
  const int groups[3][3] = {{1024, 1026, 1025}, {1015, 1016, 1018}, {1003, 1014, 0}};
  for (const Case& c : cases) {
    data_.Settings().*c.key = c.stored;
    auto dlg = Open();
    // Picks the group of radios that belongs to the row's setting, so that the checks do not touch
    // the other groups.
    const int(&group)[3] = c.key == &AppSettings::ImageQuality ? groups[0]
                           : c.key == &AppSettings::PDFQuality ? groups[1]
                                                               : groups[2];
    for (int id : group) {
      if (id) {
        EXPECT_EQ(dlg->Radio(id)->IsChecked(), id == c.checkedAtStart) << U8(c.stored) << " " << id;
      }
    }
    QTest::mouseClick(dlg->Radio(c.click), Qt::LeftButton);
    EXPECT_EQ(data_.Settings().*c.key, c.written);
    for (int id : group) {
      if (id) {
        // After the click the chosen radio is the one checked in its group, also when none was
        // checked before.
        EXPECT_EQ(dlg->Radio(id)->IsChecked(), id == c.click);
      }
    }
  }
}

TEST_F(OptionTest, DpiAndPrefixAreLiveAndAnEmptyDpiGoesBackWhenClosing) {
  StartMain();
  data_.Settings().DPIX = u"300";
  data_.Settings().DPIY = u"300";
  data_.Settings().ImageNamePrefix = u"Img";
  auto dlg = Open();
  // The blanks around the number are dropped: " 400 " is stored as "400".
  dlg->DpiXEdit().setText(" 400 ");
  EXPECT_EQ(data_.Settings().DPIX, u"400");
  // The empty text reaches the setting at once; closing then puts back "300", the value from
  // before the edit.
  dlg->DpiYEdit().setText("");
  EXPECT_EQ(data_.Settings().DPIY, u"");
  dlg->PrefixEdit().setText("Scan");
  EXPECT_EQ(data_.Settings().ImageNamePrefix, u"Scan");
  // An empty prefix is a valid value and stays empty after closing, unlike an empty DPI.
  dlg->PrefixEdit().setText("");
  QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
  EXPECT_EQ(data_.Settings().DPIX, u"400");
  EXPECT_EQ(data_.Settings().DPIY, u"300");
  EXPECT_EQ(data_.Settings().ImageNamePrefix, u"");
  EXPECT_NE(ConfigXml().find("<DPIY>300</DPIY>"), std::string::npos);

  auto again = Open();
  // Zero is treated like an empty field on closing, so the 400 kept from the first dialog comes
  // back.
  again->DpiXEdit().setText("0");
  again->close();
  EXPECT_EQ(data_.Settings().DPIX, u"400");
}

TEST_F(OptionTest, FlatteningChecksWriteTheirSettings) {
  StartMain();
  // The stored "3" shows as checked, and unchecking writes "0".
  data_.Settings().RemoveEdge = u"3";
  data_.SetRemoveFinger(0);
  auto dlg = Open();
  EXPECT_TRUE(dlg->RemoveEdgeCheck().isChecked());
  EXPECT_FALSE(dlg->RemoveFingerCheck().isChecked());
  QTest::mouseClick(&dlg->RemoveEdgeCheck(), Qt::LeftButton);
  QTest::mouseClick(&dlg->RemoveFingerCheck(), Qt::LeftButton);
  EXPECT_EQ(data_.Settings().RemoveEdge, u"0");
  EXPECT_TRUE(data_.IsRemoveFingerOn());
}

TEST_F(OptionTest, CameraAreaWithoutCameraAndInPreview) {
  FakeMainWindow& main = StartMain();
  // Set before Open, as the second half of the test also does: a new dialog is opened for each
  // mode.
  main.previewMode = false;
  auto live = Open();
  EXPECT_TRUE(live->NoCameraLabel().isVisible());
  // The language file's text ("No camera detected" in English).
  EXPECT_EQ(live->NoCameraLabel().GetText(), data_.UiTexts()[UiTextId::MessageBox_CameraDetect]);
  EXPECT_FALSE(live->NoCameraLabel().GetText().empty());
  EXPECT_FALSE(live->ExposureSlider().isVisible());
  EXPECT_TRUE(live->CameraArea().isVisible());
  EXPECT_EQ(live->ResolutionList().count(), 0);
  live->close();

  main.previewMode = true;
  auto preview = Open();
  EXPECT_FALSE(preview->CameraArea().isVisible());
  EXPECT_FALSE(preview->NoCameraLabel().isVisible());
}

// Starts from a saved store with one book, shown in the tree, and an existing folder "other" to
// move to. Because MakeBook has saved, ConfigXml() taken at the start of a test is a true picture
// to compare with later.
class OptionBooksFolderTest : public OptionTest {
 protected:
  OptionBooksFolderTest() {
    StartMain();
    MakeBook();
    main_->tree.FillFromBookStore();
    win::MakeDirectories(dir_ / "other");
  }
  bool TreeStored() const { return ConfigXml().find("<Node ") != std::string::npos; }
  std::vector<std::string> Backups() const {
    std::vector<std::string> out;
    // rfind with position 0 tests for the prefix at the start of the name. The order of directory
    // entries is unspecified, so tests rely on the count, or on a single entry.
    for (const auto& e : std::filesystem::directory_iterator(Bin("")))
      if (e.path().filename().string().rfind("Config.xml.books-", 0) == 0) out.push_back(e.path().string());
    return out;
  }
};

TEST_F(OptionBooksFolderTest, AnotherFolderStartsAnEmptyTreeKeepingTypedValuesAndTheOldTree) {
  // Set away from 0 so that the return to 0 further down shows that OnBack was called.
  main_->uiMode = 1;
  auto dlg = Open();
  // Typed but not yet saved by closing, so the folder change has to carry it into the new
  // Config.xml.
  dlg->DpiXEdit().setText("321");
  ChooseFolders({U(dir_ / "other")});
  BoxAnswerer boxes({true});
  QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  ASSERT_EQ(boxes.seen().size(), 1u);
  EXPECT_EQ(boxes.seen()[0].message, data_.UiTexts()[UiTextId::MessageBox_SetOutputDir]);

  // The chosen path has no slash at its end; the stored one has.
  EXPECT_EQ(data_.GetOutputDir(), U(dir_ / "other/"));
  EXPECT_EQ(data_.GetRootNode(), nullptr);
  EXPECT_EQ(main_->tree.GetItemCount(), 0);
  EXPECT_EQ(main_->list.GetBookNode(), nullptr);
  EXPECT_FALSE(TreeStored());
  EXPECT_EQ(data_.Settings().DPIX, u"321");
  EXPECT_NE(ConfigXml().find("<DPIX>321</DPIX>"), std::string::npos);
  EXPECT_FALSE(main_->firstUse);
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_EQ(main_->uiMode, 0);
  EXPECT_EQ(main_->calls.back(), "OnBack");
  // The old tree is kept beside Config.xml; its pages stay on disk.
  const auto backups = Backups();
  // ASSERT rather than EXPECT, because the next line reads backups[0].
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_NE(testsupport::ReadFile(backups[0]).find("name=\"Book\""), std::string::npos);
  EXPECT_TRUE(win::FileExists(Books() + "/Books/Cat/Book/Source/p1.jpg"));
}

TEST_F(OptionBooksFolderTest, TheSameFolderAgainOrACancelChangesNothing) {
  const std::string before = ConfigXml();
  auto dlg = Open();
  // Three spellings of one folder: without a slash, with one, and through the parent, where
  // books/../books comes back to books. In each case the warning is the one box shown.
  const std::u16string same[] = {U(Books()), U(Books() + "/"), U(Books() + "/../books")};
  for (const std::u16string& folder : same) {
    ChooseFolders({folder});
    BoxAnswerer boxes({true});
    QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.seen().size(), 1u);
  }
  {
    BoxAnswerer boxes({false});  // the warning cancelled
    // A folder that would be accepted, so the cancelled warning is what prevents the change.
    ChooseFolders({U(dir_ / "other")});
    QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  }
  {
    BoxAnswerer boxes({true});
    ChooseFolders({u""});  // the chooser cancelled
    QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  }
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_NE(data_.GetRootNode(), nullptr);
  // The root, the category and the book; the page is not a tree item.
  EXPECT_EQ(main_->tree.GetItemCount(), 3);
  EXPECT_EQ(data_.GetOutputDir(), U(Books() + "/"));
  EXPECT_EQ(ConfigXml(), before);
  EXPECT_TRUE(Backups().empty());
  EXPECT_TRUE(main_->firstUse);
}

// Nothing creates "missing", so the warning is accepted, the folder is chosen and the change is
// then refused with a second box, leaving tree and file as they were.
TEST_F(OptionBooksFolderTest, AFolderThatDoesNotExistIsRefused) {
  const std::string before = ConfigXml();
  auto dlg = Open();
  ChooseFolders({U(dir_ / "missing")});
  BoxAnswerer boxes({true, true});
  QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  EXPECT_EQ(boxes.seen().size(), 2u);  // the warning, then the refusal
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_NE(data_.GetRootNode(), nullptr);
  EXPECT_EQ(ConfigXml(), before);
}

}  // namespace
