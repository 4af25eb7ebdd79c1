// Repairs known misreadings of card vocabulary in the characters a line
// added to the card buffer: first in place, then with corrections that
// change the number of characters and share out the replaced boxes, then
// the digits that Chinese rows read as look-alike letters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DigitRuns.h"
#include "LineRecognition.h"
#include "PostCorrectionTables.h"
#include "chinese/ClassTables.h"
#include "win/codepage.h"

namespace {

// One two-byte text cell; pattern ASCII cells hold the character twice.
struct Cell {
  uint8_t b0, b1;
  uint16_t cls;  // replacement cells: the class written with the cell
};

struct Correction {
  std::vector<Cell> pattern, replacement;
  int from = 0;      // in-place: first cell written
  int kept = 0;      // resizing: cells kept before the replacement
  int replaced = 0;  // resizing: cells that give way
};

// Finds the class by a linear search for the two bytes, low byte first; kNoClass when the table
// has no such code. Callers pass an ASCII character as the same byte twice.
uint16_t ClassOfCell(uint8_t b0, uint8_t b1) {
  const uint16_t v = static_cast<uint16_t>(b0 | (b1 << 8));
  const uint16_t* end = ClassCodeTable + kClassCount;
  const uint16_t* it = std::find(ClassCodeTable, end, v);
  return it == end ? static_cast<uint16_t>(kNoClass) : static_cast<uint16_t>(it - ClassCodeTable);
}

// Turns table text into cells, one per UTF-16 unit, with the class looked up in advance so that
// WriteCell needs no search.
std::vector<Cell> Cells(const char16_t* text, bool replacement) {
  std::vector<Cell> cells;
  for (const char16_t* c = text; *c != 0; ++c) {
    Cell cell{};
    if (*c < 0x80) {
      cell.b0 = static_cast<uint8_t>(*c);
      // A replacement cell gets the form card text has, the character followed by 0; Matches reads
      // just b0 of an ASCII pattern cell.
      cell.b1 = replacement ? 0 : cell.b0;
      cell.cls = ClassOfCell(cell.b0, cell.b0);
    } else {
      const std::string gbk = win::FromUtf16(std::u16string_view(c, 1), 936);
      // A character without a two-byte form in code page 936 becomes a zero cell, which Matches
      // rejects against whatever text it meets.
      cell.b0 = gbk.size() == 2 ? static_cast<uint8_t>(gbk[0]) : 0;
      cell.b1 = gbk.size() == 2 ? static_cast<uint8_t>(gbk[1]) : 0;
      cell.cls = ClassOfCell(cell.b0, cell.b1);
    }
    cells.push_back(cell);
  }
  return cells;
}

// Converted on the first call and kept; table order is preserved because FixInPlace takes the
// first entry that matches.
const std::vector<Correction>& InPlace() {
  static const std::vector<Correction> table = [] {
    std::vector<Correction> t;
    for (const InPlaceCorrection& e : Card_InPlaceCorrections()) {
      Correction c{Cells(e.pattern, false), Cells(e.replacement, true)};
      c.from = e.from;
      t.push_back(std::move(c));
    }
    return t;
  }();
  return table;
}

const std::vector<Correction>& Resizing() {
  static const std::vector<Correction> table = [] {
    std::vector<Correction> t;
    for (const ResizingCorrection& e : Card_ResizingCorrections()) {
      Correction c{Cells(e.pattern, false), Cells(e.replacement, true)};
      c.kept = e.kept;
      c.replaced = e.replaced;
      t.push_back(std::move(c));
    }
    return t;
  }();
  return table;
}

// Pattern at position p of a line (codes and records at p); the first and
// the last matched character share a row.
bool Matches(const std::vector<Cell>& pattern, const uint8_t* codes, const CharRecord* chars, int p,
             int left) {
  // p counts from the start of the line and left is the number of characters from p to its end, so
  // a longer pattern is refused before codes are read past the line.
  const int len = static_cast<int>(pattern.size());
  if (len > left) return false;
  for (int j = 0; j < len; ++j) {
    const uint8_t t0 = codes[2 * (p + j)], t1 = codes[2 * (p + j) + 1];
    const Cell& c = pattern[j];
    // An ASCII cell matches a stored character whose second byte is 0, after folding A to Z to
    // lower case; pattern letters must therefore be lower case. Hanzi cells need both bytes equal.
    if (c.b0 < 0x80) {
      const uint8_t lower = t0 >= 'A' && t0 <= 'Z' ? static_cast<uint8_t>(t0 + 32) : t0;
      if (t1 != 0 || t0 == 0 || lower != c.b0) return false;
    } else if (t0 != c.b0 || t1 != c.b1) {
      return false;
    }
  }
  return chars[p].row == chars[p + len - 1].row;
}

// Keeps the three parallel arrays in step: the code bytes, the class letter and the record's
// classWord, which holds the class plus 10000. The box is left alone.
void WriteCell(CharBuffer* card, int k, const Cell& c) {
  card->codes[2 * k] = c.b0;
  card->codes[2 * k + 1] = c.b0 < 0x80 ? 0 : c.b1;
  card->classes[k] = 'A';
  card->chars[k].classWord = static_cast<int16_t>(c.cls + 10000);
}

// Scans the n characters from base. For 电话二 with from = 2, the colon goes over the third cell and
// 电话 stays.
void FixInPlace(CharBuffer* card, int base, int n) {
  const auto& table = InPlace();
  for (int p = 0; p < n;) {
    const Correction* hit = nullptr;
    for (const Correction& e : table)
      if (Matches(e.pattern, card->codes + 2 * base, card->chars + base, p, n - p)) {
        hit = &e;
        break;
      }
    if (hit == nullptr) {
      ++p;
      continue;
    }
    for (size_t i = 0; i < hit->replacement.size(); ++i)
      WriteCell(card, base + p + hit->from + static_cast<int>(i), hit->replacement[i]);
    // Going on behind the whole pattern keeps the cells just written from being matched again in
    // this pass.
    p += static_cast<int>(hit->pattern.size());
  }
}

void CopyChar(CharBuffer* to, int k, const CharBuffer& from, int j) {
  to->chars[k] = from.chars[j];
  to->codes[2 * k] = from.codes[2 * j];
  to->codes[2 * k + 1] = from.codes[2 * j + 1];
  to->classes[k] = from.classes[j];
}

// Replaced characters src[j .. j + count) become m characters at dst[k ..)
// sharing their union box in equal steps along the line.
void WriteReplacement(CharBuffer* dst, int k, const CharBuffer& src, int j, int count,
                      const std::vector<Cell>& cells) {
  // The union is taken across the line over the replaced characters, while along the line it runs
  // from the first one's start to the last one's end. Needs count of at least 1 and a non-empty
  // replacement, since m divides below.
  const CharRecord& first = src.chars[j];
  const CharRecord& last = src.chars[j + count - 1];
  const bool vertical = (first.flags & kCharVerticalLine) != 0;
  int lo = INT32_MAX, hi = INT32_MIN;
  for (int i = j; i < j + count; ++i) {
    const CharRecord& r = src.chars[i];
    lo = std::min<int>(lo, vertical ? r.left : r.top);
    hi = std::max<int>(hi, vertical ? r.left + r.width - 1 : r.top + r.height - 1);
  }
  const int start = vertical ? first.top : first.left;
  const int end = vertical ? last.top + last.height - 1 : last.left + last.width - 1;
  const int m = static_cast<int>(cells.size());
  // Rounded up, so the last box may pass the end slightly: 50 pixels for 3 characters give a step
  // of 17 and cover 51.
  const int step = (end - start + 1 + m - 1) / m;
  for (int i = 0; i < m; ++i) {
    // Starting from the first replaced record carries over its row and flags; box and class are
    // then set anew.
    CharRecord r = first;
    r.codeWord = 0;
    const auto along = static_cast<int16_t>(start + i * step);
    const auto across = static_cast<int16_t>(hi - lo + 1);
    if (vertical) {
      r.top = along, r.height = static_cast<int16_t>(step);
      r.left = static_cast<int16_t>(lo), r.width = across;
    } else {
      r.left = along, r.width = static_cast<int16_t>(step);
      r.top = static_cast<int16_t>(lo), r.height = across;
    }
    dst->chars[k + i] = r;
    WriteCell(dst, k + i, cells[i]);
  }
}

// Rewrites length and index for one row, [from, to). Both fields are 8 bits wide, so FixResizing
// refuses growth beyond 255 characters in a row.
void Renumber(CharBuffer* card, int from, int to) {
  for (int k = from; k < to; ++k) {
    card->chars[k].rowLength = static_cast<uint8_t>(to - from);
    card->chars[k].indexInRow = static_cast<uint8_t>(k - from);
  }
}

// Rewrites the line in one pass: p is the reading position within the line, d the writing position
// in the card. They drift apart as corrections shorten or lengthen the text.
void FixResizing(CharBuffer* card, int base, int n, CharBuffer* work) {
  const auto& table = Resizing();
  // Reading moves to the work buffer (same positions as the line) once a
  // correction may write ahead of it.
  const CharBuffer* src = card;
  int srcBase = base;
  int d = base;
  int rowStart = base;
  bool rowChanged = false;
  int row = card->chars[base].row;
  for (int p = 0; p < n;) {
    // A new row begins at the reading position: the finished row is renumbered if a correction
    // touched it, and its successor starts where writing stands now.
    if (src->chars[srcBase + p].row != row) {
      if (rowChanged) Renumber(card, rowStart, d);
      row = src->chars[srcBase + p].row;
      rowStart = d;
      rowChanged = false;
    }
    const Correction* hit = nullptr;
    for (const Correction& e : table) {
      if (!Matches(e.pattern, src->codes + 2 * srcBase, src->chars + srcBase, p, n - p)) continue;
      const int len = static_cast<int>(e.pattern.size());
      // Net change in characters: tp:u keeps 3 and swaps 1 for two slashes, so it grows by 1.
      const int grow = static_cast<int>(e.replacement.size()) - e.replaced;
      int rowEnd = p + len;
      while (rowEnd < n && src->chars[srcBase + rowEnd].row == src->chars[srcBase + p].row) ++rowEnd;
      // A lengthening correction must fit the card buffer and a row's byte count.
      if (grow > 0 && (d + (n - p) + grow > kCharRoom || d - rowStart + (rowEnd - p) + grow > 255))
        continue;
      hit = &e;
      break;
    }
    if (hit == nullptr) {
      // Until the first correction the character is already in its place and needs no copy.
      if (src != card || d != srcBase + p) CopyChar(card, d, *src, srcBase + p);
      ++d, ++p;
      continue;
    }
    // The first hit saves the unread rest of the line, from p on, at the same positions in work.
    // Without this, a growing replacement would overwrite characters still to be read.
    if (src == card) {
      for (int j = p; j < n; ++j) CopyChar(work, j, *card, base + j);
      src = work;
      srcBase = 0;
    }
    // Kept cells, replacement, then the pattern's tail: this order keeps d moving forward through
    // the card without gaps.
    for (int j = 0; j < hit->kept; ++j) CopyChar(card, d++, *src, srcBase + p + j);
    WriteReplacement(card, d, *src, srcBase + p + hit->kept, hit->replaced, hit->replacement);
    d += static_cast<int>(hit->replacement.size());
    const int len = static_cast<int>(hit->pattern.size());
    for (int j = hit->kept + hit->replaced; j < len; ++j) CopyChar(card, d++, *src, srcBase + p + j);
    p += len;
    rowChanged = true;
  }
  if (rowChanged) Renumber(card, rowStart, d);
  // The line is the last thing in the buffer, so its new end is the new character count.
  card->count = static_cast<uint16_t>(d);
}

// Marks between digits or before an address unit in a Chinese row read as
// digits (linerec/DigitRuns.h).
void FixDigitRuns(CharBuffer* card, int base, int n) {
  // Builds one mark per character, lets ReadDigitRuns rewrite the values, then carries changed
  // digits back into the card.
  std::vector<LineMark> marks(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const CharRecord& r = card->chars[base + i];
    const uint8_t b0 = card->codes[2 * (base + i)], b1 = card->codes[2 * (base + i) + 1];
    LineMark& m = marks[static_cast<size_t>(i)];
    if (b1 == 0) {
      m.value = b0;
    } else {
      const char bytes[2] = {static_cast<char>(b0), static_cast<char>(b1)};
      const std::u16string u = win::ToUtf16(std::string_view(bytes, 2), 936);
      m.value = u.size() == 1 ? u[0] : 0;
    }
    // The low byte of digitCode counts as a digit reading just when it is an ASCII digit;
    // otherwise the mark gets 0.
    const uint16_t d = r.digitCode & 0xFF;
    m.digit = d >= '0' && d <= '9' ? static_cast<char16_t>(d) : 0;
    // Height is measured across the line, which for a vertical line is the box's width.
    m.height = (r.flags & kCharVerticalLine) != 0 ? r.width : r.height;
    m.row = r.row;
  }
  if (ReadDigitRuns(marks.data(), n) == 0) return;
  for (int i = 0; i < n; ++i) {
    const char16_t v = marks[static_cast<size_t>(i)].value;
    if (v < u'0' || v > u'9') continue;
    const int k = base + i;
    // A cell that already holds this digit keeps its original class.
    if (card->codes[2 * k] == v && card->codes[2 * k + 1] == 0) continue;
    const auto digit = static_cast<uint8_t>(v);
    WriteCell(card, k, Cell{digit, 0, ClassOfCell(digit, digit)});
  }
}

}  // namespace

// Corrects the last n characters of the card in place; n is cut to the card's count, and fewer
// than 2 characters are left as they are. work serves as scratch space and needs room for the
// line.
void Card_PostCorrectLine(CharBuffer* card, int n, CharBuffer* work) {
  if (card == nullptr || card->chars == nullptr || work == nullptr || work->chars == nullptr) return;
  n = std::min<int>(n, card->count);
  if (n < 2) return;
  const int base = card->count - n;
  FixInPlace(card, base, n);
  FixResizing(card, base, n, work);
  // The length is taken afresh from the count, because FixResizing may have changed it.
  FixDigitRuns(card, base, card->count - base);
}
