// Line pieces, reading order, re-orientation and text rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bizcardx/Card50.h"
#include "linerec/LinePieces.h"
#include "linerec/Reorient.h"

namespace {

// A 1-bit bitmap drawn from rows of '#' and '.'.
struct Bits {
  int width = 0, rows = 0, stride = 0;
  std::vector<uint8_t> data;
  explicit Bits(const std::vector<std::string>& art) {
    rows = static_cast<int>(art.size());
    width = rows > 0 ? static_cast<int>(art[0].size()) : 0;
    // Rows are padded to whole bytes with the leftmost pixel in the highest bit, so 11 columns
    // take 2 bytes and leave 5 unused low bits. Set leaves those bits zero for columns inside the
    // width, which lets tests compare data as a whole.
    stride = (width + 7) / 8;
    data.assign(static_cast<size_t>(stride) * rows, 0);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        if (art[y][x] == '#') Set(x, y);
  }
  Bits(int w, int h) : width(w), rows(h), stride((w + 7) / 8), data(static_cast<size_t>(stride) * h, 0) {}
  void Set(int x, int y) { data[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  bool Get(int x, int y) const { return data[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8)); }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y);
  }
};

// The box edges are inclusive, so a 20 x 12 bitmap at top 40 ends at bottom 51. The line only
// borrows the pixels of b, which must outlive it, and a routine that turns the line in place
// changes b.
LineImage HorizontalLine(Bits& b, int top = 0, int left = 0) {
  LineImage l{};
  l.top = static_cast<int16_t>(top);
  l.left = static_cast<int16_t>(left);
  l.right = static_cast<int16_t>(left + b.width - 1);
  l.bottom = static_cast<int16_t>(top + b.rows - 1);
  l.bits = b.data.data();
  return l;
}

// Starts from zeroed pieces so that nothing carries over between cuts. The mask needs one bit per
// column, hence one stride of bytes, and the 7 is the line index expected back in the pieces.
int Cut(Bits& b, std::vector<LinePiece>& pieces, int alreadyUsed = 0) {
  pieces.assign(kPieceRoom, LinePiece{});
  std::vector<uint8_t> mask(static_cast<size_t>(b.stride));
  int n = 0;
  Card_CutLineByColumns(pieces.data(), &n, alreadyUsed, 7, mask.data(), b.data.data(), b.width, b.rows);
  return n;
}

TEST(LinePieces, ColumnRunsTrimmedToTheirRows) {
  // Piece 1: a 10-wide block whose top row holds a two-pixel speck and an
  // empty row below it; piece 2 touches the last column; piece 3 is tiny.
  Bits b(40, 20);
  // The speck in row 1 is cut off because rows 2 and 3 under it are empty, which moves the top of
  // the 10-wide piece to 4. The 8-wide piece has the same kind of gap in rows 3 and 4 but keeps
  // its top at 2.
  b.Set(3, 1), b.Set(4, 1);
  b.Fill(1, 4, 10, 15);
  b.Fill(14, 5, 21, 14);
  b.Set(15, 2), b.Set(16, 2);  // the same speck over an 8-wide piece stays
  b.Fill(37, 8, 39, 12);
  std::vector<LinePiece> p;
  ASSERT_EQ(Cut(b, p), 3);
  EXPECT_EQ(p[0].left, 1);
  EXPECT_EQ(p[0].right, 10);
  EXPECT_EQ(p[0].top, 4);
  EXPECT_EQ(p[0].bottom, 15);
  EXPECT_EQ(p[0].kind, kPieceOrdinary);
  EXPECT_EQ(p[1].top, 2);
  EXPECT_EQ(p[1].width, 8);
  EXPECT_EQ(p[2].right, 39);
  EXPECT_EQ(p[2].kind, kPieceTiny);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(p[k].piecesInLine, 3);
    EXPECT_EQ(p[k].lineIndex, 7);
  }
  LinePieceSpan span{};
  Card_MeasureStrokeDensity(&span, 3, b.data.data(), p.data(), b.width);
  // Starts are counted below the top row: the first block starts at its
  // top, the second one below the speck's gap; tiny pieces take no part.
  EXPECT_EQ(p[0].density, 0);
  EXPECT_EQ(p[0].sampledColumns, 5);
  EXPECT_EQ(p[1].density, 100);
  EXPECT_EQ(p[2].sampledColumns, 0);
  // The line's density pools starts and columns instead of averaging its pieces: 0 starts in 5
  // columns and 4 starts in 4 columns give 400 / 9 = 44 in integers, where the mean of 0 and 100
  // would be 50.
  EXPECT_EQ(span.density, 4 * 100 / 9);
  EXPECT_EQ(span.pieceCount, 3);
}

