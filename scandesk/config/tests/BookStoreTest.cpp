// The book store: node folders, pages, thumbnails, the stored tree and the
// safety rules around names and recursive deletes.
#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>

#include "StoreFixture.h"
#include "config/CAppData.h"
#include "config/xml/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

// Each test starts with app_ opened on the fixture's configuration path and an empty tree, and
// checks the folders that appear below books_.
class BookStore : public StoreTest {
 protected:
  BookStore() {
    app_.Open(ConfigPath());
    // Must name the folder the store uses by default, because most tests leave OutputDir alone and
    // look for their folders here.
    books_ = Documents() + "/KelvoOutput Books";
  }
  // Reuses the root and a category of the same name but creates the book on each call, so a second
  // call with another book name adds a sibling. The result is null when the store refuses the
  // name.
  BookNode* MakeBook(const std::u16string& category = u"Cat", const std::u16string& book = u"Book") {
    BookNode* root = app_.GetRootNode();
    if (!root) root = app_.CreateNode(u"Root", kBookNodeRoot, nullptr, u"2024-01-01 00:00:00_000");
    BookNode* cat = nullptr;
    for (BookNode* c : root->children)
      if (c->name == category) cat = c;
    if (!cat) cat = app_.CreateNode(category, kBookNodeCategory, root, u"2024-01-01 00:00:00_001");
    return app_.CreateNode(book, kBookNodeBook, cat, u"2024-01-01 00:00:00_002");
  }
  // A failed ASSERT leaves this helper, not the calling test, which then goes on without the
  // image.
  void WriteImage(const std::string& path, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPEG"));
  }

  CAppData app_;
  std::string books_;
};

TEST_F(BookStore, FoldersFollowTheTree) {
  BookNode* root = app_.CreateNode(u"", kBookNodeRoot, nullptr, u"t0");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, u"Books");  // RootName has no default: the fallback
  EXPECT_FALSE(fs::exists(books_));  // the root alone makes no folder
  BookNode* cat = app_.CreateNode(u"History", kBookNodeCategory, root, u"t1");
  ASSERT_NE(cat, nullptr);
  EXPECT_TRUE(fs::is_directory(books_ + "/Books/History"));
  // Source and Processed belong to books; a category folder starts out empty.
  EXPECT_TRUE(fs::is_empty(books_ + "/Books/History"));
  BookNode* book = app_.CreateNode(u"Rome", kBookNodeBook, cat, u"t2");
  ASSERT_NE(book, nullptr);
  for (const char* sub : {"Source/KelvoThumbnail", "Processed/KelvoThumbnail"})
    EXPECT_TRUE(fs::is_directory(books_ + "/Books/History/Rome/" + sub)) << sub;
  EXPECT_EQ(CAppData::GetNodeFolderPath(book, U(books_)), U(books_ + "/Books/History/Rome/"));
  // Without a node the base comes back unchanged, with no separator added.
  EXPECT_EQ(CAppData::GetNodeFolderPath(nullptr, u"/x"), u"/x");
  EXPECT_EQ(app_.CountCategories(), 1);
  EXPECT_EQ(app_.GetCategoryName(0), u"History");
  // An index past the last category gives an empty name.
  EXPECT_EQ(app_.GetCategoryName(1), u"");
  EXPECT_EQ(CAppData::GetNodeItemCount(cat), 1);
  EXPECT_EQ(app_.CreateNode(u"Second", kBookNodeRoot, nullptr, u"t"), nullptr);  // one root
}

TEST_F(BookStore, NamesFromTheOperatorAreChecked) {
  BookNode* book = MakeBook();
  BookNode* cat = book->parent;
  // The last entry differs from the rest: it is well formed, but already taken by the book made
  // above.
  for (std::u16string_view bad : {u"", u".", u"..", u"a/b", u"a\\b", u"a:b", u"tab\there", u"q?",
                                  u"Book"}) {
    EXPECT_EQ(app_.CreateNode(std::u16string(bad), kBookNodeBook, cat, u"t"), nullptr) << U8(bad);
    // Renaming the book to its present name is allowed, so "Book" is exempt from the check; each
    // other name must be refused.
    EXPECT_FALSE(app_.RenameNode(book, std::u16string(bad)) && bad != u"Book") << U8(bad);
  }
  // Nine refused creations leave just the book from MakeBook.
  EXPECT_EQ(cat->children.GetSize(), 1);
  EXPECT_FALSE(fs::exists(books_ + "/Root/a"));
  EXPECT_TRUE(app_.RenameNode(book, u"Book"));  // its own name is no clash
  EXPECT_TRUE(app_.RenameNode(book, u"中文 书"));
  EXPECT_EQ(book->name, u"中文 书");
}

