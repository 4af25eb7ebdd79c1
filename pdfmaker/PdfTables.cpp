// Tables: the cells are aligned on a common grid, given one font, their
// borders stroked and their text drawn as cell text.
#include <map>
#include <vector>

#include "PdfDocument.h"

namespace pdfmaker {
namespace {

struct Edges {
  int left, right, top, bottom;
};

}  // namespace

// Works on the caller's table in place: spans, cell boxes, fonts and text boxes are all
// overwritten. The edges must be settled before the strokes and the text, which both read the cell
// boxes.
void DrawTable(PdfDocument& doc, DocTable& table) {
  if (table.cellCount <= 0 || table.cells == nullptr) return;
  PdfWriter& w = doc.writer;
  w.SetGray(0);
  w.SetDash("[] 0");

  const int n = table.cellCount;
  DocTableCell* cells = table.cells;
  int maxColumn = 0;
  for (int i = 0; i < n; ++i) maxColumn = std::max(maxColumn, cells[i].column);
  std::vector<Edges> e(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    DocTableCell& c = cells[i];
    // On entry x is the cell's right edge: x 300 with width 100 gives edges 200 and 300. The
    // write-back below stores the left edge in x instead, and the rest of the method relies on
    // that.
    e[i] = {c.x - c.cellWidth, c.x, c.y, c.y + c.cellHeight};
    // Counts on cells being sorted by row and then column. With columns 0 and 2 in a row and
    // maxColumn 4, the first spans 2 and the last 4 - 2 + 1 = 3.
    c.columnSpan = (i + 1 < n && cells[i + 1].row == c.row) ? cells[i + 1].column - c.column
                                                            : maxColumn - c.column + 1;
  }
  // Later cells take their edges from earlier ones. Only e[b] with b > a is written, so e[a] is
  // final when its turn comes.
  for (int a = 0; a < n; ++a) {
    const DocTableCell& E = cells[a];
    for (int b = a + 1; b < n; ++b) {
      const DocTableCell& K = cells[b];
      if (K.column == E.column) e[b].left = e[a].left;
      if (K.column + K.columnSpan == E.column) e[b].right = e[a].left;
      if (K.column + K.columnSpan == E.column + E.columnSpan) e[b].right = e[a].right;
      if (K.column == E.column + E.columnSpan) e[b].left = e[a].right;
      if (K.row == E.row) {
        e[b].top = e[a].top;
        e[b].bottom = e[a].bottom;
      }
      // The next row starts exactly where this one ends, so the two share one rule.
      if (K.row == E.row + 1) e[b].top = e[a].bottom;
    }
  }
  for (int i = 0; i < n; ++i) {
    cells[i].x = e[i].left;
    cells[i].y = e[i].top;
    cells[i].cellWidth = e[i].right - e[i].left;
    cells[i].cellHeight = e[i].bottom - e[i].top;
  }

  // One font for every cell: the most frequent of the song, hei-like and
  // further faces, the song face winning ties.
  std::map<int, int> counts;
  for (int i = 0; i < n; ++i)
    if (cells[i].text != nullptr) ++counts[cells[i].text->fontCode];
  int chosen = 21;
  // The strict comparison keeps 21 on a tie, and among the others the one listed first. Codes
  // outside this list are counted but cannot win.
  for (int code : {27, 22, 23, 24, 43})
    if (counts[code] > counts[chosen]) chosen = code;
  for (int i = 0; i < n; ++i) {
    if (cells[i].text == nullptr) continue;
    cells[i].text->fontCode = chosen;
    cells[i].text->width = cells[i].cellWidth;
    cells[i].text->height = cells[i].cellHeight;
  }

  const int pageHeight = doc.page->height;
  // Takes points relative to the table's corner and flips y, as PDF measures upwards: page height
  // 3000, table top 500 and y0 100 give 2400.
  auto stroke = [&](int width, int x0, int y0, int x1, int y1) {
    w.SetLineWidth(width);
    w.MoveTo(table.left + x0, pageHeight - (table.top + y0));
    w.LineTo(table.left + x1, pageHeight - (table.top + y1));
    w.Stroke();
  };
  for (int i = 0; i < n; ++i) {
    DocTableCell& c = cells[i];
    const int l = c.x, r = c.x + c.cellWidth, t = c.y, b = c.y + c.cellHeight;
    if (c.leftBorder != 0) stroke(c.leftBorderWidth, l, t, l, b);
    if (c.bottomBorder != 0) stroke(c.bottomBorderWidth, l, b, r, b);
    if (c.rightBorder != 0) stroke(c.rightBorderWidth, r, t, r, b);
    if (c.topBorder != 0) stroke(c.topBorderWidth, l, t, r, t);

    if (c.hasText == 0 || c.text == nullptr) continue;
    DocTextBlock& text = *c.text;
    // DrawTextBlock works in page coordinates, so the table's origin is added.
    text.left = c.x + table.left;
    text.top = c.y + table.top;
    text.width = c.cellWidth;
    int height = c.cellHeight;
    // Borderless empty cells below lend the text their height.
    const DocTableCell* cur = &c;
    // Each pass moves down one row, so the walk ends. A cell of 40 above two empty borderless ones
    // of 40 gets a text height of 120. The exact width match relies on the edges aligned above.
    while (cur->bottomBorder == 0) {
      const DocTableCell* below = nullptr;
      for (int k = 0; k < n; ++k)
        if (cells[k].row == cur->row + 1 && cells[k].column == cur->column &&
            cells[k].cellWidth == cur->cellWidth)
          below = &cells[k];
      if (below == nullptr || below->topBorder != 0 ||
          (below->hasText != 0 && below->text != nullptr))
        break;
      height += below->cellHeight;
      cur = below;
    }
    text.height = height;
    DrawTextBlock(doc, text, true);
  }
}

}  // namespace pdfmaker
