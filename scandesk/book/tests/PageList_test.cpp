// The page list: page paths, the button set per state, the current page
// after a book is selected, reloads on a click, stale notifications and
// navigation at the ends.
#include <QApplication>

#include "book/tests/BookFixture.h"
#include "controls/PageListMessages.h"

namespace {

std::vector<int> VisibleButtons(CDlg_FileList& list) {
  std::vector<int> ids;
  for (int id = 1005; id <= 1020; ++id)
    if (controls::FButton* b = list.Button(id); b && !b->isHidden()) ids.push_back(id);
  if (!list.OrderAdjustCheck().isHidden()) ids.push_back(1021);
  return ids;
}

TEST_F(BookTest, PagePathsFollowTheBookFolderLayout) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  CDlg_FileList& list = m.list;
  EXPECT_EQ(list.GetPagePath(nullptr, true, false), u"");
  list.SetBookNode(bookA_);
  const PageRecord* p = bookA_->pages.GetAt(1);
  const std::u16string book = U(BooksPath("Books/Cat/Book A/"));
  EXPECT_EQ(list.GetPagePath(p, true, true), book + u"Source/p2.jpg");
  EXPECT_EQ(list.GetPagePath(p, false, true), book + u"Processed/p2_left.jpg");
  EXPECT_EQ(list.GetPagePath(p, false, false), book + u"Processed/p2_right.jpg");
  EXPECT_EQ(list.GetThumbnailPath(p, true, false), book + u"Source/KelvoThumbnail/p2.jpg");
  EXPECT_EQ(list.GetThumbnailPath(p, false, true), book + u"Processed/KelvoThumbnail/p2_left.jpg");
  EXPECT_EQ(list.List().GetSplitSourcePath(p, false), book + u"Source/p2_right.jpg");
  list.SetBookNode(nullptr);
  EXPECT_EQ(list.GetPageCount(), 0);
}

TEST_F(BookTest, SelectingABookShowsItsFirstPageAndTheButtonSetOfEachState) {
  MakeFixtureBooks();
  struct Case {
    const char* orderAdjust;
    bool pages;
    std::vector<int> visible;
  } cases[] = {
      // 1005 import, 1006 delete checked, 1007 check all, 1009-1011 export,
      // 1014/1015 views, 1017-1020 move, 1021 order-adjust box.
      {"0", true, {1005, 1006, 1007, 1009, 1010, 1011, 1014, 1015, 1021}},
      {"0", false, {1005, 1014, 1015}},
      {"1", true, {1005, 1014, 1015, 1017, 1018, 1019, 1020, 1021}},
      // The view group brings the move buttons in page-order mode even
      // without pages.
      {"1", false, {1005, 1014, 1015, 1017, 1018, 1019, 1020}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.orderAdjust) + (c.pages ? " with pages" : " empty"));
    data_.Settings().OrderAdjust = U(c.orderAdjust);
    FakeMainWindow& m = StartPanels();
    EXPECT_EQ(m.list.OrderAdjustCheck().IsChecked(), c.orderAdjust[0] == '1');
    Select(c.pages ? bookA_ : bookB_);
    EXPECT_EQ(VisibleButtons(m.list), c.visible);
    EXPECT_EQ(m.editButtons, c.pages);
    EXPECT_EQ(m.toolbarState, c.pages ? 0 : 1);
    if (c.pages) {
      EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(0));
      EXPECT_EQ(m.preview.ViewImage(1), U(BooksPath("Books/Cat/Book A/Processed/p1_left.jpg")));
      EXPECT_EQ(m.preview.ViewImage(0), U(BooksPath("Books/Cat/Book A/Source/p1.jpg")));
      EXPECT_EQ(m.colorMode, 2);
    } else {
      EXPECT_EQ(m.preview.ViewImage(1), u"");
      EXPECT_TRUE(m.scanButtons);
    }
    // A category unbinds the list and hides its groups.
    Select(bookA_->parent);
    EXPECT_EQ(m.list.GetBookNode(), nullptr);
    EXPECT_EQ(VisibleButtons(m.list), std::vector<int>{});
    main_.reset();
  }
}

