// Page operations on a five-page book whose pages have all their files:
// deletes, half deletes, page order, check-all, export type test, the jobs
// handed to the busy dialog and the edited-view saves, checked on disk and in
// Config.xml.
#include <array>
#include <filesystem>

#include "book/tests/PreviewFixture.h"
#include "dialogbase/UiMode.h"

namespace {

// Gives the names of the regular files directly inside dir. Subfolders are left out, so
// KelvoThumbnail never shows up in a listing of Source or Processed. A folder that cannot be
// opened sets ec and gives an empty list instead of throwing. The names are sorted because
// directory iteration has no fixed order and the tests compare whole lists.
std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Gives the tests two views to compare after an operation: the records in memory through Names and
// Page, and the saved state through StoredPages and Files.
class PageOpsTest : public PreviewTest {
 protected:
  // Book A with pages a..e, each a two-half page with its Source, Source
  // halves, Processed halves and thumbnails.
  FakeMainWindow& FiveBook() {
    MakeFixtureBooks();
    // The loop runs over a copy of the pointers because RemoveAt changes the array being emptied.
    // The record leaves the array before it is deleted, so the book never holds a pointer to freed
    // memory.
    for (PageRecord* p : std::vector<PageRecord*>(bookA_->pages.begin(), bookA_->pages.end()))
      bookA_->pages.RemoveAt(bookA_->pages.Find(p)), delete p;
    // Removes the Source files of the replaced pages, so that the exact listings of Source hold
    // just what is written below.
    std::filesystem::remove_all(BookAPath("Source"));
    int seed = 0;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
      const std::string n = name;
      // seed is raised before use, so it runs from 1 for a to 5 for e and stays the page's number
      // for the rest of the pass.
      WriteImage(BookAPath("Source/" + n + ".jpg"), Picture(300, 200, ++seed));
      WriteHalves(n, {150, 200});
      for (const char* side : {"_left", "_right"})
        WriteImage(BookAPath("Processed/KelvoThumbnail/" + n + side + ".jpg"), Picture(30, 40, seed));
      WriteImage(BookAPath("Source/KelvoThumbnail/" + n + ".jpg"), Picture(30, 20, seed));
      PageRecord* page = data_.AddPageRecord(U(BookAPath("Source/" + n + ".jpg")), bookA_, bookA_->pages.GetSize(),
                                             u"Book A", true, false, false, 0, 1, 0, seed % 2 ? 1 : 2);
      // Page b (seed 2) gets ItemType 3 and the others 0; the recognition export test relies on b
      // being the odd one.
      page->ItemType = seed == 2 ? 3 : 0;
    }
    // Config.xml must hold the five pages before a test changes them. EXPECT is used because
    // ASSERT needs a function returning void, and this one returns the window.
    EXPECT_TRUE(data_.SaveAll());
    FakeMainWindow& m = ShowBookA();
    return m;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const PageRecord* p : bookA_->pages) names.push_back(U8(p->baseName));
    return names;
  }
  // Reads Config.xml through a second CAppData, so the result shows what was really saved, not
  // what data_ has in memory. Each entry is the base name and ScanPaperType, for example "c:1".
  // Book A is looked for under the root's first child; with no root or no child the list is empty.
  std::vector<std::string> StoredPages() const {
    CAppData fresh;
    fresh.SetNoSave(true);
    fresh.Open(Bin("Config.xml"));
    std::vector<std::string> names;
    BookNode* root = fresh.GetRootNode();
    if (!root || root->children.IsEmpty()) return names;
    for (BookNode* book : root->children.GetAt(0)->children)
      if (book->name == u"Book A")
        for (const PageRecord* p : book->pages)
          names.push_back(U8(p->baseName) + ":" + std::to_string(p->ScanPaperType));
    return names;
  }
  std::vector<std::string> Files(const std::string& folder) const { return ListFiles(BookAPath(folder)); }
  // Finds a record by its base name, or gives nullptr. Tests look pages up again after an
  // operation, as an earlier pointer may belong to a deleted record.
  PageRecord* Page(const std::string& name) const {
    for (PageRecord* p : bookA_->pages)
      if (U8(p->baseName) == name) return p;
    return nullptr;
  }
};

