// Layout tree operations on small fixtures: insertion and the child array's
// steps, removal, hit tests and edge bits, moving, clipping, resizing, child
// factories, selection, replacement, clearing and deletion.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "layout/CColumn.h"
#include "layout/CGraph.h"
#include "layout/CImageBound.h"
#include "layout/CTable.h"
#include "layout/LayoutTree.h"

namespace ocr {
namespace {

// A node that counts its deletions.
struct Probe : CRectRoot {
  // Static, so the count outlives the nodes; a test sets it to 0 before the deletions it wants to
  // count.
  static inline int deleted = 0;
  explicit Probe(const RECT& r) : CRectRoot(r, kKindHorizontalText) {}
  ~Probe() override { ++deleted; }
};

// RECT has no comparison operator; a tuple lets EXPECT_EQ compare all four sides at once.
std::tuple<LONG, LONG, LONG, LONG> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Kind 1 but a plain CRectRoot, so unlike a CColumn this node accepts children of its own.
std::unique_ptr<CRectRoot> Node(LONG l, LONG t, LONG r, LONG b) {
  return std::make_unique<CRectRoot>(RECT{l, t, r, b}, kKindHorizontalText);
}

TEST(LayoutTree, InsertionKeepsChildrenInsideAndGrowsInStepsOfFive) {
  CImageBound root(0, 0, 1000, 1000);
  std::vector<int> capacities;
  // Capacity is read after each append: children 0 to 4 fit in 5 slots, the sixth raises it to 10
  // and the eleventh to 15.
  for (int i = 0; i < 11; ++i) {
    ASSERT_NE(root.Append(Node(i * 10, 0, i * 10 + 5, 5)), nullptr);
    EXPECT_EQ(root.selected, i);
    capacities.push_back(root.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));

  // Edges may meet the parent's; one pixel beyond is refused and deleted.
  EXPECT_NE(root.Append(Node(0, 0, 1000, 1000)), nullptr);
  Probe::deleted = 0;
  EXPECT_EQ(root.Append(std::make_unique<Probe>(RECT{-1, 0, 10, 10})), nullptr);
  EXPECT_EQ(root.InsertAt(std::make_unique<Probe>(RECT{0, 0, 10, 1001}), 0), nullptr);
  // Ownership went into both calls, so a count of 2 shows that the refused nodes were deleted and
  // not leaked.
  EXPECT_EQ(Probe::deleted, 2);
  // Eleven small nodes and the one as large as the root; the two refused ones left no trace.
  EXPECT_EQ(root.GetCount(), 12);

  // InsertAt takes 0 to count.
  CRectRoot* front = root.InsertAt(Node(1, 1, 2, 2), 0);
  ASSERT_EQ(root.Child(0), front);
  EXPECT_EQ(root.selected, 0);
  CRectRoot* back = root.InsertAt(Node(3, 3, 4, 4), root.GetCount());
  EXPECT_EQ(root.Child(root.GetCount() - 1), back);
  // The root now holds 14 children, so 14 would still append, while 15 leaves a gap and is
  // refused.
  EXPECT_EQ(root.InsertAt(Node(3, 3, 4, 4), root.GetCount() + 1), nullptr);
  EXPECT_EQ(root.InsertAt(Node(3, 3, 4, 4), -1), nullptr);
  EXPECT_EQ(root.Append(nullptr), nullptr);
}

TEST(LayoutTree, TextBlocksAndPicturesTakeNoChildren) {
  CColumn column(RECT{0, 0, 100, 100});
  // The node would fit inside the column, so it is the class that refuses it, not the rectangle.
  EXPECT_EQ(column.Append(Node(1, 1, 2, 2)), nullptr);
  EXPECT_EQ(column.InsertAt(Node(1, 1, 2, 2), 0), nullptr);
  EXPECT_EQ(column.GetCount(), 0);
  EXPECT_FALSE(column.RemoveAt(0));
  // A picture is a plain node.
  CGraph picture(RECT{0, 0, 100, 100});
  EXPECT_NE(picture.Append(Node(1, 1, 2, 2)), nullptr);
}

TEST(LayoutTree, RemovingOneByOneShrinksTheArrayByFive) {
  CImageBound root(0, 0, 100, 100);
  // Twelve children need a third step of five slots, hence the capacity of 15 to start from.
  for (int i = 0; i < 12; ++i) root.Append(Node(i, i, i + 1, i + 1));
  ASSERT_EQ(root.Capacity(), 15);
  std::vector<int> capacities;
  while (root.GetCount() > 0) {
    // Taking the last child each time makes the capacity depend on the count alone. The array
    // shrinks when the count reaches a multiple of five: 11 left keep 15 slots, 10 left need 10, 5
    // left need 5, and none leaves 0.
    ASSERT_TRUE(root.RemoveAt(root.GetCount() - 1));
    capacities.push_back(root.Capacity());
  }
  // Remaining 11 .. 0 children.
  EXPECT_EQ(capacities, (std::vector<int>{15, 10, 10, 10, 10, 10, 5, 5, 5, 5, 5, 0}));
  EXPECT_EQ(root.selected, -1);
  EXPECT_FALSE(root.RemoveAt(0));
}

TEST(LayoutTree, RemovalKeepsSelectionAndCursorOnTheirChildren) {
  CImageBound root(0, 0, 100, 100);
  std::vector<CRectRoot*> kids;
  for (int i = 0; i < 6; ++i) kids.push_back(root.Append(Node(i, 0, i + 1, 1)));
  Probe::deleted = 0;
  // Replace hands back the old node and reset deletes it. The probe now in slot 2 makes its later
  // removal countable.
  root.Replace(2, std::make_unique<Probe>(RECT{2, 0, 3, 1})).reset();
  // The stored pointer refers to the node just deleted, so it is read again from the tree.
  kids[2] = root.Child(2);

  // Both indices lie behind the child about to go, so they must drop by one to stay on their
  // nodes: selected from 4 to 3, cursor from 3 to 2.
  root.selected = 4;
  root.cursor = 3;
  ASSERT_TRUE(root.RemoveAt(2));
  EXPECT_EQ(Probe::deleted, 1);
  EXPECT_EQ(root.Child(root.selected), kids[4]);
  EXPECT_EQ(root.Child(root.cursor), kids[3]);
  EXPECT_EQ(root.Child(2), kids[3]);

  // The removed child was selected: its successor is; the last one: its
  // predecessor. A walk at the removed child steps back one.
  root.selected = 1;
  // Stepping back to 0 lets a walk that then increments its cursor reach the successor, which has
  // moved into slot 1.
  root.cursor = 1;
  root.RemoveAt(1);
  EXPECT_EQ(root.Child(root.selected), kids[3]);
  EXPECT_EQ(root.cursor, 0);
  // Four children remain, so index 3 has no successor and the selection must fall back to index 2.
  root.selected = root.GetCount() - 1;
  root.RemoveAt(root.GetCount() - 1);
  EXPECT_EQ(root.Child(root.selected), kids[4]);
}

TEST(LayoutTree, RemoveCurrentAndRemoveInside) {
  CImageBound root(0, 0, 1000, 1000);
  root.Append(Node(0, 0, 100, 100));
  CRectRoot* holder = root.Append(Node(200, 200, 600, 600));
  holder->Append(Node(210, 210, 300, 300));  // inside the area below
  holder->Append(Node(500, 500, 590, 590));  // outside it
  root.Append(Node(700, 700, 800, 800));     // inside

  // Index 7 is past the three children, so the call must change nothing.
  root.cursor = 7;
  root.RemoveCurrent();
  EXPECT_EQ(root.GetCount(), 3);
  root.cursor = 0;
  root.RemoveCurrent();
  ASSERT_EQ(root.GetCount(), 2);
  EXPECT_EQ(root.Child(0), holder);

  // The holder reaches down to 600, past the area's bottom of 400, so it stays and is searched in
  // turn. Its first child ends at 300 and goes; its second starts at 500 and stays.
  root.RemoveInside(RECT{150, 150, 900, 400});  // overlaps holder, holds nothing whole
  EXPECT_EQ(holder->GetCount(), 1);
  EXPECT_EQ(holder->Child(0)->left, 500);
  // The area starts at 650, beyond the holder's edge at 600, and covers the node from 700 to 800
  // whole.
  root.RemoveInside(RECT{650, 650, 850, 850});
  EXPECT_EQ(root.GetCount(), 1);
  EXPECT_EQ(root.Child(0), holder);
}

struct EdgeCase {
  POINT pt;
  int bits;
};

class EdgeBitsTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeBitsTest, EdgeHitGivesTheEdgeBits) {
  // A tolerance of 3 reaches both ways from an edge: with the top at 100, y 97 still hits and 96
  // does not.
  CColumn block(RECT{100, 100, 200, 300});
  EXPECT_EQ(block.EdgeHit(GetParam().pt, 3), GetParam().bits)
      << GetParam().pt.x << "," << GetParam().pt.y;
}

// Near a corner the bits add up: (101, 102) is close to left and top, 8 + 1 = 9, and (201, 302) to
// right and bottom, 2 + 4 = 6.
INSTANTIATE_TEST_SUITE_P(
    Rectangle100x200, EdgeBitsTest,
    testing::Values(EdgeCase{{150, 102}, 1}, EdgeCase{{150, 97}, 1}, EdgeCase{{150, 96}, 0},
                    EdgeCase{{150, 298}, 4}, EdgeCase{{102, 200}, 8}, EdgeCase{{199, 200}, 2},
                    EdgeCase{{101, 102}, 9}, EdgeCase{{198, 101}, 3}, EdgeCase{{102, 299}, 12},
                    EdgeCase{{201, 302}, 6}, EdgeCase{{97, 150}, 8},
                    // Beyond the extended edges, inside, outside.
                    EdgeCase{{96, 100}, 0}, EdgeCase{{150, 200}, 0}, EdgeCase{{500, 500}, 0}));

TEST(LayoutTree, EdgeHitAsksTheFirstChildThatAnswersWhileInside) {
  CImageBound root(0, 0, 1000, 1000);
  root.Append(Node(100, 100, 200, 200));
  root.Append(Node(150, 100, 300, 200));
  EXPECT_EQ(root.EdgeHit(POINT{0, 500}, 3), 8);         // its own edge
  EXPECT_EQ(root.EdgeHit(POINT{160, 101}, 3), 1);       // first child's top
  // The first child ends at 200 and answers 0 for x 299, so the search goes on to the second,
  // whose right edge is at 300.
  EXPECT_EQ(root.EdgeHit(POINT{299, 150}, 3), 2);       // second child's right
  EXPECT_EQ(root.EdgeHit(POINT{500, 500}, 3), 0);
  // The point is right of the root, so the children are not asked.
  EXPECT_EQ(root.EdgeHit(POINT{1200, 150}, 3), 0);
}

TEST(LayoutTree, HitTestReportsNodesAndSelects) {
  CImageBound root(0, 0, 1000, 1000);
  root.Append(Node(100, 100, 200, 200));
  CRectRoot* text = root.Append(std::make_unique<CColumn>(RECT{300, 300, 400, 400}));
  // Append left the newest child selected; without this reset the check for index 1 below would
  // prove nothing.
  root.selected = -1;

  CRectRoot *inner = nullptr, *edge = nullptr;
  EXPECT_EQ(root.HitTest(POINT{350, 350}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(inner, &root);
  // For a hit inside a child, `inner` names the parent and `edge` the child.
  EXPECT_EQ(edge, text);
  EXPECT_EQ(root.selected, 1);

  // The caller must null both pointers, or a node from the previous call could pass for a result
  // of the next one.
  inner = edge = nullptr;
  // x 398 is 2 pixels from the right edge at 400, so the child's edge bit comes back instead of
  // 255.
  EXPECT_EQ(root.HitTest(POINT{398, 350}, &inner, &edge, 3), CRectRoot::kEdgeRight);
  EXPECT_EQ(edge, text);
  EXPECT_EQ(root.selected, 1);

  inner = edge = nullptr;
  EXPECT_EQ(root.HitTest(POINT{600, 600}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(inner, &root);
  EXPECT_EQ(edge, nullptr);

  // Its own edge and outside clear the selection.
  EXPECT_EQ(root.HitTest(POINT{1, 500}, &inner, &edge, 3), CRectRoot::kEdgeLeft);
  EXPECT_EQ(edge, &root);
  EXPECT_EQ(root.selected, -1);
  // Set again because the previous hit already cleared it; otherwise the outside case would show
  // no change.
  root.selected = 0;
  EXPECT_EQ(root.HitTest(POINT{2000, 500}, &inner, &edge, 3), 0);
  EXPECT_EQ(root.selected, -1);
}

TEST(LayoutTree, HitInsideATableCellReportsTheTable) {
  CImageBound root(0, 0, 1000, 1000);
  // Append returns the node it was given as a base pointer, so the cast matches the CTable made
  // here.
  auto* table = static_cast<CTable*>(root.Append(std::make_unique<CTable>(RECT{100, 100, 500, 500})));
  table->Append(table->CreateChild(RECT{110, 110, 300, 300}, 1));
  table->Append(table->CreateChild(RECT{310, 110, 490, 300}, 1));
  table->selected = -1;
  CRectRoot *inner = nullptr, *edge = nullptr;
  EXPECT_EQ(root.HitTest(POINT{400, 200}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(edge, table);
  EXPECT_EQ(inner, &root);
  // The root's answer stops at the table; which cell was hit shows only in the table's own
  // selection. x 400 lies in the second cell, 310 to 490.
  EXPECT_EQ(table->selected, 1);
  // A cell's edge still reports the table.
  inner = edge = nullptr;
  // x 310 is the cell's left edge, which an ordinary child would report as 8. Asked directly, the
  // table is the inner node.
  EXPECT_EQ(table->HitTest(POINT{310, 200}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(inner, table);
}

TEST(LayoutTree, MoveChildKeepsItInside) {
  CImageBound root(0, 0, 1000, 1000);
  CRectRoot* child = root.Append(Node(10, 10, 20, 20));
  // The rectangle is in page coordinates and may change the size too, here from 10 by 10 to 100 by
  // 200.
  EXPECT_TRUE(root.MoveChild(child, RECT{500, 500, 600, 700}));
  EXPECT_EQ(Box(child->Rect()), Box(RECT{500, 500, 600, 700}));
  // The right side at 1100 passes the root's 1000; the refusal must leave the earlier rectangle
  // untouched.
  EXPECT_FALSE(root.MoveChild(child, RECT{900, 900, 1100, 950}));
  EXPECT_EQ(Box(child->Rect()), Box(RECT{500, 500, 600, 700}));
  CRectRoot stranger(RECT{0, 0, 5, 5});
  // The rectangle would fit, but the node is not among the root's children.
  EXPECT_FALSE(root.MoveChild(&stranger, RECT{1, 1, 2, 2}));
  CColumn column(RECT{0, 0, 100, 100});
  EXPECT_FALSE(column.MoveChild(child, RECT{1, 1, 2, 2}));
}

TEST(LayoutTree, ClipChildrenAndResizeWithin) {
  CImageBound root(0, 0, 1000, 1000);
  CRectRoot* big = root.Append(Node(100, 100, 900, 900));
  big->Append(Node(700, 700, 890, 890));
  big->Append(Node(150, 150, 200, 200));
  // Lies wholly beyond 800, so the shrink below must remove it, whereas `big` is only cut.
  root.Append(Node(950, 950, 990, 990));

  // The page shrinks: the root's children are clipped, those left outside go.
  EXPECT_FALSE(root.ResizeWithin(RECT{0, 0, 800, 800}, RECT{10, 0, 1000, 1000}));
  // The new rectangle has to lie within the limit: the refused call had a limit starting at 10,
  // this one starts at 0.
  ASSERT_TRUE(root.ResizeWithin(RECT{0, 0, 800, 800}, RECT{0, 0, 1000, 1000}));
  ASSERT_EQ(root.GetCount(), 1);
  EXPECT_EQ(Box(big->Rect()), Box(RECT{100, 100, 800, 800}));
  ASSERT_EQ(big->GetCount(), 2);
  // Clipping reaches grandchildren: right and bottom go from 890 to 800, while the node from 150
  // to 200 keeps its size.
  EXPECT_EQ(Box(big->Child(0)->Rect()), Box(RECT{700, 700, 800, 800}));

  // Clipping recurses; only the root resizes within a limit.
  big->SetRect(RECT{100, 100, 400, 400});
  // SetRect alone did not clip. With `big` now ending at 400, the child starting at 700 is outside
  // and goes.
  big->ClipChildren();
  ASSERT_EQ(big->GetCount(), 1);
  EXPECT_EQ(big->Child(0)->left, 150);
  // The rectangle is within the limit, but `big` is a plain node and refuses any resize of this
  // sort.
  EXPECT_FALSE(big->ResizeWithin(RECT{100, 100, 200, 200}, RECT{0, 0, 1000, 1000}));
  EXPECT_FALSE(root.Collides(RECT{0, 0, 10, 10}));
}

TEST(LayoutTree, EachClassCreatesItsOwnKindOfChild) {
  const RECT r{1, 2, 30, 40};
  CImageBound root(0, 0, 100, 100);
  struct Case {
    int kind;
    const char* type;  // expected dynamic type, or null
  };
  // Kind 3 combines two text bits and still gives one CColumn, with the kind kept as asked. 0 and
  // 32 contain no bit of a known kind and give null.
  for (Case c : {Case{1, "CColumn"}, Case{2, "CColumn"}, Case{16, "CColumn"}, Case{3, "CColumn"},
                 Case{4, "CGraph"}, Case{8, "CTable"}, Case{0, nullptr}, Case{32, nullptr}}) {
    std::unique_ptr<CRectRoot> child = root.CreateChild(r, c.kind);
    // Adds the kind to failure messages, since all cases share the same assertions.
    SCOPED_TRACE(c.kind);
    // Must come before the type comparison, because a std::string cannot be built from a null
    // pointer.
    if (!c.type) {
      EXPECT_EQ(child, nullptr);
      continue;
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Box(child->Rect()), Box(r));
    EXPECT_EQ(child->kind, c.kind);
    const bool right = std::string(c.type) == "CColumn"  ? dynamic_cast<CColumn*>(child.get()) != nullptr
                       : std::string(c.type) == "CGraph" ? dynamic_cast<CGraph*>(child.get()) != nullptr
                                                         : dynamic_cast<CTable*>(child.get()) != nullptr;
    EXPECT_TRUE(right) << c.type;
  }
  CRectRoot plain(RECT{0, 0, 100, 100});
  auto p = plain.CreateChild(r, 4);
  // typeid demands exactly CRectRoot; a dynamic_cast to the base would also accept a derived
  // class.
  EXPECT_EQ(typeid(*p), typeid(CRectRoot));
  EXPECT_EQ(p->kind, 4);
  CColumn column(RECT{0, 0, 100, 100});
  EXPECT_EQ(typeid(*column.CreateChild(r, 2)), typeid(CRectRoot));
  CTable table(RECT{0, 0, 100, 100});
  // The table ignores the requested kind 4 and makes a cell of kind 1.
  auto cell = table.CreateChild(r, 4);
  EXPECT_NE(dynamic_cast<CColumn*>(cell.get()), nullptr);
  EXPECT_EQ(cell->kind, 1);
}

TEST(LayoutTree, SelectionFirstChildAndReplacement) {
  CImageBound root(0, 0, 1000, 1000);
  EXPECT_EQ(FirstChild(root), nullptr);
  CRectRoot* a = root.Append(Node(0, 0, 400, 400));
  CRectRoot* b = root.Append(std::make_unique<CGraph>(RECT{500, 500, 900, 900}));
  a->Append(Node(10, 10, 20, 20));
  a->selected = 0;

  EXPECT_FALSE(SelectChild(root, 2));
  EXPECT_FALSE(SelectChild(root, -1));
  // Appending `b` had selected index 1, so only the selection below `b` is cleared and `a` keeps
  // its own.
  EXPECT_TRUE(SelectChild(root, 0));
  EXPECT_EQ(root.selected, 0);
  EXPECT_EQ(a->selected, 0);
  // Moving the selection clears it below the child it leaves.
  EXPECT_TRUE(SelectChild(root, 1));
  EXPECT_EQ(a->selected, -1);

  // Restored so that ClearSelection has something to clear at both levels.
  a->selected = 0;
  ClearSelection(root);
  EXPECT_EQ(root.selected, -1);
  EXPECT_EQ(a->selected, -1);

  root.cursor = 1;
  EXPECT_EQ(FirstChild(root), a);
  EXPECT_EQ(root.cursor, 0);

  // Deletes `b`, so the checks below compare with literal coordinates and do not touch the old
  // pointer.
  CRectRoot* text = ReplaceWithTextBlock(root, b);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(root.Child(1), text);
  EXPECT_EQ(root.selected, 1);
  EXPECT_EQ(text->kind, kKindHorizontalText);
  EXPECT_EQ(Box(text->Rect()), Box(RECT{500, 500, 900, 900}));
  EXPECT_NE(dynamic_cast<CColumn*>(text), nullptr);
  EXPECT_EQ(root.GetCount(), 2);
  CRectRoot stranger(RECT{0, 0, 5, 5});
  EXPECT_EQ(ReplaceWithTextBlock(root, &stranger), nullptr);
}

TEST(LayoutTree, ClearFreesWhatEachClassHolds) {
  CColumn column(RECT{0, 0, 100, 100});
  // The handles stay in locals so that they can still be queried after the column has dropped its
  // lines.
  HGLOBAL first = GlobalAlloc(GHND, 64), second = GlobalAlloc(GHND, 32);
  column.lines.push_back(ColumnLine{first, 64, second, 32});
  column.lineCount = 1;
  column.currentLine = 0;
  column.Clear();
  EXPECT_TRUE(column.lines.empty());
  EXPECT_EQ(column.lineCount, 0);
  EXPECT_EQ(column.currentLine, -1);
  EXPECT_EQ(GlobalSize(first), 0u);  // freed handles are refused
  EXPECT_EQ(GlobalSize(second), 0u);

  // A table frees a grid of its own and its cells; SetRect starts empty.
  CTable table(RECT{0, 0, 100, 100});
  // One row with one zeroed cell, each array from new[], as FreeGrid expects when it deletes them
  // itself.
  table.zonerTable = new ZonerTable{1, 1, new int32_t[1]{1}, new ZonerCell*[1]{new ZonerCell[1]()}};
  // With 0 here, FreeGrid would hand these arrays to zoner, which did not allocate them.
  table.ownsCells = 1;
  table.cellCount = 1;
  table.Append(table.CreateChild(RECT{1, 1, 50, 50}, 1));
  table.Clear();
  EXPECT_EQ(table.zonerTable, nullptr);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.cellCount, 0);
  table.Append(table.CreateChild(RECT{1, 1, 50, 50}, 1));
  // A changed kind shows that SetRect puts 8 back as well as emptying the table.
  table.kind = 9;
  table.SetRect(RECT{10, 10, 200, 200});
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_EQ(table.kind, kKindTable);
  EXPECT_EQ(Box(table.Rect()), Box(RECT{10, 10, 200, 200}));

  // The root's Clear keeps its children.
  CImageBound root(0, 0, 100, 100);
  root.Append(Node(1, 1, 2, 2));
  root.Clear();
  EXPECT_EQ(root.GetCount(), 1);
}

TEST(LayoutTree, DeletingARootDeletesTheWholeTreeAndOffsetMovesIt) {
  // Earlier tests also delete probes, so the shared count starts again here.
  Probe::deleted = 0;
  {
    auto root = std::make_unique<CImageBound>(0, 0, 1000, 1000);
    CRectRoot* holder = root->Append(Node(0, 0, 500, 500));
    holder->Append(std::make_unique<Probe>(RECT{10, 10, 20, 20}));
    root->Append(std::make_unique<Probe>(RECT{600, 600, 700, 700}));
    // Children hold page coordinates, so each level must move by itself: the probe two levels down
    // goes from (10, 10) to (15, 17).
    root->Offset(5, 7);
    EXPECT_EQ(Box(root->Rect()), Box(RECT{5, 7, 1005, 1007}));
    EXPECT_EQ(Box(holder->Child(0)->Rect()), Box(RECT{15, 17, 25, 27}));
    EXPECT_EQ(Probe::deleted, 0);
  }
  // One probe hung below the holder and one directly below the root, so both levels were deleted
  // with it.
  EXPECT_EQ(Probe::deleted, 2);
}

TEST(LayoutTree, EmptyPageAndPageThatIsOnePicture) {
  CImageBound empty(0, 0, 800, 600);
  EXPECT_EQ(empty.GetCount(), 0);
  EXPECT_FALSE(empty.RemoveAt(0));
  // The cursor is 0, which is no valid index without children, so nothing happens.
  empty.RemoveCurrent();
  empty.RemoveInside(RECT{0, 0, 800, 600});
  empty.ClipChildren();
  CRectRoot *inner = nullptr, *edge = nullptr;
  EXPECT_EQ(empty.HitTest(POINT{400, 300}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(inner, &empty);

  CImageBound page(0, 0, 800, 600);
  // Ends at 799 and 599, the last pixels of an 800 by 600 page, and so lies inside the root.
  CRectRoot* picture = page.Append(page.CreateChild(RECT{0, 0, 799, 599}, kKindPicture));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(page.Capacity(), 5);
  EXPECT_EQ(page.selected, 0);
  inner = edge = nullptr;
  EXPECT_EQ(page.HitTest(POINT{400, 300}, &inner, &edge, 3), CRectRoot::kHitInside);
  EXPECT_EQ(edge, picture);
  // The picture lies whole inside the area and goes; losing the only child also frees the slots
  // and resets the selection.
  page.RemoveInside(RECT{0, 0, 800, 600});
  EXPECT_EQ(page.GetCount(), 0);
  EXPECT_EQ(page.Capacity(), 0);
  EXPECT_EQ(page.selected, -1);
}

TEST(LayoutTree, SealRectIsKeptOnce) {
  CImageBound root(0, 0, 100, 100);
  // A rectangle of zeros is not stored, which leaves room for a later one.
  root.KeepSealRect(RECT{0, 0, 0, 0});
  EXPECT_EQ(root.sealRect, nullptr);
  root.KeepSealRect(RECT{10, 20, 30, 40});
  ASSERT_NE(root.sealRect, nullptr);
  // The first rectangle stored wins, so this second one is ignored.
  root.KeepSealRect(RECT{1, 2, 3, 4});
  EXPECT_EQ(Box(*root.sealRect), Box(RECT{10, 20, 30, 40}));
}

}  // namespace
}  // namespace ocr