TEST_F(BookStore, AFolderNoNodeUsesIsNotShared) {
  BookNode* book = MakeBook();
  BookNode* cat = book->parent;
  // Empties the list, so that the count below covers this test's own creation.
  app_.TakeNotices();
  // Left by an earlier tree: "New" holds pages, "New2" is empty.
  fs::create_directories(books_ + "/Root/Cat/New/Source");
  std::ofstream(books_ + "/Root/Cat/New/Source/old.jpg") << "old";
  fs::create_directories(books_ + "/Root/Cat/New2");
  BookNode* made = app_.CreateNode(u"New", kBookNodeBook, cat, u"t3");
  ASSERT_NE(made, nullptr);
  // "New" and "New2" exist on disk without a node, so the first free number is 3. Even the empty
  // folder is not taken over, since deleting the new book would then remove a folder it did not
  // make.
  EXPECT_EQ(made->name, u"New3");
  EXPECT_TRUE(fs::is_directory(books_ + "/Root/Cat/New3/Source"));
  // The operator is told once that the book got another name than the one asked for.
  EXPECT_EQ(app_.TakeNotices().size(), 1u);
  // Deleting New3 must leave its neighbours with the similar names alone.
  EXPECT_TRUE(app_.DeleteNodeAndFolder(made, cat));
  EXPECT_TRUE(fs::exists(books_ + "/Root/Cat/New/Source/old.jpg"));
  EXPECT_TRUE(fs::is_directory(books_ + "/Root/Cat/New2"));
  // A free name is taken as it stands, without a notice.
  ASSERT_NE(app_.CreateNode(u"Fresh", kBookNodeCategory, app_.GetRootNode(), u"t4"), nullptr);
  EXPECT_TRUE(app_.TakeNotices().empty());
}

TEST_F(BookStore, FoldersNeedAnAbsoluteBooksFolder) {
  // Works before OutputDir is changed, and gives the refused categories below a valid parent, so
  // the folder setting is what refuses them.
  BookNode* root = app_.CreateNode(u"Root", kBookNodeRoot, nullptr, u"t");
  app_.Settings().OutputDir = u"relative/books";
  EXPECT_EQ(app_.CreateNode(u"Cat", kBookNodeCategory, root, u"t"), nullptr);
  app_.Settings().OutputDir = u"";
  EXPECT_EQ(app_.CreateNode(u"Cat", kBookNodeCategory, root, u"t"), nullptr);
  EXPECT_FALSE(fs::exists(dir_ / "relative"));
}

