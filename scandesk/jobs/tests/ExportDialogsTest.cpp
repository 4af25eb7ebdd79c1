/*
 * Drives the export settings, export-node and export-part dialogs over fixture books, with Book A
 * selected, by clicking their controls and sending them the messages of the page list. The dialogs
 * write each choice straight into the shared settings and into the pages' check marks, so the
 * tests read those right after a click. Cancelling puts the old settings back, while confirming
 * also writes them to the configuration file. When an environment variable names a folder, some
 * tests save screenshots there as well.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "book/tests/BookFixture.h"
#include "config/AppSettings.h"
#include "controls/PageListMessages.h"
#include "ui/controlmsg.h"
#include "jobs/CDlg_Export.h"
#include "jobs/CDlg_ExportNode.h"
#include "jobs/CDlg_ExportPart.h"

namespace {

class ExportDialogsTest : public BookTest {
 protected:
  // The books are made and the panels started before Book A is selected, because the dialogs work
  // on the selected book.
  void SetUp() override {
    // Screenshots take the program's skins.
    const QByteArray skins = qgetenv("VELLOX_PROGRAM_DIR");
    if (!qgetenv("VELLOX_SHOTS").isEmpty() && !skins.isEmpty())
      std::filesystem::create_directory_symlink(skins.toStdString() + "/resource", Bin("resource"));
    MakeFixtureBooks();
    StartPanels();
    Select(bookA_);
  }
  // This is the live settings object and not a copy, so a test can prepare it before a dialog
  // opens and see the dialog's changes at once.
  AppSettings& S() { return data_.Settings(); }
  // Saves a screenshot when VELLOX_SHOTS names a folder.
  static void Shot(QWidget& w, const char* name) {
    const QByteArray folder = qgetenv("VELLOX_SHOTS");
    if (!folder.isEmpty()) w.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
  }
};

TEST_F(ExportDialogsTest, PageListExportButtonsStartUsableWithTheSplitBoxSet) {
  // A precondition: with another default, the two button checks below would say nothing about the
  // split box.
  ASSERT_EQ(S().SplitCheck, u"1");  // the default
  EXPECT_FALSE(main_->list.Button(1010)->IsDisabled());
  EXPECT_FALSE(main_->list.Button(1011)->IsDisabled());
}

TEST_F(ExportDialogsTest, ExportSettingsKindRulesPickTheirOnlyFormat) {
  S().ExportType = u"2";
  S().ExporOcrLanguage = u"klingon";
  CDlg_Export dialog(main_.get());
  ASSERT_TRUE(dialog.Create());
  // isVisible is true only for controls of a shown window, so the visibility checks need the
  // dialog on screen.
  dialog.show();
  EXPECT_TRUE(dialog.Control(1095)->isChecked());  // unknown language: simplified Chinese
  struct Case {
    // Each of these kinds leaves one format visible and stores that format's save type. The
    // expected types run 1, 0, 1, so the second and third clicks must really write the setting.
    int kind;
    std::vector<int> visibleFormats;
    std::u16string saveType;
  } cases[] = {{1026, {1060}, u"1"}, {1025, {1058}, u"0"}, {1027, {1060}, u"1"}};
  for (const Case& c : cases) {
    dialog.Control(c.kind)->click();
    std::vector<int> visible;
    for (int id : {1058, 1060, 1059, 1064})
      if (dialog.Control(id)->isVisible()) visible.push_back(id);
    EXPECT_EQ(visible, c.visibleFormats) << c.kind;
    EXPECT_EQ(S().OcrSaveType, c.saveType) << c.kind;
    EXPECT_FALSE(dialog.Control(1097)->isVisible());
  }
  // This kind offers all four formats and the language choice, which also shows that the earlier
  // kinds only hid them.
  dialog.Control(1028)->click();
  for (int id : {1058, 1060, 1059, 1064, 1095}) EXPECT_TRUE(dialog.Control(id)->isVisible()) << id;
  Shot(dialog, "export-settings-ocr");
  // Switching to image export has to hide the recognition controls and bring up the image ones.
  dialog.Control(1040)->click();
  EXPECT_EQ(S().ExportType, u"0");
  EXPECT_TRUE(dialog.Control(1066)->isVisible());
  EXPECT_FALSE(dialog.Control(1028)->isVisible());
  Shot(dialog, "export-settings-image");
}

TEST_F(ExportDialogsTest, ExportSettingsCancelPutsTheSettingsBackAndConfirmSavesThem) {
  S().Image = u"0";
  S().SplitCheck = u"1";
  S().ImageType_SourceCheck = u"0";
  // The known start values are saved first, so the comparison after Cancel is made against a file
  // that holds them.
  ASSERT_TRUE(data_.SaveAll());
  const std::string before = ConfigXml();
  {
    CDlg_Export dialog(main_.get());
    ASSERT_TRUE(dialog.Create());
    dialog.Control(1050)->click();
    EXPECT_EQ(S().Image, u"1");
    // The button is found by position, so this depends on the order in which the dialog creates
    // its push buttons.
    dialog.findChildren<QPushButton*>()[1]->click();  // Cancel
  }
  EXPECT_EQ(S().Image, u"0");
  EXPECT_EQ(ConfigXml(), before);

  // Neither the folder nor a setting for it exists yet. Confirming has to create the folder and
  // write its path to the configuration file.
  const std::string target = dir_ / "exports/new";
  CDlg_Export dialog(main_.get());
  ASSERT_TRUE(dialog.Create());
  dialog.FolderField().setText(QString::fromStdString(target));
  EXPECT_TRUE(dialog.ConfirmButton().isEnabled());  // the split box alone allows an export
  dialog.Control(1041)->click();
  dialog.OnConfirm();
  EXPECT_TRUE(win::DirectoryExists(target));
  EXPECT_EQ(S().ExportType, u"1");
  EXPECT_NE(ConfigXml().find(target), std::string::npos);
  // The page list's export buttons stay usable while the split box is set.
  EXPECT_FALSE(main_->list.Button(1010)->IsDisabled());
  EXPECT_FALSE(main_->list.Button(1011)->IsDisabled());
}

TEST_F(ExportDialogsTest, ExportNodeChecksFollowTheBookAndItsPages) {
  // All marks are cleared first, so the marks found after opening were set by the dialog itself.
  for (PageRecord* p : bookA_->pages) p->isChecked = false;
  CDlg_ExportNode dialog(main_.get());
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  QTreeWidgetItem* item = dialog.Tree().topLevelItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->checkState(0), Qt::Checked);
  for (PageRecord* p : bookA_->pages) EXPECT_TRUE(p->isChecked);
  Shot(dialog, "export-node");

  item->setCheckState(0, Qt::Unchecked);  // the book's box
  for (PageRecord* p : bookA_->pages) EXPECT_FALSE(p->isChecked);

  item->setCheckState(0, Qt::Checked);
  // Each toggle message carries the list's current binding token beside the page id, so it is read
  // from the model and sent along.
  const uint32_t token = dialog.List().Model().BindingToken();
  auto toggle = [&](PageRecord* p) {
    ui::SendMessage(dialog.GetSafeHwnd(), WM_PAGELIST_TOGGLE_CHECK, static_cast<WPARAM>(p->id), token);
  };
  // The book's box is set while at least one page is checked. The marks of the two pages go from
  // both set to (clear, set), (clear, clear) and (set, clear), and the box from set to set, clear
  // and set.
  toggle(bookA_->pages[0]);
  EXPECT_EQ(item->checkState(0), Qt::Checked);
  toggle(bookA_->pages[1]);  // the last checked page: the box clears
  EXPECT_EQ(item->checkState(0), Qt::Unchecked);
  toggle(bookA_->pages[0]);  // one page again: the box is set, the other page stays clear
  EXPECT_EQ(item->checkState(0), Qt::Checked);
  // Setting the box by hand checks every page, as above. When the dialog sets it after a page
  // toggle, that must not happen, or this page would be checked again.
  EXPECT_FALSE(bookA_->pages[1]->isChecked);

  // Neither the split nor the source box: no export.
  S().ImageType_SourceCheck = u"0";
  // Clicked only when set, so the split box is clear afterwards in either case.
  if (dialog.SplitBox().isChecked()) dialog.SplitBox().click();
  EXPECT_FALSE(dialog.ExportButton().isEnabled());
  dialog.SplitBox().click();
  EXPECT_TRUE(dialog.ExportButton().isEnabled());
}

TEST_F(ExportDialogsTest, ExportNodeCancelRestoresTheSettings) {
  S().ExportType = u"0";
  CDlg_ExportNode dialog(main_.get());
  ASSERT_TRUE(dialog.Create());
  // The click changes the setting immediately, so Cancel has something to undo.
  dialog.TypeButton(1).click();
  EXPECT_EQ(S().ExportType, u"1");
  dialog.findChildren<QPushButton*>()[1]->click();  // Cancel
  EXPECT_EQ(S().ExportType, u"0");
  EXPECT_EQ(main_->toolbarState, 0);  // the main view is back: Book A has pages
}

TEST_F(ExportDialogsTest, ExportPartCheckAllLook) {
  for (PageRecord* p : bookA_->pages) p->isChecked = false;
  CDlg_ExportPart dialog(main_.get());
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  EXPECT_FALSE(dialog.ExportButton().isEnabled());
  // The look tells what the next click on the button does: 1 checks all pages and 0 clears them.
  EXPECT_EQ(dialog.CheckAllLook(), 1);
  const uint32_t token = dialog.List().Model().BindingToken();
  for (PageRecord* p : bookA_->pages)
    ui::SendMessage(dialog.GetSafeHwnd(), WM_PAGELIST_TOGGLE_CHECK, static_cast<WPARAM>(p->id), token);
  EXPECT_TRUE(dialog.ExportButton().isEnabled());
  EXPECT_EQ(dialog.CheckAllLook(), 1);  // checked one by one: the look stays
  // Stands for a click on the check-all button: the low word is the control's id, the high word
  // the notification. All pages are checked already, but the look is still 1, so this click keeps
  // them checked and turns the look to 0. The second click then clears them.
  ui::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
  EXPECT_EQ(dialog.CheckAllLook(), 0);
  for (PageRecord* p : bookA_->pages) EXPECT_TRUE(p->isChecked);
  Shot(dialog, "export-part");
  ui::SendMessage(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);
  for (PageRecord* p : bookA_->pages) EXPECT_FALSE(p->isChecked);
  EXPECT_FALSE(dialog.ExportButton().isEnabled());
}

}  // namespace
