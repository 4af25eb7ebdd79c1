// The page list widget: notifications in order and resolvable by the
// parent, drawn rows, the bar it drives.
#include <gtest/gtest.h>

#include "TestDialog.h"
#include "controls/FListBox.h"
#include "controls/PageListMessages.h"
#include "testsupport/TempDir.h"

namespace controls {
namespace {

using namespace controls::testing;

constexpr QRgb kSelect = 0x2F9BEA, kHoverFrame = 0x646464, kDelete = 0xE04848, kCheck = 0x30A030;

// Six pages in a list inside a recording dialog. The fixture owns the records, while the list and
// the array only point to them, and the click helpers ask the list's model for positions, so they
// follow its row layout.
class ListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 6; ++i) {
      auto* p = new PageRecord;
      p->id = i;
      p->baseName = u"p" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      p->filePath = QString::fromStdString(dir / "Source/x.jpg").toStdU16String();
      pages.Add(p);
    }
    list = new FListBox(&dlg);
    list->setGeometry(10, 10, 290, 402);
    const auto png = [&](const char* n, QRgb c, int w, int h) { return SolidPng(dir / n, w, h, QColor(c)); };
    // All four delete images share one colour, so the pixel checks show whether the button is
    // drawn, not which state it is in.
    list->SetDeleteImages(png("dn.png", kDelete, 20, 20), png("dh.png", kDelete, 20, 20),
                          png("dd.png", kDelete, 20, 20), png("dx.png", kDelete, 20, 20));
    // Frames are drawn over the whole row after the check box: their
    // centres are transparent.
    list->SetItemFrameImages(Frame("fn.png", 0x535353), Frame("fh.png", kHoverFrame),
                             Frame("fs.png", kSelect), Frame("fn.png", 0x535353));
    list->SetCheckImages(png("cn.png", 0x202020, 22, 22), png("ch.png", 0x202020, 22, 22),
                         png("cc.png", kCheck, 22, 22), png("cd.png", kCheck, 22, 22));
    list->SetItemHeight(170);
    list->SetMargins(1, 1);
    list->SetVScrollBarImage(u"/nonexistent/Vscroll.bmp");
    list->SetScrollBarWidth(13);
    list->ShowCheckBoxes(true);
    list->CreateScrollBars();
    list->SetParentMemDC(&dlg.memDC);
    list->SetItems(&pages, QString::fromStdString(dir.path()).toStdU16String());
  }
  // The list goes first, because it still refers to the records and to the dialog's buffer. Only
  // records left in the array are deleted here; RemoveItem has already taken care of the others.
  void TearDown() override {
    delete list;
    for (PageRecord* p : pages) delete p;
  }
  std::u16string Frame(const char* name, QRgb border) {
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // Each step sets one pixel on each of the four sides, and the corners are simply set twice.
    for (int i = 0; i < 8; ++i)
      for (QPoint p : {QPoint(i, 0), QPoint(i, 7), QPoint(0, i), QPoint(7, i)}) img.setPixel(p, 0xFF000000 | border);
    img.save(QString::fromStdString(dir / name), "PNG");
    return QString::fromStdString(dir / name).toStdU16String();
  }
  // Client point of row i's check box, content and delete button.
  QPoint CheckOf(int i) {
    // The layout is worked out at the time of the call, so a point must be taken again after rows
    // are removed or scrolled.
    const RowLayout l = list->Model().Layout(list->Model().RowRect(i));
    return {static_cast<int>(l.check.left) + 3, static_cast<int>(l.check.top) + 3};
  }
  QPoint DeleteOf(int i) {
    const RowLayout l = list->Model().Layout(list->Model().RowRect(i));
    return {static_cast<int>(l.del.left) + 10, static_cast<int>(l.del.top) + 10};
  }

  testsupport::TempDir dir;
  TestDialog dlg{QSize(320, 430)};
  PageArray pages;
  FListBox* list = nullptr;
};

TEST_F(ListBoxTest, BeforeSelectIsSentFirstThenTheDispatchIsPosted) {
  // Starts as true so that the test also fails if the message never arrives.
  bool currentDuringBeforeSelect = true;
  dlg.onMessage = [&](const Seen& s) {
    if (s.message == WM_PAGELIST_BEFORE_SELECT) currentDuringBeforeSelect = list->GetCurrentItem() != nullptr;
  };
  Press(list, CheckOf(1));
  // The send is handled at once, the posts only when the loop runs.
  EXPECT_EQ(dlg.Messages(), std::vector<UINT>{WM_PAGELIST_BEFORE_SELECT});
  EXPECT_FALSE(currentDuringBeforeSelect);
  Pump();
  EXPECT_EQ(dlg.Messages(), (std::vector<UINT>{WM_PAGELIST_BEFORE_SELECT, WM_PAGELIST_TOGGLE_CHECK,
                                               WM_PAGELIST_SELECT_PAGE}));
  // A notification carries values and not a record, and the list turns them back into the page.
  EXPECT_EQ(list->FindNotifiedItem(dlg.seen[1].wParam, dlg.seen[1].lParam), pages[1]);
  EXPECT_TRUE(pages[1]->isCurrent);
}

// The double click repeats the toggle and the selection and then opens the page, but sends no
// second BEFORE_SELECT. On the margin there is no row to toggle or select, yet BEFORE_SELECT and
// OPEN_PAGE still arrive.
TEST_F(ListBoxTest, DoubleClickOnACheckBoxAndOnEmptySpace) {
  Press(list, CheckOf(0));
  Release(list, CheckOf(0));
  DoubleClick(list, CheckOf(0));
  Pump();
  EXPECT_EQ(dlg.Messages(),
            (std::vector<UINT>{WM_PAGELIST_BEFORE_SELECT, WM_PAGELIST_TOGGLE_CHECK, WM_PAGELIST_SELECT_PAGE,
                               WM_PAGELIST_TOGGLE_CHECK, WM_PAGELIST_SELECT_PAGE, WM_PAGELIST_OPEN_PAGE}));
  dlg.seen.clear();
  Press(list, {0, 0});  // the margin
  DoubleClick(list, {0, 0});
  Pump();
  EXPECT_EQ(dlg.Messages(), (std::vector<UINT>{WM_PAGELIST_BEFORE_SELECT, WM_PAGELIST_OPEN_PAGE}));
}