TEST_F(BookTest, FirstPageIsCurrentAfterEverySelectionAndTheScrollPositionIsTheBooks) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  m.list.SelectPageAt(1);
  EXPECT_EQ(m.list.GetTrackedPage(), bookA_->pages.GetAt(1));
  Select(bookB_);
  EXPECT_EQ(m.list.GetTrackedPage(), nullptr);  // cleared with the book change
  bookA_->listScrollPos = 40;
  Select(bookA_);
  EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(0));
  EXPECT_FALSE(bookA_->pages.GetAt(1)->isCurrent);
  // The list clamps the position to its range; scrolling stores it in the node.
  m.list.SendMessage(WM_PAGELIST_SCROLLPOS, 7);
  EXPECT_EQ(bookA_->listScrollPos, 7);
}

TEST_F(BookTest, TheListFollowsTheBookAndPageOthersChooseInTheSelection) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  EXPECT_EQ(m.selection.Book(), bookA_);
  EXPECT_EQ(m.selection.Page(), bookA_->pages.GetAt(0));
  PageRecord* first = bookA_->pages.GetAt(0);
  PageRecord* second = bookA_->pages.GetAt(1);
  // The list's own writes leave its current page where it is.
  m.list.ShowPage(second);
  EXPECT_EQ(m.list.GetCurrentPage(), first);
  EXPECT_EQ(m.list.GetTrackedPage(), first);
  EXPECT_EQ(m.preview.ViewImage(1), U(BooksPath("Books/Cat/Book A/Processed/p2_left.jpg")));
  // A page chosen by another panel becomes the list's current and last shown one.
  m.selection.SelectPage(second);
  EXPECT_EQ(m.list.GetCurrentPage(), second);
  EXPECT_FALSE(first->isCurrent);
  EXPECT_EQ(m.list.GetTrackedPage(), second);
  EXPECT_EQ(CDlg_FileList::LastShownPageId(), second->id);
  // A book chosen there binds the list, the current page cleared.
  m.selection.SelectBook(bookB_, U(BooksPath("Books/Cat/Book B")));
  EXPECT_EQ(m.list.GetBookNode(), bookB_);
  EXPECT_EQ(m.list.GetTrackedPage(), nullptr);
  m.selection.SelectBook(nullptr, u"");
  EXPECT_EQ(m.list.GetBookNode(), nullptr);
}

TEST_F(BookTest, SameIdClickedAgainReloadsOnlyAfterAReset) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  PageRecord* second = bookA_->pages.GetAt(1);
  m.list.OnSelectPage(second);
  const std::u16string left = U(BooksPath("Books/Cat/Book A/Processed/p2_left.jpg"));
  EXPECT_EQ(m.preview.ViewImage(1), left);
  EXPECT_EQ(m.correction, 2);
  m.preview.SetLeftImage(u"");
  m.list.OnSelectPage(second);
  EXPECT_EQ(m.preview.ViewImage(1), u"");
  CDlg_FileList::ResetCurrentPageId();
  m.list.OnSelectPage(second);
  EXPECT_EQ(m.preview.ViewImage(1), left);
  // The first page shown by the book's selection needs no reload either.
  Select(bookB_);
  Select(bookA_);
  m.preview.SetLeftImage(u"");
  m.list.OnSelectPage(bookA_->pages.GetAt(0));
  EXPECT_EQ(m.preview.ViewImage(1), u"");
  // Outside the preview mode a click only makes the page current.
  m.previewMode = false;
  m.list.OnSelectPage(second);
  EXPECT_EQ(m.list.GetTrackedPage(), second);
  EXPECT_EQ(m.preview.ViewImage(1), u"");
}

