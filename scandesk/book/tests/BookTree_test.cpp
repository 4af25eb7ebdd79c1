// The new-book wizard and the book tree: first start, default names,
// create, rename and delete with the folders and Config.xml following, the
// refusals that leave both alone, and the restored selection.
#include <QLineEdit>
#include <filesystem>
#include <map>
#include <QTest>
#include <QTreeWidgetItem>

#include "book/CDlg_CreateBookNode.h"
#include "book/CreateTime.h"
#include "book/DefaultBookNames.h"
#include "book/tests/BookFixture.h"
#include "config/NodeNames.h"

namespace {


// Starts from an empty store: with no root yet, a single OnCreate has to make the root, the
// category and the book, select the book, create its folders and save.
TEST_F(BookTest, FirstStartWizardMakesRootCategoryAndBookSelectedAndExpanded) {
  FakeMainWindow& m = StartPanels();
  EXPECT_EQ(m.tree.GetItemCount(), 0);
  EXPECT_TRUE(m.scanButtons);  // the no-node display
  CDlg_CreateBookNode wizard(data_, data_.UiTexts(), m.tree);
  // Create fills both fields with the proposed names. The test leaves them as they are, so the
  // names below are the defaults.
  ASSERT_TRUE(wizard.Create());
  EXPECT_EQ(wizard.CategoryField().text(), QStringLiteral("Default Category"));
  EXPECT_EQ(wizard.BookField().text(), QStringLiteral("Default Book"));
  wizard.OnCreate();

  // Root, category and book make three items; one more would mean that the wizard added a node
  // twice.
  ASSERT_EQ(m.tree.GetItemCount(), 3);
  QTreeWidgetItem* root = m.tree.RootItem();
  ASSERT_EQ(root->childCount(), 1);
  QTreeWidgetItem* category = root->child(0);
  ASSERT_EQ(category->childCount(), 1);
  EXPECT_TRUE(root->isExpanded());
  EXPECT_TRUE(category->isExpanded());
  BookNode* book = m.tree.GetSelectedNode();
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book, CDlg_tree::NodeOf(category->child(0)));
  EXPECT_EQ(book->type, kBookNodeBook);
  EXPECT_EQ(data_.GetRootNode()->name, u"Books");
  EXPECT_TRUE(Has("Books/Default Category/Default Book/Source/KelvoThumbnail"));
  EXPECT_TRUE(Has("Books/Default Category/Default Book/Processed/KelvoThumbnail"));
  // Saved at once, with the selection.
  EXPECT_NE(ConfigXml().find("name=\"Default Book\""), std::string::npos);
  // The selection is remembered by creation time and not by name, so renaming a book does not lose
  // it.
  EXPECT_EQ(data_.Settings().lastSelNode, book->createTime);
  // The book's createTime is one millisecond after its category's.
  const BookNode* cat = book->parent;
  // The first 20 characters are the date, the time and the underscore, as in "2024-03-09
  // 07:05:59_"; the milliseconds follow. They are compared as numbers because a category at 999
  // gives a book at 1000, where a text comparison would fail.
  EXPECT_EQ(cat->createTime.substr(0, 20), book->createTime.substr(0, 20));
  EXPECT_EQ(std::stoi(U8(cat->createTime.substr(20))) + 1, std::stoi(U8(book->createTime.substr(20))));
}

// The offset is added to the last field alone: 999 + 1 is written as 1000, in four digits, and the
// seconds stay at 59. This keeps the part before the underscore equal for a category and the book
// made with it.
TEST(CreateTimeTest, MillisecondsCarryNoFurtherThanTheirField) {
  const NodeClock c{2024, 3, 9, 7, 5, 59, 999};
  EXPECT_EQ(FormatCreateTime(c), u"2024-03-09 07:05:59_999");
  EXPECT_EQ(FormatCreateTime(c, 1), u"2024-03-09 07:05:59_1000");
}