// The press and the double click each post a delete for page 0, and both are queued before Pump
// delivers either. The lookup of the second must give null once the page is gone, which is why a
// handler has to call FindNotifiedItem and test the result.
TEST_F(ListBoxTest, SecondDeleteOfADoubleClickFindsNoPage) {
  // The parent deletes on the first notification; the second one must not
  // reach the freed record.
  int deleted = 0, dropped = 0;
  dlg.onMessage = [&](const Seen& s) {
    if (s.message != WM_PAGELIST_DELETE_PAGE) return;
    if (PageRecord* p = list->FindNotifiedItem(s.wParam, s.lParam)) {
      list->RemoveItem(p->id);
      ++deleted;
    } else {
      ++dropped;
    }
  };
  Press(list, DeleteOf(0));
  Release(list, DeleteOf(0));
  DoubleClick(list, DeleteOf(0));
  Pump();
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(dropped, 1);
  EXPECT_EQ(pages.GetSize(), 5);
}

TEST_F(ListBoxTest, HiddenItemButtonsPostNoDelete) {
  list->ShowItemButtons(false);
  // With the buttons hidden, the same point is ordinary row area, so the press selects the page.
  Press(list, DeleteOf(0));
  Pump();
  EXPECT_EQ(dlg.Messages(), (std::vector<UINT>{WM_PAGELIST_BEFORE_SELECT, WM_PAGELIST_SELECT_PAGE}));
}

TEST_F(ListBoxTest, RightPressOnARowAsksForTheContextMenu) {
  // Rows are 170 high and start after the margin of 1, so row 1 covers y 171 to 340 and contains
  // 250. The right press sends no BEFORE_SELECT.
  Send(list, QEvent::MouseButtonPress, {100, 250}, Qt::RightButton);
  Send(list, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);  // no row: nothing
  Pump();
  ASSERT_EQ(dlg.Messages(), std::vector<UINT>{WM_PAGELIST_CONTEXT_MENU});
  EXPECT_EQ(list->FindNotifiedItem(dlg.seen[0].wParam, dlg.seen[0].lParam), pages[1]);
}

TEST_F(ListBoxTest, RowsShowFramesCheckMarksAndTheDeleteButton) {
  pages[0]->isChecked = true;
  list->SelectItem(0);
  QImage img = Render(list);
  const QPoint check = CheckOf(0), del = DeleteOf(0);
  EXPECT_EQ(At(img, check.x(), check.y()), kCheck);
  // x 1 is the first column after the margin.
  EXPECT_EQ(At(img, 1, 100), kSelect);  // the selected frame's left column
  EXPECT_EQ(At(img, del.x(), del.y()), kDelete);
  // Row 1 is neither current nor hovered: no frame, no delete button.
  const QPoint del1 = DeleteOf(1);
  EXPECT_EQ(At(img, del1.x(), del1.y()), 0x535353u);
  // Hovering is enough to bring up row 1's frame and delete button, though row 0 stays the current
  // one. Leaving the list must take them away again.
  Move(list, {100, 250});
  img = Render(list);
  EXPECT_EQ(At(img, 1, 250), kHoverFrame);
  EXPECT_EQ(At(img, del1.x(), del1.y()), kDelete);
  Leave(list);
  EXPECT_EQ(At(Render(list), del1.x(), del1.y()), 0x535353u);
}

TEST_F(ListBoxTest, BarFollowsTheListAndReportsReachTheParent) {
  FScrollBar* bar = list->ScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisibleTo(list));
  // The bar sits inside the margins: x is 290 - 1 - 13 = 276 and the height 402 - 2 = 400. The
  // limit is the content height less that view, 1020 - 400 = 620.
  EXPECT_EQ(bar->geometry(), QRect(276, 1, 13, 400));
  EXPECT_EQ(bar->GetScrollLimit(), 6 * 170 - 400);
  list->SetScrollPos(300);
  EXPECT_EQ(bar->GetScrollPos(), 300);
  // A report of the bar moves the list and is sent on to the parent.
  ui::PostMessage(list->GetSafeHwnd(), WM_PAGELIST_SCROLLPOS, 120, 0);
  Pump();
  EXPECT_EQ(list->GetScrollPos(), 120);
  // Just one message is expected, so the earlier SetScrollPos call must not have notified the
  // parent.
  ASSERT_EQ(dlg.Messages(), std::vector<UINT>{WM_PAGELIST_SCROLLPOS});
  EXPECT_EQ(dlg.seen[0].wParam, 120u);
  // Fewer rows than the view: the bar goes away and the list is at the top.
  PageArray two;
  // Two rows take 340 of the 400 pixels, so nothing is left to scroll. The records still belong to
  // the fixture's array.
  two.Add(pages[0]);
  two.Add(pages[1]);
  list->SetItems(&two, u"/elsewhere");
  EXPECT_FALSE(bar->isVisibleTo(list));
  EXPECT_EQ(list->GetScrollPos(), 0);
  // Also detaches the list from the local array before that goes out of scope. A thumbnail path
  // can still be built with no items set.
  list->SetItems(nullptr, u"");
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(list->GetThumbnailPath(pages[0], false, true).empty());
}

}  // namespace
}  // namespace controls
