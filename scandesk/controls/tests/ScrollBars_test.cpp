// The self-drawn scroll bar posting to its parent, and the painted overlays
// on a tree's scroll bars.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "TestDialog.h"
#include "controls/CScrollBarTree.h"
#include "controls/FScrollBar.h"
#include "controls/PageListMessages.h"
#include "testsupport/TempDir.h"
#include "ui/controlmsg.h"

namespace controls {
namespace {

using namespace controls::testing;

// A 5 x 4 skin of 13 x 20 cells, each cell its own colour (grip cells
// white but for a dot).
std::u16string CellSkin(const std::string& path) {
  QImage img(65, 80, QImage::Format_RGB888);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 5; ++col) {
      const QColor c(40 * col + 20, 50 * row + 20, 99);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 13; ++x)
          img.setPixelColor(col * 13 + x, row * 20 + y, col == 4 && !(x == 6 && y == 10) ? Qt::white : c);
    }
  img.save(QString::fromStdString(path), "BMP");
  return QString::fromStdString(path).toStdU16String();
}

QRgb CellColour(int col, int row) { return qRgb(40 * col + 20, 50 * row + 20, 99) & 0xFFFFFF; }

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, QRect(0, 0, 13, 226), &dlg, 20000);
    ASSERT_TRUE(bar.LoadSkin(CellSkin(dir / "Vscroll.bmp")));
    bar.SetScrollRange(0, 1000, TRUE);
    bar.SetScrollPage(500, TRUE);
  }
  std::vector<WPARAM> Reports(UINT msg) {
    Pump();
    std::vector<WPARAM> v;
    for (const Seen& s : dlg.seen)
      if (s.message == msg) v.push_back(s.wParam);
    return v;
  }
  testsupport::TempDir dir;
  TestDialog dlg;
  FScrollBar bar;
};

TEST_F(ScrollBarTest, ArrowClicksPostPositionsAndDoubleClicksStepTwice) {
  Press(&bar, {5, 5});  // first arrow at 0
  Release(&bar, {5, 5});
  EXPECT_EQ(Reports(WM_PAGELIST_SCROLLPOS), std::vector<WPARAM>{0});
  EXPECT_EQ(bar.GetScrollPos(), 0);
  dlg.seen.clear();
  Press(&bar, {5, 220});
  Release(&bar, {5, 220});
  DoubleClick(&bar, {5, 220});
  Release(&bar, {5, 220});
  EXPECT_EQ(Reports(WM_PAGELIST_SCROLLPOS), (std::vector<WPARAM>{5, 10}));
  EXPECT_EQ(bar.GetScrollPos(), 10);
}

TEST_F(ScrollBarTest, DrawsTheCellOfThePartAndState) {
  QImage img = Render(&bar);
  EXPECT_EQ(At(img, 6, 6), CellColour(0, 0));     // first arrow, normal
  EXPECT_EQ(At(img, 6, 219), CellColour(1, 0));   // second arrow
  EXPECT_EQ(At(img, 6, 150), CellColour(3, 0));   // track
  EXPECT_EQ(At(img, 6, 30), CellColour(2, 0));    // thumb body (13..113)
  Move(&bar, {5, 5});
  EXPECT_EQ(At(Render(&bar), 6, 6), CellColour(0, 1));  // hover row
  Press(&bar, {5, 5});
  EXPECT_EQ(At(Render(&bar), 6, 6), CellColour(0, 2));  // pressed row
  Release(&bar, {5, 5});
  Leave(&bar);
  img = Render(&bar);
  EXPECT_EQ(At(img, 6, 6), CellColour(0, 0));
  // The grip's white is transparent: the body shows through but for its dot.
  EXPECT_EQ(At(img, 6, 13 + 50 - 10 + 9), CellColour(2, 0));
  EXPECT_EQ(At(img, 6, 13 + 50 - 10 + 10), CellColour(4, 0));
}

TEST_F(ScrollBarTest, HorizontalBarReportsWmHscroll) {
  FScrollBar h;
  h.Create(WS_CHILD | WS_VISIBLE, QRect(0, 0, 200, 13), &dlg, 1);
  EXPECT_TRUE(h.IsHorizontal());
  h.SetScrollRange(0, 100, TRUE);
  h.SetScrollPage(10, TRUE);
  Press(&h, {195, 5});
  Release(&h, {195, 5});
  EXPECT_EQ(Reports(WM_HSCROLL), std::vector<WPARAM>{5});
  EXPECT_FALSE(h.LoadSkin(u"/nonexistent/Vscroll.bmp"));
  EXPECT_FALSE(h.HasSkin());
}

TEST(ScrollOverlayTest, AttachRefusesBadTargetsAndTypes) {
  QWidget parent;
  QTreeWidget tree(&parent);
  CScrollBarEx overlay;
  EXPECT_FALSE(overlay.Attach(nullptr, 1));
  EXPECT_FALSE(overlay.Attach(&tree, 2));
  EXPECT_EQ(overlay.parentWidget(), nullptr);
  QTreeWidget orphan;
  EXPECT_FALSE(overlay.Attach(&orphan, 1));
  EXPECT_TRUE(overlay.Attach(&tree, 1));
  EXPECT_EQ(overlay.parentWidget(), &parent);
  EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ScrollOverlayTest, TreeOverlaysFollowTheRealBars) {
  QWidget parent;
  parent.resize(240, 200);
  CScrollBarTree tree(&parent);
  tree.setGeometry(10, 10, 160, 150);
  for (int i = 0; i < 60; ++i)
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QString("a rather long item name %1").arg(i))));
  parent.show();
  Pump();
  tree.viewport()->repaint();
  Pump();
  QScrollBar* v = tree.verticalScrollBar();
  ASSERT_TRUE(v->isVisible());
  CScrollBarEx& ov = tree.VerticalOverlay();
  EXPECT_TRUE(ov.isVisible());
  EXPECT_EQ(ov.geometry(), QRect(v->mapTo(&parent, QPoint(0, 0)), v->size()));
  const QImage img = Render(&ov);
  EXPECT_EQ(At(img, 0, 0), 0x464646u);  // the up arrow's border
  EXPECT_EQ(At(img, 3, 3), 0x535353u);
  // Scrolling repaints the tree, which moves the painted thumb along.
  const QImage before = Render(&ov);
  v->setValue(v->maximum());
  tree.viewport()->repaint();
  EXPECT_NE(Render(&ov), before);
  // No horizontal overflow: its overlay stays hidden with the real bar.
  tree.setColumnWidth(0, 50);
  tree.viewport()->repaint();
  Pump();
  EXPECT_EQ(tree.HorizontalOverlay().isVisible(), tree.horizontalScrollBar()->isVisible());
}

}  // namespace
}  // namespace controls