// The selected category decides where the book goes, so its name is shown but locked, and only the
// book name can be typed.
TEST_F(BookTest, WizardWithACategorySelectedMakesOnlyABookInIt) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  const BookNode* cat = bookA_->parent;
  Select(cat);
  CDlg_CreateBookNode wizard(data_, data_.UiTexts(), m.tree);
  ASSERT_TRUE(wizard.Create());
  EXPECT_EQ(wizard.CategoryField().text(), QStringLiteral("Cat"));
  EXPECT_FALSE(wizard.CategoryField().isEnabled());
  wizard.BookField().setText(QStringLiteral("Book C"));
  // Counted before OnCreate, so that a second category made by mistake would show as a difference.
  const int categories = data_.CountCategories();
  wizard.OnCreate();
  EXPECT_EQ(data_.CountCategories(), categories);
  // Cat held Book A and Book B, so the new book is the third child, at index 2, and becomes the
  // selection.
  ASSERT_EQ(cat->children.GetSize(), 3);
  EXPECT_EQ(m.tree.GetSelectedNode(), cat->children.GetAt(2));
  EXPECT_EQ(cat->children.GetAt(2)->type, kBookNodeBook);
  EXPECT_TRUE(Has("Books/Cat/Book C/Source"));
}

// A category name gets a number as soon as any category exists, even if the bare text is free,
// while a book name gets one only when the bare text is taken.
TEST_F(BookTest, DefaultNamesFollowTheUiTextsAndTheExistingNames) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  BookNode* root = data_.GetRootNode();
  UiTextTable& t = data_.UiTexts();
  struct Case {
    std::u16string categoryText, bookText;
    std::vector<std::u16string> more;  // categories beside "Cat"
    std::u16string category, book;     // book: among the root's children
  } cases[] = {
      {u"", u"", {}, u"Default Category1", u"Default Book"},
      {u"Shelf", u"Vol", {u"Shelf1"}, u"Shelf2", u"Vol"},
      {u"Shelf", u"Vol", {u"Vol", u"Vol2"}, u"Shelf1", u"Vol3"},
  };
  // Row one has empty texts, so the built-in names apply, and Cat alone is enough for "Default
  // Category1". In row two Shelf1 is taken, which gives Shelf2. In row three Vol and Vol2 are
  // taken and the book becomes Vol3, not the free Vol1.
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.category));
    t.Set(UiTextId::Wizard_DefaultCategoryName, c.categoryText);
    t.Set(UiTextId::Wizard_DefaultBookName, c.bookText);
    std::vector<BookNode*> added;
    for (const std::u16string& name : c.more)
      added.push_back(data_.CreateNode(name, kBookNodeCategory, root, u"x"));
    EXPECT_EQ(DefaultCategoryName(data_, data_.UiTexts()), c.category);
    EXPECT_EQ(DefaultBookName(data_.UiTexts(), root), c.book);
    // The dialog itself always proposes the bare book text.
    EXPECT_EQ(DefaultBookName(data_.UiTexts(), nullptr),
              c.bookText.empty() ? u"Default Book" : c.bookText);
    // Removes the row's extra categories, so that the next row again starts with Cat as the only
    // one.
    for (BookNode* n : added) data_.DeleteNodeAndFolder(n, root);
  }
  // No category at all: the bare text.
  t.Set(UiTextId::Wizard_DefaultCategoryName, u"Shelf");
  // With Cat gone the root has no category left, the one situation in which the category name
  // stays without a number.
  data_.DeleteNodeAndFolder(bookA_->parent, root);
  EXPECT_EQ(DefaultCategoryName(data_, data_.UiTexts()), u"Shelf");
  (void)m;
}

// The kind of the selected node picks the base text: the default book name under a category, the
// new-folder text under a book.
TEST_F(BookTest, NewChildNamesCountOnFromTheBaseText) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  BookNode* cat = bookA_->parent;
  data_.UiTexts().Set(UiTextId::Wizard_DefaultBookName, u"Book ");
  data_.UiTexts().Set(UiTextId::Wizard_AddNewFolder, u"");
  Select(cat);
  // Neither Book A nor Book B equals "Book ", so the text comes back unchanged, with its trailing
  // space.
  EXPECT_EQ(m.tree.MakeUniqueChildName(), u"Book ");
  data_.UiTexts().Set(UiTextId::Wizard_DefaultBookName, u"Book");
  data_.CreateNode(u"Book", kBookNodeBook, cat, u"x");
  data_.CreateNode(u"Book1", kBookNodeBook, cat, u"y");
  // Book and Book1 are now both taken, so the count goes on to 2.
  EXPECT_EQ(m.tree.MakeUniqueChildName(), u"Book2");
  // Under a book: a sub-folder named from AddNewFolder, or its fallback.
  Select(bookA_);
  EXPECT_EQ(m.tree.MakeUniqueChildName(), u"New Folder");
  BookNode* sub = m.tree.CreateChildNode(m.tree.MakeUniqueChildName());
  ASSERT_NE(sub, nullptr);
  // A folder inside a book is itself a node of type book, with its own Source folder.
  EXPECT_EQ(sub->type, kBookNodeBook);
  EXPECT_TRUE(Has("Books/Cat/Book A/New Folder/Source"));
}