// The steps build on each other: each one starts from the order, halves and ticks the previous one
// left, so they cannot be reordered without new expected values.
TEST_F(PageOpsTest, FivePagesThroughDeleteHalfMoveToTopAndDeleteChecked) {
  FakeMainWindow& m = FiveBook();
  const std::string rightOfC = Bytes(BookAPath("Processed/c_right.jpg"));
  const std::string sourceRightOfC = Bytes(BookAPath("Source/c_right.jpg"));

  // Left half of c: its right files take the left names, the page is single.
  m.list.SelectPageAt(2);
  // The handler works on the current page, here index 2, which is c. Its ScanPaperType goes from 0
  // to 1, seen as "c:1" in the stored list.
  m.list.OnDeleteLeftHalf();
  EXPECT_EQ(Page("c")->ScanPaperType, 1);
  EXPECT_EQ(Bytes(BookAPath("Processed/c_left.jpg")), rightOfC);
  EXPECT_EQ(Bytes(BookAPath("Source/c_left.jpg")), sourceRightOfC);
  EXPECT_FALSE(win::FileExists(BookAPath("Processed/c_right.jpg")));
  EXPECT_FALSE(win::FileExists(BookAPath("Processed/KelvoThumbnail/c_right.jpg")));
  EXPECT_EQ(StoredPages(), (std::vector<std::string>{"a:0", "b:0", "c:1", "d:0", "e:0"}));

  // Right half of d.
  m.list.SelectPageAt(3);
  m.list.OnDeleteRightHalf();
  EXPECT_FALSE(win::FileExists(BookAPath("Source/d_right.jpg")));
  EXPECT_TRUE(win::FileExists(BookAPath("Processed/d_left.jpg")));
  EXPECT_EQ(StoredPages()[3], "d:1");

  // e, ticked and with its card side, to the top: a new id, the same record values.
  PageRecord* e = Page("e");
  e->isChecked = true;
  e->ShenFenZhengType = 2;
  // The id is read before the move, and the checks after it go through GetAt(0) instead of e, so
  // they hold whether the record is moved or replaced.
  const int oldId = e->id;
  m.list.SelectPageAt(4);
  m.list.OnMovePageToTop();
  EXPECT_EQ(Names(), (std::vector<std::string>{"e", "a", "b", "c", "d"}));
  EXPECT_TRUE(bookA_->pages.GetAt(0)->isChecked);
  EXPECT_EQ(bookA_->pages.GetAt(0)->ShenFenZhengType, 2);
  EXPECT_NE(bookA_->pages.GetAt(0)->id, oldId);
  EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(0));
  EXPECT_EQ(StoredPages()[0], "e:0");

  // Delete the ticked e and b: a becomes current; Config.xml follows at once.
  Page("b")->isChecked = true;
  {
    // One answer is enough for two ticked pages: the question is asked once for the whole
    // deletion, as the count below checks.
    BoxAnswerer boxes({true});
    m.list.OnDeleteCheckedPages();
    EXPECT_EQ(boxes.seen().size(), 1u);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "d"}));
  // The current page e was itself deleted. From e, a, b, c, d the pages a, c, d remain, and the
  // selection lands on a.
  EXPECT_EQ(m.list.GetCurrentPage(), Page("a"));
  EXPECT_EQ(StoredPages(), (std::vector<std::string>{"a:0", "c:1", "d:1"}));
  // Only a still has both halves. c kept a left file after its left half was deleted, d lost its
  // right one, and nothing of b and e remains.
  EXPECT_EQ(Files("Source"), (std::vector<std::string>{"a.jpg", "a_left.jpg", "a_right.jpg", "c.jpg", "c_left.jpg",
                                                       "d.jpg", "d_left.jpg"}));
  EXPECT_EQ(Files("Processed"),
            (std::vector<std::string>{"a_left.jpg", "a_right.jpg", "c_left.jpg", "d_left.jpg"}));
  EXPECT_EQ(Files("Processed/KelvoThumbnail"),
            (std::vector<std::string>{"a_left.jpg", "a_right.jpg", "c_left.jpg", "d_left.jpg"}));
  EXPECT_EQ(Files("Source/KelvoThumbnail"), (std::vector<std::string>{"a.jpg", "c.jpg", "d.jpg"}));
}

TEST_F(PageOpsTest, MovingUpAndDownTakesTheWholeRecord) {
  FakeMainWindow& m = FiveBook();
  PageRecord* c = Page("c");
  c->isChecked = true;
  c->ShenFenZhengType = 2;
  m.list.SelectPageAt(2);
  m.list.OnMovePageUp();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c", "b", "d", "e"}));
  EXPECT_TRUE(bookA_->pages.GetAt(1)->isChecked);
  // b now stands where c was and must not have inherited its tick, as it would if a move exchanged
  // names but left the other fields in place.
  EXPECT_FALSE(bookA_->pages.GetAt(2)->isChecked);
  EXPECT_EQ(bookA_->pages.GetAt(1)->ShenFenZhengType, 2);
  // The current page is still the same object, so moving by one place keeps the record's address,
  // and c stays usable here.
  EXPECT_EQ(m.list.GetCurrentPage(), c);
  // Two steps down take c from index 1 to 3, past b and then d.
  m.list.OnMovePageDown();
  m.list.OnMovePageDown();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d", "c", "e"}));
  // At the ends nothing moves and the operator is told.
  m.list.SelectPageAt(0);
  BoxAnswerer boxes({true, true});
  m.list.OnMovePageUp();
  m.list.SelectPageAt(4);
  m.list.OnMovePageToBottom();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "d", "c", "e"}));
  // ASSERT stops the test here if a message is missing, since the next lines index both entries.
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_EQ(boxes.seen()[0].message, data_.UiTexts()[UiTextId::MessageBox_FirstImageYet]);
  EXPECT_EQ(boxes.seen()[1].message, data_.UiTexts()[UiTextId::MessageBox_LastImageYet]);
}