TEST_F(BookStore, PagesThumbnailsAndRestart) {
  BookNode* book = MakeBook();
  const std::string source = books_ + "/Root/Cat/Book/Source/";
  // One image is smaller than a thumbnail and one is larger, so scaling is tested both ways.
  WriteImage(source + "20240101_1.jpg", 100, 50);
  WriteImage(source + "20240101_2.jpg", 4000, 3000);
  // These two settings decide the ItemType and ShenFenZhengType that AppendPageFile gives the new
  // page.
  app_.Settings().TQProcessMode = u"2";
  app_.Settings().cardSideFlag = false;
  // The given folder does not exist and does not matter: the record points to the file of that
  // name in the book's Source folder.
  PageRecord* p1 = app_.AppendPageFile(U("/elsewhere/20240101_1.jpg"), book, u"Book", true, false,
                                       false, 0, 1);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->filePath, U(source + "20240101_1.jpg"));
  EXPECT_EQ(p1->baseName, u"20240101_1");
  EXPECT_EQ(p1->ItemType, 3);          // card
  EXPECT_EQ(p1->ShenFenZhengType, 2);  // flag clear: second side
  // Index 0 puts p2 before p1, yet its id is 1: ids follow the highest one in use, not the
  // position.
  PageRecord* p2 = app_.InsertPageFile(U(source + "20240101_2.jpg"), book, 0, u"Book", false, true,
                                       true, 1, 5);
  EXPECT_EQ(book->pages.GetAt(0), p2);
  EXPECT_EQ(p2->id, 1);
  // This call passes its item type directly (the last argument, 1), so the card settings above do
  // not apply.
  PageRecord* p3 = app_.AppendPageRecord(U(source + "x.jpg"), book, u"Book", true, true, false, 0,
                                         2, 1);
  EXPECT_EQ(p3->ShenFenZhengType, 1);

  EXPECT_TRUE(app_.MakeThumbnail(p1->filePath));
  EXPECT_TRUE(app_.MakeThumbnail(p2->filePath, book, 0, u"Book"));
  const QImage t1(QString::fromStdString(source + "KelvoThumbnail/20240101_1.jpg"));
  const QImage t2(QString::fromStdString(source + "KelvoThumbnail/20240101_2.jpg"));
  EXPECT_EQ(t1.size(), QSize(200, 100));
  EXPECT_EQ(t2.size(), QSize(200, 150));
  // The name has no dot, so no encoder is found, and the missing file is not even looked for.
  EXPECT_FALSE(app_.MakeThumbnail(U(source + "nodot")));

  // Remove the middle page, save, and read everything back.
  RemoveArrayItem(1, &book->pages);
  delete p1;
  RemoveArrayItem(book->pages.GetSize(), &book->pages);  // index == size: unchanged
  EXPECT_EQ(book->pages.GetSize(), 2);
  ASSERT_TRUE(app_.SaveAll());
  CAppData again;
  // Set before Open, so that the second store is a reader and app_ stays the writer of the file.
  again.SetNoSave(true);
  again.Open(ConfigPath());
  ASSERT_NE(again.GetRootNode(), nullptr);
  const BookNode* book2 = again.GetRootNode()->children.GetAt(0)->children.GetAt(0);
  ASSERT_EQ(book2->pages.GetSize(), 2);
  const PageRecord* r0 = book2->pages.GetAt(0);
  EXPECT_EQ(r0->filePath, p2->filePath);
  EXPECT_EQ(r0->id, 0);  // ids are given afresh
  EXPECT_EQ(r0->bookName, u"Book");
  EXPECT_FALSE(r0->PaperType);
  EXPECT_TRUE(r0->Seal);
  // It was true when p2 was inserted, but the stored page has no attribute for it, so it is lost
  // on restart.
  EXPECT_FALSE(r0->extraFlag);
  EXPECT_EQ(r0->ScanPaperType, 1);
  EXPECT_EQ(r0->ColorMode, 5);
  // p3 moved up to index 1 when p1 was removed.
  EXPECT_EQ(book2->pages.GetAt(1)->ItemType, 1);
  EXPECT_EQ(book2->createTime, u"2024-01-01 00:00:00_002");
}

TEST_F(BookStore, NextPageId) {
  CPtrArray_ex<PageRecord> pages;
  EXPECT_EQ(CAppData::NextPageId(pages), 0);
  PageRecord a, b, c;
  // The highest id stands in the middle, so neither the last id (2 + 1) nor the count (3) would
  // give the expected 6.
  a.id = 0, b.id = 5, c.id = 2;
  pages.Add(&a), pages.Add(&b), pages.Add(&c);
  EXPECT_EQ(CAppData::NextPageId(pages), 6);
  // Only a dot in the file name counts, and only the last one: the folder "a.b" is ignored, and
  // ".tar" stays.
  EXPECT_EQ(CAppData::BaseNameOf(u"/a.b/c"), u"c");
  EXPECT_EQ(CAppData::BaseNameOf(u"/x/y.tar.gz"), u"y.tar");
}