// A name is checked before anything is created, so a refusal leaves no half-made node, no folder
// and no changed file. Each refusal shows exactly one message.
TEST_F(BookTest, RefusedNamesLeaveDiskAndFileUnchanged) {
  FakeMainWindow& m = StartPanels();
  // First start with a bad category name: nothing is made, not even the root.
  {
    BoxAnswerer answer({true});
    CDlg_CreateBookNode wizard(data_, data_.UiTexts(), m.tree);
    ASSERT_TRUE(wizard.Create());
    // The slash would turn one name into two folder levels. The book name is still the valid
    // default, so the category alone causes the refusal.
    wizard.CategoryField().setText(QStringLiteral("a/b"));
    wizard.OnCreate();
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  EXPECT_EQ(data_.GetRootNode(), nullptr);
  EXPECT_EQ(m.tree.GetItemCount(), 0);
  EXPECT_FALSE(Has("Books"));

  MakeFixtureBooks();
  // The panels were started on an empty store, so the tree has to be refilled before Select can
  // find an item for the new nodes.
  m.tree.FillFromBookStore();
  // Read before the selection is made, so the comparison at the end also shows that selecting a
  // category does not write the file by itself.
  const std::string before = ConfigXml();
  Select(bookA_->parent);
  // In order: an empty name, the parent folder, the name of an existing sibling, a backslash as
  // separator and a control character.
  for (const std::u16string& name : {std::u16string(u""), std::u16string(u".."), std::u16string(u"Book A"),
                                     std::u16string(u"x\\y"), std::u16string(u"tab\there")}) {
    BoxAnswerer answer({true});
    EXPECT_EQ(m.tree.CreateChildNode(name), nullptr);
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  EXPECT_EQ(bookA_->parent->children.GetSize(), 2);
  EXPECT_EQ(ConfigXml(), before);
}

// The folder on disk, the node's name, the tree label and Config.xml have to change together.
// After a refusal all four must still show the old name.
TEST_F(BookTest, RenameMovesTheFolderAndSavesRefusalsChangeNothing) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  QTreeWidgetItem* item = ItemOf(bookA_);
  ASSERT_TRUE(m.tree.OnEndLabelEdit(item, u"Book Z"));
  EXPECT_EQ(bookA_->name, u"Book Z");
  EXPECT_EQ(item->text(0), QStringLiteral("Book Z"));
  EXPECT_TRUE(win::FileExists(BooksPath("Books/Cat/Book Z/Source/p1.jpg")));
  EXPECT_FALSE(Has("Books/Cat/Book A"));
  EXPECT_NE(ConfigXml().find("name=\"Book Z\""), std::string::npos);
  // The page list follows the new folder.
  EXPECT_EQ(m.list.GetPagePath(m.list.GetCurrentPage(), true, false), U(BooksPath("Books/Cat/Book Z/Source/p1.jpg")));

  // An empty folder of the new name lies beside it (rename(2) would replace
  // it); a sibling's name; an unsafe name; the root's label.
  win::MakeDirectories(BooksPath("Books/Cat/Old"));
  const std::string before = ConfigXml();
  // An empty message in this table means that only the number of boxes is checked. The first row
  // compares the text as well, since the folder Old belongs to no node and is found only on the
  // disk.
  const std::pair<std::u16string, std::u16string> refusals[] = {
      {u"Old", u"Fail To Rename"}, {u"Book B", u""}, {u"a:b", u""}};
  data_.UiTexts().Set(UiTextId::MessageBox_FailToRename, u"Fail To Rename");
  for (const auto& [name, message] : refusals) {
    SCOPED_TRACE(U8(name));
    BoxAnswerer answer({true});
    EXPECT_FALSE(m.tree.OnEndLabelEdit(item, name));
    ASSERT_EQ(answer.seen().size(), 1u);
    if (!message.empty()) {
      EXPECT_EQ(answer.seen()[0].message, message);
    }
    EXPECT_EQ(bookA_->name, u"Book Z");
    // The label has to keep the old name too, or the tree would show a name that neither the store
    // nor the disk has.
    EXPECT_EQ(item->text(0), QStringLiteral("Book Z"));
  }
  EXPECT_TRUE(win::FileExists(BooksPath("Books/Cat/Book Z/Source/p2.jpg")));
  EXPECT_TRUE(Has("Books/Cat/Old"));
  // Empty or unchanged text: nothing, no message.
  EXPECT_FALSE(m.tree.OnEndLabelEdit(item, u""));
  EXPECT_FALSE(m.tree.OnEndLabelEdit(item, u"Book Z"));

  QTreeWidgetItem* root = m.tree.RootItem();
  // The root is protected twice: its item cannot be edited, and the end of an edit is refused even
  // when it is called directly, as below.
  EXPECT_FALSE(root->flags() & Qt::ItemIsEditable);
  m.tree.SelectItem(root);
  EXPECT_FALSE(m.tree.OnEndLabelEdit(root, u"Shelf"));
  EXPECT_EQ(data_.GetRootNode()->name, u"Books");
  EXPECT_EQ(ConfigXml(), before);
}

// Goes through the real inline editor with key presses, unlike the rename test, which calls
// OnEndLabelEdit itself.
TEST_F(BookTest, LabelEditorCommitsOnEnterAndDropsOnEscape) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  // The window has to be on screen, because a widget counts as visible only when its parents are
  // shown, and the search below looks for a visible editor.
  m.window.show();
  Select(bookB_);
  // Opens the editor on the selected node, replaces its text and ends the edit with the given key.
  // A failed assertion in here leaves only the lambda, not the test.
  auto edit = [&m](const QString& text, Qt::Key key) {
    m.tree.OnRenameNode();
    QApplication::processEvents();
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : m.tree.Tree().findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;  // a closed editor waits for deletion
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, key);
    // Lets the events of the closing editor run before the caller looks at the node's name.
    QApplication::processEvents();
  };
  edit(QStringLiteral("Dropped"), Qt::Key_Escape);
  EXPECT_EQ(bookB_->name, u"Book B");
  edit(QStringLiteral("Kept"), Qt::Key_Return);
  EXPECT_EQ(bookB_->name, u"Kept");
  EXPECT_EQ(ItemOf(bookB_)->text(0), QStringLiteral("Kept"));
  EXPECT_TRUE(Has("Books/Cat/Kept/Source"));
  // The keys must stay with the editor: Escape or Enter reaching the panel could close the whole
  // tree.
  EXPECT_TRUE(m.tree.isVisible());
}