TEST(LinePieces, EmptyLineAndFullRoom) {
  Bits empty(30, 10);
  std::vector<LinePiece> p;
  EXPECT_EQ(Cut(empty, p), 0);
  LinePieceSpan span{};
  Card_MeasureStrokeDensity(&span, 0, empty.data.data(), p.data(), empty.width);
  EXPECT_EQ(span.density, 0);
  // Room for 1022 more pieces: the third run fills it.
  Bits dots(40, 8);
  // Ten separate runs, far more than may still be stored: with 1021 pieces counted as used, the
  // third run brings the total to 1024. The cut then reports kCardNoCharacter but keeps the three
  // pieces in its count.
  for (int x = 0; x < 40; x += 4) dots.Fill(x, 0, x + 1, 7);
  p.assign(kPieceRoom, LinePiece{});
  std::vector<uint8_t> mask(5);
  int n = 0;
  EXPECT_EQ(Card_CutLineByColumns(p.data(), &n, 1021, 0, mask.data(), dots.data.data(), 40, 8),
            kCardNoCharacter);
  EXPECT_EQ(n, 3);
}

TEST(LinePieces, OrderPutsOtherDirectionAndDenseLinesBackInReverse) {
  // Lines 0 and 2 horizontal, 1 and 3 vertical: horizontal is the main
  // direction (a tie). Line 2 is denser than line 0.
  std::vector<Bits> bits;
  bits.emplace_back(20, 12);
  bits[0].Fill(2, 2, 17, 9);
  bits.emplace_back(20, 12);
  bits[1].Fill(2, 2, 17, 9);
  bits.emplace_back(20, 12);
  for (int y = 1; y < 12; y += 4) bits[2].Fill(2, y, 17, y + 2);  // two starts a column
  bits.emplace_back(20, 12);
  bits[3].Fill(2, 2, 17, 9);
  std::vector<LineImage> lines;
  for (int i = 0; i < 4; ++i) {
    LineImage l = HorizontalLine(bits[i], 20 * i);
    // Only the box on the page is swapped. The bitmap stays 20 columns by 12 rows, since a
    // vertical line is stored along its length just like a horizontal one.
    if (i % 2 == 1) {  // vertical: 20 columns along y, 12 rows across
      l.right = static_cast<int16_t>(l.left + 11);
      l.bottom = static_cast<int16_t>(l.top + 19);
      l.direction = 1;
    }
    lines.push_back(l);
  }
  std::vector<LinePiece> pieces(kPieceRoom);
  std::vector<LinePieceSpan> spans(4);
  std::vector<int32_t> order(4);
  EXPECT_EQ(Card_CutLinesIntoPieces(pieces.data(), order.data(), spans.data(), lines.data(), 4), 0);
  EXPECT_EQ(order, (std::vector<int32_t>{2, 0, 3, 1}));
  EXPECT_EQ(spans[3].firstPiece, 3);
  EXPECT_EQ(spans[2].density, 200);
  // Equal densities keep their order.
  std::vector<LinePieceSpan> s = {{100, 1, 0}, {300, 1, 1}, {300, 1, 2}};
  std::vector<int32_t> o = {0, 1, 2};
  // Sorts the indices in o and looks each one up in s: 300 at 1 and 2 comes before 100 at 0, and
  // the tie keeps 1 ahead of 2.
  Card_SortLinesByDensity(o.data(), 3, s.data());
  EXPECT_EQ(o, (std::vector<int32_t>{1, 2, 0}));
}