TEST_F(BookStore, DeleteRemovesFoldersInsideTheBooksFolder) {
  BookNode* book = MakeBook();
  const std::string folder = books_ + "/Root/Cat/Book";
  // A file inside shows that the delete is recursive and not limited to empty folders.
  testsupport::WriteFile(folder + "/Source/a.jpg", "x");
  EXPECT_TRUE(app_.DeleteNodeAndFolder(book, book->parent));
  EXPECT_FALSE(fs::exists(folder));
  BookNode* root = app_.GetRootNode();
  // The category is still below the root here, so its folder has to go too while the root's own
  // folder remains.
  EXPECT_TRUE(app_.DeleteNodeAndFolder(root, nullptr));
  EXPECT_TRUE(fs::is_directory(books_ + "/Root"));  // emptied, kept
  EXPECT_TRUE(fs::is_empty(books_ + "/Root"));
  EXPECT_EQ(app_.GetRootNode(), nullptr);
}

TEST_F(BookStore, DeleteNeverLeavesTheBooksFolder) {
  BookNode* book = MakeBook();
  // The book folder is a symlink to a folder outside.
  const std::string outside = dir_ / "outside";
  testsupport::WriteFile(outside + "/precious.txt", "keep");
  const std::string folder = books_ + "/Root/Cat/Book";
  // The real folder has to go first, because the symlink takes its name.
  fs::remove_all(folder);
  fs::create_directory_symlink(outside, folder);
  // False speaks of the folder, which was not deleted; the node leaves the tree all the same, so
  // the book pointer must not be used afterwards.
  EXPECT_FALSE(app_.DeleteNodeAndFolder(book, book->parent));
  EXPECT_EQ(Read(outside + "/precious.txt"), "keep");
  EXPECT_EQ(book != nullptr, true);
  EXPECT_EQ(app_.GetRootNode()->children.GetAt(0)->children.GetSize(), 0);  // gone from the tree
  EXPECT_FALSE(app_.TakeNotices().empty());

  // A symlink inside a book is removed, not followed.
  BookNode* other = MakeBook(u"Cat", u"Other");
  fs::create_directory_symlink(outside, books_ + "/Root/Cat/Other/link");
  EXPECT_TRUE(app_.DeleteNodeAndFolder(other, other->parent));
  EXPECT_EQ(Read(outside + "/precious.txt"), "keep");

  // A relative books folder refuses the delete.
  BookNode* third = MakeBook(u"Cat", u"Third");
  // The books folder is now given as a relative path. What that reaches depends on the working
  // directory, so the delete is refused and the folder stays.
  app_.Settings().OutputDir = u"Documents/KelvoOutput Books";
  EXPECT_FALSE(app_.DeleteNodeAndFolder(third, third->parent));
  EXPECT_TRUE(fs::is_directory(books_ + "/Root/Cat/Third"));
}

// A Config.xml from elsewhere: a category named "..", and two same-named
// books that share one folder.
constexpr char kOldTree[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<OutputDir>@BOOKS@</OutputDir>\r\n"
    "<Node name=\"Root\" type=\"0\" createTime=\"r\">\r\n"
    "<Node name=\"..\" type=\"1\" createTime=\"c0\">\r\n<Node name=\"B\" type=\"2\" createTime=\"b0\"/>\r\n</Node>\r\n"
    "<Node name=\"Cat\" type=\"1\" createTime=\"c1\">\r\n"
    "<Node name=\"Twin\" type=\"2\" createTime=\"first\"/>\r\n"
    "<Node name=\"Twin\" type=\"2\" createTime=\"second\"/>\r\n</Node>\r\n</Node>\r\n</Setting>\r\n";

TEST_F(BookStore, OldFilesKeepUnsafeNodesButNoFolderOperationTouchesThem) {
  // The fixture's own store must not save over the configuration file written by hand below.
  app_.SetNoSave(true);
  std::string text = kOldTree;
  // 7 is the length of the placeholder "@BOOKS@".
  text.replace(text.find("@BOOKS@"), 7, books_);
  testsupport::WriteFile(ConfigPath(), text);
  win::MakeDirectories(books_ + "/Root/Cat/Twin/Source");
  testsupport::WriteFile(books_ + "/keep.txt", "x");
  CAppData app;
  app.Open(ConfigPath());
  BookNode* root = app.GetRootNode();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.GetSize(), 2);
  BookNode* dots = root->children.GetAt(0);
  EXPECT_TRUE(dots->unsafeName);
  // The child "B" has a harmless name, but its path runs through "..", so the check has to look at
  // the ancestors too.
  EXPECT_FALSE(app.FolderOperationAllowed(dots->children.GetAt(0)));
  EXPECT_EQ(app.CreateNode(u"New", kBookNodeBook, dots, u"t"), nullptr);
  // The category's path, Root/.., is the books folder itself; following it would delete keep.txt
  // along with every book.
  EXPECT_FALSE(app.DeleteNodeAndFolder(dots, root));
  EXPECT_TRUE(fs::exists(books_ + "/keep.txt"));

  // Twins: the chosen one leaves the tree; the shared folder stays for the other.
  BookNode* cat = root->children.GetAt(0);
  BookNode* second = cat->children.GetAt(1);
  // The twins share name and folder, so createTime is what tells them apart.
  EXPECT_EQ(second->createTime, u"second");
  // True although the folder stays: as long as another node uses it, leaving it in place is the
  // right outcome.
  EXPECT_TRUE(app.DeleteNodeAndFolder(second, cat));
  ASSERT_EQ(cat->children.GetSize(), 1);
  EXPECT_EQ(cat->children.GetAt(0)->createTime, u"first");
  EXPECT_TRUE(fs::is_directory(books_ + "/Root/Cat/Twin/Source"));
  // The last user of the folder goes, and now the folder goes with it.
  EXPECT_TRUE(app.DeleteNodeAndFolder(cat->children.GetAt(0), cat));
  EXPECT_FALSE(fs::exists(books_ + "/Root/Cat/Twin"));

  // An unsafe node is saved back, never dropped.
  testsupport::WriteFile(ConfigPath(), text);
  CAppData keep;
  keep.Open(ConfigPath());
  keep.SaveAll();
  keep.SetNoSave(true);
  EXPECT_NE(Read(ConfigPath()).find("<Node name=\"..\" type=\"1\" createTime=\"c0\">"), std::string::npos);
}