// Runs the same delete twice, first declined and then confirmed, so the first half shows that the
// question is asked before anything is removed.
TEST_F(BookTest, DeleteRemovesTheFolderAndTheNodeAndSelectsANeighbour) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  {
    BoxAnswerer answer({false});
    m.tree.OnDeleteNode();
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  EXPECT_TRUE(Has("Books/Cat/Book A/Source"));
  EXPECT_EQ(m.list.GetPageCount(), 2);
  {
    BoxAnswerer answer({true});
    m.tree.OnDeleteNode();
    EXPECT_EQ(answer.seen().size(), 1u);
  }
  EXPECT_FALSE(Has("Books/Cat/Book A"));
  EXPECT_TRUE(Has("Books/Cat/Book B"));
  EXPECT_EQ(ConfigXml().find("Book A"), std::string::npos);
  // Four items were shown: the root, Cat and two books. Only Book A leaves, so three remain.
  EXPECT_EQ(m.tree.GetItemCount(), 3);
  ASSERT_NE(m.tree.GetSelectedNode(), nullptr);
  // The test does not fix which neighbour is selected. If it is a book, the list must show that
  // book; if it is the category or the root, the list must hold none.
  EXPECT_EQ(m.list.GetBookNode(), m.tree.GetSelectedNode()->type == kBookNodeBook ? m.tree.GetSelectedNode() : nullptr);
}

