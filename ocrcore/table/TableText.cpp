// Table text grids (see TableText.h).
#include "table/TableText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "layout/CTable.h"

namespace ocr {
namespace {

// The pairs stand in the order of BoxChar, whose values index them. The range also covers codes
// that are not among the eleven, here A2 76 and A2 79; BoxAt reports such codes as kBoxCharCount.
// Second bytes such as 7C are also ASCII values, so text must be walked item by item, never byte
// by byte.
constexpr BoxSet kBig5Set{{{0xA2, 0x7A}, {0xA2, 0x7B}, {0xA2, 0x73}, {0xA2, 0x77}, {0xA2, 0x78}, {0xA2, 0x75},
                           {0xA2, 0x74}, {0xA2, 0x7C}, {0xA2, 0x7D}, {0xA2, 0x72}, {0xA2, 0x71}},
                          0xA271, 0xA27D};
constexpr BoxSet kGbkSet{{{0xA9, 0xB3}, {0xA9, 0xB7}, {0xA9, 0xD7}, {0xA9, 0xA5}, {0xA9, 0xA7}, {0xA9, 0xC7},
                          {0xA9, 0xCF}, {0xA9, 0xBB}, {0xA9, 0xBF}, {0xA9, 0xDF}, {0xA9, 0xEF}},
                         0xA9A4, 0xA9F0};
// Here, as in the Hangul set, the eleven characters fill the whole range, so a code in range is
// always one of them.
constexpr BoxSet kShiftJisSet{{{0x84, 0xAC}, {0x84, 0xAD}, {0x84, 0xB1}, {0x84, 0xAA}, {0x84, 0xAB}, {0x84, 0xB0},
                               {0x84, 0xB2}, {0x84, 0xAF}, {0x84, 0xAE}, {0x84, 0xB3}, {0x84, 0xB4}},
                              0x84AA, 0x84B4};
constexpr BoxSet kHangulSet{{{0xA6, 0xAE}, {0xA6, 0xAF}, {0xA6, 0xB3}, {0xA6, 0xAC}, {0xA6, 0xAD}, {0xA6, 0xB2},
                             {0xA6, 0xB4}, {0xA6, 0xB1}, {0xA6, 0xB0}, {0xA6, 0xB5}, {0xA6, 0xB6}},
                            0xA6AC, 0xA6B6};

// Directions meeting at a grid point.
constexpr int kUp = 1, kDown = 2, kLeft = 4, kRight = 8;

// Maps the sum of direction bits to a character: right and down, 8 + 2 = 10, is the top left
// corner. A single direction falls to the plain rule along its axis. Zero would give a vertical
// rule, so the caller skips points where nothing meets.
int CharForDirections(int d) {
  switch (d) {
    case kLeft | kRight: return kBoxHorizontal;
    case kUp | kDown: return kBoxVertical;
    case kRight | kDown: return kBoxTopLeft;
    case kLeft | kDown: return kBoxTopRight;
    case kUp | kRight: return kBoxBottomLeft;
    case kUp | kLeft: return kBoxBottomRight;
    case kLeft | kRight | kDown: return kBoxTopTee;
    case kUp | kDown | kRight: return kBoxLeftTee;
    case kUp | kDown | kLeft: return kBoxRightTee;
    case kLeft | kRight | kUp: return kBoxBottomTee;
    case kUp | kDown | kLeft | kRight: return kBoxCross;
    default: return (d & (kLeft | kRight)) != 0 ? kBoxHorizontal : kBoxVertical;
  }
}

// A plain two-byte box character of the set at `p`, or -1.
int BoxAt(const uint8_t* p, const uint8_t* end, const BoxSet& set) {
  // An escape is a recognised character of the text and never counts as a rule, whatever its bytes
  // are.
  if (ItemLength(p, end) != 2 || IsEscape(p, end)) return -1;
  const int which = set.Which(p[0], p[1]);
  if (which >= 0) return which;
  return set.InRange(p[0], p[1]) ? kBoxCharCount : -1;
}

// Unlike BoxAt, gives -1 for a code in the range that is not one of the eleven. InSetRange accepts
// such a code, so it still separates cells but has no direction.
int BoxKind(const uint8_t* p, const uint8_t* end, const BoxSet& set) {
  if (ItemLength(p, end) != 2 || IsEscape(p, end)) return -1;
  return set.Which(p[0], p[1]);
}

bool InSetRange(const uint8_t* p, const uint8_t* end, const BoxSet& set) {
  return BoxAt(p, end, set) != -1;
}

// Walks by items, so a CR or LF value inside a longer item does not end the line. Returns `end`
// when no line end follows.
const uint8_t* LineEnd(const uint8_t* line, const uint8_t* end) {
  for (const uint8_t* p = line; p < end;) {
    const size_t n = ItemLength(p, end);
    if (n == 1 && (p[0] == '\r' || p[0] == '\n')) return p;
    p += n;
  }
  return end;
}

// Steps past the LF, not the CR, so from a line start it passes over the whole CR LF pair at which
// LineEnd stopped. A last line without LF leads to `end`.
const uint8_t* NextLine(const uint8_t* line, const uint8_t* end) {
  for (const uint8_t* p = line; p < end;) {
    const size_t n = ItemLength(p, end);
    p += n;
    if (n == 1 && p[-1] == '\n') return p;
  }
  return end;
}

// One unit of a text row: the bytes written there (an escape, a plain
// byte or the first unit of a two-byte character); the second unit of a
// two-byte character is empty.
using Unit = std::string;

// Points into the cells given to RenderTableText, which must stay in place until the text has been
// drawn. The height is at least 1 here, even for a line without characters.
struct LinePlace {
  const CellText* cell;
  const CellLine* line;
  int top;
  int height;
};

struct TextRow {
  int top;
  int height;
  std::vector<LinePlace> lines;
  bool Holds(const CellText* c) const {
    return std::any_of(lines.begin(), lines.end(), [c](const LinePlace& p) { return p.cell == c; });
  }
};

// Groups the lines of one grid row into text rows: a line joins the row
// whose centre is nearest when the centres lie closer than the larger half
// height, else gets a row of its own in top order. A cell's lines keep
// their order and never share a row.
std::vector<TextRow> GroupLines(std::vector<LinePlace> places) {
  // Rows are built up from the left column to the right. The sort must be stable: it keeps the
  // lines of a cell together and in their order, on which the lastCell test below relies.
  std::stable_sort(places.begin(), places.end(), [](const LinePlace& a, const LinePlace& b) {
    return a.cell->firstColumn < b.cell->firstColumn;
  });
  std::vector<TextRow> rows;
  const CellText* lastCell = nullptr;
  int lastRow = -1;
  for (const LinePlace& p : places) {
    if (p.cell != lastCell) {
      lastCell = p.cell;
      lastRow = -1;
    }
    const double centre = p.top + p.height / 2.0;
    int best = -1;
    double bestDistance = 0;
    // Starting below the row of the cell's previous line keeps its lines in order.
    for (int r = lastRow + 1; r < static_cast<int>(rows.size()); ++r) {
      if (rows[r].Holds(p.cell)) continue;
      const double d = std::abs(rows[r].top + rows[r].height / 2.0 - centre);
      // A row at 100 with height 20 has its centre at 110. A line at 108 with height 24 has its
      // centre at 120; the distance 10 is under 24 / 2, so it joins. A line at 112 with height 20
      // is 12 away, not under 10, and gets its own row.
      if (d < std::max(rows[r].height, p.height) / 2.0 && (best < 0 || d < bestDistance)) {
        best = r;
        bestDistance = d;
      }
    }
    if (best < 0) {
      // The new row goes after the cell's previous line and after the rows whose centres are not
      // lower, so lastRow stays valid through the insertion.
      best = lastRow + 1;
      while (best < static_cast<int>(rows.size()) && rows[best].top + rows[best].height / 2.0 <= centre)
        ++best;
      rows.insert(rows.begin() + best, TextRow{p.top, p.height, {}});
    } else {
      // The row takes the place of the line that joined last, so the next column is measured
      // against its nearest neighbour and a slightly slanted row holds together.
      rows[best].top = p.top;
      rows[best].height = p.height;
    }
    rows[best].lines.push_back(p);
    lastRow = best;
  }
  return rows;
}

void Put(std::vector<Unit>& row, size_t at, const uint8_t* bytes, size_t n, size_t width) {
  // A character that does not fit is dropped whole, so a two-byte one is never cut at the row's
  // end.
  if (at + width > row.size()) return;
  // All n bytes go into the first unit and the other units become empty, so an escape longer than
  // its width still prints once and takes up the right number of columns.
  row[at].assign(reinterpret_cast<const char*>(bytes), n);
  for (size_t k = 1; k < width; ++k) row[at + k].clear();
}

void PutBox(std::vector<Unit>& row, size_t at, const BoxSet& set, int which) {
  Put(row, at, set.bytes[which], 2, 2);
}

// Trims trailing spaces of a decoded cell line and ends it with CR LF.
void EndCellLine(DecodedText& line) {
  // Only spaces with index -1, the grid's padding, are removed; a space that has a record of its
  // own stays. Bytes and indexes shrink together to keep them parallel. An empty line ends up as
  // just CR LF, the two bytes BuildTableFromText tests for.
  while (!line.bytes.empty() && line.bytes.back() == ' ' && !line.index.empty() && line.index.back() == -1) {
    line.bytes.pop_back();
    line.index.pop_back();
  }
  line.bytes += "\r\n";
  line.index.push_back(-1);
  line.index.push_back(-1);
}

// A stretch of a grid line decoded into bytes and record indexes.
DecodedText CellTextLine(const uint8_t* line, const uint8_t* end) {
  DecodedText d;
  DecodeEscapedText(line, end, &d);
  return d;
}

// The cell segments of one text row of the grid, left to right: every
// stretch between two box characters that holds text or spaces, and the
// empty stretch between two vertical rules.
std::vector<DecodedText> GridTextToCells(const uint8_t* line, const uint8_t* end, const BoxSet& set) {
  std::vector<DecodedText> segments;
  DecodedText current;
  // Spaces are counted first and written only when text follows, so the padding before the next
  // rule never enters the segment. A rule, "ab", two spaces, a rule, four spaces and a rule give
  // "ab" CR LF and a bare CR LF.
  size_t held = 0;
  bool content = false;
  int previousBox = -1;
  for (const uint8_t* p = line; p < end;) {
    const size_t n = ItemLength(p, end);
    const int box = BoxKind(p, end, set);
    if (box >= 0 || InSetRange(p, end, set)) {
      // Two rules side by side enclose a cell without any units, which still needs a segment so
      // that later segments keep their cell numbers. A horizontal rule after a left tee is a
      // border and gives none.
      const bool emptyBetweenRules = (box == kBoxVertical || box == kBoxLeftTee) &&
                                     (previousBox == kBoxVertical || previousBox == kBoxRightTee);
      if (previousBox != -1 && (content || emptyBetweenRules)) {
        EndCellLine(current);
        segments.push_back(std::move(current));
        current = {};
      }
      held = 0;
      content = false;
      previousBox = box;
    } else if (n == 1 && p[0] == ' ') {
      ++held;
      content = true;
    } else if (previousBox != -1) {
      // Spaces between characters belong to the text but have no record, hence index -1.
      current.bytes.append(held, ' ');
      current.index.insert(current.index.end(), held, -1);
      held = 0;
      const DecodedText item = CellTextLine(p, p + n);
      current.bytes += item.bytes;
      current.index.insert(current.index.end(), item.index.begin(), item.index.end());
      content = true;
    }
    p += n;
  }
  return segments;
}

// Finds the lower piece of a vertically merged cell: in the next grid row, the cell without text
// of its own that spans exactly the same columns. `index` is set only when one is found.
const ZonerCell* Continuation(const ZonerTable& grid, int row, const ZonerCell& cell, int* index) {
  if (row + 1 >= grid.rows) return nullptr;
  for (int j = 0; j < grid.cellCounts[row + 1]; ++j) {
    const ZonerCell& c = grid.cells[row + 1][j];
    if (c.hasText == 0 && c.firstColumn == cell.firstColumn && c.lastColumn == cell.lastColumn) {
      *index = j;
      return &c;
    }
  }
  return nullptr;
}

}  // namespace

int BoxSet::Which(uint8_t first, uint8_t second) const {
  for (int i = 0; i < kBoxCharCount; ++i)
    if (bytes[i][0] == first && bytes[i][1] == second) return i;
  return -1;
}

bool LocaleIsTaiwan() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    // The first variable that is set and not empty decides: LC_ALL=en_US wins over LANG=zh_TW.
    // Only the first five characters count, so zh_TW.UTF-8 matches as well.
    if (v != nullptr && *v != '\0') return std::strncmp(v, "zh_TW", 5) == 0;
  }
  return false;
}

