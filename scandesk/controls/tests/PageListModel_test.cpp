#include "config/PagePaths.h"
#include "controls/core/PageListModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/PageListMessages.h"

namespace controls {
namespace {

// A book of n pages with ids 0..n-1 and file names "page<i>.jpg".
struct Book {
  explicit Book(int n) {
    for (int i = 0; i < n; ++i) {
      auto* p = new PageRecord;
      p->id = i;
      p->baseName = u"page" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
      p->filePath = u"/books/b/Source/" + p->baseName + u".jpg";
      pages.Add(p);
    }
  }
  ~Book() {
    for (PageRecord* p : pages) delete p;
  }
  PageArray pages;
};

// The page list panel's list: client 290 x 400, margins 1, bar 13, rows 170,
// check boxes 22 x 22 and a 20 x 20 delete button.
PageListModel MakeList(Book& book, int rowHeight = 170) {
  PageListModel m;
  m.SetClientRect({0, 0, 290, 402});
  m.SetItemHeight(rowHeight);
  m.SetMargins(1, 1);
  m.SetScrollBarWidth(13);
  m.SetBarShownFlag(true);
  m.SetCheckImageSize({22, 22});
  m.SetDeleteImageSize({20, 20});
  m.ShowCheckBoxes(true);
  m.CreateBar();
  PageListModel::Effects fx;
  m.SetItems(&book.pages, u"/books/b", fx);
  return m;
}

std::vector<UINT> Messages(const PageListModel::Effects& fx) {
  std::vector<UINT> v;
  for (const auto& p : fx.posts) v.push_back(p.message);
  return v;
}

TEST(PageListLayout, RowLayoutAndCaptionAndPaths) {
  const RowLayout l = LayoutListItem({1, 1, 276, 171}, true, {22, 22}, true, {20, 20});
  EXPECT_EQ(l.check.left, 2);
  EXPECT_EQ(l.check.top, 1 + (170 - 22) / 2);
  EXPECT_EQ(l.content.left, 28);
  EXPECT_EQ(l.content.top, 21);
  EXPECT_EQ(l.content.right, 276 - 28 - 8);
  EXPECT_EQ(l.del.left, l.content.right + 3);
  EXPECT_EQ(l.del.right - l.del.left, 20);
  EXPECT_TRUE(IsRectEmpty(LayoutListItem({0, 0, 100, 50}, false, {22, 22}, false, {20, 20}).check));

  const std::u16string types[4] = {u"Book", u"Doc", u"ID", u"Card"};
  EXPECT_EQ(PageCaption(u"Image", 0, 0, types), u"Image0001_Book");
  EXPECT_EQ(PageCaption(u"Image", 9999, 3, types), u"Image10000_Card");
  EXPECT_EQ(PageCaption(u"Image", 4, 7, types), u"Image0005_");

  PageRecord p;
  p.baseName = u"20240101_1";
  p.filePath = u"/books/v1.0/Source/20240101_1.jpg";
  EXPECT_EQ(pagepaths::PageThumbnailPath(u"/books/b", &p, false, true),
            u"/books/b/Processed/KelvoThumbnail/20240101_1_left.jpg");
  EXPECT_EQ(pagepaths::PageThumbnailPath(u"/books/b/", &p, true, true), u"/books/b/Source/KelvoThumbnail/20240101_1.jpg");
  EXPECT_EQ(pagepaths::PageImagePath(u"/books/b", &p, false, false), u"/books/b/Processed/20240101_1_right.jpg");
  EXPECT_EQ(pagepaths::PageSplitSourcePath(u"/books/b", &p, true), u"/books/b/Source/20240101_1_left.jpg");
  // No folder: no path (never one at the file-system root); no page: none.
  EXPECT_EQ(pagepaths::PageThumbnailPath(u"", &p, false, true), u"");
  EXPECT_EQ(pagepaths::PageImagePath(u"", &p, true, true), u"");
  EXPECT_EQ(pagepaths::PageImagePath(u"/books/b", nullptr, true, true), u"");
  // A file name without "." is its own extension; a dotted folder is not.
  p.filePath = u"/books/v1.0/Source/plain";
  EXPECT_EQ(pagepaths::PageImagePath(u"/b", &p, true, false), u"/b/Source/20240101_1plain");
}

TEST(PageListModel, ClickPostsInOrderAndSelects) {
  Book book(5);
  PageListModel m = MakeList(book);
  const RECT row0 = m.RowRect(0);
  const RowLayout l = m.Layout(row0);
  PageListModel::Effects fx;
  // A click in the check box toggles, then selects.
  PageRecord* hit = m.HitTest({l.check.left + 2, l.check.top + 2}, true, fx);
  ASSERT_EQ(hit, book.pages[0]);
  EXPECT_EQ(Messages(fx), (std::vector<UINT>{WM_PAGELIST_TOGGLE_CHECK, WM_PAGELIST_SELECT_PAGE}));
  EXPECT_EQ(fx.posts[0].pageId, 0);
  EXPECT_TRUE(book.pages[0]->isCurrent);
  EXPECT_TRUE(fx.repaintNow);
  // The delete button posts a delete.
  fx = {};
  m.HitTest({l.del.left + 5, l.del.top + 5}, true, fx);
  EXPECT_EQ(Messages(fx), std::vector<UINT>{WM_PAGELIST_DELETE_PAGE});
  EXPECT_FALSE(fx.repaintNow);  // already current
  // Without dispatch (right button) nothing is posted by the hit test.
  fx = {};
  EXPECT_EQ(m.HitTest({100, 250}, false, fx), book.pages[1]);
  EXPECT_TRUE(fx.posts.empty());
  EXPECT_FALSE(book.pages[0]->isCurrent);
  EXPECT_TRUE(book.pages[1]->isCurrent);
}

TEST(PageListModel, HiddenItemButtonsNeverDelete) {
  Book book(3);
  PageListModel m = MakeList(book, 120);
  m.ShowItemButtons(false);
  const RowLayout l = m.Layout(m.RowRect(0));
  PageListModel::Effects fx;
  m.HitTest({l.del.left + 5, l.del.top + 5}, true, fx);
  EXPECT_EQ(Messages(fx), std::vector<UINT>{WM_PAGELIST_SELECT_PAGE});
  EXPECT_FALSE(book.pages[0]->deletePressed);
}

TEST(PageListModel, MarginsAndEmptyAreasSelectNothing) {
  Book book(2);
  PageListModel m = MakeList(book, 120);
  PageListModel::Effects fx;
  EXPECT_EQ(m.HitTest({0, 0}, true, fx), nullptr);      // margin
  EXPECT_EQ(m.HitTest({50, 300}, true, fx), nullptr);   // below the last row
  EXPECT_TRUE(fx.posts.empty());
  Book empty(0);
  PageListModel e = MakeList(empty);
  EXPECT_EQ(e.HitTest({50, 50}, true, fx), nullptr);
  e.MouseMove({50, 50}, fx);
  EXPECT_FALSE(fx.takeFocus);
  EXPECT_FALSE(e.TrackingArmed());
}

TEST(PageListModel, NotificationsResolveOnlyWhileTheBindingAndPageLast) {
  Book book(3), other(3);
  PageListModel m = MakeList(book);
  const uint32_t token = m.BindingToken();
  EXPECT_EQ(m.FindNotified(2, token), book.pages[2]);
  // Rebinding the same array and folder keeps the token.
  PageListModel::Effects fx;
  m.SetItems(&book.pages, u"/books/b", fx);
  EXPECT_EQ(m.BindingToken(), token);
  // A removed page (double click on delete: the second message) is gone,
  // and so is every older notification: ids are reused.
  m.RemoveItem(2);
  EXPECT_EQ(book.pages.GetSize(), 2);
  EXPECT_EQ(m.FindNotified(2, token), nullptr);
  EXPECT_EQ(m.FindNotified(1, token), nullptr);
  EXPECT_EQ(m.FindNotified(1, m.BindingToken()), book.pages[1]);
  // Another book bound: the old token no longer resolves there.
  const uint32_t before = m.BindingToken();
  m.SetItems(&other.pages, u"/books/c", fx);
  EXPECT_EQ(m.FindNotified(1, before), nullptr);
  EXPECT_EQ(m.FindNotified(1, m.BindingToken()), other.pages[1]);
  // A null binding keeps the folder.
  m.SetItems(nullptr, u"/elsewhere", fx);
  EXPECT_EQ(m.Folder(), u"/books/c");
  EXPECT_EQ(m.FindNotified(1, m.BindingToken()), nullptr);
}

TEST(PageListModel, SelectionQueries) {
  Book book(3);
  PageListModel m = MakeList(book);
  PageListModel::Effects fx;
  EXPECT_EQ(m.SelectPrevItem(fx), nullptr);  // nothing current
  EXPECT_FALSE(m.IsAtFirstItem());
  m.SelectItem(0);
  EXPECT_EQ(m.SelectPrevItem(fx), book.pages[0]);
  EXPECT_TRUE(m.IsAtFirstItem());
  EXPECT_TRUE(fx.invalidate);
  EXPECT_EQ(m.SelectNextItem(fx), book.pages[1]);
  EXPECT_EQ(m.SelectLastItem(), book.pages[2]);
  EXPECT_EQ(m.SelectNextItem(fx), book.pages[2]);
  EXPECT_TRUE(m.IsAtLastItem());
  int current = 0;
  for (PageRecord* p : book.pages) current += p->isCurrent;
  EXPECT_EQ(current, 1);
  EXPECT_EQ(m.SelectItem(3), nullptr);

  book.pages[1]->isChecked = true;
  book.pages[1]->ItemType = 3;
  EXPECT_TRUE(m.HasCheckedItem());
  EXPECT_TRUE(m.HasUncheckedItem());
  EXPECT_TRUE(m.AllItemsOfType(3, true));
  EXPECT_FALSE(m.AllItemsOfType(3, false));
  EXPECT_EQ(m.CountItemsOfType(0, false), 2);
  m.CheckAllItems(true, fx);
  EXPECT_FALSE(m.HasUncheckedItem());
  PageRecord stranger;
  stranger.id = 42;
  EXPECT_EQ(m.FindItemIndex(&stranger), -1);
}

TEST(PageListModel, ScrollingClampsAndWheelSteps) {
  Book book(5);  // 850 px of rows in 400
  PageListModel m = MakeList(book);
  EXPECT_TRUE(m.BarShown());
  EXPECT_EQ(m.Limit(), 450);
  PageListModel::Effects fx;
  m.SetScrollPos(1000, fx);
  EXPECT_EQ(m.GetScrollPos(), 450);
  EXPECT_EQ(m.Remainder(), 450 % 170);
  EXPECT_EQ(m.BarPos(), 450);
  m.Wheel(-120, fx);  // at the limit: nothing
  EXPECT_EQ(m.GetScrollPos(), 450);
  m.Wheel(120, fx);
  m.Wheel(1, fx);
  EXPECT_EQ(m.GetScrollPos(), 250);
  m.SetScrollPos(0, fx);
  m.Wheel(120, fx);
  EXPECT_EQ(m.GetScrollPos(), 0);
  m.Wheel(-1, fx);
  EXPECT_EQ(m.GetScrollPos(), 100);
  // A missing record scrolls to the top; the last one to the end.
  PageRecord stranger;
  stranger.id = 99;
  m.EnsureItemVisible(&stranger, fx);
  EXPECT_EQ(m.GetScrollPos(), 0);
  m.EnsureItemVisible(book.pages[4], fx);
  EXPECT_EQ(m.GetScrollPos(), 450);
  // Removing rows until they fit hides the bar and scrolls to the top.
  m.RemoveItem(4);
  m.RemoveItem(3);
  m.RemoveItem(2);
  m.UpdateScrollBars(fx);
  EXPECT_FALSE(m.BarShown());
  EXPECT_EQ(m.GetScrollPos(), 0);
  m.Wheel(-1, fx);  // the wheel does nothing without the bar
  EXPECT_EQ(m.GetScrollPos(), 0);
}

TEST(PageListModel, AutoScrollUpCommitsOnTheThirdTick) {
  Book book(5);
  PageListModel m = MakeList(book);
  PageListModel::Effects fx;
  m.SetScrollPos(120, fx);  // remainder 120: row 0 is cut at the top
  fx = {};
  m.HitTest({100, 20}, true, fx);
  EXPECT_TRUE(fx.startTimer);
  EXPECT_TRUE(m.UpArmed());
  EXPECT_EQ(m.UpAmount(), 120);
  std::vector<int> offsets;
  for (int tick = 0; tick < 3; ++tick) {
    fx = {};
    m.AutoScrollTick(fx);
    offsets.push_back(m.Remainder());
    if (tick < 2) {
      EXPECT_FALSE(fx.stopTimer);
    }
  }
  EXPECT_EQ(offsets, (std::vector<int>{70, 20, 0}));
  EXPECT_TRUE(fx.stopTimer);
  EXPECT_EQ(m.GetScrollPos(), 0);
  EXPECT_EQ(m.RowRect(0).top, m.ItemsRect().top);
}

TEST(PageListModel, AutoScrollDownBringsTheRowIntoView) {
  Book book(5);
  PageListModel m = MakeList(book);
  PageListModel::Effects fx;
  // Row 2 spans 340..510 in a 400-high view: 110 below the bottom.
  m.HitTest({100, 380}, true, fx);
  EXPECT_TRUE(m.DownArmed());
  EXPECT_EQ(m.DownAmount(), 2 * 170 + 170 + 1 - 401);
  int ticks = 0;
  do {
    fx = {};
    m.AutoScrollTick(fx);
    ++ticks;
  } while (!fx.stopTimer && ticks < 10);
  EXPECT_EQ(ticks, 3);  // target (400/170 + 1) * 170 - 400 = 110
  EXPECT_EQ(m.GetScrollPos(), 110);
  EXPECT_EQ(m.Remainder(), 110);
  EXPECT_EQ(m.RowRect(2).bottom, m.ItemsRect().bottom);
}

TEST(PageListModel, RowCutAtBothEdgesScrollsToItsTopAndStops) {
  Book book(3);
  PageListModel m = MakeList(book, 600);
  PageListModel::Effects fx;
  m.SetScrollPos(100, fx);
  m.HitTest({100, 50}, true, fx);
  EXPECT_TRUE(m.UpArmed());
  EXPECT_TRUE(m.DownArmed());
  fx = {};
  m.AutoScrollTick(fx);
  EXPECT_EQ(m.Remainder(), 50);  // only the upward step runs
  fx = {};
  m.AutoScrollTick(fx);
  EXPECT_TRUE(fx.stopTimer);
  EXPECT_EQ(m.GetScrollPos(), 0);
}

TEST(PageListModel, HoverFollowsRowsAndLeaveClearsIt) {
  Book book(2);
  PageListModel m = MakeList(book, 120);
  PageListModel::Effects fx;
  m.MouseMove({100, 50}, fx);
  EXPECT_EQ(m.HoveredId(), 0);
  EXPECT_TRUE(fx.invalidate);
  EXPECT_TRUE(fx.takeFocus);
  const RowLayout l = m.Layout(m.RowRect(1));
  fx = {};
  m.MouseMove({l.del.left + 10, l.del.top + 10}, fx);
  EXPECT_EQ(m.HoveredId(), 1);
  EXPECT_TRUE(book.pages[1]->deleteHover);
  EXPECT_EQ(fx.invalidateRects.size(), 1u);
  // Below the last row the last hovered row stays hovered.
  m.MouseMove({100, 380}, fx);
  EXPECT_EQ(m.HoveredId(), 1);
  m.MouseLeave(fx);
  EXPECT_EQ(m.HoveredId(), -1);
  EXPECT_EQ(m.HoveredRow(), -1);
  EXPECT_FALSE(book.pages[1]->deleteHover);
}

}  // namespace
}  // namespace controls
