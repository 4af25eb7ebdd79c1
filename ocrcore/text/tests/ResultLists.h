// Builders of synthetic line-engine result lists and engines for the text,
// table, output and page tests: the nodes live in the builder, linked as an
// engine would link them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "engine/COCREngine.h"
#include "layout/CTable.h"
#include "records/linerecords.h"
#include "win/globalmem.h"

namespace resultlists {

// A GBK (or other two-byte) code as the engines hand it: lead byte low.
inline uint16_t Wide(uint8_t lead, uint8_t trail) { return static_cast<uint16_t>(lead | trail << 8); }

// Builds a CJK list of regions, lines and characters. Each call puts one node behind the earlier
// ones of its parent and returns it, so call order becomes list order and a test can change fields
// afterwards.
class Lists {
 public:
  _regioninfo* Region(RECT box, bool vertical = false) {
    _regioninfo& r = regions_.emplace_back();
    r.left = box.left, r.top = box.top, r.right = box.right, r.bottom = box.bottom;
    r.flags = vertical ? 1 : 0;
    // Regions are only added at the back, so the element before the new one is the chain's tail.
    // The first region stays the head that First() returns.
    if (!regions_.empty() && regions_.size() > 1) regions_[regions_.size() - 2].next = &r;
    return &r;
  }
  ResultLine* Line(_regioninfo* region, RECT box) {
    ResultLine& l = lines_.emplace_back();
    l.left = box.left, l.top = box.top, l.right = box.right, l.bottom = box.bottom;
    // Walks to the null link that ends the region's chain; starting at the address of the head
    // pointer lets an empty region and a filled one be linked by the same store.
    ResultLine** tail = &region->first;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = &l;
    ++region->lineCount;
    return &l;
  }
  // A one-byte code is passed as it is, a two-byte one through Wide. The default distance of 10
  // lies below the limits of both certainty tables, so a character counts as 'A' unless a test
  // passes more.
  ResultChar* Char(ResultLine* line, uint16_t code, RECT box, int spaces = 0, uint16_t distance = 10,
                   uint32_t flags = 'S') {
    ResultChar& c = chars_.emplace_back();
    c.candidateCount = 1;
    c.codes[0] = code;
    c.spaces = static_cast<int16_t>(spaces);
    c.distance = distance;
    c.left = box.left, c.top = box.top, c.right = box.right, c.bottom = box.bottom;
    c.flags = flags;
    ResultChar** tail = &line->first;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = &c;
    ++line->charCount;
    return &c;
  }
  // A line of one-byte characters, `width` pixels each, from `left`.
  ResultLine* TextLine(_regioninfo* region, const std::string& text, int left, int top, int height = 30,
                       int width = 20) {
    // The right edge lies one past the last cell, the bottom edge on the last row: "AB" at 100,
    // 100 gives 100 to 140 across and 100 to 129 down.
    ResultLine* l = Line(region, RECT{left, top, left + width * static_cast<int>(text.size()), top + height - 1});
    int x = left;
    int spaces = 0;
    for (char ch : text) {
      // A space makes no node. It moves x on and is counted for the next character, so spaces at
      // the end only widen the line.
      if (ch == ' ') {
        ++spaces;
        x += width;
        continue;
      }
      // The cast keeps a byte above 0x7F from being sign-extended into the trail byte where char
      // is signed.
      Char(l, static_cast<uint8_t>(ch), RECT{x, top, x + width - 2, top + height - 1}, spaces);
      spaces = 0;
      x += width;
    }
    return l;
  }
  _regioninfo* First() { return regions_.empty() ? nullptr : &regions_.front(); }

 private:
  // Deques, because adding at the back leaves existing elements in place; in a vector, growth
  // would break the links between nodes and the pointers handed out.
  std::deque<_regioninfo> regions_;
  std::deque<ResultLine> lines_;
  std::deque<ResultChar> chars_;
};

// The English form has words between lines and characters, and 16-bit coordinates, so positions
// must stay within int16_t.
class EnglishLists {
 public:
  _regioninfoeng* Region() {
    _regioninfoeng& r = regions_.emplace_back();
    if (regions_.size() > 1) regions_[regions_.size() - 2].next = &r;
    return &r;
  }
  // One line of words (split at spaces), `width` pixels a character.
  ResultLineEng* TextLine(_regioninfoeng* region, const std::u16string& text, int left, int top,
                          int height = 30, int width = 20) {
    ResultLineEng& l = lines_.emplace_back();
    l.left = static_cast<int16_t>(left);
    l.top = static_cast<int16_t>(top);
    l.bottom = static_cast<int16_t>(top + height - 1);
    l.right = static_cast<int16_t>(left + width * static_cast<int>(text.size()));
    ResultLineEng** tail = &region->first;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = &l;
    ++region->lineCount;
    ResultWordEng* word = nullptr;
    int spaces = 0;
    int x = left;
    for (char16_t ch : text) {
      // A space closes the word, and the count goes to the next word, not to a character: in u"ok
      // no" the second word gets 2.
      if (ch == u' ') {
        ++spaces;
        word = nullptr;
        x += width;
        continue;
      }
      if (word == nullptr) {
        word = &words_.emplace_back();
        word->spaces = static_cast<int16_t>(spaces);
        spaces = 0;
        ResultWordEng** wt = &l.first;
        while (*wt != nullptr) wt = &(*wt)->next;
        *wt = word;
        ++l.wordCount;
      }
      ResultCharEng& c = chars_.emplace_back();
      c.candidateCount = 1;
      c.codes[0] = ch;
      c.distance = 10;
      c.left = static_cast<int16_t>(x);
      c.right = static_cast<int16_t>(x + width - 2);
      c.top = static_cast<int16_t>(top);
      c.bottom = static_cast<int16_t>(top + height - 1);
      c.flags = 'S';
      ResultCharEng** ct = &word->first;
      while (*ct != nullptr) ct = &(*ct)->next;
      *ct = &c;
      ++word->charCount;
      x += width;
    }
    return &l;
  }
  _regioninfoeng* First() { return regions_.empty() ? nullptr : &regions_.front(); }