TEST(LinePieces, LineIndexKeepsLinesTwoHundredFiftySixApart) {
  Bits b(10, 8);
  b.Fill(1, 1, 8, 6);
  std::vector<LineImage> lines(257, HorizontalLine(b));
  std::vector<LinePiece> pieces(kPieceRoom);
  std::vector<LinePieceSpan> spans(257);
  std::vector<int32_t> order(257);
  ASSERT_EQ(Card_CutLinesIntoPieces(pieces.data(), order.data(), spans.data(), lines.data(), 257), 0);
  EXPECT_EQ(pieces[spans[0].firstPiece].lineIndex, 0);
  EXPECT_EQ(pieces[spans[256].firstPiece].lineIndex, 256);
}

// An odd turn swaps the direction, and edges are mirrored as size - 1 - edge. For r = 1 the new
// left is 50 - 1 - 22 = 27 and the new top is the old left, 10; for r = 2 the left is 100 - 1 - 15
// = 84. The value 255 acts like no turn.
TEST(Reorient, TableOfTurns) {
  // A 6 x 3 horizontal line at (10, 20) on a 100 x 50 page.
  struct Case {
    int r, vertical;
    int top, left, right, bottom, flag;
    bool turned;
  };
  const Case cases[] = {
      {0, 0, 20, 10, 15, 22, 0, false},  {255, 0, 20, 10, 15, 22, 0, false},
      {1, 0, 10, 27, 29, 15, 1, false},  {2, 0, 27, 84, 89, 29, 0, true},
      {3, 0, 84, 20, 22, 89, 1, true},   {1, 1, 10, 27, 29, 15, 0, true},
      {3, 1, 84, 20, 22, 89, 0, false},
  };
  for (const Case& c : cases) {
    // The page box is 6 wide and 3 high in every case. A vertical line runs down the page, so its
    // length is 3 and its thickness 6, and the bitmap is 3 x 6.
    Bits b = c.vertical ? Bits(3, 6) : Bits(6, 3);
    // A single corner pixel is enough to tell a half turn, which carries it to the opposite
    // corner. The checks read b itself because the line is turned in place.
    b.Set(0, 0);
    LineImage l{};
    l.top = 20, l.left = 10, l.right = 15, l.bottom = 22;
    l.direction = static_cast<int16_t>(c.vertical);
    l.rowCount = 2;
    l.bits = b.data.data();
    EXPECT_EQ(Card_ReorientLine(&l, c.r, 100, 50), c.flag) << c.r << " " << c.vertical;
    EXPECT_EQ(l.top, c.top) << c.r;
    EXPECT_EQ(l.left, c.left) << c.r;
    EXPECT_EQ(l.right, c.right) << c.r;
    EXPECT_EQ(l.bottom, c.bottom) << c.r;
    EXPECT_EQ(l.rowCount, 2);
    EXPECT_EQ(!b.Get(0, 0), c.turned) << c.r << " " << c.vertical;
    EXPECT_EQ(b.Get(b.width - 1, b.rows - 1), c.turned);
  }
}

// The first four numbers of a piece are top, left, right and bottom. A half turn mirrors them in
// the 30 x 12 line and also reverses the array, so the old second piece, columns 10 to 20, becomes
// the first at 9 to 19 and the pieces still run left to right.
TEST(Reorient, PiecesFollowAHalfTurn) {
  std::vector<LinePiece> p(2);
  p[0] = {1, 2, 5, 8, 8, 4, 0, 0, 16, 0, 2, 0};
  p[1] = {0, 10, 20, 9, 10, 11, 0, 0, 16, 0, 2, 0};
  std::vector<LinePiece> q = p;
  Card_ReorientLinePieces(q.data(), 2, 1, 1, 30, 12);  // made vertical: bitmap untouched
  EXPECT_EQ(q[0].left, 2);
  Card_ReorientLinePieces(q.data(), 2, 2, 0, 30, 12);
  EXPECT_EQ(q[0].left, 30 - 1 - 20);
  EXPECT_EQ(q[0].right, 30 - 1 - 10);
  EXPECT_EQ(q[0].top, 12 - 1 - 9);
  EXPECT_EQ(q[0].bottom, 12 - 1 - 0);
  EXPECT_EQ(q[1].left, 30 - 1 - 5);
}