// The folder and the node are treated separately: the store refuses to delete the folder, yet the
// node is still removed, so a bad entry does not stay in the tree for good.
TEST_F(BookTest, DeleteTheStoreRefusesIsReportedAndTheNodeStillLeaves) {
  MakeFixtureBooks();
  // A name read from an old file that is no safe folder name.
  BookNode* bad = data_.AttachNewNode(u"..", kBookNodeBook, bookA_->parent, u"bad");
  // Set by hand, as the node is attached directly and not read from a file.
  bad->unsafeName = true;
  FakeMainWindow& m = StartPanels();
  BoxAnswerer answer({true, true, true});
  Select(bad);  // not opened: the store says why
  m.tree.OnDeleteNode();
  // The notice on selection, the confirmation, then the store's notice.
  ASSERT_EQ(answer.seen().size(), 3u);
  // The third notice names the refused path. Books/Cat/.. is the Books folder itself, so deleting
  // it would have taken the whole collection along.
  EXPECT_NE(answer.seen()[2].message.find(U(BooksPath("Books/Cat/../"))), std::u16string::npos);
  EXPECT_EQ(ItemOf(bad), nullptr);
  EXPECT_EQ(bookA_->parent->children.GetSize(), 2);
  // The neighbouring book's folder proves that the refused delete removed nothing above or beside
  // the node.
  EXPECT_TRUE(Has("Books/Cat/Book A/Source"));
}

TEST_F(BookTest, NewBookWhereAnOldFolderLiesGetsANumberedNameAndItsOwnFolder) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  // Puts a page into a folder that no node owns, as an earlier collection might leave behind. The
  // name is free in the store but taken on the disk.
  testsupport::WriteFile(BooksPath("Books/Cat/Default Book/Source/old.jpg"), "old");
  Select(bookA_->parent);
  BoxAnswerer answer({true});
  // The requested name is not refused but numbered, so the caller must read the name from the
  // returned node and not assume the one it passed in.
  BookNode* book = m.tree.CreateChildNode(u"Default Book");
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->name, u"Default Book2");
  EXPECT_EQ(ItemOf(book)->text(0), QStringLiteral("Default Book2"));
  EXPECT_EQ(answer.seen().size(), 1u);  // the operator is told
  EXPECT_TRUE(Has("Books/Cat/Default Book2/Source"));
  // Deleting the new book leaves the old pages.
  BoxAnswerer confirm({true});
  // The new book is deleted without a Select, because CreateChildNode has left it selected.
  m.tree.OnDeleteNode();
  EXPECT_FALSE(Has("Books/Cat/Default Book2"));
  EXPECT_TRUE(win::FileExists(BooksPath("Books/Cat/Default Book/Source/old.jpg")));
}

TEST_F(BookTest, LastSelectedNodeIsSelectedAgainOnTheNextStart) {
  MakeFixtureBooks();
  {
    FakeMainWindow& m = StartPanels();
    Select(bookB_);
    EXPECT_EQ(data_.Settings().lastSelNode, bookB_->createTime);
    // The root does not change it.
    m.tree.SelectItem(m.tree.RootItem());
    // Selecting the root keeps the earlier value, so the next start returns to the last book and
    // not to the top of the tree.
    EXPECT_EQ(data_.Settings().lastSelNode, bookB_->createTime);
    ASSERT_TRUE(data_.SaveAll());
    // Takes the first set of panels down before the file is opened again, as ending the program
    // would.
    main_.reset();
  }
  // A second store reads the same file, so the selection can only come from what SaveAll wrote and
  // not from memory.
  CAppData next;
  next.Open(Bin("Config.xml"));
  FakeMainWindow m(next);
  SetUiTextSource(&m.AppData());
  m.Start();
  const BookNode* selected = m.tree.GetSelectedNode();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->name, u"Book B");
  EXPECT_EQ(m.list.GetBookNode(), selected);
  // The source points into next, a local that ends with this test, so it is cleared before that
  // object is gone.
  SetUiTextSource(nullptr);
}