TEST_F(BookTest, NotificationsAboutARemovedPageOrAnotherBookDoNothing) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  Select(bookA_);
  const LPARAM token = static_cast<LPARAM>(m.list.List().Model().BindingToken());
  PageRecord* second = bookA_->pages.GetAt(1);
  m.preview.SetLeftImage(u"");
  // Posted for book A's second page, then book B is bound.
  ui::PostMessage(m.list.GetSafeHwnd(), WM_PAGELIST_SELECT_PAGE, static_cast<WPARAM>(second->id), token);
  ui::PostMessage(m.list.GetSafeHwnd(), WM_PAGELIST_TOGGLE_CHECK, static_cast<WPARAM>(second->id), token);
  Select(bookB_);
  QApplication::processEvents();
  EXPECT_EQ(m.list.GetTrackedPage(), nullptr);
  EXPECT_FALSE(second->isChecked);
  EXPECT_EQ(m.preview.ViewImage(1), u"");
  // Posted for a page removed before it arrives.
  Select(bookA_);
  const LPARAM now = static_cast<LPARAM>(m.list.List().Model().BindingToken());
  ui::PostMessage(m.list.GetSafeHwnd(), WM_PAGELIST_SELECT_PAGE, static_cast<WPARAM>(second->id), now);
  const int removedId = second->id;
  m.list.List().RemoveItem(removedId);
  // A page with the removed id comes in before the message arrives.
  const std::string file = BooksPath("Books/Cat/Book A/Source/p3.jpg");
  testsupport::WriteFile(file, "jpeg");
  PageRecord* third = data_.AddPageRecord(U(file), bookA_, 1, u"Book A", true, false, false, 0, 1, 0, 1);
  ASSERT_EQ(third->id, removedId);
  QApplication::processEvents();
  EXPECT_EQ(m.list.GetTrackedPage(), bookA_->pages.GetAt(0));
  // A live one is handled.
  PageRecord* first = bookA_->pages.GetAt(0);
  third->isChecked = true;
  const LPARAM live = static_cast<LPARAM>(m.list.List().Model().BindingToken());
  ui::PostMessage(m.list.GetSafeHwnd(), WM_PAGELIST_TOGGLE_CHECK, static_cast<WPARAM>(first->id), live);
  QApplication::processEvents();
  EXPECT_TRUE(first->isChecked);
  EXPECT_FALSE(m.list.IsCheckAllMode());  // every page is checked
}

TEST_F(BookTest, NavigationStopsAtTheEndsWithAMessage) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  data_.UiTexts().Set(UiTextId::MessageBox_FirstImageYet, u"first");
  data_.UiTexts().Set(UiTextId::MessageBox_LastImageYet, u"last");
  Select(bookA_);
  {
    BoxAnswerer answer({true});
    m.list.ShowPreviousPage();
    ASSERT_EQ(answer.seen().size(), 1u);
    EXPECT_EQ(answer.seen()[0].message, u"first");
  }
  EXPECT_EQ(m.list.GetCurrentPage(), bookA_->pages.GetAt(0));
  {
    BoxAnswerer answer({true, true});
    m.list.ShowNextPage();
    EXPECT_TRUE(answer.seen().empty());
    m.list.ShowNextPage();
    EXPECT_EQ(answer.seen().size(), 1u);  // past the last page
    EXPECT_EQ(m.preview.ViewImage(2), U(BooksPath("Books/Cat/Book A/Processed/p2_right.jpg")));
  }
  // Unbound: nothing happens, no message.
  m.list.SetBookNode(nullptr);
  BoxAnswerer none({});
  m.list.ShowNextPage();
  EXPECT_TRUE(none.seen().empty());
}

TEST_F(BookTest, ViewSwitchAndCheckAllLook) {
  FakeMainWindow& m = StartPanels();
  EXPECT_TRUE(m.list.IsThumbnailView());
  EXPECT_EQ(m.list.List().GetItemHeight(), 170);
  m.list.OnListView();
  EXPECT_FALSE(m.list.IsThumbnailView());
  EXPECT_EQ(m.list.List().GetItemHeight(), 50);
  m.list.OnThumbnailView();
  EXPECT_EQ(m.list.List().GetItemHeight(), 170);
  m.list.SetCheckAllState(false);
  EXPECT_FALSE(m.list.IsCheckAllMode());
  EXPECT_GT(m.toolTips, 0);
}

TEST(PageFileTest, DeleteFileIfExistsTakesLongCjkPaths) {
  testsupport::TempDir dir;
  std::string folder = dir.path();
  for (int i = 0; i < 4; ++i) folder += "/" + std::string(30, 'x') + "书籍目录书籍目录书籍目录书籍目录";
  const std::string file = folder + "/页面.jpg";
  ASSERT_GT(file.size(), 260u);
  testsupport::WriteFile(file, "jpeg");
  ASSERT_TRUE(win::FileExists(file));
  EXPECT_TRUE(CDlg_FileList::DeleteFileIfExists(U(file)));
  EXPECT_FALSE(win::FileExists(file));
  EXPECT_TRUE(CDlg_FileList::DeleteFileIfExists(U(file)));  // already gone
  EXPECT_FALSE(CDlg_FileList::DeleteFileIfExists(U(folder)));  // a folder stays
  EXPECT_TRUE(win::DirectoryExists(folder));
}

}  // namespace
