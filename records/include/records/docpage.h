// Document page records: the list of recognised pages that ocrcore hands to
// DocWriter and, through it, to a format library. ocrcore allocates and frees
// the whole list; a format library reads it and writes back only the fields
// marked "written back".
//
// Coordinates are pixels of the page image, x to the right, y downwards, from
// the page's top-left corner (table cells: from their table). Fields keep the
// order of the 32-bit originals; pointers widen on this build, so the sizes
// asserted below are those of a 32-bit build, and the one record without
// pointers (DocCharBox) keeps its 55 packed bytes everywhere.
#pragma once

#include <cstddef>
#include <cstdint>

struct DocItem;
struct DocCharBox;

struct DocPage {
  int32_t width;
  int32_t height;
  int32_t dpi;  // 0 or less means 300
  int32_t itemCount;
  DocItem* items;  // drawing order
  DocPage* next;   // null at the end of the document
  DocCharBox* charBoxes;  // or null
  int32_t charBoxCount;
};

// Item types.
inline constexpr int32_t kDocItemNone = 0;
inline constexpr int32_t kDocItemText = 1;
inline constexpr int32_t kDocItemImage = 2;
inline constexpr int32_t kDocItemTable = 3;

struct DocItem {
  int32_t type;  // kDocItem*
  void* object;  // DocTextBlock, DocImage or DocTable; null for type 0
};

// DocTextBlock::flags
inline constexpr int32_t kDocTextVertical = 0x1;
inline constexpr int32_t kDocTextHorizontalMark = 0x8;  // what the builder writes for horizontal

struct DocTextBlock {
  int32_t left;
  int32_t top;     // written back
  int32_t flags;   // bit 0: vertical (columns right to left)
  int32_t width;   // written back
  int32_t height;  // written back
  // 21 song (default), 22 fang song, 23 kai, 24 hei, 41/43 further faces,
  // 51 monospaced Latin.
  int32_t fontCode;
  int32_t fontSize;  // pixels; written back
  int32_t color;     // 0x00BBGGRR
  int32_t spacing;   // line gap << 16 | character gap
  int32_t reserved;
  int32_t lineCount;  // written back
  void* workBuffer;   // freed with the block when set
  int32_t bytesUsed;  // written back: bytes consumed
  // Multibyte text in the output letter's code page, lines ended by CR LF,
  // zero-terminated.
  char* text;
  // Per character of text (a two-byte character counts once, CR and LF once
  // each): index into the page's charBoxes, or -1.
  int32_t* charIndex;
  int32_t charCount;
};

// DocImage::kind
inline constexpr int32_t kDocImageBilevel = 1;
inline constexpr int32_t kDocImageColour = 3;
inline constexpr int32_t kDocImageBilevelBackground = 4;
inline constexpr int32_t kDocImageColourBackground = 5;

struct DocImage {
  int32_t left;
  int32_t top;  // written back: bottom-up y of the lower edge
  int32_t kind;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t source;  // 0 data in memory, 1 data names a file
  // Kinds 1/4: packed 1-bit rows, top row first, (width+7)/8 bytes a row,
  // most significant bit leftmost, 1 = black. Kinds 3/5: a packed
  // device-independent bitmap.
  void* data;
};

struct DocTableCell;

struct DocTable {
  int32_t width;
  int32_t height;
  int32_t cellCount;
  int32_t left;
  int32_t top;
  DocTableCell* cells;  // row by row
  int32_t reserved;
};

struct DocTableCell {
  int32_t row;
  int32_t column;
  int32_t topBorder;
  int32_t topBorderWidth;
  int32_t leftBorder;
  int32_t leftBorderWidth;
  int32_t bottomBorder;
  int32_t bottomBorderWidth;
  int32_t rightBorder;
  int32_t rightBorderWidth;
  int32_t x;  // right edge on input; written back as the left edge
  int32_t y;
  int32_t cellHeight;
  int32_t cellWidth;
  int32_t reserved0;  // 0
  int32_t reserved1;  // 1
  int32_t hasText;
  DocTextBlock* text;
  int32_t columnSpan;  // written back
};

#pragma pack(push, 1)
struct DocCharBox {
  int16_t lineLeft;    // right edge for vertical lines
  int16_t lineTop;
  int16_t lineHeight;  // width for vertical lines
  int16_t lineWidth;   // English pages only, else 0
  int16_t block;
  uint8_t line;
  uint8_t lineAttribute;
  uint8_t character;
  uint8_t fontClass;  // bit 7 vertical; bits 0-6 font class letter
  uint16_t top;       // vertical: right
  uint16_t left;      // vertical: top
  int16_t height;     // vertical: width
  int16_t width;      // vertical: height (at least 1)
  char certainty;     // 'A' sure, 'D' doubtful, 'E' unsure
  uint16_t codes[10];  // best first; a one-byte code in the high byte
  int32_t flags;
  int32_t reserved0;
  int32_t reserved1;
};
#pragma pack(pop)

static_assert(sizeof(DocCharBox) == 55);
static_assert(offsetof(DocCharBox, top) == 14 && offsetof(DocCharBox, left) == 16 &&
              offsetof(DocCharBox, height) == 18 && offsetof(DocCharBox, width) == 20);
static_assert(offsetof(DocCharBox, certainty) == 22 && offsetof(DocCharBox, codes) == 23 &&
              offsetof(DocCharBox, flags) == 43 && offsetof(DocCharBox, reserved1) == 51);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(DocPage) == 32 && sizeof(DocItem) == 8 && sizeof(DocTextBlock) == 64);
static_assert(sizeof(DocImage) == 32 && sizeof(DocTable) == 28 && sizeof(DocTableCell) == 76);
static_assert(offsetof(DocTextBlock, workBuffer) == 44 && offsetof(DocTableCell, text) == 68);
#endif
static_assert(offsetof(DocTableCell, x) == 40 && offsetof(DocTableCell, hasText) == 64);
static_assert(offsetof(DocTextBlock, lineCount) == 40);

// Code page of the language letter a format library is handed ('G', 'B', 'J',
// 'K'): the code page of every text byte in the page records.
inline unsigned DocLetterCodePage(int letter) {
  switch (letter) {
    case 'B': return 950;
    case 'J': return 932;
    case 'K': return 949;
    default: return 936;
  }
}
