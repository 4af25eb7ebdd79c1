/*
 * Gathers card fields in a grid of 936 texts and turns the grid into either a document page or
 * drawn text. Texts pass through CardText before Append, which ends each entry with CR LF; line
 * counts, row heights and line splitting all rest on that ending. Both outputs take their row
 * positions from CardRowTops, so they agree on the layout. The page is built under an owning
 * pointer and handed over only once nothing more can fail.
 */
#include "engine/CardTable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "table/TableText.h"
#include "win/codepage.h"

namespace ocr {
namespace {

// The position in this list is the field type the engine reports, so the order must not change.
// The widths add up to 80 units, or 6400 pixels.
constexpr CardColumn kNameCardColumns[] = {
    {"姓名", 3}, {"头衔", 3}, {"学位", 3}, {"部门", 7}, {"单位", 7}, {"地址", 6},
    {"邮编", 6}, {"信箱", 3}, {"电话", 5}, {"宅电", 5}, {"传真", 5}, {"手机", 5},
    {"电邮", 6}, {"网页", 6}, {"即通", 4}, {"数字", 3}, {"其它", 3}};
// RunIdCards fills these by fixed number, 0 to 5 from the front and 6 and 7 from the back, so a
// reordering must be made there too.
constexpr CardColumn kIdCardColumns[] = {{"姓名", 3},     {"性别", 2},     {"民族", 2},
                                         {"出生日期", 4}, {"住址", 9},     {"身份证号", 6},
                                         {"签发机关", 4}, {"有效期限", 8}};

// Characters of 936 text: a byte of 0x80 or above starts a two-byte one.
int CharacterCount(const std::string& text) {
  // CR and LF count as characters: a two-character label with its line end is 6 bytes and counts
  // 4. CardText has already replaced any lone 0x80, which would otherwise swallow the byte after
  // it.
  int count = 0;
  for (size_t i = 0; i < text.size(); i += static_cast<uint8_t>(text[i]) >= 0x80 ? 2 : 1) ++count;
  return count;
}

// The lines of a cell text without their CR LF.
std::vector<std::string> CellLinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop stops once the start reaches the end, so "a", CR LF, "b", CR LF gives two lines and
  // no empty third; an empty text gives none.
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return lines;
}

// Row tops in pixels from the table's top: each row as high as its tallest
// cell; the last entry is the table's height.
std::vector<int> CardRowTops(const CardGrid& grid) {
  // Rows of 1 and 3 lines give 0, 80, 320, one entry more than there are rows, so tops[r + 1] is
  // valid for the last row.
  std::vector<int> tops{0};
  for (int r = 0; r < grid.Rows(); ++r) {
    int lines = 1;
    for (int c = 0; c < grid.Columns(); ++c) lines = std::max(lines, CardCellLines(grid.Cell(r, c)));
    tops.push_back(tops.back() + kCardUnit * lines);
  }
  return tops;
}

struct DocTableDeleter {
  void operator()(DocTable* table) const { FreeDocTable(table); }
};

}  // namespace

std::span<const CardColumn> NameCardColumns() { return kNameCardColumns; }
std::span<const CardColumn> IdCardColumns() { return kIdCardColumns; }

// The grid only refers to the column list, which must outlive it; the two lists above are static.
CardGrid::CardGrid(std::span<const CardColumn> columns) : columns_(columns) {
  cells_.emplace_back(columns_.size());
  for (size_t c = 0; c < columns_.size(); ++c) {
    const std::u16string label = win::ToUtf16(columns_[c].label, CP_UTF8);
    Append(0, static_cast<int>(c), CardText(label));
  }
}

int CardGrid::AddRow() {
  cells_.emplace_back(columns_.size());
  return Rows() - 1;
}

void CardGrid::Append(int row, int column, const std::string& text) {
  // A row or column out of range throws here instead of writing elsewhere.
  std::string& cell = cells_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
  cell += text;
  cell += "\r\n";
}

const std::string& CardGrid::Cell(int row, int column) const {
  return cells_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
}

std::string CardText(std::u16string_view text) {
  std::string bytes = win::FromUtf16(text, kCardCodePage);
  // A lone 0x80 (the euro sign) would read as the lead byte of a pair.
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    // Only a 0x80 in lead position is replaced. After a higher lead byte the next byte is skipped,
    // since 0x80 is a valid second byte of a pair.
    if (b == 0x80) bytes[i] = '?';
    else if (b > 0x80) ++i;
  }
  return bytes;
}

