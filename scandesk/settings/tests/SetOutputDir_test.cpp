// The output folder dialog: Confirm with and without a new folder, with an
// empty tree and with books in it, the close button, and the hint text.
#include <QTest>
#include <regex>

#include "settings/tests/DialogFixture.h"
#include "settings/CDlg_SetOutputDir.h"
#include "win/messagebox.h"

namespace {

// Every test starts with the main window running and an empty "other" folder under dir_, which
// serves as the folder to switch to.
class SetOutputDirTest : public DialogTest {
 protected:
  SetOutputDirTest() {
    StartMain();
    win::MakeDirectories(dir_ / "other");
  }
  // Events are processed once after show so that the dialog is up before a test clicks in it. The
  // dialog works on *main_, and the caller owns it and must drop it before the fixture goes.
  std::unique_ptr<CDlg_SetOutputDir> Open() {
    auto dlg = std::make_unique<CDlg_SetOutputDir>(*main_);
    dlg->Create();
    dlg->show();
    QApplication::processEvents();
    return dlg;
  }
};

TEST_F(SetOutputDirTest, ConfirmWithoutBrowsingStillRewritesConfigXml) {
  // 250 goes to disk and 260 stays in memory only, so finding 260 in the file afterwards proves
  // that Confirm itself saved the settings.
  data_.Settings().DPIX = u"250";
  ASSERT_TRUE(data_.SaveAll());
  data_.Settings().DPIX = u"260";
  auto dlg = Open();
  EXPECT_EQ(dlg->FolderField().text().toStdString(), Books() + "/");
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDOK);
  EXPECT_EQ(data_.GetOutputDir(), U(Books() + "/"));
  EXPECT_NE(ConfigXml().find("<DPIX>260</DPIX>"), std::string::npos);
}

TEST_F(SetOutputDirTest, WithAnEmptyTreeTheChosenFolderIsStored) {
  // With a Books folder already inside "other", browsing is expected to propose a dated subfolder.
  // The next test makes no such folder and ends up with other/ itself.
  win::MakeDirectories(dir_ / "other/Books");
  data_.SetLanguageMode(u"English");
  auto dlg = Open();
  ChooseFolders({U(dir_ / "other")});
  QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  const std::string shown = dlg->FolderField().text().toStdString();
  // Dots in the path are escaped so that they match only themselves. The tail accepts names such
  // as "2024-02-01 100000/".
  EXPECT_TRUE(std::regex_match(shown, std::regex(std::regex_replace(dir_ / "other", std::regex("[.]"), "\\.") +
                                                 "/\\d{4}-\\d\\d-\\d\\d \\d{6}/")))
      << shown;
  // Browsing only puts the name in the field; the dated folder must not exist yet.
  EXPECT_FALSE(win::DirectoryExists(shown));
  // Closing after browsing stores nothing.
  QTest::mouseClick(&dlg->CloseButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDCANCEL);
  EXPECT_EQ(data_.GetOutputDir(), U(Books() + "/"));

  auto again = Open();
  ChooseFolders({U(dir_ / "other")});
  QTest::mouseClick(&again->BrowseButton(), Qt::LeftButton);
  BoxAnswerer boxes({});
  QTest::mouseClick(&again->ConfirmButton(), Qt::LeftButton);
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_EQ(again->result(), IDOK);
  // The expected value is read from this dialog's own field, because its time stamp can differ
  // from the one in the first dialog.
  EXPECT_EQ(data_.GetOutputDir(), U(again->FolderField().text().toStdString()));
  EXPECT_NE(ConfigXml().find(U8(data_.GetOutputDir())), std::string::npos);
}

TEST_F(SetOutputDirTest, WithBooksInTheTreeAnotherFolderStartsAnEmptyTreeAfterTheWarning) {
  MakeBook();
  main_->tree.FillFromBookStore();
  auto dlg = Open();
  ChooseFolders({U(dir_ / "other")});
  QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  {
    // The inner block ends this answerer before the one that says yes is set up for the second
    // click.
    BoxAnswerer boxes({false});
    QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].message, data_.UiTexts()[UiTextId::MessageBox_SetOutputDir]);
  }
  // Refusing the warning must change nothing: the dialog stays open, so the same choice can be
  // confirmed again below.
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_NE(data_.GetRootNode(), nullptr);
  EXPECT_EQ(data_.GetOutputDir(), U(Books() + "/"));

  BoxAnswerer boxes({true});
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_EQ(dlg->result(), IDOK);
  EXPECT_EQ(data_.GetRootNode(), nullptr);
  EXPECT_EQ(main_->tree.GetItemCount(), 0);
  EXPECT_EQ(data_.GetOutputDir(), U(dir_ / "other/"));
  EXPECT_EQ(ConfigXml().find("<Node "), std::string::npos);
  EXPECT_NE(ConfigXml().find(dir_ / "other/"), std::string::npos);
  EXPECT_FALSE(main_->firstUse);

  // A new book of the old name in the new folder gets its own folder.
  BookNode* root = data_.CreateNode(u"", kBookNodeRoot, nullptr, u"2024-02-01 10:00:00_000");
  BookNode* cat = data_.CreateNode(u"Cat", kBookNodeCategory, root, u"2024-02-01 10:00:00_001");
  BookNode* book = data_.CreateNode(u"Book", kBookNodeBook, cat, u"2024-02-01 10:00:00_002");
  ASSERT_NE(book, nullptr);
  const std::string folder = U8(CAppData::GetNodeFolderPath(book, data_.GetOutputDir()));
  // rfind with start 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(folder.rfind(dir_ / "other/", 0), 0u) << folder;
  EXPECT_TRUE(win::DirectoryExists(folder + "Source"));
  // The page of the earlier book is still in the old folder: switching neither moves nor deletes
  // files.
  EXPECT_TRUE(win::FileExists(Books() + "/Books/Cat/Book/Source/p1.jpg"));
}

TEST_F(SetOutputDirTest, TheSameFolderKeepsTheTree) {
  MakeBook();
  auto dlg = Open();
  // The path is spelled differently but names the current folder, so no warning may appear and the
  // stored spelling stays as it was.
  ChooseFolders({U(Books() + "/./")});
  QTest::mouseClick(&dlg->BrowseButton(), Qt::LeftButton);
  BoxAnswerer boxes({});
  QTest::mouseClick(&dlg->ConfirmButton(), Qt::LeftButton);
  EXPECT_TRUE(boxes.seen().empty());
  EXPECT_NE(data_.GetRootNode(), nullptr);
  EXPECT_NE(ConfigXml().find("<Node "), std::string::npos);
  EXPECT_EQ(data_.GetOutputDir(), U(Books() + "/"));
}

TEST_F(SetOutputDirTest, HintTextAndTitle) {
  // The text holds a backslash followed by n, not a real line break. The label must show it in
  // lower case, with one word dropped, the pair turned into a line break and the unknown \x kept.
  data_.UiTexts().Set(UiTextId::Wizard_WizardTooltip_SetOutputDir, u"Choose The Vellox\\nFolder \\x");
  data_.UiTexts().Set(UiTextId::Wizard_Caption_SetOutputDir, u"");
  auto dlg = Open();
  EXPECT_EQ(dlg->HintLabel().GetText(), u"choose the \nfolder \\x");
  // A backslash at the very end has no partner and must survive.
  EXPECT_EQ(CDlg_SetOutputDir::ExpandLineBreaks(u"a\\nb\\"), u"a\nb\\");
}

}  // namespace
