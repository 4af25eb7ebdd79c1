// The main window's frame as it follows the node chosen in the selection,
// whoever writes it: the preview's place, the side, page and scan buttons,
// the tool bar, the first page's frame, the colour mode and the correction
// button, each set once per choice and in the order the panels need.
#include "book/tests/BookFixture.h"

namespace {

using book::ChosenNode;

TEST_F(BookTest, TheFrameShowsEachKindOfChosenNodeOnce) {
  MakeFixtureBooks();
  FakeMainWindow& m = StartPanels();
  int heard = 0;
  const auto counting = m.selection.Observe([&](const book::PageSelection&, book::SelectionChange) { ++heard; });
  const std::vector<std::string> closed = {"side 0", "capture 0", "toolbar 1", "edit 0"};
  const std::vector<std::string> firstPage = {"first page framed", "colour 2", "correction 0", "edit 1",
                                              "toolbar 0"};
  auto opened = [&firstPage](const char* capture) {
    std::vector<std::string> calls = {"side 0", capture};
    calls.insert(calls.end(), firstPage.begin(), firstPage.end());
    return calls;
  };
  struct Case {
    const char* what;
    ChosenNode node;
    BookNode* book;
    bool previewMode;
    std::vector<std::string> calls;
    bool previewShown;
  } cases[] = {
      {"book with pages", ChosenNode::kBook, bookA_, true, opened("capture 0"), true},
      // The tools and the camera panels stay as they are.
      {"root", ChosenNode::kRoot, nullptr, true, {"edit 0", "toolbar 1"}, false},
      {"empty book", ChosenNode::kBook, bookB_, true, {"side 0", "capture 0", "edit 0", "scan 1", "toolbar 1"}, true},
      // The preview stays as it is.
      {"nothing", ChosenNode::kNone, nullptr, true, {"edit 0", "toolbar 1", "scan 1"}, true},
      {"unsafe book", ChosenNode::kUnsafeBook, bookA_, true, closed, false},
      {"book in camera mode", ChosenNode::kBook, bookA_, false, opened("capture 1"), false},
      {"category", ChosenNode::kCategory, nullptr, true, closed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.previewMode = c.previewMode;
    m.frameCalls.clear();
    heard = 0;
    PageRecord* first = c.book && c.book->pages.GetSize() > 0 ? c.book->pages.GetAt(0) : nullptr;
    m.selection.ChooseNode(c.node, c.book, data_.GetNodeFolderPath(c.book, data_.GetOutputDir()), first);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(m.frameCalls, c.calls);
    EXPECT_EQ(!m.preview.isHidden(), c.previewShown);
    // Only an opened book is bound, with its first page current and shown.
    BookNode* bound = c.node == ChosenNode::kBook ? c.book : nullptr;
    EXPECT_EQ(m.list.GetBookNode(), bound);
    EXPECT_EQ(m.selection.Page(), bound ? first : nullptr);
    if (bound && first) {
      EXPECT_EQ(m.list.GetCurrentPage(), first);
      EXPECT_EQ(m.preview.ViewImage(1), U(BooksPath("Books/Cat/Book A/Processed/p1_left.jpg")));
    }
  }
  // The frame leaves the old book before the page list binds the new one,
  // and shows the new one after.
  m.selection.ChooseNode(ChosenNode::kBook, bookB_, U(BooksPath("Books/Cat/Book B")), nullptr);
  m.listBookAtCall.clear();
  m.selection.ChooseNode(ChosenNode::kBook, bookA_, U(BooksPath("Books/Cat/Book A")), bookA_->pages.GetAt(0));
  EXPECT_EQ(m.listBookAtCall, (std::vector<const BookNode*>{bookB_, bookB_, bookA_, bookA_, bookA_, bookA_, bookA_}));

  // The page list's own binding and a page chosen elsewhere leave the frame alone.
  m.frameCalls.clear();
  heard = 0;
  m.list.SetBookNode(bookA_);
  m.selection.SelectPage(bookA_->pages.GetAt(1));
  m.list.SetBookNode(nullptr);
  EXPECT_EQ(heard, 3);
  EXPECT_TRUE(m.frameCalls.empty());
}

}  // namespace