TEST_F(BookTest, TheRootItemReadsInTheInterfacesLanguageWhateverTheRootIsNamed) {
  MakeFixtureBooks();
  // Made under a Chinese interface, opened under an English one.
  data_.GetRootNode()->name = u"书籍列表";
  // Set before the panels start, since the root's label is taken from this text when the tree is
  // filled.
  data_.UiTexts().Set(UiTextId::MainDialog_RootName, u"Book List");
  FakeMainWindow& m = StartPanels();
  ASSERT_NE(m.tree.RootItem(), nullptr);
  EXPECT_EQ(m.tree.RootItem()->text(0), "Book List");
  EXPECT_EQ(data_.GetRootNode()->name, u"书籍列表");
  data_.UiTexts().Set(UiTextId::MainDialog_RootName, u"");
  // Applies a changed text to the existing item without refilling the tree. With the text empty,
  // the label falls back to "Books".
  m.tree.SetRootItemText();
  EXPECT_EQ(m.tree.RootItem()->text(0), "Books");
}

TEST_F(BookTest, NoSelectionShowsTheNoNodeDisplay) {
  MakeFixtureBooks();
  // No node has this creation time, as after the remembered book was removed, so the start finds
  // nothing to select.
  data_.Settings().lastSelNode = u"no such node";
  FakeMainWindow& m = StartPanels();
  EXPECT_EQ(m.tree.GetItemCount(), 4);
  EXPECT_EQ(m.tree.GetSelectedNode(), nullptr);
  EXPECT_EQ(m.list.GetBookNode(), nullptr);
  EXPECT_TRUE(m.scanButtons);
  // The fake starts at -1, so a 1 shows that the frame was really told about the empty selection.
  EXPECT_EQ(m.toolbarState, 1);
  // With no node selected the directory is the books folder itself, ending in a slash.
  EXPECT_EQ(m.tree.GetSelectedNodeDir(), U(Books() + "/"));
}

TEST_F(BookTest, OpenFolderHandsThePathToTheOpenerAndReportsAFailure) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  std::vector<std::string> opened;
  std::string result;
  // The opener returns an empty string on success and the reason on failure. It captures result by
  // reference, so changing that variable later makes the next call fail without a new opener.
  m.tree.SetFolderOpener([&](const std::string& path) {
    opened.push_back(path);
    return result;
  });
  m.tree.OnOpenNodeFolder();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], BooksPath("Books/Cat/Book A/"));
  result = "xdg-open is missing";
  BoxAnswerer answer({true});
  m.tree.OnOpenNodeFolder();
  ASSERT_EQ(answer.seen().size(), 1u);
  EXPECT_NE(answer.seen()[0].message.find(u"xdg-open is missing"), std::u16string::npos);
}

TEST_F(BookTest, TreeWidthIsKeptOnlyAbove200Pixels) {
  FakeMainWindow& m = StartPanels();
  // The window is shown so that the resizes below reach the tree as events and are reported to the
  // frame.
  m.window.show();
  m.tree.resize(240, 800);
  // A width of 240 is reported and kept. At 150 the frame still holds 240, so a tree dragged
  // narrow does not lose its last usable width.
  EXPECT_EQ(m.treeWidth, 240);
  m.tree.resize(150, 800);
  EXPECT_EQ(m.treeWidth, 240);
  EXPECT_TRUE(m.switchShown);
  // At 2 pixels the tree counts as hidden and the switch button changes, while at 150 it still
  // counted as shown.
  m.tree.resize(2, 800);
  EXPECT_FALSE(m.switchShown);
}

