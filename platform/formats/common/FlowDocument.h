// What the format libraries (other than the PDF writer) read from a DocPage
// list: per page, its text blocks as lines and its tables as grids of cell
// texts, in drawing order, decoded from the letter's code page. Pictures
// are not carried into these formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/docpage.h"
#include "win/types.h"

namespace formats {

// 'G' 936, 'B' 950, 'J' 932, 'K' 949; other letters 936.
UINT CodePageOf(int32_t letter);

struct FlowLine {
  std::string bytes;    // in the letter's code page
  std::u16string text;  // the same line, decoded
};

struct FlowTable {
  int rows = 0;
  int columns = 0;
  // rows x columns, row by row; a cell's lines joined with '\n'.
  std::vector<std::u16string> cells;
  std::vector<std::string> cellBytes;
  const std::u16string& At(int r, int c) const { return cells[static_cast<size_t>(r * columns + c)]; }
};

struct FlowBlock {
  bool isTable = false;
  bool vertical = false;
  int left = 0, top = 0, width = 0, height = 0;
  int fontSize = 0;  // pixels
  std::vector<FlowLine> lines;
  FlowTable table;
};

struct FlowPage {
  int width = 0, height = 0, dpi = 300;
  std::vector<FlowBlock> blocks;
};

// Reads the list. False (with `error` set to the system's message) for an
// item type outside 0 to 3; a null list gives no pages.
bool ReadDocument(const DocPage* pages, int32_t letter, std::vector<FlowPage>* out,
                  std::string* error);

// Splits code-page bytes into characters (lead bytes by code page).
std::vector<std::string> SplitCharacters(const std::string& bytes, UINT codePage);

// The common entry work of a format library: checks the arguments, reads
// the list, lets `write` make the file's bytes (empty when it cannot) and
// saves them atomically.
// Messages: "Page is empty." for a null list, the reader's message, and the
// creation message when the file cannot be written. 1 written, 0 not.
using FormatWriterFn = std::string (*)(const std::vector<FlowPage>&, int32_t letter);
int32_t WriteFormat(const DocPage* pages, const char* fileName, int32_t letter,
                    FormatWriterFn write);

// UTF-16 to UTF-8, and XML text escaping of UTF-8.
std::string Utf8(const std::u16string& s);
std::string XmlEscape(const std::string& utf8);

}  // namespace formats
