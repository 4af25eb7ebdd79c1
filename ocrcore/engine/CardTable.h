// The card table: a grid of cell texts (code page 936, each entry ended by
// CR LF), row 0 holding the column labels, one row per card after it; the
// one-page table document made from it, and its text-file form.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "records/docpage.h"

namespace ocr {

// Cell texts are in the code page of the letter 'G'.
inline constexpr unsigned kCardCodePage = 936;
// Column widths and row heights are counted in units of this many pixels.
inline constexpr int kCardUnit = 80;

struct CardColumn {
  const char* label;  // UTF-8
  int width;          // in units
};

// The columns of business cards (one per field type 0 to 16) and of ID cards.
std::span<const CardColumn> NameCardColumns();
std::span<const CardColumn> IdCardColumns();

class CardGrid {
 public:
  // Row 0 holds the labels.
  explicit CardGrid(std::span<const CardColumn> columns);

  int Columns() const { return static_cast<int>(columns_.size()); }
  int Rows() const { return static_cast<int>(cells_.size()); }
  std::span<const CardColumn> ColumnList() const { return columns_; }
  // Adds an empty card row; returns its number.
  int AddRow();
  // Appends `text` (936 bytes) and CR LF to a cell; the cell grows.
  void Append(int row, int column, const std::string& text);
  const std::string& Cell(int row, int column) const;

 private:
  std::span<const CardColumn> columns_;
  std::vector<std::vector<std::string>> cells_;
};

// UTF-16 units as code page 936 bytes; what 936 lacks is substituted.
std::string CardText(std::u16string_view text);

// Lines of a cell text (its CR characters, at least 1).
int CardCellLines(const std::string& text);

// The one-page document of the grid: a table whose rows stand one below the
// other, each as high as its tallest cell. Free with DocPageFree; null when
// no memory could be had.
DocPage* BuildCardTablePage(const CardGrid& grid);

// The grid drawn as text (box-drawing set of 'G'), in code page 936.
std::string CardTableText(const CardGrid& grid);

}  // namespace ocr
