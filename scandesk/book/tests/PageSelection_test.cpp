// The shared selection without any widget: each change reaches every
// observer once with the paths of the page (or capture) it makes current,
// the page is held by id, and a subscription ends with its handle.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "book/PageSelection.h"
#include "config/BookModel.h"

namespace {

using book::PageFilePaths;
using book::PageSelection;
using book::SelectionChange;

// Just a prefix for building strings; nothing in these tests needs the folder to exist on disk.
const std::u16string kFolder = u"/books/Cat/Book A";

// The book stores the pointer itself, so a test that takes a page out of the array also deletes
// it.
PageRecord* AddPage(BookNode& book, int id, const std::u16string& base) {
  auto* p = new PageRecord;
  p->id = id;
  p->baseName = base;
  p->filePath = kFolder + u"/Source/" + base + u".jpg";
  book.pages.Add(p);
  return p;
}

// Builds the expected paths by hand, independently of the model. The values must stay in the order
// of the PageFilePaths members, since the braces fill them by position.
PageFilePaths FilesOf(const std::u16string& base) {
  const std::u16string b = kFolder + u"/";
  return {b + u"Source/" + base + u".jpg",
          b + u"Processed/" + base + u"_left.jpg",
          b + u"Processed/" + base + u"_right.jpg",
          b + u"Source/" + base + u"_left.jpg",
          b + u"Source/" + base + u"_right.jpg",
          b + u"Source/KelvoThumbnail/" + base + u".jpg",
          b + u"Processed/KelvoThumbnail/" + base + u"_left.jpg",
          b + u"Processed/KelvoThumbnail/" + base + u"_right.jpg"};
}

// What one observer was told: the change and the selection at that moment.
struct Told {
  SelectionChange change;
  book::ChosenNode chosen;
  int pageId;
  PageFilePaths files;
};

// Two observers record into separate lists, so a test can see that both are told, or that one has
// left while the other still listens.
class Selection : public ::testing::Test {
 protected:
  Selection() {
    p1_ = AddPage(bookA_, 1, u"p1");
    p2_ = AddPage(bookA_, 2, u"p2");
    // Deliberately has the same id as p1_ but sits in the other book. Selecting it while Book A is
    // bound must give no page, which a comparison of ids alone would get wrong.
    other_ = AddPage(bookB_, 1, u"q1");
    for (auto* seen : {&first_, &second_})
      subs_.push_back(selection_.Observe([seen](const PageSelection& s, SelectionChange c) {
        // The values are read during the call, so they show that the selection is already up to
        // date when its observers are told.
        seen->push_back({c, s.Chosen(), s.PageId(), s.Files()});
      }));
  }

  BookNode bookA_, bookB_;
  PageRecord *p1_, *p2_, *other_;
  PageSelection selection_;
  std::vector<Told> first_, second_;
  // Declared last and so destroyed first: the subscriptions end before the lists their callbacks
  // write to and before the model.
  std::vector<PageSelection::Subscription> subs_;
};

// The cases share one selection and run in order, each from the state the last one left. Binding
// no book shows why this matters: after a category it keeps kCategory, but after a bound book it
// gives kNone.
TEST_F(Selection, EachChangeTellsEveryObserverOnceWithTheCurrentFiles) {
  using book::ChosenNode;
  struct Case {
    const char* what;
    std::function<void()> act;
    SelectionChange change;
    ChosenNode chosen;
    int pageId;
    PageFilePaths files;
  };
  // The dot inside the name checks that only the final extension is cut: the base is "scan.2024",
  // not "scan". A capture has files but no page, so its id is -1.
  const std::u16string capture = kFolder + u"/Source/scan.2024.jpg";
  PageFilePaths captured = FilesOf(u"scan.2024");
  const Case cases[] = {
      {"book", [this] { selection_.SelectBook(&bookA_, kFolder); }, SelectionChange::kBook, ChosenNode::kBook, -1, {}},
      {"page", [this] { selection_.SelectPage(p2_); }, SelectionChange::kPage, ChosenNode::kBook, 2, FilesOf(u"p2")},
      {"page of another book",
       [this] { selection_.SelectPage(other_); }, SelectionChange::kPage, ChosenNode::kBook, -1, {}},
      {"capture", [&] { selection_.Captured(capture); }, SelectionChange::kCaptured, ChosenNode::kBook, -1, captured},
      {"move", [this] { selection_.Moved(p1_); }, SelectionChange::kMoved, ChosenNode::kBook, 1, FilesOf(u"p1")},
      // A closed node binds no book, whatever book it is given.
      {"category chosen", [this] { selection_.ChooseNode(ChosenNode::kCategory, &bookA_, kFolder, p1_); },
       SelectionChange::kChosen, ChosenNode::kCategory, -1, {}},
      // No book bound again: the choice stays.
      {"no book again", [this] { selection_.SelectBook(nullptr, kFolder); }, SelectionChange::kBook,
       ChosenNode::kCategory, -1, {}},
      {"book chosen with its first page", [this] { selection_.ChooseNode(ChosenNode::kBook, &bookA_, kFolder, p1_); },
       SelectionChange::kChosen, ChosenNode::kBook, 1, FilesOf(u"p1")},
      {"delete with a next page",
       [this] {
         // The page leaves the book and is freed before the selection hears of it, so Deleted is
         // given the next page, not the removed one.
         RemoveArrayItem(0, &bookA_.pages);
         delete p1_;
         selection_.Deleted(p2_);
       },
       SelectionChange::kDeleted, ChosenNode::kBook, 2, FilesOf(u"p2")},
      {"delete of the last page",
       [this] {
         // Index 0 is now p2_, which moved down when p1_ was removed.
         RemoveArrayItem(0, &bookA_.pages);
         delete p2_;
         selection_.Deleted(nullptr);
       },
       SelectionChange::kDeleted, ChosenNode::kBook, -1, {}},
      {"no book", [this] { selection_.SelectBook(nullptr, kFolder); }, SelectionChange::kBook, ChosenNode::kNone, -1,
       {}},
  };
  size_t told = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    ++told;
    // The exact count catches a missing call as well as a double one, and ASSERT keeps back() from
    // being used on an empty list.
    ASSERT_EQ(first_.size(), told);
    ASSERT_EQ(second_.size(), told);
    for (const Told& t : {first_.back(), second_.back()}) {
      EXPECT_EQ(t.change, c.change);
      EXPECT_EQ(t.chosen, c.chosen);
      EXPECT_EQ(t.pageId, c.pageId);
      EXPECT_EQ(t.files, c.files);
    }
  }
  EXPECT_EQ(selection_.Book(), nullptr);
  // The last case passed kFolder along with a null book, yet no folder is kept without a book.
  EXPECT_TRUE(selection_.Folder().empty());
}

