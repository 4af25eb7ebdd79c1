// What the engine front hands to line recognition and the Latin recogniser,
// and what it calls of them. Line recognition and the dictionaries build on
// this header.
#pragma once

#include <cstddef>
#include <cstdint>

// One text line cut out of the recognition image. Horizontal lines: a bitmap
// of right - left + 1 columns and bottom - top + 1 rows, page pixel (x, y) at
// column x - left, row y - top. Vertical lines are turned: bottom - top + 1
// columns, right - left + 1 rows, page pixel (x, y) at row right - x, column
// y - top. Line recognition rewrites box, direction, row count and bitmap.
struct LineImage {
  int16_t top;
  int16_t left;
  int16_t right;
  int16_t bottom;
  int16_t direction;  // 0 horizontal, non-zero vertical
  uint16_t rowCount;  // 0 when handed over
  uint8_t* bits;
};

// One recognised character. Boxes in page pixels; codeWord holds the GBK
// code as drawn (lead byte in the low half) after recognition, 0x20 none.
struct CharRecord {
  int16_t rowTop;     // top of the character's row band (vertical: its first page row)
  int16_t rowExtent;  // thickness of the row band across the text
  uint8_t row;        // row number over the whole result
  uint8_t rowLength;  // characters in the row
  uint8_t indexInRow;
  uint8_t flags;  // 0x10 last of a Latin word, 0x20/0x40 field-stage marks, 0x80 vertical line
  int16_t top;
  int16_t left;
  int16_t height;
  int16_t width;
  uint16_t codeWord;
  int16_t classWord;  // during a run the raw class (+10000 when corrected); 0 or -1 after
  int16_t rowLeft;
  uint16_t digitCode;  // the first digit among the candidates (its text code), 0 when none
};
static_assert(sizeof(CharRecord) == 24);
static_assert(offsetof(CharRecord, row) == 4 && offsetof(CharRecord, top) == 8 &&
              offsetof(CharRecord, codeWord) == 16 && offsetof(CharRecord, classWord) == 18 &&
              offsetof(CharRecord, rowLeft) == 20 && offsetof(CharRecord, digitCode) == 22);

inline constexpr uint8_t kCharSpaceAfter = 0x10;
inline constexpr uint8_t kCharVerticalLine = 0x80;

// The characters of a card's (or a block's) lines, lines in reading order:
// codes two bytes per character (GBK lead and trail, or a byte and 0),
// classes one letter per character ('D' doubtful).
struct CharBuffer {
  CharRecord* chars;
  uint8_t* codes;
  uint8_t* classes;
  uint16_t count;
};

// The request handed whole to the Latin dictionary loader.
struct LatinLangDesc {
  int32_t codes[3];
  char folders[3][256];
  int32_t count;
};
static_assert(sizeof(LatinLangDesc) == 784);
using DictionaryRequest = LatinLangDesc;

struct CardRun;
struct LatinRunContext;

// Recognises every line image into result (arrays null and count 0 on
// entry), votes the card's orientation (0..3 quarter turns clockwise, 255
// undecided). 0x80000014 when nothing was read: the exports go on.
int32_t Card_RecogniseLines(CardRun& run, CharBuffer* result, uint8_t* orientation, int width, int height,
                            LineImage* lines, int count);
// Frees the arrays of a result and clears it; null is ignored.
void Card_FreeCharBuffer(CharBuffer* result);

// Loads "tqwestrec.db", the requested language dictionaries and the English
// word list; non-zero on failure (nothing stays loaded then).
int32_t Card_LoadLatinDictionaries(const char* directory, LatinLangDesc request);
void Card_FreeLatinDictionaries();
