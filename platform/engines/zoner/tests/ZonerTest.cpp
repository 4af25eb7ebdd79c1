// zoner's cell finding on rendered ruled tables: rows, cell counts, boxes,
// merged cells, erased rules, and refusals.
#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>
#include <vector>

#include "TestPages.h"
#include "engines/zoner/zoner.h"

namespace {

using testpages::PackedPage;

// The packed bits of `box` of a page.
PackedPage Crop(const PackedPage& page, const QRect& box) {
  // Pixel x of a row sits in byte x / 8 under mask 0x80 >> (x % 8), so x = 10 is bit 0x20 of byte
  // 1. The bits start out as zero, and only black pixels are written.
  PackedPage out;
  out.width = box.width();
  out.height = box.height();
  out.bits.assign(size_t(out.Stride()) * out.height, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      if (page.Black(box.left() + x, box.top() + y))
        out.bits[size_t(y) * out.Stride() + x / 8] |= uint8_t(0x80 >> (x % 8));
  return out;
}

// Owns the table a call returns, so a test that leaves early through a failed ASSERT still frees
// it. The destructor also runs after a refused call, when the pointer is null and ZonerTableOp5
// has nothing to free. A copy would free the same table twice.
struct Result {
  ZonerTable* table = nullptr;
  ~Result() { ZonerTableOp5(&table); }
};

// The cell box is relative to the bitmap while the expected one is in page coordinates, so the
// corner of the crop is taken off first. QRect's right() and bottom() are inclusive, as are the
// cell's, and need no further shift. Each edge may be off by two pixels.
void ExpectBox(const ZonerCell& c, const QRect& expected, const QRect& origin) {
  EXPECT_NEAR(c.left, expected.left() - origin.left(), 2);
  EXPECT_NEAR(c.top, expected.top() - origin.top(), 2);
  EXPECT_NEAR(c.right, expected.right() - origin.left(), 2);
  EXPECT_NEAR(c.bottom, expected.bottom() - origin.top(), 2);
}

TEST(Zoner, FindsRowsColumnsAndCellBoxesOfARuledTable) {
  const testpages::TablePage t = testpages::RuledTablePage(4, 3);
  PackedPage bitmap = Crop(testpages::Pack(t.page.image), t.table);
  Result r;
  ASSERT_NE(ZonerTableOp3(bitmap.bits.data(), bitmap.width, bitmap.height, 0, &r.table), nullptr);
  ASSERT_NE(r.table, nullptr);
  EXPECT_EQ(r.table->rows, 4);
  EXPECT_EQ(r.table->columns, 3);
  for (int row = 0; row < 4; ++row) {
    // Must stop the test on failure, because the loop below reads three records from this row's
    // array.
    ASSERT_EQ(r.table->cellCounts[row], 3);
    for (int col = 0; col < 3; ++col) {
      const ZonerCell& c = r.table->cells[row][col];
      SCOPED_TRACE(testing::Message() << "cell " << row << "," << col);
      EXPECT_EQ(c.hasText, 1);
      EXPECT_EQ(c.firstColumn, col);
      EXPECT_EQ(c.lastColumn, col);
      EXPECT_EQ(c.firstRow, row);
      EXPECT_EQ(c.rowSpan, 1);
      EXPECT_TRUE(c.topBorder && c.bottomBorder && c.leftBorder && c.rightBorder);
      // The width counts both end rows of the band, to - from + 1, so a rule on rows 0 to 3 gives
      // 4.
      EXPECT_EQ(c.topBorderWidth, 4);
      ExpectBox(c, t.cells[row * 3 + col], t.table);
    }
  }
}

// Sorts the pixels into cell interiors and everything else. The interiors must keep their ink and
// the rest must end up blank.
TEST(Zoner, ErasesTheRulesAndKeepsTheText) {
  const testpages::TablePage t = testpages::RuledTablePage(3, 2);
  // ZonerTableOp3 erases the rules in the buffer it is given, so the untouched state is kept apart
  // for the comparison.
  const PackedPage before = Crop(testpages::Pack(t.page.image), t.table);
  PackedPage bitmap = before;
  Result r;
  ASSERT_NE(ZonerTableOp3(bitmap.bits.data(), bitmap.width, bitmap.height, 0, &r.table), nullptr);
  int textBefore = 0, textAfter = 0, ruleLeft = 0;
  for (int y = 0; y < bitmap.height; ++y)
    for (int x = 0; x < bitmap.width; ++x) {
      const bool inCell = [&] {
        // Each cell is shrunk by two pixels on every side, so ragged rule edges count as rule and
        // not as text.
        for (const QRect& c : t.cells)
          if (c.adjusted(2, 2, -2, -2).contains(t.table.left() + x, t.table.top() + y)) return true;
        return false;
      }();
      if (inCell) {
        textBefore += before.Black(x, y);
        textAfter += bitmap.Black(x, y);
      } else {
        ruleLeft += bitmap.Black(x, y);
      }
    }
  // Without a lower bound, a page that rendered no text would pass the next check with 0 equal to
  // 0.
  EXPECT_GT(textBefore, 1000);
  // The call only clears pixels and never sets any, so equal counts mean the very same pixels are
  // left.
  EXPECT_EQ(textAfter, textBefore);
  EXPECT_EQ(ruleLeft, 0);
}

TEST(Zoner, LongStrokesOfCellTextAreNotErased) {
  // A 2 x 2 table whose cells hold bold CJK words and a long dash: strokes
  // as long as the finder's shortest rule, but no rule of the grid.
  QImage img(900, 400, QImage::Format_Grayscale8);
  img.fill(255);
  QPainter p(&img);
  // The rules are 4 pixels thick and the last starts at 396, so the frame ends exactly on the edge
  // of the 900 x 400 image.
  for (int y : {0, 198, 396}) p.fillRect(0, y, 900, 4, Qt::black);
  for (int x : {0, 448, 896}) p.fillRect(x, 0, 4, 400, Qt::black);
  QFont f("Noto Sans CJK JP");
  f.setWeight(QFont::Black);
  f.setPixelSize(72);
  p.setFont(f);
  p.drawText(40, 140, QString::fromUtf8("国語目録"));
  p.drawText(490, 340, QString::fromUtf8("田園"));
  // Covers x 500 to 619 and y 90 to 94, clear of the middle rules at x 448 to 451 and y 198 to
  // 201, so it meets no rule of the grid.
  p.fillRect(500, 90, 120, 5, Qt::black);  // a dash
  p.end();
  const PackedPage before = testpages::Pack(img);
  PackedPage bitmap = before;
  Result r;
  ASSERT_NE(ZonerTableOp3(bitmap.bits.data(), bitmap.width, bitmap.height, 0, &r.table), nullptr);
  EXPECT_EQ(r.table->rows, 2);
  EXPECT_EQ(r.table->columns, 2);
  int textBefore = 0, textAfter = 0;
  // Starting at 10 and ending 10 short of the far edge leaves the outer frame out of both counts.
  for (int y = 10; y < 390; ++y)
    for (int x = 10; x < 890; ++x) {
      // Skips rows 192 to 206 and columns 442 to 456, which hold the middle rules, so only ink
      // inside the cells is compared.
      if (std::abs(y - 199) < 8 || std::abs(x - 449) < 8) continue;
      textBefore += before.Black(x, y);
      textAfter += bitmap.Black(x, y);
    }
  EXPECT_GT(textBefore, 10000);
  EXPECT_EQ(textAfter, textBefore);
}

// The first column has a cell over rows 1 and 2. It is reported once per row, and the two records
// are told apart by hasText and rowSpan.
TEST(Zoner, MergedCellContinuesIntoTheNextRow) {
  const testpages::TablePage t = testpages::RuledTablePage(4, 3, /*mergeFirstColumn=*/true);
  PackedPage bitmap = Crop(testpages::Pack(t.page.image), t.table);
  Result r;
  ASSERT_NE(ZonerTableOp3(bitmap.bits.data(), bitmap.width, bitmap.height, 0, &r.table), nullptr);
  ASSERT_EQ(r.table->rows, 4);
  ASSERT_EQ(r.table->columns, 3);
  const ZonerCell& origin = r.table->cells[1][0];
  const ZonerCell& piece = r.table->cells[2][0];
  EXPECT_EQ(origin.hasText, 1);
  EXPECT_EQ(origin.rowSpan, 2);
  // The rule below the merged cell belongs to its last row, so the first piece reports no bottom
  // border and the continuation no top border.
  EXPECT_EQ(origin.bottomBorder, 0);
  EXPECT_EQ(piece.hasText, 0);
  EXPECT_EQ(piece.rowSpan, 0);
  EXPECT_EQ(piece.topBorder, 0);
  EXPECT_EQ(piece.firstColumn, origin.firstColumn);
  EXPECT_EQ(piece.lastColumn, origin.lastColumn);
  // Origin box plus the piece's bottom is the merged cell.
  const QRect merged = t.cells[3];  // row 1, column 0, spanning rows 1 and 2
  EXPECT_NEAR(origin.top, merged.top() - t.table.top(), 2);
  EXPECT_NEAR(piece.bottom, merged.bottom() - t.table.top(), 2);
  EXPECT_NEAR(origin.left, merged.left() - t.table.left(), 2);
  // The continuation piece keeps slot 0 of row 2, so index 1 is the second column in both rows,
  // and those cells are not merged.
  for (int row : {1, 2}) EXPECT_EQ(r.table->cells[row][1].hasText, 1);
}

TEST(Zoner, TableOpenAtTheSidesKeepsItsOuterColumns) {
  // Rules across and one rule down the middle; no frame at the left or right.
  QImage img(800, 400, QImage::Format_Grayscale8);
  img.fill(255);
  QPainter p(&img);
  // Rules on the first and last rows leave no ink above or below them, so no open edge is added
  // there and four rules make three rows.
  for (int y : {0, 130, 260, 396}) p.fillRect(0, y, 800, 4, Qt::black);
  p.fillRect(398, 0, 4, 400, Qt::black);
  QFont f("DejaVu Sans");
  f.setPixelSize(40);
  p.setFont(f);
  // The words supply the ink beyond the middle rule. A side gets an open edge only when at least
  // 10 ink pixels remain there once the rules are taken out.
  p.drawText(10, 90, "left");
  p.drawText(700, 90, "right");
  p.end();
  PackedPage bitmap = testpages::Pack(img);
  Result r;
  ASSERT_NE(ZonerTableOp3(bitmap.bits.data(), bitmap.width, bitmap.height, 0, &r.table), nullptr);
  EXPECT_EQ(r.table->rows, 3);
  EXPECT_EQ(r.table->columns, 2);
  const ZonerCell& first = r.table->cells[0][0];
  // The open left edge is a boundary at -1, so the cell starts at 0. The right one lies at 800,
  // one past the image, and gives 799. An edge without a rule never counts as a border.
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.leftBorder, 0);
  EXPECT_EQ(first.rightBorder, 1);
  EXPECT_EQ(r.table->cells[0][1].right, 799);
}

TEST(Zoner, RefusesWhatIsNoTable) {
  QImage img(600, 300, QImage::Format_Grayscale8);
  img.fill(255);
  QPainter p(&img);
  QFont f("DejaVu Sans");
  f.setPixelSize(40);
  p.setFont(f);
  p.drawText(20, 100, "plain words, no rules");
  p.end();
  PackedPage text = testpages::Pack(img);
  // Starts as a non-null pointer to something that is no table, to show that a refusal sets it to
  // null and does not leave the old value for a later free.
  ZonerTable* result = reinterpret_cast<ZonerTable*>(&img);  // overwritten
  EXPECT_EQ(ZonerTableOp3(text.bits.data(), text.width, text.height, 0, &result), nullptr);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(ZonerTableOp3(nullptr, 10, 10, 0, &result), nullptr);
  EXPECT_EQ(ZonerTableOp3(text.bits.data(), 0, text.height, 0, &result), nullptr);
  // With nowhere to store a result the call returns before it looks at the bitmap.
  EXPECT_EQ(ZonerTableOp3(text.bits.data(), text.width, text.height, 0, nullptr), nullptr);
  // Freeing must accept both a pointer to a null table and a null pointer.
  ZonerTableOp5(&result);
  ZonerTableOp5(nullptr);
}

}  // namespace