// Drawing and reading back must use the same set, or the grid is not recognised in the text.
const BoxSet& BoxSetFor(char outputLetter, char textCode) {
  switch (outputLetter) {
    case 'B': return kBig5Set;
    case 'J': return kShiftJisSet;
    case 'H': return kHangulSet;
    case 'K':
    case 'G': return kGbkSet;
    default:
      // Big5's bytes are no box characters in GBK: converted text keeps GBK's.
      if (textCode == 'T' || textCode == 'U') return kGbkSet;
      return LocaleIsTaiwan() ? kBig5Set : kGbkSet;
  }
}

std::vector<int> TableRowTops(const ZonerTable& grid, int tableTop) {
  std::vector<int> tops;
  for (int r = 0; r < grid.rows; ++r) {
    long sum = 0;
    const int n = grid.cellCounts[r];
    // Cell tops of 10 and 14 with border widths 1 and 2 give 9 and 13, on average 11; a table at
    // 200 then has this boundary at 211.
    for (int k = 0; k < n; ++k) sum += grid.cells[r][k].top - (grid.cells[r][k].topBorderWidth + 1) / 2;
    tops.push_back(tableTop + (n > 0 ? static_cast<int>(sum / n) : (tops.empty() ? 0 : tops.back())));
  }
  if (grid.rows > 0) {
    const int r = grid.rows - 1;
    long sum = 0;
    const int n = grid.cellCounts[r];
    for (int k = 0; k < n; ++k)
      sum += grid.cells[r][k].bottom + (grid.cells[r][k].bottomBorderWidth + 1) / 2;
    tops.push_back(tableTop + (n > 0 ? static_cast<int>(sum / n) : tops.back()));
  }
  return tops;
}