 private:
  std::deque<_regioninfoeng> regions_;
  std::deque<ResultLineEng> lines_;
  std::deque<ResultWordEng> words_;
  std::deque<ResultCharEng> chars_;
};

// A white bilevel page of the given size for an engine.
inline std::unique_ptr<ocr::OcrPageImage> BlankPage(int width, int height) {
  auto page = std::make_unique<ocr::OcrPageImage>();
  page->width = width;
  page->height = height;
  page->bitsPerPixel = 1;
  // Rows round up to whole bytes, 250 for 2000 pixels; GHND zero-fills them.
  page->bitonal = GlobalAlloc(GHND, static_cast<size_t>((width + 7) / 8) * height);
  return page;
}

// A text block of `kind` with `lines` lines appended to the engine's root.
inline ocr::CRectRoot* AddBlock(ocr::COCREngine& engine, RECT box, int kind, int lines) {
  ocr::CRectRoot* b = engine.layoutRoot->Append(engine.layoutRoot->CreateChild(box, kind));
  if (b != nullptr) b->textLines = lines;
  return b;
}

// A table block with a grid of its own: `rows` x `columns` cells of
// `cellWidth` x `cellHeight` pixels from the table's corner (2-pixel rules),
// each cell a kind-1 child taking `linesPerCell` lines.
inline ocr::CTable* AddTable(ocr::COCREngine& engine, RECT box, int rows, int columns, int cellWidth,
                             int cellHeight, int linesPerCell) {
  // The cast is unchecked: it relies on CreateChild making a CTable for kKindTable.
  auto* table = static_cast<ocr::CTable*>(
      engine.layoutRoot->Append(engine.layoutRoot->CreateChild(box, ocr::kKindTable)));
  if (table == nullptr) return nullptr;
  auto* grid = new ZonerTable{};
  grid->rows = rows;
  grid->columns = columns;
  grid->cellCounts = new int32_t[rows];
  grid->cells = new ZonerCell*[rows];
  for (int r = 0; r < rows; ++r) {
    grid->cellCounts[r] = columns;
    grid->cells[r] = new ZonerCell[columns]{};
    for (int c = 0; c < columns; ++c) {
      ZonerCell& z = grid->cells[r][c];
      z.firstColumn = z.lastColumn = c;
      z.firstRow = z.lastRow = r;
      // Edges are relative to the table. With 100-pixel cells, column 0 ends at 99 and column 1
      // starts at 102, leaving the 2-pixel rule between them.
      z.left = c * cellWidth + 2;
      z.top = r * cellHeight + 2;
      z.right = (c + 1) * cellWidth - 1;
      z.bottom = (r + 1) * cellHeight - 1;
      z.topBorder = z.leftBorder = z.bottomBorder = z.rightBorder = 1;
      z.topBorderWidth = z.leftBorderWidth = z.bottomBorderWidth = z.rightBorderWidth = 2;
      z.rowSpan = 1;
      z.hasText = 1;
    }
  }
  table->zonerTable = grid;
  table->ownsCells = 1;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const ZonerCell& z = grid->cells[r][c];
      const RECT cell{box.left + z.left, box.top + z.top, box.left + z.right, box.top + z.bottom};
      // Inserting at GetCount() appends, so the children run row by row, left to right.
      ocr::CRectRoot* child = table->InsertAt(table->CreateChild(cell, ocr::kKindHorizontalText), table->GetCount());
      if (child != nullptr) child->textLines = linesPerCell;
      ++table->cellCount;
    }
  return table;
}

inline std::unique_ptr<ocr::COCREngine> NewEngine(int width = 2000, int height = 2000) {
  auto engine = std::make_unique<ocr::COCREngine>();
  engine->page = BlankPage(width, height);
  // Edges are inclusive, hence the minus one.
  engine->layoutRoot = std::make_unique<ocr::CImageBound>(0, 0, width - 1, height - 1);
  return engine;
}

}  // namespace resultlists