TEST_F(PageOpsTest, DeletingTheLastPageEmptiesTheListAndResets) {
  FakeMainWindow& m = FiveBook();
  m.previewMode = true;
  while (bookA_->pages.GetSize() > 1) m.list.RemovePageSilently(bookA_->pages.GetAt(0));
  // Removing index 0 four times leaves e. No box answers are prepared up to here, as the silent
  // removal asks nothing.
  EXPECT_EQ(Names(), std::vector<std::string>{"e"});
  // Gives the last shown id a real value, so that the -1 expected after the deletion shows a
  // reset.
  m.list.SetLastShownPageId(bookA_->pages.GetAt(0)->id);
  // The answers are used in order: the first deletion is declined and leaves the page, the second
  // is accepted.
  BoxAnswerer boxes({false, true});
  m.list.OnDeletePage(bookA_->pages.GetAt(0));  // declined
  EXPECT_EQ(bookA_->pages.GetSize(), 1);
  m.list.OnDeletePage(bookA_->pages.GetAt(0));
  EXPECT_EQ(bookA_->pages.GetSize(), 0);
  EXPECT_EQ(m.toolbarState, 1);
  EXPECT_TRUE(m.scanButtons);
  EXPECT_EQ(CDlg_FileList::LastShownPageId(), -1);
  EXPECT_EQ(bookA_->listScrollPos, 0);
  EXPECT_EQ(StoredPages(), std::vector<std::string>{});
  EXPECT_EQ(Files("Source"), std::vector<std::string>{});
}

TEST_F(PageOpsTest, CheckAllAndOrderModeSwitchTheirControls) {
  FakeMainWindow& m = FiveBook();
  m.list.SetCheckAllState(true);
  m.list.OnToggleCheckAll();
  EXPECT_TRUE(m.list.List().AllItemsChecked());
  // No state is set between the two calls, so the handler has to turn from ticking to unticking by
  // itself.
  m.list.OnToggleCheckAll();
  EXPECT_TRUE(m.list.List().NoItemChecked());

  // The handler is called directly, without a click, so the box has to be set first for it to
  // read.
  m.list.OrderAdjustCheck().SetChecked(true);
  m.list.OnToggleOrderAdjust();
  EXPECT_EQ(data_.Settings().OrderAdjust, u"1");
  // isVisibleTo tells whether the button would show if the list did, so the check works even when
  // the window is not on screen.
  EXPECT_FALSE(m.list.Button(1007)->isVisibleTo(&m.list));
  EXPECT_FALSE(m.list.Button(1006)->isVisibleTo(&m.list));
  EXPECT_FALSE(m.list.Button(1005)->isVisibleTo(&m.list));
  EXPECT_TRUE(m.list.Button(1018)->isVisibleTo(&m.list));
  m.list.OrderAdjustCheck().SetChecked(false);
  m.list.OnToggleOrderAdjust();
  EXPECT_EQ(data_.Settings().OrderAdjust, u"0");
  EXPECT_TRUE(m.list.Button(1007)->isVisibleTo(&m.list));
}

TEST_F(PageOpsTest, RecognitionExportWithoutPagesOfTheKindStopsBeforeTheJob) {
  FakeMainWindow& m = FiveBook();
  data_.Settings().ExportType = u"2";
  // Business cards are ItemType 3: only b is one, and it is not ticked.
  data_.Settings().TQOCROptions = u"2";
  Page("a")->isChecked = true;
  m.toolbarState = 7;
  BoxAnswerer boxes({true, true});
  m.list.OnExportChecked();
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_NE(boxes.seen()[1].message.find(data_.UiTexts()[UiTextId::MainDialog_TQHasNoSameTypeFile]),
            std::u16string::npos);
  // The value set before the export must still be there; the busy dialog test shows that a checked
  // export changes toolbarState while its job runs.
  EXPECT_EQ(m.toolbarState, 7);  // no job started
}