int CountDistinctCells(const ZonerTable& grid) {
  int n = 0;
  for (int r = 0; r < grid.rows; ++r)
    for (int k = 0; k < grid.cellCounts[r]; ++k) n += grid.cells[r][k].hasText == 1 ? 1 : 0;
  return n;
}

// Counts from 0, row by row and left to right. n goes down only at cells with hasText 1, as the
// test before it fails for the lower pieces of merged cells. A negative n, or one past the last
// cell, gives null.
const ZonerCell* TableCellBox(const ZonerTable& grid, int n) {
  for (int r = 0; r < grid.rows; ++r)
    for (int k = 0; k < grid.cellCounts[r]; ++k)
      if (grid.cells[r][k].hasText == 1 && n-- == 0) return &grid.cells[r][k];
  return nullptr;
}

int RenderTableText(const std::vector<CellText>& cells, int columns, int rows,
                    const std::vector<int>& rowTops, Bytes& out, const BoxSet& set) {
  if (cells.empty() || columns <= 0 || rows <= 0) return 0;
  // Cells outside the grid are drawn at its edge, which keeps the indexing of bounds, rows and
  // directions below in range.
  auto clampColumn = [columns](int c) { return std::clamp(c, 0, columns - 1); };
  auto clampRow = [rows](int r) { return std::clamp(r, 0, rows - 1); };

  // Column boundaries in units.
  std::vector<size_t> bound(static_cast<size_t>(columns) + 1, 0);
  std::vector<size_t> widths;
  for (const CellText& c : cells) {
    size_t longest = 0;
    for (const CellLine& l : c.lines) {
      size_t w = 0;
      const uint8_t* end = l.text.data() + l.text.size();
      for (const uint8_t* p = l.text.data(); p < end; p += ItemLength(p, end)) w += ItemWidth(p, end);
      longest = std::max(longest, w + 1);  // its CR
    }
    longest = std::max<size_t>(longest, 2);
    // Rounded up to even, since box characters take two units and must meet at even positions: 5
    // units plus the CR stay 6, 6 units plus the CR become 8.
    widths.push_back((longest + 1) & ~size_t{1});
  }
  for (int j = 1; j <= columns; ++j) {
    // A column has at least 4 units, two for its left rule and two inside. With a cell 8 wide in
    // column 0 and one 2 wide in column 1, the bounds are 0, 10 and 14. A merged cell that is too
    // wide widens its last column only, so the bounds must be fixed from left to right.
    bound[j] = std::max(bound[j - 1] + 4, static_cast<size_t>(4 * j));
    for (size_t i = 0; i < cells.size(); ++i)
      if (clampColumn(cells[i].lastColumn) + 1 == j)
        bound[j] = std::max(bound[j], bound[clampColumn(cells[i].firstColumn)] + widths[i] + 2);
  }

  // Text rows per grid row; every grid row has at least one.
  std::vector<std::vector<LinePlace>> perRow(static_cast<size_t>(rows));
  for (const CellText& c : cells) {
    const int first = clampRow(c.firstRow), last = std::max(first, clampRow(c.lastRow));
    int previousBottom = rowTops.size() > static_cast<size_t>(first) ? rowTops[first] : 0;
    for (const CellLine& l : c.lines) {
      int top = l.top, height = l.height;
      // Such a line has no place on the page, so it is put just below the line before it, or below
      // the top of the row, and keeps its position among the cell's lines.
      if (height <= 0) {  // a line without characters
        top = previousBottom + 1;
        height = 1;
      }
      previousBottom = top + height;
      // In a cell merged over several rows, the centre picks the grid row: with row tops 100, 150
      // and 200, a line at 140 with height 30 has its centre at 155 and goes to the second row.
      const double centre = top + height / 2.0;
      int g = first;
      while (g < last && static_cast<size_t>(g + 1) < rowTops.size() && centre >= rowTops[g + 1]) ++g;
      perRow[g].push_back({&c, &l, top, height});
    }
  }
  std::vector<std::vector<TextRow>> grouped;
  for (auto& places : perRow) grouped.push_back(GroupLines(std::move(places)));

  // Text row of each boundary.
  std::vector<size_t> boundaryRow;
  // Each grid row takes one border line and at least one text row: with 2 and 0 text rows the
  // borders fall on rows 0, 3 and 5, and the total is 6.
  size_t total = 0;
  for (int g = 0; g < rows; ++g) {
    boundaryRow.push_back(total);
    total += 1 + std::max<size_t>(1, grouped[g].size());
  }
  boundaryRow.push_back(total);
  ++total;

  const size_t width = bound[columns] + 2;
  // Every unit starts as a space, so whatever is not drawn over prints as padding.
  std::vector<std::vector<Unit>> grid(total, std::vector<Unit>(width, Unit(" ")));

  // Borders.
  std::vector<std::vector<int>> dirs(static_cast<size_t>(rows) + 1, std::vector<int>(columns + 1, 0));
  // Each cell adds its directions to the points on its outline, and points shared by neighbours
  // collect them all. Between two cells side by side, the top point gets left and down from one
  // and right and down from the other: 4 + 2 + 8 = 14, a top tee.
  for (const CellText& c : cells) {
    const int f = clampColumn(c.firstColumn), l = std::max(f, clampColumn(c.lastColumn)) + 1;
    const int t = clampRow(c.firstRow), b = std::max(t, clampRow(c.lastRow)) + 1;
    for (int edge : {t, b}) {
      for (int j = f; j <= l; ++j) dirs[edge][j] |= (j > f ? kLeft : 0) | (j < l ? kRight : 0);
      for (int j = f; j < l; ++j)
        for (size_t u = bound[j] + 2; u < bound[j + 1]; u += 2)
          PutBox(grid[boundaryRow[edge]], u, set, kBoxHorizontal);
    }
    for (int column : {f, l}) {
      for (int e = t; e <= b; ++e) dirs[e][column] |= (e > t ? kUp : 0) | (e < b ? kDown : 0);
      // The sides of a merged cell also cross inner border lines. Those are left out here, as the
      // loop below picks a plain rule or a tee there from the directions collected.
      for (size_t r = boundaryRow[t] + 1; r < boundaryRow[b]; ++r)
        if (std::find(boundaryRow.begin(), boundaryRow.end(), r) == boundaryRow.end())
          PutBox(grid[r], bound[column], set, kBoxVertical);
    }
  }
  // A point with no direction lies inside a merged cell and stays blank, so that no crossing
  // appears in the middle of its area.
  for (int e = 0; e <= rows; ++e)
    for (int j = 0; j <= columns; ++j)
      if (dirs[e][j] != 0) PutBox(grid[boundaryRow[e]], bound[j], set, CharForDirections(dirs[e][j]));

  // Cell text.
  for (int g = 0; g < rows; ++g) {
    for (size_t r = 0; r < grouped[g].size(); ++r) {
      std::vector<Unit>& row = grid[boundaryRow[g] + 1 + r];
      for (const LinePlace& p : grouped[g][r].lines) {
        // The first two units belong to the cell's left rule.
        size_t at = bound[clampColumn(p.cell->firstColumn)] + 2;
        const Bytes& text = p.line->text;
        const uint8_t* end = text.data() + text.size();
        for (const uint8_t* q = text.data(); q < end;) {
          const size_t n = ItemLength(q, end), w = ItemWidth(q, end);
          Put(row, at, q, n, w);
          at += w;
          q += n;
        }
      }
    }
  }

  // Emptied units add nothing, so a row's length in bytes may differ from its width in units when
  // it holds escapes.
  for (const auto& row : grid) {
    for (const Unit& u : row) out.insert(out.end(), u.begin(), u.end());
    out.push_back('\r');
    out.push_back('\n');
  }
  return static_cast<int>(total);
}