int CardCellLines(const std::string& text) {
  // An empty cell still takes one line, so a row is never of zero height.
  return std::max(1, static_cast<int>(std::count(text.begin(), text.end(), '\r')));
}

DocPage* BuildCardTablePage(const CardGrid& grid) {
  const int columns = grid.Columns(), rows = grid.Rows();
  std::vector<int> right(static_cast<size_t>(columns));
  // Right edges are running sums: ID card widths 3, 2, 2 give 240, 400, 560.
  for (int c = 0, edge = 0; c < columns; ++c) right[c] = edge += grid.ColumnList()[c].width * kCardUnit;
  const std::vector<int> tops = CardRowTops(grid);

  std::unique_ptr<DocTable, DocTableDeleter> table(new (std::nothrow) DocTable{});
  if (!table) return nullptr;
  table->cells = new (std::nothrow) DocTableCell[static_cast<size_t>(columns * rows)]{};
  if (table->cells == nullptr) return nullptr;
  table->cellCount = columns * rows;
  table->width = right.back() + 2;
  table->height = tops.back();
  for (int r = 0; r < rows; ++r) {
    const int height = tops[r + 1] - tops[r];
    for (int c = 0; c < columns; ++c) {
      DocTableCell& cell = table->cells[r * columns + c];
      const int width = grid.ColumnList()[c].width * kCardUnit;
      cell.row = r;
      cell.column = c;
      cell.topBorder = cell.leftBorder = cell.bottomBorder = cell.rightBorder = 1;
      cell.topBorderWidth = cell.leftBorderWidth = cell.bottomBorderWidth = cell.rightBorderWidth = 1;
      // x comes from the column's right edge, while the text block starts from the left one. In
      // the second ID card column, with right edge 400 and width 160, x is 398 and the text starts
      // at 240.
      cell.x = right[c] - 2;
      cell.y = 2 + tops[r];
      cell.cellWidth = width;
      cell.cellHeight = height;
      cell.reserved1 = 1;
      const std::string& text = grid.Cell(r, c);
      if (text.empty()) continue;
      DocTextBlock* block = NewDocTextBlock(right[c] - width, cell.y + 2);
      if (block == nullptr) return nullptr;
      // The block joins the cell before its text is allocated, so an early return leaves it with
      // the table that the deleter frees.
      cell.text = block;
      block->text = new (std::nothrow) char[text.size() + 1];
      if (block->text == nullptr) return nullptr;
      std::memcpy(block->text, text.c_str(), text.size() + 1);
      cell.hasText = 1;
      // The closing 0 is copied but not counted.
      block->bytesUsed = static_cast<int32_t>(text.size());
      block->charCount = CharacterCount(text);
      block->width = width - 4;
      block->height = height - 4;
      // This is the row's line count, not the cell's own: a one-line cell in a 240-pixel row gets
      // 3.
      block->lineCount = height / kCardUnit;
    }
  }

  auto* items = new (std::nothrow) DocItem[1];
  auto* page = new (std::nothrow) DocPage{};
  if (items == nullptr || page == nullptr) {
    delete[] items;
    delete page;
    return nullptr;
  }
  page->width = table->width + 8;
  page->height = table->height + 8;
  page->dpi = 300;
  page->itemCount = 1;
  page->items = items;
  // Ownership of the table moves to the page only here, after the last allocation that can fail.
  items[0] = {kDocItemTable, table.release()};
  return page;
}

std::string CardTableText(const CardGrid& grid) {
  const std::vector<int> tops = CardRowTops(grid);
  std::vector<CellText> cells;
  for (int r = 0; r < grid.Rows(); ++r)
    for (int c = 0; c < grid.Columns(); ++c) {
      // Column and row are each given twice because no cell spans several.
      CellText cell{c, c, r, r, {}};
      int top = tops[r];
      for (const std::string& line : CellLinesOf(grid.Cell(r, c))) {
        cell.lines.push_back({Bytes(line.begin(), line.end()), top, kCardUnit});
        top += kCardUnit;
      }
      cells.push_back(std::move(cell));
    }
  Bytes out;
  RenderTableText(cells, grid.Columns(), grid.Rows(), tops, out, BoxSetFor('G', 'S'));
  return std::string(out.begin(), out.end());
}

}  // namespace ocr
