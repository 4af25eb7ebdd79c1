// Block segmentation into the page root: the mapping of blockcut's blocks
// (clipping, kinds, slivers, order, selection) with a scripted blockcut, and
// the real blockcut and zoner on rendered pages: columns, pictures, vertical
// text, a ruled table and its cells, grey and colour pages.
#include <gtest/gtest.h>

#include <QPainter>
#include <string>
#include <vector>

#include "PageRecords.h"
#include "TestPages.h"
#include "layout/CColumn.h"
#include "layout/CGraph.h"
#include "layout/SegmentBlocks.h"
#include "win/paths.h"

namespace ocr {
namespace {

// A blockcut that answers with a scripted list and records its calls.
struct Script {
  // The hooks of BlockcutLibrary are plain function pointers with no context argument, so the
  // script and its records have to be static. They outlive a test: a test sets blocks before it
  // segments.
  static inline std::vector<BlockLink> blocks;
  // Library() resets only calls and freed; layoutFlag, dpi and folder keep the values of the last
  // SegPath call.
  static inline int calls = 0, freed = 0, layoutFlag = -1, dpi = 0;
  static inline std::string folder;

  // Builds the list from the last entry to the first, so each new link can point at the one after
  // it and the caller walks the blocks in script order. The next pointers inside the script are
  // ignored, and an empty script gives a null list.
  static BlockLink* SegPath(const uint8_t*, int32_t, int32_t, int32_t d, int32_t flag, char* f) {
    ++calls;
    layoutFlag = flag;
    dpi = d;
    folder = f;
    BlockLink* first = nullptr;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) first = new BlockLink{it->left, it->top, it->right, it->bottom, it->type, first};
    return first;
  }
  // The counterpart of SegPath's new. It takes next out of a link before deleting it, and counts
  // one call for a whole list rather than one per link.
  static void DelLink(BlockLink* list) {
    ++freed;
    while (list) {
      BlockLink* next = list->next;
      delete list;
      list = next;
    }
  }
  // Starts a test with fresh call counts and fills in just the two hooks that the scripted tests
  // need.
  static BlockcutLibrary Library() {
    calls = freed = 0;
    BlockcutLibrary lib;
    lib.segPath = &SegPath;
    lib.delLink = &DelLink;
    return lib;
  }
};

// RECT has no equality operator; a tuple of its edges can be compared by EXPECT_EQ.
std::tuple<LONG, LONG, LONG, LONG> Box(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A page whose bitonal bits are all 0, which is white, so the blocks found on it come from the
// script and not from ink.
struct BlankPage {
  OcrPageImage page;
  BlankPage(int w, int h) {
    testpages::PackedPage p;
    p.width = w;
    p.height = h;
    p.bits.assign(size_t(p.Stride()) * h, 0);
    test::LoadBitonal(page, p);
  }
};

// Ten blocks go in and eight come out in the same order: the reversed box and the one beyond the
// page vanish without leaving a gap. Edges are inclusive, so on a 1000 by 800 page the box {700,
// 400, 1200, 900} is clipped to right 999 and bottom 799.
TEST(SegmentBlocks, MapsBlockcutsBlocksOntoTheRoot) {
  BlankPage blank(1000, 800);
  CImageBound root(0, 0, 1000, 800);
  Script::blocks = {
      {-20, -5, 400, 300, 0, nullptr},     // reaches beyond the page: clipped
      {500, 10, 990, 16, 0, nullptr},      // 6 pixels high: a picture
      {500, 100, 990, 300, 1, nullptr},    // picture
      {10, 400, 300, 700, 2, nullptr},     // heading text
      {700, 400, 1200, 900, 3, nullptr},   // vertical text, clipped
      {400, 400, 600, 600, 4, nullptr},    // table
      {10, 720, 90, 790, 99, nullptr},     // unknown type: text
      {300, 750, 200, 760, 0, nullptr},    // right < left: skipped
      {1200, 10, 1300, 50, 1, nullptr},    // wholly beyond the page: skipped
      {610, 400, 617, 500, 3, nullptr},    // 7 pixels wide vertical text: picture
  };
  BlockcutLibrary lib = Script::Library();
  SegmentOptions options;
  options.layoutFlag = 1;
  options.dataFolder = "/opt/vellox";
  ASSERT_EQ(SegmentBlocks(root, blank.page, lib, options), 1);
  EXPECT_EQ(Script::calls, 1);
  // The list belongs to blockcut and has to go back through delLink exactly once, after its boxes
  // have been turned into children.
  EXPECT_EQ(Script::freed, 1);
  EXPECT_EQ(Script::layoutFlag, 1);
  EXPECT_EQ(Script::dpi, 300);
  EXPECT_EQ(Script::folder, "/opt/vellox");

  struct Want {
    RECT box;
    int kind;
  };
  const std::vector<Want> want = {
      {{0, 0, 400, 300}, 1},    {{500, 10, 990, 16}, 4},  {{500, 100, 990, 300}, 4},
      {{10, 400, 300, 700}, 1}, {{700, 400, 999, 799}, 2}, {{400, 400, 600, 600}, 8},
      {{10, 720, 90, 790}, 1},  {{610, 400, 617, 500}, 4}};
  ASSERT_EQ(root.GetCount(), static_cast<int>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const CRectRoot* c = root.Child(static_cast<int>(i));
    EXPECT_EQ(Box(c->Rect()), Box(want[i].box));
    EXPECT_EQ(c->kind, want[i].kind);
    // The class must agree with the kind, because later steps find a block's data by dynamic_cast:
    // 4 is a CGraph, 8 a CTable, and both text directions, 1 and 2, are a CColumn.
    const bool rightClass = want[i].kind == 4   ? dynamic_cast<const CGraph*>(c) != nullptr
                            : want[i].kind == 8 ? dynamic_cast<const CTable*>(c) != nullptr
                                                : dynamic_cast<const CColumn*>(c) != nullptr;
    EXPECT_TRUE(rightClass);
  }
  // The first block is selected after a segmentation that found something; one that found nothing
  // leaves -1.
  EXPECT_EQ(root.selected, 0);
}

TEST(SegmentBlocks, RefusesASegmentedRootAndAMissingBlockcut) {
  BlankPage blank(400, 300);
  Script::blocks = {{10, 10, 100, 100, 0, nullptr}};
  CImageBound root(0, 0, 400, 300);
  // One child is enough for the root to count as segmented. The call must then return 0 before
  // blockcut is asked, and leave that child alone.
  root.Append(root.CreateChild(RECT{1, 1, 50, 50}, 4));
  BlockcutLibrary lib = Script::Library();
  EXPECT_EQ(SegmentBlocks(root, blank.page, lib, {}), 0);
  EXPECT_EQ(Script::calls, 0);
  EXPECT_EQ(root.GetCount(), 1);

  CImageBound fresh(0, 0, 400, 300);
  // A library without its hooks is refused, not called through null pointers.
  EXPECT_EQ(SegmentBlocks(fresh, blank.page, BlockcutLibrary{}, {}), 0);
  EXPECT_EQ(fresh.GetCount(), 0);

  // An empty record has nothing to segment.
  OcrPageImage empty;
  // The root fresh can be used again here because the refusal before left it without children.
  EXPECT_EQ(SegmentBlocks(fresh, empty, lib, {}), 0);
  EXPECT_EQ(Script::calls, 0);

  // Nothing found is still a segmentation, with no blocks.
  Script::blocks.clear();
  EXPECT_EQ(SegmentBlocks(fresh, blank.page, lib, {}), 1);
  EXPECT_EQ(fresh.GetCount(), 0);
  EXPECT_EQ(fresh.selected, -1);
}

// The real blockcut, loaded from the test's folder as ocrcore loads it.
const BlockcutLibrary& Blockcut() {
  // Loaded once on first use and shared by the tests after that. The address of a static variable
  // in this module tells ModuleFolder whose folder to search, so blockcut has to lie beside the
  // test binary.
  static BlockcutLibrary lib = [] {
    BlockcutLibrary l;
    static int anchor;
    EXPECT_TRUE(l.Load(win::ModuleFolder(&anchor)));
    return l;
  }();
  return lib;
}

// Keeps the page with its root, since BuildTable reads the page again after segmentation and
// changes its bits.
struct Segmented {
  OcrPageImage page;
  std::unique_ptr<CImageBound> root;
};

std::unique_ptr<Segmented> SegmentBitonal(const QImage& image, SegmentOptions options = {}) {
  auto s = std::make_unique<Segmented>();
  test::LoadBitonal(s->page, testpages::Pack(image));
  s->root = std::make_unique<CImageBound>(0, 0, s->page.width, s->page.height);
  EXPECT_EQ(SegmentBlocks(*s->root, s->page, Blockcut(), options), 1);
  return s;
}

// The kinds in child order, so one comparison checks the number of blocks, their types and their
// reading order.
std::vector<int> Kinds(const CRectRoot& root) {
  std::vector<int> kinds;
  for (int i = 0; i < root.GetCount(); ++i) kinds.push_back(root.Child(i)->kind);
  return kinds;
}

// QRect's right() and bottom() are the last pixel inside, as the edges of a block's RECT are, so
// the two compare without an offset of one.
void ExpectNear(const RECT& r, const QRect& q, int tolerance) {
  EXPECT_NEAR(r.left, q.left(), tolerance);
  EXPECT_NEAR(r.top, q.top(), tolerance);
  EXPECT_NEAR(r.right, q.right(), tolerance);
  EXPECT_NEAR(r.bottom, q.bottom(), tolerance);
}

TEST(SegmentBlocksOnPages, TwoColumnsPictureAndVerticalText) {
  const testpages::Page two = testpages::TwoColumnPage();
  auto s = SegmentBitonal(two.image);
  ASSERT_EQ(Kinds(*s->root), (std::vector<int>{1, 1, 1}));
  for (int i = 0; i < 3; ++i) ExpectNear(s->root->Child(i)->Rect(), two.blocks[i].box, 30);
  // Boxes and kinds alone would not name the rule: the left column has to be read before the right
  // one.
  EXPECT_LT(s->root->Child(1)->left, s->root->Child(2)->left);

  auto pic = SegmentBitonal(testpages::PicturePage().image);
  EXPECT_EQ(Kinds(*pic->root), (std::vector<int>{1, 4, 1}));

  const testpages::Page vertical = testpages::VerticalTextPage();
  auto v = SegmentBitonal(vertical.image);
  ASSERT_EQ(Kinds(*v->root), (std::vector<int>{2, 2}));
  for (int i = 0; i < 2; ++i) ExpectNear(v->root->Child(i)->Rect(), vertical.blocks[i].box, 30);
}

TEST(SegmentBlocksOnPages, RuledTableGetsItsCells) {
  const testpages::TablePage t = testpages::RuledTablePage(4, 3, /*mergeFirstColumn=*/true);
  auto s = SegmentBitonal(t.page.image);
  ASSERT_EQ(Kinds(*s->root), (std::vector<int>{1, 8}));
  auto* table = dynamic_cast<CTable*>(s->root->Child(1));
  ASSERT_NE(table, nullptr);
  // Rules give sharp edges, so the table and its cells are held to 2 pixels where text blocks are
  // allowed 30.
  ExpectNear(table->Rect(), t.table, 2);

  ASSERT_EQ(BuildTable(*table, s->page), 1);
  ASSERT_NE(table->zonerTable, nullptr);
  EXPECT_EQ(table->ownsCells, 0);
  EXPECT_EQ(table->zonerTable->rows, 4);
  EXPECT_EQ(table->zonerTable->columns, 3);
  EXPECT_EQ(table->cellCount, 12);  // every grid piece, the merged cell's two
  // Children follow the cells as drawn, so the merged cell is one child although it adds two
  // pieces to cellCount.
  ASSERT_EQ(table->GetCount(), static_cast<int>(t.cells.size()));
  for (int i = 0; i < table->GetCount(); ++i) {
    SCOPED_TRACE(i);
    const CRectRoot* cell = table->Child(i);
    EXPECT_EQ(cell->kind, 1);
    EXPECT_NE(dynamic_cast<const CColumn*>(cell), nullptr);
    ExpectNear(cell->Rect(), t.cells[i], 2);  // the merged cell spans two rows
  }

  // The rules are gone from the page, the words stay.
  const QRect& frame = t.table;
  win::GlobalLockGuard lock(s->page.bitonal);
  const auto* bits = lock.as<uint8_t>();
  auto black = [&](int x, int y) {
    // The leftmost pixel of a byte is its highest bit. For x = 10 this reads byte 1 of the row and
    // shifts it right by 5.
    return (bits[size_t(y) * s->page.BitonalRowBytes() + x / 8] >> (7 - x % 8)) & 1;
  };
  int ruleInk = 0;
  // Samples one pixel below the frame's top edge, inside the thickness of the rule, where a rule
  // left standing would show as a run of black.
  for (int x = frame.left(); x <= frame.right(); ++x) ruleInk += black(x, frame.top() + 1);
  EXPECT_EQ(ruleInk, 0);
  int wordInk = 0;
  for (int y = t.cells[0].top(); y <= t.cells[0].bottom(); ++y)
    for (int x = t.cells[0].left(); x <= t.cells[0].right(); ++x) wordInk += black(x, y);
  EXPECT_GT(wordInk, 200);

  // A rebuild starts again from the page.
  ASSERT_EQ(BuildTable(*table, s->page), 0);  // the rules are gone now
  // A build that fails must also drop the grid and cells of the build before, or the table would
  // go on describing rules that are no longer on the page.
  EXPECT_EQ(table->zonerTable, nullptr);
  EXPECT_EQ(table->GetCount(), 0);
}

TEST(SegmentBlocksOnPages, TableWithoutRulesGetsNoCells) {
  auto s = SegmentBitonal(testpages::TwoColumnPage().image);
  // A table made by hand over a plain text column and never added to the root, which tests
  // BuildTable without blockcut having called the block a table.
  CTable table(s->root->Child(1)->Rect());
  EXPECT_EQ(BuildTable(table, s->page), 0);
  EXPECT_EQ(table.zonerTable, nullptr);
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(SegmentBlocksOnPages, GreyPageIsBinarisedBeforeSegmenting) {
  const testpages::Page two = testpages::TwoColumnPage();
  Segmented s;
  ASSERT_TRUE(test::LoadDib(s.page, two.image));
  ASSERT_EQ(s.page.bitsPerPixel, 8);
  {  // Forget the reader's bitonal copy: segmentation must make its own.
    win::GlobalLockGuard lock(s.page.bitonal);
    // All zero means a white page. If segmentation used this copy as it is, it would find no
    // blocks and the expected three could not appear. The scope ends the lock before SegmentBlocks
    // needs the bits.
    std::memset(lock.get(), 0, GlobalSize(s.page.bitonal));
  }
  s.root = std::make_unique<CImageBound>(0, 0, s.page.width, s.page.height);
  ASSERT_EQ(SegmentBlocks(*s.root, s.page, Blockcut(), {}), 1);
  EXPECT_EQ(Kinds(*s.root), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(s.root->sealRect, nullptr);
}

TEST(SegmentBlocksOnPages, SealModeGivesTheRootTheSealRegion) {
  // The seal is found by its colour, so the page must be 24-bit; the drawing is red on otherwise
  // grey content.
  QImage image = testpages::TwoColumnPage().image.convertToFormat(QImage::Format_RGB888);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect seal(1100, 1500, 360, 360);
  // A pen 16 wide is centred on the ellipse, so the ink reaches about 8 pixels beyond the seal
  // rectangle. The tolerance of 20 below covers that.
  p.setPen(QPen(QColor(220, 30, 40), 16));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(seal);
  p.setFont(QFont("DejaVu Sans", 40, QFont::Bold));
  p.drawText(seal, Qt::AlignCenter, "SEAL");
  // The painter has to finish before the image is read.
  p.end();

  Segmented s;
  ASSERT_TRUE(test::LoadDib(s.page, image));
  ASSERT_EQ(s.page.bitsPerPixel, 24);
  s.root = std::make_unique<CImageBound>(0, 0, s.page.width, s.page.height);
  SegmentOptions options;
  options.sealMode = true;
  ASSERT_EQ(SegmentBlocks(*s.root, s.page, Blockcut(), options), 1);
  ASSERT_NE(s.root->sealRect, nullptr);
  const RECT& r = *s.root->sealRect;
  EXPECT_NEAR(r.left, seal.left(), 20);
  EXPECT_NEAR(r.top, seal.top(), 20);
  EXPECT_NEAR(r.right, seal.right(), 20);
  EXPECT_NEAR(r.bottom, seal.bottom(), 20);
  // A lower bound, because the heading and two columns must survive while the seal's own ink may
  // add blocks.
  EXPECT_GE(s.root->GetCount(), 3);
}

}  // namespace
}  // namespace ocr