// With 11 columns in 16 bits, swapping bytes and bits alone would leave the row shifted by the 5
// padding bits. The middle of three rows has no partner and must be reversed within itself.
// Comparing all data also requires the padding to stay zero.
TEST(Reorient, HalfTurnMirrorsAnOddMiddleRow) {
  Bits b({"#..........", "##.........", "###........"});
  Card_TurnBitmapHalf(b.data.data(), b.width, b.rows, b.stride);
  Bits want({"........###", ".........##", "..........#"});
  EXPECT_EQ(b.data, want.data);
}

std::vector<TextRowBox> Rows(const Bits& b, int room = kTextRowRoom) {
  // The count starts at -1 so that a result left unwritten cannot pass for an empty one. Filling
  // the room is no error: the split is expected to return 0 then too.
  std::vector<TextRowBox> boxes(static_cast<size_t>(room));
  int n = -1;
  EXPECT_EQ(Card_SplitTextRows(boxes.data(), &n, room, b.data.data(), b.width, b.rows), 0);
  boxes.resize(static_cast<size_t>(n));
  return boxes;
}

TEST(TextRows, BandsNeedFifteenRows) {
  Bits b(40, 60);
  b.Fill(0, 2, 39, 15);   // 14 rows: dropped
  b.Fill(0, 20, 39, 34);  // 15 rows: kept
  const auto rows = Rows(b);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].top, 20);
  // The bottom is the first row after the band, 34 + 1, while the right edge is the last inked
  // column itself.
  EXPECT_EQ(rows[0].bottom, 35);
  EXPECT_EQ(rows[0].left, 0);
  EXPECT_EQ(rows[0].right, 39);
}

TEST(TextRows, FaintRowsEndBandsOnlyOnWideBitmaps) {
  for (const int width : {72, 73}) {
    // Row 18 holds just two pixels. At 72 columns it joins the blocks around it into one band; at
    // 73 it separates them, and both parts, 18 and 21 rows, are long enough to be kept.
    Bits b(width, 40);
    b.Fill(0, 0, width - 1, 17);
    b.Set(5, 18), b.Set(9, 18);
    b.Fill(0, 19, width - 1, 39);
    const auto rows = Rows(b);
    EXPECT_EQ(rows.size(), width == 72 ? 1u : 2u) << width;
  }
}

TEST(TextRows, ThinRowCutNeedsHeavierRowsAfterIt) {
  // 40 rows of text, a row with one small mark, then 14 heavier rows.
  for (const bool heavy : {true, false}) {
    // Row 40 has 8 pixels. In the heavy case 20 full rows follow and the band ends at 40.
    // Otherwise only 10 full rows follow, then rows of 4 pixels, which are lighter than the mark,
    // so the band runs on through row 60.
    Bits b(64, 80);
    b.Fill(0, 0, 63, 39);
    b.Fill(8, 40, 15, 40);
    b.Fill(0, 41, 63, heavy ? 60 : 50);
    if (!heavy) b.Fill(8, 51, 11, 60);
    const auto rows = Rows(b);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].bottom, heavy ? 40 : 61) << heavy;
  }
}

TEST(TextRows, StopsAtItsRoom) {
  Bits b(20, 70 * 20);
  // Each band is 17 rows with 3 empty ones after it, so all 70 would qualify and only the room
  // limits the result.
  for (int k = 0; k < 70; ++k) b.Fill(0, 20 * k, 19, 20 * k + 16);
  EXPECT_EQ(Rows(b).size(), 64u);
  EXPECT_EQ(Rows(b, 3).size(), 3u);
}

}  // namespace
