// Tables in the page text: a grid drawn with the box-drawing characters of
// the output letter's code page, each cell's characters (still escapes)
// inside their cell; and the DocTable read back from such a grid.
#pragma once

#include <cstdint>
#include <vector>

#include "engines/zoner/zoner.h"
#include "records/docpage.h"
#include "text/EscapedText.h"

namespace ocr {

class CTable;

enum BoxChar : int {
  kBoxTopLeft,
  kBoxTopRight,
  kBoxTopTee,
  kBoxHorizontal,
  kBoxVertical,
  kBoxLeftTee,
  kBoxRightTee,
  kBoxBottomLeft,
  kBoxBottomRight,
  kBoxBottomTee,
  kBoxCross,
  kBoxCharCount
};

struct BoxSet {
  uint8_t bytes[kBoxCharCount][2];
  uint16_t low;   // range of the set's codes (first byte high), for reading
  uint16_t high;
  // The box character of a two-byte code, or -1.
  int Which(uint8_t first, uint8_t second) const;
  bool InRange(uint8_t first, uint8_t second) const {
    const uint16_t code = static_cast<uint16_t>(first << 8 | second);
    return code >= low && code <= high;
  }
};

// The set of an output letter. 'E' text is GBK: its tables use the 'G' set,
// except for raw ('S'/'D') output under a Taiwanese locale, which gets Big5's.
const BoxSet& BoxSetFor(char outputLetter, char textCode);
// Whether the process locale (LC_ALL, LC_CTYPE, LANG) is zh_TW.
bool LocaleIsTaiwan();

// One text line of a cell (escaped, without CR LF) with the top and height
// of its line on the page.
struct CellLine {
  Bytes text;
  int top = 0;
  int height = 0;
};
// A distinct cell of the grid (merged cells once) with its lines.
struct CellText {
  int firstColumn = 0;
  int lastColumn = 0;
  int firstRow = 0;
  int lastRow = 0;
  std::vector<CellLine> lines;
};

// Row boundaries of a grid on the page: rows + 1 values, boundary r the
// average over row r's cells of top less half (rounded up) the top border,
// the last the average over the last row's cells of bottom plus half the
// bottom border; each moved by `tableTop`.
std::vector<int> TableRowTops(const ZonerTable& grid, int tableTop);
// Distinct cells of a grid (a merged cell counts once).
int CountDistinctCells(const ZonerTable& grid);
// The n-th distinct cell, or null.
const ZonerCell* TableCellBox(const ZonerTable& grid, int n);

// Appends the grid text of a table to `out` (text rows ended with CR LF);
// returns the number of text rows.
int RenderTableText(const std::vector<CellText>& cells, int columns, int rows,
                    const std::vector<int>& rowTops, Bytes& out, const BoxSet& set);

// Line classes of grid text (a line without its CR LF).
bool IsTableTopLine(const uint8_t* line, const uint8_t* end, const BoxSet& set);
bool IsTableRowLine(const uint8_t* line, const uint8_t* end, const BoxSet& set);
bool IsTableBottomLine(const uint8_t* line, const uint8_t* end, const BoxSet& set);

// The DocTable of a table block from the grid text at `cursor`; `consumed`
// receives the bytes up to the end of the grid's last line (to `end` when no
// grid is found, the cells then having no text). Null for a table without
// a grid or when no memory could be had. Free with FreeDocTable.
DocTable* BuildTableFromText(const CTable& table, const uint8_t* cursor, const uint8_t* end,
                             size_t* consumed, int fontCode, const BoxSet& set);
void FreeDocTable(DocTable* table);
// A new text block: font 21, size 48, spacing 0x80008, one line.
DocTextBlock* NewDocTextBlock(int left, int top);
void FreeDocTextBlock(DocTextBlock* block);
// Gives `block` the decoded text (zero-terminated) and its indexes.
bool SetBlockText(DocTextBlock* block, const DecodedText& text);

}  // namespace ocr