TEST_F(Selection, APageRemovedBehindItsBackIsNoLongerCurrent) {
  selection_.SelectBook(&bookA_, kFolder);
  selection_.SelectPage(p1_);
  EXPECT_EQ(selection_.Page(), p1_);
  // The id of a page of another book does not resolve in this one.
  RemoveArrayItem(0, &bookA_.pages);
  delete p1_;
  // The selection was not told of the removal. Page() looks the stored id up in the book, so it
  // gives null instead of the freed record.
  EXPECT_EQ(selection_.Page(), nullptr);
  // kPage alone is not enough: without a page that resolves there is nothing to draw.
  EXPECT_FALSE(book::ShowsPageAfresh(selection_, SelectionChange::kPage));
}

TEST_F(Selection, ToolPanelsRedrawOnlyWhenAPageIsShownAfresh) {
  selection_.SelectBook(&bookA_, kFolder);
  selection_.SelectPage(p2_);
  // p2_ stays current throughout, so the kind of change alone decides the result.
  for (auto [change, afresh] : {std::pair{SelectionChange::kChosen, true}, std::pair{SelectionChange::kPage, true},
                                std::pair{SelectionChange::kMoved, true},
                                std::pair{SelectionChange::kDeleted, true}, std::pair{SelectionChange::kBook, false},
                                std::pair{SelectionChange::kCaptured, false}})
    EXPECT_EQ(book::ShowsPageAfresh(selection_, change), afresh) << static_cast<int>(change);
}

TEST_F(Selection, AnEndedSubscriptionHearsNothingAndMayOutliveTheModel) {
  subs_[0].Reset();
  selection_.SelectBook(&bookA_, kFolder);
  EXPECT_TRUE(first_.empty());
  EXPECT_EQ(second_.size(), 1u);

  // An observer may leave while it is told; the others are still told.
  PageSelection::Subscription leaving;
  int calls = 0;
  // The handle is captured by reference because it gets its value only after Observe returns; by
  // the first call it is set and can end itself.
  leaving = selection_.Observe([&](const PageSelection&, SelectionChange) {
    ++calls;
    leaving.Reset();
  });
  selection_.SelectPage(p1_);
  selection_.SelectPage(p2_);
  EXPECT_EQ(calls, 1);
  // Three in all: the book selected above and the two pages, the first of them told while the
  // other observer was leaving.
  EXPECT_EQ(second_.size(), 3u);

  // Declared outside the block so that the handle is still there after the selection it came from
  // is destroyed.
  PageSelection::Subscription outliving;
  {
    PageSelection gone;
    outliving = gone.Observe([](const PageSelection&, SelectionChange) {});
  }
  outliving.Reset();  // the model is gone: nothing to leave
}

}  // namespace
