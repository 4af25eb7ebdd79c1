// Grey pages as cameras and scanners deliver them, read, binarised and
// segmented as the recognition flow does: a light page on a dark desk,
// white on black, blank pages with show-through, faint text, a bold CJK
// heading, columns under a heading, a sparse page.
#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "PageRecords.h"
#include "RealPages.h"
#include "TestPages.h"
#include "layout/BlockcutLibrary.h"
#include "layout/CTable.h"
#include "layout/SegmentBlocks.h"
#include "win/paths.h"

namespace ocr {
namespace {

const BlockcutLibrary& Blockcut() {
  static BlockcutLibrary lib = [] {
    BlockcutLibrary l;
    static int anchor;
    EXPECT_TRUE(l.Load(win::ModuleFolder(&anchor)));
    return l;
  }();
  return lib;
}

// A grey page read as the readers read it (which binarises it).
struct Read {
  OcrPageImage page;
  explicit Read(const QImage& grey) { EXPECT_TRUE(test::LoadDib(page, grey)); }
  bool Black(int x, int y) const {
    win::GlobalLockGuard lock(page.bitonal);
    return (lock.as<uint8_t>()[size_t(y) * page.BitonalRowBytes() + x / 8] >> (7 - x % 8)) & 1;
  }
  // Black pixels of `box` (page coordinates).
  long Ink(const QRect& box) const {
    win::GlobalLockGuard lock(page.bitonal);
    const auto* bits = lock.as<uint8_t>();
    long n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        n += (bits[size_t(y) * page.BitonalRowBytes() + x / 8] >> (7 - x % 8)) & 1;
    return n;
  }
  // Segments the page into a fresh root; tables get their cells.
  std::unique_ptr<CImageBound> Segment() {
    auto root = std::make_unique<CImageBound>(0, 0, page.width, page.height);
    EXPECT_EQ(SegmentBlocks(*root, page, Blockcut(), {}), 1);
    for (int i = 0; i < root->GetCount(); ++i)
      if (auto* table = dynamic_cast<CTable*>(root->Child(i))) BuildTable(*table, page);
    return root;
  }
};

std::vector<int> Kinds(const CRectRoot& root) {
  std::vector<int> kinds;
  for (int i = 0; i < root.GetCount(); ++i) kinds.push_back(root.Child(i)->kind);
  return kinds;
}

QRect Moved(QRect box, QPoint by) { return box.translated(by); }

TEST(RealPages, LightPageOnADarkDeskKeepsWhitePaperAndBlackText) {
  const testpages::Page two = testpages::TwoColumnPage();
  // The desk takes two thirds of the frame: solid black outvotes the paper.
  testpages::Photo textured{.margin = 700}, flat{.texture = false, .margin = 700};
  flat.surround = 20;
  for (const testpages::Photo& photo : {textured, flat}) {
    SCOPED_TRACE(photo.texture ? "textured desk" : "flat desk");
    Read r(testpages::Photographed(two.image, photo));
    const QPoint at = testpages::PhotoOffset(photo);
    // Paper between the columns and under the text is white.
    const QRect gutter = Moved(QRect(810, 400, 80, 1400), at), below = Moved(QRect(150, 2080, 1400, 80), at);
    EXPECT_EQ(r.Ink(gutter), 0);
    EXPECT_EQ(r.Ink(below), 0);
    // The text is black: about as much ink as the clean page has.
    const testpages::PackedPage clean = testpages::Pack(two.image);
    long cleanInk = 0;
    for (int y = 0; y < clean.height; ++y)
      for (int x = 0; x < clean.width; ++x) cleanInk += clean.Black(x, y);
    const long ink = r.Ink(Moved(two.blocks[1].box | two.blocks[2].box | two.blocks[0].box, at));
    EXPECT_GT(ink, cleanInk * 7 / 10);
    EXPECT_LT(ink, cleanInk * 13 / 10);
    // Segmented: heading and two columns, no picture of the desk.
    const auto root = r.Segment();
    EXPECT_EQ(Kinds(*root), (std::vector<int>{1, 1, 1}));
  }
}

TEST(RealPages, WhiteTextOnBlackIsStillComplemented) {
  QImage negative = testpages::TwoColumnPage().image;
  negative.invertPixels();
  Read r(negative);
  const testpages::PackedPage clean = testpages::Pack(testpages::TwoColumnPage().image);
  long differ = 0, ink = 0;
  for (int y = 0; y < clean.height; y += 2)
    for (int x = 0; x < clean.width; x += 2) {
      ink += clean.Black(x, y);
      differ += clean.Black(x, y) != r.Black(x, y);
    }
  EXPECT_GT(ink, 10000);
  EXPECT_LT(differ, ink / 20);
}

TEST(RealPages, BlankPageWithShowThroughHasNoInkAndNoBlock) {
  const QImage behind = testpages::TwoColumnPage().image;
  for (int darkest : {240, 243}) {
    SCOPED_TRACE(darkest);
    Read scan(testpages::ShowThrough(behind, darkest));
    EXPECT_EQ(scan.Ink(QRect(0, 0, scan.page.width, scan.page.height)), 0);
    EXPECT_EQ(scan.Segment()->GetCount(), 0);
  }
  // Photographed on a desk and turned: still no block, and no skew.
  Read photo(testpages::Photographed(testpages::ShowThrough(behind, 240), {.degrees = 7.3}));
  EXPECT_EQ(photo.Segment()->GetCount(), 0);
  win::GlobalLockGuard lock(photo.page.bitonal);
  int32_t p = 0, q = 7;
  EXPECT_NE(Blockcut().skew(lock.as<uint8_t>(), nullptr, photo.page.width, photo.page.height, 300, &p, &q), 0);
  EXPECT_EQ(q, 0);
}

TEST(RealPages, FaintTextStillBinarisesAndIsFound) {
  const testpages::Page two = testpages::TwoColumnPage();
  Read r(testpages::Faint(two.image, 200));
  EXPECT_GT(r.Ink(two.blocks[1].box), 20000);
  EXPECT_EQ(Kinds(*r.Segment()), (std::vector<int>{1, 1, 1}));
}

TEST(RealPages, BoldCjkHeadingIsNoTableAndKeepsItsInk) {
  const testpages::Page page = testpages::CjkHeadingPage();
  Read r(page.image);
  const QRect heading = page.blocks[0].box;
  const long before = r.Ink(heading);
  ASSERT_GT(before, 20000);
  const auto root = r.Segment();
  for (int kind : Kinds(*root)) EXPECT_NE(kind, 8);
  EXPECT_EQ(r.Ink(heading), before);
  // The heading is one text block of its own, above the body.
  ASSERT_GE(root->GetCount(), 2);
  const RECT first = root->Child(0)->Rect();
  EXPECT_LE(first.bottom, heading.bottom() + 20);
  EXPECT_GE(first.right, heading.right() - 30);
}

TEST(RealPages, ColumnsUnderASpanningHeadingAreReadWhole) {
  // Heading, the left column's paragraphs, the right column's; vertical:
  // heading column, the upper tier right to left, the lower tier.
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const testpages::Page page = testpages::AlignedColumnsPage(vertical);
    Read r(page.image);
    const auto root = r.Segment();
    ASSERT_GE(root->GetCount(), 3);
    // The expected blocks each found block holds must follow those of the
    // block before it: the page is read in the expected order, whichever
    // paragraphs the segmentation joins.
    int last = -1;
    size_t covered = 0;
    for (int i = 0; i < root->GetCount(); ++i) {
      const RECT b = root->Child(i)->Rect();
      const QRect found(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
      int first = -1, end = -1;
      for (size_t e = 0; e < page.blocks.size(); ++e)
        if (testpages::Overlap(found, page.blocks[e].box) > 0.5 &&
            (found & page.blocks[e].box).width() * 2 > page.blocks[e].box.width()) {
          if (first < 0) first = int(e);
          end = int(e);
          ++covered;
        }
      ASSERT_GE(first, 0) << "block " << i << " holds no expected block";
      EXPECT_GT(first, last) << "block " << i;
      last = end;
    }
    EXPECT_EQ(covered, page.blocks.size());
  }
}

TEST(RealPages, SparsePhotographedPageGivesTextBlocks) {
  const testpages::Page page = testpages::SparseKoreanPage();
  Read r(testpages::Photographed(page.image, {}));
  const auto root = r.Segment();
  ASSERT_EQ(Kinds(*root), (std::vector<int>{1, 1}));
  const QPoint at = testpages::PhotoOffset({});
  for (int i = 0; i < 2; ++i) {
    const RECT b = root->Child(i)->Rect();
    const QRect e = Moved(page.blocks[i].box, at);
    EXPECT_NEAR(b.left, e.left(), 30);
    EXPECT_NEAR(b.top, e.top(), 30);
    EXPECT_NEAR(b.bottom, e.bottom(), 30);
  }
}

}  // namespace
}  // namespace ocr
