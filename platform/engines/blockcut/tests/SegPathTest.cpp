// blockcut's segPath on rendered pages with a known layout: kinds, boxes and
// reading order; the one-block mode; refusals.
#include <gtest/gtest.h>

#include <QPainter>
#include <chrono>
#include <vector>

#include "RealPages.h"
#include "TestPages.h"
#include "engines/blockcut/blockcut.h"

namespace {

struct Found {
  QRect box;
  int type;
};

std::vector<Found> Segment(const testpages::PackedPage& page, int layoutFlag = 1) {
  char folder[260] = "/nonexistent/data";
  BlockLink* list = segPath(page.bits.data(), page.width, page.height, 300, layoutFlag, folder);
  std::vector<Found> out;
  for (BlockLink* b = list; b; b = b->next)
    out.push_back({QRect(QPoint(b->left, b->top), QPoint(b->right, b->bottom)), b->type});
  DelLink(list);
  return out;
}

std::string Describe(const std::vector<Found>& found) {
  std::string s;
  for (const Found& f : found)
    s += "\n  type " + std::to_string(f.type) + " box " + std::to_string(f.box.left()) + "," +
         std::to_string(f.box.top()) + " - " + std::to_string(f.box.right()) + "," +
         std::to_string(f.box.bottom());
  return s;
}

// Blocks match the expected ones one for one, in order, with the expected
// type and a box that covers the expected ink closely (text boxes are drawn
// by font metrics, tables to the pixel).
void ExpectLayout(const testpages::Page& page) {
  const std::vector<Found> found = Segment(testpages::Pack(page.image));
  ASSERT_EQ(found.size(), page.blocks.size()) << Describe(found);
  for (size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "block " << i << Describe(found));
    const QRect& e = page.blocks[i].box;
    const QRect& f = found[i].box;
    const int tolerance = page.blocks[i].type == kBlockTable ? 2 : 30;
    EXPECT_EQ(found[i].type, page.blocks[i].type);
    EXPECT_NEAR(f.left(), e.left(), tolerance);
    EXPECT_NEAR(f.top(), e.top(), tolerance);
    EXPECT_NEAR(f.right(), e.right(), tolerance);
    EXPECT_NEAR(f.bottom(), e.bottom(), tolerance);
  }
}

TEST(SegPath, TwoColumnsReadHeadingThenLeftThenRight) {
  testpages::Page page = testpages::TwoColumnPage();
  // The heading is text set apart.
  page.blocks[0].type = kBlockHeading;
  ExpectLayout(page);
}

TEST(SegPath, PictureBetweenParagraphs) { ExpectLayout(testpages::PicturePage()); }

TEST(SegPath, RuledTableIsOneTableBlock) {
  const testpages::TablePage t = testpages::RuledTablePage(4, 3, true);
  ExpectLayout(t.page);
}

TEST(SegPath, VerticalColumnsAreVerticalTextInTiers) {
  ExpectLayout(testpages::VerticalTextPage());
}

TEST(SegPath, A4PageWithColumnsPictureAndTable) { ExpectLayout(testpages::MixedA4Page()); }

TEST(SegPath, SparsePageGivesItsHeadingAndText) {
  // Too few lines for the layout analysis to read the page as it reads a
  // full one: the heading and the two lines still come out as text.
  const testpages::Page page = testpages::SparseKoreanPage();
  const std::vector<Found> found = Segment(testpages::Pack(page.image));
  ASSERT_EQ(found.size(), 2u) << Describe(found);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(found[i].type == kBlockText || found[i].type == kBlockHeading) << Describe(found);
    EXPECT_GT(testpages::Overlap(found[i].box, page.blocks[i].box), 0.9) << Describe(found);
  }
}

TEST(SegPath, BoldCjkHeadingIsNoTable) {
  for (const Found& f : Segment(testpages::Pack(testpages::CjkHeadingPage().image)))
    EXPECT_NE(f.type, kBlockTable) << Describe({f});
}