// Every entry below the folder, with its size for files.
std::map<std::string, uintmax_t> Listing(const std::string& folder) {
  std::map<std::string, uintmax_t> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    entries[it->path().string()] = it->is_regular_file() ? it->file_size() : 0;
  return entries;
}

TEST_F(BookStore, UnsafeNamesFromConfigXmlAreMarkedAndNeverWrittenThrough) {
  app_.SetNoSave(true);
  // 300 bytes is past the 255 a file name may have.
  const std::string longName(300, 'B');
  std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Setting>\r\n<OutputDir>" + books_ +
      "</OutputDir>\r\n<Node name=\"Root\" type=\"0\" createTime=\"r\">\r\n"
      "<Node name=\"../../../../outside_probe\" type=\"1\" createTime=\"c0\">"
      "<Node name=\"B\" type=\"2\" createTime=\"b0\"/></Node>\r\n"
      "<Node name=\"" + dir_.path() + "/absolute\" type=\"1\" createTime=\"c1\">"
      "<Node name=\"B\" type=\"2\" createTime=\"b1\"/></Node>\r\n"
      "<Node name=\"cat1\" type=\"1\" createTime=\"c2\"><Node name=\"" + longName +
      "\" type=\"2\" createTime=\"b2\"/><Node name=\"..\" type=\"2\" createTime=\"b3\"/>"
      "<Node name=\"Good\" type=\"2\" createTime=\"b4\"/></Node>\r\n</Node>\r\n</Setting>\r\n";
  testsupport::WriteFile(ConfigPath(), text);
  // Made before the first listing, so that the books folder itself does not show up as a change.
  win::MakeDirectories(books_);
  // Covers the whole test directory and not just the books folder, so a folder made beside it
  // through ".." or an absolute name would be noticed.
  const std::map<std::string, uintmax_t> before = Listing(dir_.path());
  CAppData app;
  app.SetNoSave(true);
  app.Open(ConfigPath());
  BookNode* root = app.GetRootNode();
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.GetSize(), 3);
  BookNode* cat1 = root->children.GetAt(2);
  // Two ways to be unsafe: the first two books have a bad category above them, the last two have a
  // bad name of their own below the good "cat1".
  const std::vector<const BookNode*> unsafe = {root->children.GetAt(0)->children.GetAt(0),
                                               root->children.GetAt(1)->children.GetAt(0),
                                               cat1->children.GetAt(0), cat1->children.GetAt(1)};
  int made = 0;
  for (const BookNode* book : unsafe) {
    SCOPED_TRACE(U8(book->name).substr(0, 40));
    EXPECT_TRUE(book->unsafeName || book->parent->unsafeName);
    // The refusal is an empty path plus exactly one notice that names the node.
    EXPECT_EQ(app.WritableNodeFolder(book), u"");
    const std::vector<std::u16string> notices = app.TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(u"\"" + book->name + u"\""), std::u16string::npos);  // names the node
    EXPECT_EQ(app.SweepBookFolders(book), 0);
    const std::u16string name = u"New" + U(std::to_string(made));
    const bool created = app.CreateNode(name, kBookNodeBook, book->parent, u"t") != nullptr;
    // A new book depends on its parent and not on its siblings: the first two rounds are refused,
    // while the last two add "New0" and "New1" to cat1.
    EXPECT_EQ(created, !book->parent->unsafeName);
    // Advances only after a creation, so each new book gets an unused name.
    made += created ? 1 : 0;
  }
  // Nothing was made anywhere but for the one new book of the safe category.
  std::map<std::string, uintmax_t> after = Listing(dir_.path());
  // Takes the expected folders out of the second listing. The "New" test is a prefix match, so it
  // drops the sub-folders too; erase returns the next entry, so the loop must not advance by
  // itself.
  for (auto it = after.begin(); it != after.end();)
    it = it->first.find(books_ + "/Root/cat1/New") == 0 || it->first == books_ + "/Root" ||
                 it->first == books_ + "/Root/cat1"
             ? after.erase(it)
             : std::next(it);
  // Compares paths and file sizes, so a file that was added, removed or resized would show.
  EXPECT_EQ(after, before);
  // New books were appended behind it, so "Good" keeps index 2.
  const BookNode* good = cat1->children.GetAt(2);
  EXPECT_FALSE(good->unsafeName);
  // The path is returned although the folder is not on disk yet; that is why the symlink below can
  // still take its name.
  EXPECT_EQ(app.WritableNodeFolder(good), U(books_) + u"/Root/cat1/Good/");
  // A symlinked book folder leads out of the books folder.
  win::MakeDirectories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", books_ + "/Root/cat1/Good");
  // The name is as safe as before; the link in its place is enough to refuse it.
  EXPECT_EQ(app.WritableNodeFolder(good), u"");
}