TEST_F(PageOpsTest, TheTreeAndThePageListRunTheirJobsInTheMainWindowsBusyDialog) {
  FakeMainWindow& m = FiveBook();
  struct Seen {
    std::array<int, 6> job;
    int uiMode, toolbarState;
    bool editButtons;
    // The defaulted comparison covers all the fields and lets EXPECT_EQ compare whole vectors of
    // Seen.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Stands in for the busy dialog's work. The window state is copied inside the hook because it is
  // restored once the job ends and could not be seen afterwards. The returned 5 is recognised
  // again as the result of AutoFlatCapturedPage.
  m.busyJobs = [&](const BusyJob& j) {
    seen.push_back({{j.code, j.p1, j.p2, j.p3, j.p4, j.p5}, m.uiMode, m.toolbarState, m.editButtons});
    return 5;
  };
  m.uiMode = 1;
  m.toolbarState = 0;
  m.editButtons = true;
  data_.SetAutoFlat(1);
  data_.SetRemoveFinger(1);
  Page("a")->isChecked = true;
  m.tree.OnExportNode();
  m.list.OnExportChecked();
  m.list.OnExportAll();
  m.list.ImportFiles();
  // A capture's flatten outside a busy dialog is the busy dialog's job 0,
  // and its result is the flatten's.
  EXPECT_EQ(m.list.AutoFlatCapturedPage(U(BookAPath("Source/a.jpg")), false, true, false, 0), 5);
  // The rows follow the call order: tree export, checked export, export of all, import, capture.
  // Only the two list exports run with toolbarState 1 and the edit buttons off; only the import
  // changes the UI mode.
  EXPECT_EQ(seen, (std::vector<Seen>{{{8, 1, 1, 0, 0, 0}, 1, 0, true},
                                     {{6, 1, 1, 0, 0, 0}, 1, 1, false},
                                     {{10, 1, 1, 0, 0, 0}, 1, 1, false},
                                     {{2, 1, 1, 0, 0, 0}, uimode::kListBusy, 0, true},
                                     {{0, 1, 1, 0, 0, 0}, 1, 0, true}}));
  // The frame's page tools and the UI mode come back after each job.
  EXPECT_EQ(m.uiMode, 1);
  EXPECT_EQ(m.toolbarState, 0);
  EXPECT_TRUE(m.editButtons);
}

TEST_F(PageOpsTest, EditedViewsAreSavedOrReportedAsNotSaved) {
  FakeMainWindow& m = FiveBook();
  m.list.SelectPageAt(0);
  QImage edited(120, 80, QImage::Format_RGB32);
  edited.fill(Qt::red);
  // 120 by 80 differs from the fixture's 300 by 200 source and 150 by 200 halves, so the size
  // alone shows that the file was replaced.
  ASSERT_TRUE(m.list.SaveEditedSourceImage(edited));
  EXPECT_EQ(SizeOf(BookAPath("Source/a.jpg")), cv::Size(120, 80));
  ASSERT_TRUE(m.list.SaveEditedSplitImage(edited, false));
  EXPECT_EQ(SizeOf(BookAPath("Processed/a_right.jpg")), cv::Size(120, 80));
  // The thumbnail is made anew from the edited half: the fixture's was 30 wide, and the 120 wide
  // picture is enlarged to 200.
  EXPECT_EQ(SizeOf(BookAPath("Processed/KelvoThumbnail/a_right.jpg")).width, 200);

  // Processed is no folder any more: the save fails and says so; nothing else changes.
  std::filesystem::remove_all(BookAPath("Processed"));
  // A plain file under the folder's name keeps the folder from being created again, so the write
  // has to fail.
  testsupport::WriteFile(BookAPath("Processed"), "x");
  EXPECT_FALSE(m.list.SaveEditedSplitImage(edited, true));
  // Both the list selection and the isCurrent marks are cleared, leaving no current page for the
  // source image to be saved to.
  m.list.List().SelectItem(-1);
  for (PageRecord* p : bookA_->pages) p->isCurrent = false;
  EXPECT_FALSE(m.list.SaveEditedSourceImage(edited));
}

TEST_F(PageOpsTest, OpeningMissingFilesIsTold) {
  FakeMainWindow& m = FiveBook();
  m.list.SelectPageAt(1);
  for (const char* side : {"_left", "_right"}) std::filesystem::remove(BookAPath(std::string("Processed/b") + side + ".jpg"));
  BoxAnswerer boxes({true, true});
  m.list.OnOpenPageFiles();
  // b is a two-half page, so each missing half gets its own message, the left one first.
  ASSERT_EQ(boxes.seen().size(), 2u);
  EXPECT_NE(boxes.seen()[0].message.find(U(BookAPath("Processed/b_left.jpg"))), std::u16string::npos);
  EXPECT_NE(boxes.seen()[1].message.find(U(BookAPath("Processed/b_right.jpg"))), std::u16string::npos);
}