TEST(SegPath, LayoutFlagZeroGivesOneBlockOverAllInk) {
  const testpages::Page two = testpages::TwoColumnPage();
  const std::vector<Found> found = Segment(testpages::Pack(two.image), 0);
  ASSERT_EQ(found.size(), 1u) << Describe(found);
  EXPECT_EQ(found[0].type, kBlockText);
  const QRect all = two.blocks[0].box | two.blocks[1].box | two.blocks[2].box;
  EXPECT_GT(testpages::Overlap(found[0].box, all), 0.95);
  EXPECT_NEAR(found[0].box.width(), all.width(), 40);

  const std::vector<Found> vertical = Segment(testpages::Pack(testpages::VerticalTextPage().image), 0);
  ASSERT_EQ(vertical.size(), 1u);
  EXPECT_EQ(vertical[0].type, kBlockVerticalText);
}

TEST(SegPath, SpreadSidesAreReadWholeOneAfterTheOther) {
  // Flat scans of two pages with a gutter of paper between them, and a
  // photographed open book with a shadow and seam in the fold; in both
  // layout modes no block crosses the gutter, and every block of the side
  // read first comes before the other side's.
  const QImage lines = testpages::TextLinesPage(1300, 1700, 0);
  const QImage columns = testpages::VerticalTextPage().image;
  struct Case {
    const char* name;
    QImage page;
    bool leftFirst;
  };
  const auto flat = [](const QImage& page) {
    QImage spread(page.width() * 2, page.height(), QImage::Format_Grayscale8);
    QPainter p(&spread);
    p.drawImage(0, 0, page);
    p.drawImage(page.width(), 0, page);
    return spread;
  };
  for (const Case& c : {Case{"flat lines", flat(lines), true}, Case{"flat columns", flat(columns), false},
                        Case{"open book", testpages::OpenBook(lines, lines, {}), true}}) {
    for (int layoutFlag : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + " layout flag " + std::to_string(layoutFlag));
      const std::vector<Found> found = Segment(testpages::Pack(c.page), layoutFlag);
      const int middle = c.page.width() / 2;
      bool second = false;
      int sides = 0;
      for (const Found& f : found) {
        if (f.type == kBlockPicture) continue;
        EXPECT_TRUE(f.box.right() < middle || f.box.left() > middle) << Describe(found);
        const bool onSecond = (f.box.left() > middle) == c.leftFirst;
        EXPECT_TRUE(onSecond || !second) << Describe(found);
        sides += onSecond != second;
        second = onSecond;
      }
      EXPECT_EQ(sides, 1) << Describe(found);
    }
  }
}

TEST(SegPath, EmptyPageAndBadArgumentsGiveNoList) {
  testpages::PackedPage blank;
  blank.width = 1000;
  blank.height = 1400;
  blank.bits.assign(size_t(blank.Stride()) * blank.height, 0);
  EXPECT_TRUE(Segment(blank).empty());
  char folder[260] = "";
  EXPECT_EQ(segPath(nullptr, 100, 100, 300, 1, folder), nullptr);
  EXPECT_EQ(segPath(blank.bits.data(), 0, 100, 300, 1, folder), nullptr);
  EXPECT_EQ(segPath(blank.bits.data(), 100, -1, 300, 1, folder), nullptr);
  DelLink(nullptr);
}

TEST(SegPath, StrayBitsBeyondTheRowWidthAreIgnored) {
  // Rows of 1001 pixels, ink only left of 850; the 7 padding bits of each
  // row's last byte set.
  QImage image = testpages::TwoColumnPage().image.copy(0, 0, 1001, 2200);
  for (int y = 0; y < image.height(); ++y) std::fill(image.scanLine(y) + 850, image.scanLine(y) + 1001, 255);
  testpages::PackedPage page = testpages::Pack(image);
  for (int y = 0; y < page.height; ++y) page.bits[size_t(y) * page.Stride() + page.Stride() - 1] |= 0x7F;
  const std::vector<Found> found = Segment(page);
  ASSERT_FALSE(found.empty());
  for (const Found& f : found) EXPECT_LT(f.box.right(), 850) << Describe(found);
}

}  // namespace