// Any code of the range at the start of the line will do, not only a top left corner.
bool IsTableTopLine(const uint8_t* line, const uint8_t* end, const BoxSet& set) {
  return line < end && line[0] == set.bytes[0][0] && InSetRange(line, end, set);
}

// Looks along the whole line, because a border beside a merged cell may start with a vertical rule
// and have its horizontal part further on.
bool IsTableRowLine(const uint8_t* line, const uint8_t* end, const BoxSet& set) {
  for (const uint8_t* p = line; p < end; p += ItemLength(p, end))
    if (BoxKind(p, end, set) == kBoxHorizontal) return true;
  return false;
}

bool IsTableBottomLine(const uint8_t* line, const uint8_t* end, const BoxSet& set) {
  return BoxKind(line, end, set) == kBoxBottomLeft;
}

DocTextBlock* NewDocTextBlock(int left, int top) {
  // The braces zero the remaining fields, so the text pointers start out null and the block can be
  // freed at any point.
  auto* b = new (std::nothrow) DocTextBlock{};
  if (b == nullptr) return nullptr;
  b->left = left;
  b->top = top;
  b->fontCode = 21;
  b->fontSize = 48;
  b->spacing = 0x80008;
  b->lineCount = 1;
  return b;
}

void FreeDocTextBlock(DocTextBlock* block) {
  if (block == nullptr) return;
  delete[] block->text;
  delete[] block->charIndex;
  // The working buffer is released with free, so it must come from malloc, while both text arrays
  // come from new[].
  std::free(block->workBuffer);
  delete block;
}

