/*
 * Turns the bytes of a saved table back into rows of UTF-8 cell strings that can be compared by
 * row and column. Slurp loads the raw bytes, which then go to ReadGrid for a table drawn with line
 * characters in code page 936, or to ReadCsv for a CSV file. The functions share no state.
 */
#include "CardGridText.h"

#include <fstream>
#include <iterator>

#include "win/codepage.h"

namespace cardgrid {

std::vector<std::vector<std::string>> ReadGrid(const std::string& bytes, int columns) {
  const std::u16string text = win::ToUtf16(bytes, 936);
  const char16_t vertical = win::ToUtf16("\xA9\xA7", 936).at(0);
  const char16_t horizontal = win::ToUtf16("\xA9\xA5", 936).at(0);
  std::vector<std::vector<std::string>> grid;
  bool rowOpen = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(start, end - start);
    start = end + 2;
    if (line.size() > 1 && line[1] == horizontal) {  // a border line
      rowOpen = false;
      continue;
    }
    // Text lines between two borders belong to one row, so a cell that wraps gathers its texts in
    // order, each ended by CR LF.
    if (!rowOpen) grid.emplace_back(static_cast<size_t>(columns));
    rowOpen = true;
    size_t from = 1;
    for (int c = 0; c < columns && from <= line.size(); ++c) {
      // Without a closing line character the cell runs to the line's end. With line characters at
      // 0, 4 and 6, the cells are 1 to 3 and 5.
      const size_t to = std::min(line.find(vertical, from), line.size());
      std::u16string cell = line.substr(from, to - from);
      while (!cell.empty() && cell.back() == u' ') cell.pop_back();
      while (!cell.empty() && cell.front() == u' ') cell.erase(0, 1);
      if (!cell.empty()) grid.back()[c] += win::FromUtf16(cell, CP_UTF8) + "\r\n";
      from = to + 1;
    }
  }
  return grid;
}

std::vector<std::vector<std::string>> ReadCsv(const std::string& bytes) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (quoted) {
      // A doubled quote inside quotes is one literal quote, so it must be tested before the
      // closing quote.
      if (c == '"' && i + 1 < bytes.size() && bytes[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else if (c != '\r') {
        cell += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c != '\r') {
      cell += c;
    }
  }
  // Keeps a last row that has no line feed; after a final line feed both are empty and no row is
  // added.
  if (!cell.empty() || !row.empty()) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cardgrid