// Names too long for the file system are refused by the wizard with the
// reason; the longest that fit are made.
TEST_F(BookTest, WizardRefusesNamesTooLongForTheFileSystem) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  m.tree.FillFromBookStore();
  QString cjk85;
  // The limit counts bytes, not characters: this character takes 3 bytes in UTF-8, so 85 of them
  // make exactly 255 and fit, while one more makes 258 and is refused.
  for (int i = 0; i < 85; ++i) cjk85 += QChar(0x4E66);  // 255 bytes in UTF-8
  struct Case {
    QString book;
    bool made;
  } cases[] = {{QString(247, 'a'), true}, {QString(248, 'b'), true}, {QString(255, 'c'), true},
               {QString(256, 'd'), false}, {cjk85, true}, {cjk85 + QChar(0x4E66), false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book.toUtf8().size());
    BoxAnswerer answer({true});
    CDlg_CreateBookNode wizard(data_, data_.UiTexts(), m.tree);
    ASSERT_TRUE(wizard.Create());
    // Every row gets its own category, cat1 to cat6, so an earlier row cannot cause a name clash,
    // and a leftover folder can be traced to its row.
    wizard.CategoryField().setText(QStringLiteral("cat%1").arg(++n));
    wizard.BookField().setText(c.book);
    wizard.OnCreate();
    EXPECT_EQ(Has("Books/cat" + std::to_string(n) + "/" + c.book.toStdString() + "/Source"), c.made);
    if (c.made) continue;
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_NE(answer.seen()[0].message.find(u"255"), std::u16string::npos);  // the reason
    // The category name was valid, but it must not be created when the book is refused; otherwise
    // an empty category would stay behind.
    EXPECT_FALSE(Has("Books/cat" + std::to_string(n)));
  }
}

// The message names the book "B" (in either language's quotes).
bool NamesB(const std::u16string& message) {
  // Accepts straight and curly quotes, so the check does not depend on the language of the
  // message.
  return message.find(u"\"B\"") != std::u16string::npos || message.find(u"“B”") != std::u16string::npos;
}

// Names from Config.xml that leave the books folder: marked in the tree,
// never opened, and a capture into them writes nothing anywhere.
TEST_F(BookTest, UnsafeNodesAreMarkedAndNeverWrittenThrough) {
  MakeFixtureBooks();
  BookNode* root = data_.GetRootNode();
  // Linked into the tree by hand, the way a damaged file could describe it. Added like any other
  // child, it must be refused because of its mark.
  auto* outside = new BookNode(root, kBookNodeCategory, u"../../../../outside_probe", u"c9");
  outside->unsafeName = true;
  root->children.Add(outside);
  // The name B is harmless in itself and carries no mark. It has to be refused because its parent
  // is unsafe, so a check of the node alone would not be enough.
  auto* book = new BookNode(outside, kBookNodeBook, u"B", u"b9");
  outside->children.Add(book);
  FakeMainWindow& m = StartPanels();
  m.tree.FillFromBookStore();
  // Maps every path below the test folder to its size, with 0 for folders. Comparing two such maps
  // shows files and folders that were added or removed, and files whose size changed.
  std::map<std::string, uintmax_t> before;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
    before[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
  QTreeWidgetItem* item = ItemOf(outside);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->toolTip(0).isEmpty());
  {
    BoxAnswerer answer({true});
    Select(book);
    // Waits for the notice, since it may appear only once the event loop runs and not inside
    // Select.
    SpinUntil([&] { return !answer.seen().empty(); });
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_TRUE(NamesB(answer.seen()[0].message)) << U8(answer.seen()[0].message);
  }
  EXPECT_EQ(m.list.GetBookNode(), nullptr);
  {
    BoxAnswerer answer({true, true, true});
    QImage page(400, 300, QImage::Format_RGB32);
    page.fill(Qt::white);
    // A nonzero result reports the refusal to the caller, in addition to the notice for the
    // operator.
    EXPECT_NE(m.list.AppendFile(page, book, u"", u"B", false), 0);
    SpinUntil([&] { return !answer.seen().empty(); });
    ASSERT_GE(answer.seen().size(), 1u);
    EXPECT_TRUE(NamesB(answer.seen()[0].message)) << U8(answer.seen()[0].message);
  }
  // The refused capture must leave no page record either, or the book would list a page that has
  // no file.
  EXPECT_EQ(book->pages.GetSize(), 0);
  std::map<std::string, uintmax_t> after;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
    after[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
  // Config.xml is taken out of both maps because the program may rewrite it on its own; everything
  // else has to be identical.
  after.erase(Bin("Config.xml"));
  before.erase(Bin("Config.xml"));
  EXPECT_EQ(after, before);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "outside_probe"));
}

}  // namespace