bool SetBlockText(DocTextBlock* block, const DecodedText& text) {
  // Both arrays are allocated before the block is touched, so on failure it keeps its old text.
  auto* bytes = new (std::nothrow) char[text.bytes.size() + 1];
  auto* index = new (std::nothrow) int32_t[std::max<size_t>(text.index.size(), 1)];
  if (bytes == nullptr || index == nullptr) {
    delete[] bytes;
    delete[] index;
    return false;
  }
  std::memcpy(bytes, text.bytes.data(), text.bytes.size());
  bytes[text.bytes.size()] = '\0';
  std::copy(text.index.begin(), text.index.end(), index);
  delete[] block->text;
  delete[] block->charIndex;
  block->text = bytes;
  block->charIndex = index;
  // Counts the index entries, CR and LF included; bytesUsed leaves out the closing zero.
  block->charCount = static_cast<int32_t>(text.index.size());
  block->bytesUsed = static_cast<int32_t>(text.bytes.size());
  return true;
}

void FreeDocTable(DocTable* table) {
  if (table == nullptr) return;
  // Cells without text hold null here, which FreeDocTextBlock accepts. cellCount must match the
  // length of the array.
  for (int i = 0; i < table->cellCount; ++i) FreeDocTextBlock(table->cells[i].text);
  delete[] table->cells;
  delete table;
}