// Names through the store's limits: 255 bytes a name (UTF-8), and the
// page paths below within the path limit.
TEST_F(BookStore, NamesMustFitTheFileSystem) {
  BookNode* book = MakeBook();
  BookNode* cat = book->parent;
  std::u16string cjk85, cjk86;
  for (int i = 0; i < 85; ++i) cjk85 += u"书";  // 255 bytes
  // 86 characters of 3 bytes make 258 bytes. The name has far fewer than 255 UTF-16 units, so this
  // case fails if units are counted instead of bytes.
  cjk86 = cjk85 + u"书";
  struct Case {
    std::u16string name;
    bool fits;
  } cases[] = {{std::u16string(247, u'a'), true}, {std::u16string(248, u'b'), true},
               {std::u16string(255, u'c'), true}, {std::u16string(256, u'd'), false},
               {cjk85, true},                     {cjk86, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    // The check made beforehand and the creation itself must agree on each name.
    EXPECT_EQ(app_.CanUseNodeName(cat, c.name), c.fits);
    BookNode* made = app_.CreateNode(c.name, kBookNodeBook, cat, u"t");
    EXPECT_EQ(made != nullptr, c.fits);
    if (made) {
      // A name at the limit must leave room for the deepest sub-folder too.
      EXPECT_TRUE(fs::is_directory(U8(app_.WritableNodeFolder(made)) + "Processed/KelvoThumbnail"));
      EXPECT_TRUE(app_.DeleteNodeAndFolder(made, cat));
    }
  }
  // Deep enough that a page path would pass 4095 bytes.
  BookNode* deep = cat;
  int depth = 0;
  // Each level adds 251 bytes, name and separator, so 4095 bytes are used up after at most 16
  // levels. The exact depth depends on how long the test directory's path is, hence the loose
  // bound of 10 below.
  while (app_.NodePathFits(deep, std::u16string(250, u'x'))) {
    deep = app_.CreateNode(std::u16string(250, u'x'), kBookNodeCategory, deep, u"t");
    // Stops the test if the store refuses a path that NodePathFits has just accepted.
    ASSERT_NE(deep, nullptr);
    ++depth;
  }
  EXPECT_GT(depth, 10);
  // This name was fine on the levels above, so its own length is not the reason; the path is.
  EXPECT_FALSE(app_.CanUseNodeName(deep, std::u16string(250, u'x')));
  EXPECT_EQ(app_.CreateNode(std::u16string(250, u'x'), kBookNodeBook, deep, u"t"), nullptr);
}

// Opening a book sweeps the temporary files killed writers left in its
// folders; every other file stays.
TEST_F(BookStore, OpeningABookRemovesStaleTemporaryFiles) {
  BookNode* book = MakeBook();
  const std::string folder = U8(app_.WritableNodeFolder(book));
  // Each name starts with a dot and ends in a dot and six letters or digits. The list covers the
  // book folder itself, both image folders and both thumbnail folders.
  const std::vector<std::string> stale = {
      folder + "Processed/.20261215_193013_446_left.jpg.2gfoFq", folder + "Source/.20261215_193013_446.jpg.Ab12Cd",
      folder + "Processed/KelvoThumbnail/.20261215_193013_446_left.jpg.zzzzzz",
      folder + "Source/KelvoThumbnail/.x.jpg.Q1w2E3", folder + ".note.txt.a1b2c3"};
  // Near misses that must survive: a page without the leading dot, a hidden file without a suffix,
  // and a suffix of five characters instead of six.
  const std::vector<std::string> kept = {folder + "Processed/20261215_193013_446_left.jpg",
                                         folder + "Processed/.hidden", folder + "Source/.a.jpg.short"};
  for (const std::string& f : stale) testsupport::WriteFile(f, "half");
  for (const std::string& f : kept) testsupport::WriteFile(f, "page");
  // The return value is the number of files removed, here 5.
  EXPECT_EQ(app_.SweepBookFolders(book), static_cast<int>(stale.size()));
  for (const std::string& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const std::string& f : kept) EXPECT_EQ(testsupport::ReadFile(f), "page") << f;
}

TEST_F(BookStore, DeletedRootStaysDeletedAfterRestart) {
  MakeBook();
  ASSERT_TRUE(app_.SaveAll());
  // Shows that the tree was in the file first; otherwise its absence below would prove nothing.
  ASSERT_NE(Read(ConfigPath()).find("<Node "), std::string::npos);
  app_.DeleteNodeAndFolder(app_.GetRootNode(), nullptr);
  // Saving without a root has to remove the stored nodes here, because the root was deleted in
  // this session.
  ASSERT_TRUE(app_.SaveAll());
  EXPECT_EQ(Read(ConfigPath()).find("<Node "), std::string::npos);
  CAppData again;
  again.SetNoSave(true);
  again.Open(ConfigPath());
  EXPECT_EQ(again.GetRootNode(), nullptr);
}

TEST_F(BookStore, StoredTreeWithoutRootIsLeftAlone) {
  app_.SetNoSave(true);
  testsupport::WriteFile(ConfigPath(),
                         "<Setting>\r\n<Node name=\"x\" type=\"1\" createTime=\"c\"/>\r\n</Setting>\r\n");
  CAppData app;
  app.Open(ConfigPath());
  // The stored node is a category at the top level, with no root (type 0) to hang from, so nothing
  // is loaded.
  EXPECT_EQ(app.GetRootNode(), nullptr);
  // The tree in memory is empty, as after a deleted root, but here nothing was deleted, so saving
  // must not remove the stored node.
  app.SaveAll();
  app.SetNoSave(true);
  EXPECT_NE(Read(ConfigPath()).find("<Node name=\"x\" type=\"1\" createTime=\"c\"/>"), std::string::npos);
}

TEST_F(BookStore, ReadingTheStoredTree) {
  app_.SetNoSave(true);
  testsupport::WriteFile(
      ConfigPath(),
      "<Setting>\r\n<Node name=\"early\" type=\"1\"/>\r\n"
      "<Node name=\"R\" type=\"0\" createTime=\"r\">\r\n"
      "<Node name=\"C\" type=\"1\">\r\n<Node name=\"B\" type=\"2\">\r\n"
      "<Node name=\"/p/C.jpg\" type=\"3\" Seal=\"1\"/>\r\n<Node name=\"/p/A.jpg\" type=\"3\" PaperType=\"1\"/>\r\n"
      "<Node name=\"/p/B.jpg\" type=\"3\"/>\r\n<Node name=\"skip\" type=\"-1\"><Node name=\"inner\" type=\"2\"/></Node>\r\n"
      "</Node>\r\n</Node>\r\n</Node>\r\n<Node name=\"R2\" type=\"0\"/>\r\n</Setting>\r\n");
  CAppData app;
  app.SetNoSave(true);
  app.Open(ConfigPath());
  ASSERT_NE(app.GetRootNode(), nullptr);
  // The category before the root and the second root after it are both passed over; the first node
  // of type 0 becomes the tree.
  EXPECT_EQ(app.GetRootNode()->name, u"R");
  const BookNode* book = app.GetRootNode()->children.GetAt(0)->children.GetAt(0);
  // The node of type -1 is dropped together with the book inside it, so three pages and no
  // children remain.
  ASSERT_EQ(book->pages.GetSize(), 3);
  EXPECT_EQ(book->children.GetSize(), 0);
  // The names are out of alphabetical order on purpose: pages keep the order of the file, and
  // their ids count up from 0 in that order.
  const char16_t* order[] = {u"C", u"A", u"B"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(book->pages.GetAt(i)->baseName, order[i]);
    EXPECT_EQ(book->pages.GetAt(i)->id, i);
  }
  EXPECT_FALSE(book->pages.GetAt(0)->PaperType);  // missing attribute: 0
  EXPECT_TRUE(book->pages.GetAt(0)->Seal);
  EXPECT_TRUE(book->pages.GetAt(1)->PaperType);
}

TEST_F(BookStore, SaveWritesTheTreeAfterTheSettings) {
  app_.SetNoSave(true);
  testsupport::WriteFile(ConfigPath(),
                         "<Setting>\r\n<Log>0</Log>\r\n<Node name=\"old\" type=\"0\"/>\r\n<DPIX>1</DPIX>\r\n"
                         "<Node name=\"old2\" type=\"0\"/>\r\n</Setting>\r\n");
  CAppData app;
  app.Open(ConfigPath());
  BookNode* root = app.GetRootNode();
  ASSERT_NE(root, nullptr);
  // Set before the first CreateNode, so that the new folders land below books_.
  app.Settings().OutputDir = U(books_);
  BookNode* c1 = app.CreateNode(u"A", kBookNodeCategory, root, u"1");
  app.CreateNode(u"B", kBookNodeCategory, root, u"2");
  BookNode* book = app.CreateNode(u"Bk", kBookNodeBook, c1, u"3");
  // The last argument is the item type, 0; the side is not given, and the saved text shows it as
  // 1.
  app.AppendPageRecord(u"/p/1.jpg", book, u"Bk", true, false, false, 0, 1, 0);
  ASSERT_TRUE(app.SaveBookTree());
  app.SetNoSave(true);
  const std::string text = Read(ConfigPath());
  // Both old nodes are gone from between the settings, and one tree stands after the last setting.
  // A createTime missing on reading is written back empty, and a node without children closes
  // itself.
  EXPECT_NE(text.find("<Log>0</Log>\r\n<DPIX>1</DPIX>\r\n<Node name=\"old\" type=\"0\" createTime=\"\">\r\n"
                      "<Node name=\"A\" type=\"1\" createTime=\"1\">\r\n<Node name=\"Bk\" type=\"2\" createTime=\"3\">\r\n"
                      "<Node name=\"/p/1.jpg\" type=\"3\" Seal=\"0\" PaperType=\"1\" ScanPaperType=\"0\" "
                      "ColorMode=\"1\" ItemType=\"0\" ShenFenZhengType=\"1\"/>\r\n</Node>\r\n</Node>\r\n"
                      "<Node name=\"B\" type=\"1\" createTime=\"2\"/>\r\n</Node>\r\n</Setting>\r\n"),
            std::string::npos)
      << text;
}

}  // namespace
