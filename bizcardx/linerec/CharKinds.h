// What the line pass asks of one character of a buffer: its text code's
// shape (single-byte, double-byte, digit, letter), its box edges and its
// code-word markers.
#pragma once

#include <cstdint>

#include "LatinWords.h"
#include "RecognitionSeam.h"

struct CharView {
  const CharRecord* records;
  const uint8_t* codes;  // two bytes a character
  const uint8_t* marks;
  int n;

  uint8_t First(int i) const { return codes[2 * i]; }
  bool SingleByte(int i) const { return codes[2 * i] != 0 && codes[2 * i + 1] == 0; }
  bool DoubleByte(int i) const { return codes[2 * i] != 0 && codes[2 * i + 1] != 0; }
  bool Is(int i, char c) const { return SingleByte(i) && First(i) == static_cast<uint8_t>(c); }
  bool Digit(int i) const { return SingleByte(i) && First(i) >= '0' && First(i) <= '9'; }
  bool Letter(int i) const {
    const uint8_t c = First(i);
    return SingleByte(i) && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
  }
  bool Capital(int i) const { return SingleByte(i) && First(i) >= 'A' && First(i) <= 'Z'; }
  bool XHeight(int i) const;
  bool Accepted(int i) const { return marks[i] == 'A'; }
  bool Doubtful(int i) const { return marks[i] == 'D'; }
  int Left(int i) const { return records[i].left; }
  int Right(int i) const { return records[i].left + records[i].width - 1; }
  int Width(int i) const { return records[i].width; }
  int Height(int i) const { return records[i].height; }
  int Centre(int i) const { return records[i].left + records[i].width / 2; }
  // Pixels from a's right edge to b's left.
  int Gap(int a, int b) const { return Left(b) - Right(a); }
  uint16_t Word(int i) const { return records[i].codeWord; }
  bool Placeholder(int i) const { return records[i].codeWord == kPlaceholderWord; }
  bool WordMarked(int i) const { return (records[i].codeWord & 0xFF00) == kWordMarker; }
  bool UnitMarked(int i) const { return (records[i].codeWord & 0xFF00) == kUnitMarker; }
  int RunCount(int i) const { return records[i].codeWord & 0xFF; }
};

// Sets a marker in the high byte; a placeholder keeps its word.
inline void Card_SetMarker(CharRecord& r, uint16_t marker) {
  if (r.codeWord != kPlaceholderWord) r.codeWord = static_cast<uint16_t>(marker | (r.codeWord & 0xFF));
}

// The rows of a buffer follow each other, each record carrying its row's
// length: the end of the row starting at k.
inline int Card_RowEnd(const CharBuffer& b, int k) {
  const int n = b.chars[k].rowLength;
  return k + (n < 1 || n > b.count - k ? b.count - k : n);
}

inline bool CharView::XHeight(int i) const {
  if (!SingleByte(i)) return false;
  for (const char* p = "acemnorsuvwxz"; *p != 0; ++p)
    if (First(i) == static_cast<uint8_t>(*p)) return true;
  return false;
}

// Numbers n records as one row: rowLength n and indices from 0. A run
// longer than a row's byte can count goes on as further rows of 255.
inline void Card_NumberRow(CharRecord* records, int n) {
  for (int start = 0; start < n; start += 255) {
    const int size = n - start < 255 ? n - start : 255;
    for (int k = 0; k < size; ++k) {
      records[start + k].rowLength = static_cast<uint8_t>(size);
      records[start + k].indexInRow = static_cast<uint8_t>(k);
    }
  }
}