DocTable* BuildTableFromText(const CTable& table, const uint8_t* cursor, const uint8_t* end,
                             size_t* consumed, int fontCode, const BoxSet& set) {
  *consumed = 0;
  if (table.zonerTable == nullptr) return nullptr;
  const ZonerTable& grid = *table.zonerTable;
  try {
    // Text lines per grid row and their segments.
    std::vector<std::vector<std::vector<DecodedText>>> rowLines(static_cast<size_t>(std::max(grid.rows, 0)));
    const uint8_t* p = cursor;
    while (p < end && !IsTableTopLine(p, LineEnd(p, end), set)) p = NextLine(p, end);
    // A border line opens the next grid row, so the first one makes it 0. After the bottom border
    // the count equals grid.rows, and the check below keeps later lines out of the array.
    int row = -1;
    while (p < end) {
      const uint8_t* lineEnd = LineEnd(p, end);
      // A line that does not start with a box character ends the grid and is not consumed, so the
      // caller can go on reading there.
      if (!InSetRange(p, lineEnd, set)) break;
      if (IsTableRowLine(p, lineEnd, set)) {
        ++row;
      } else if (row >= 0 && row < grid.rows) {
        rowLines[row].push_back(GridTextToCells(p, lineEnd, set));
      }
      // Tested before p moves on, so the bottom border itself still counts as consumed.
      const bool last = IsTableBottomLine(p, lineEnd, set);
      p = NextLine(p, end);
      if (last) break;
    }
    *consumed = static_cast<size_t>(p - cursor);

    int cellCount = 0;
    for (int r = 0; r < grid.rows; ++r) cellCount += grid.cellCounts[r];
    // Held by a smart pointer until the table exists, so the array is freed if allocating the
    // table throws. There is at least one element even for a grid without cells.
    std::unique_ptr<DocTableCell[]> cellArray(new DocTableCell[std::max(cellCount, 1)]{});
    auto* doc = new DocTable{};
    doc->cells = cellArray.release();
    const RECT box = table.Rect();
    // Edges are inclusive: 100 to 402 is 303 wide.
    doc->width = box.right - box.left + 1;
    doc->height = box.bottom - box.top + 1;
    doc->left = box.left;
    doc->top = box.top;
    doc->cellCount = cellCount;
    int n = 0;
    for (int r = 0; r < grid.rows; ++r) {
      const int cellsInRow = grid.cellCounts[r];
      for (int k = 0; k < cellsInRow; ++k) {
        const ZonerCell& z = grid.cells[r][k];
        DocTableCell& c = doc->cells[n++];
        c.row = r;
        c.column = z.firstColumn;
        // The outer edges of the table always have a border, whatever the grid says.
        c.topBorder = r == 0 ? 1 : z.topBorder;
        c.leftBorder = k == 0 ? 1 : z.leftBorder;
        c.bottomBorder = r == grid.rows - 1 ? 1 : z.bottomBorder;
        c.rightBorder = k == cellsInRow - 1 ? 1 : z.rightBorder;
        c.topBorderWidth = std::max(1, z.topBorderWidth);
        c.leftBorderWidth = std::max(1, z.leftBorderWidth);
        c.bottomBorderWidth = std::max(1, z.bottomBorderWidth);
        c.rightBorderWidth = std::max(1, z.rightBorderWidth);
        c.x = z.right;
        c.y = z.top;
        c.cellHeight = z.bottom - z.top + 1;
        c.cellWidth = z.right - z.left + 1;
        c.reserved1 = 1;
        // Lower pieces of merged cells keep their entry and borders, but their text goes to the
        // top piece.
        if (z.hasText != 1) continue;
        // The cell's lines, then those of the pieces that continue it.
        DecodedText text;
        int lines = 0;
        int pieceRow = r, pieceIndex = k;
        const ZonerCell* piece = &z;
        while (piece != nullptr) {
          for (const auto& segments : rowLines[pieceRow]) {
            if (static_cast<size_t>(pieceIndex) >= segments.size()) continue;
            // The segment number is the cell's place in its grid row, which holds because
            // GridTextToCells gives empty cells a segment too.
            const DecodedText& s = segments[pieceIndex];
            if (s.bytes.size() <= 2) continue;  // empty after trimming
            text.bytes += s.bytes;
            text.index.insert(text.index.end(), s.index.begin(), s.index.end());
            ++lines;
          }
          // A bottom border closes the cell. Without one the search goes down piece by piece, and
          // Continuation returns null at the last row, so pieceRow never passes the end of
          // rowLines.
          if (piece->bottomBorder != 0) break;
          int next = 0;
          piece = Continuation(grid, pieceRow, *piece, &next);
          ++pieceRow;
          pieceIndex = next;
        }
        if (lines == 0) continue;
        DocTextBlock* block = NewDocTextBlock(z.left + 2, z.top + 2);
        // A cell whose text finds no memory here is left without text, and the rest of the table
        // is still built.
        if (block == nullptr || !SetBlockText(block, text)) {
          FreeDocTextBlock(block);
          continue;
        }
        block->fontCode = fontCode;
        block->lineCount = lines;
        // The block lies inside the cell's edges: for a cell from 10 to 159, 150 wide, it starts
        // at 12 and is 147 wide, so it ends at 158.
        block->width = c.cellWidth - 3;
        block->height = c.cellHeight - 3;
        c.hasText = 1;
        c.text = block;
      }
    }
    return doc;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace ocr
