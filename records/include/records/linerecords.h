// Records that ocrcore exchanges with the line engines: the block lists it
// hands in, and the segmentation and result lists that the engines return and
// free through their own free operations. The record names are part of the
// engines' exported function names and their fields keep the order of the
// 32-bit originals; pointers widen, so the offsets asserted below are those
// of this build. Boxes are inclusive page pixels.
#pragma once

#include <cstddef>
#include <cstdint>

struct ResultChar {
  int16_t candidateCount;  // 1 plus the valid alternates, at most 10
  int16_t spaces;          // spaces before the character
  // codes[0] is the recognised code, codes[1..9] the alternates. A two-byte
  // code holds its lead byte in the low byte; 128 or less is one byte.
  uint16_t codes[10];
  uint16_t distance;   // of codes[0]; smaller is surer
  uint16_t distance2;  // of the second candidate
  uint16_t distance3;  // of the third candidate
  uint16_t reserved[7];
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t flags;  // bits 0-6 the line type / font class letter; bits 8, 9 marks
  ResultChar* next;
};

struct ResultLine {
  // Character count in the low half of the first word. Readers that take the
  // line's attribute byte read the low byte of this word.
  int16_t charCount;
  uint16_t reserved;
  ResultChar* first;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  ResultLine* next;
};

struct _regioninfo {
  int16_t lineCount;  // low half of the first word; the high half is not written
  uint16_t reserved;
  ResultLine* first;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t flags;  // bit 0: vertical text
  _regioninfo* next;
};

static_assert(offsetof(ResultChar, spaces) == 2);
static_assert(offsetof(ResultChar, codes) == 4);
static_assert(offsetof(ResultChar, distance) == 24);
static_assert(offsetof(ResultChar, distance2) == 26);
static_assert(offsetof(ResultChar, distance3) == 28);
static_assert(offsetof(ResultChar, left) == 44);
static_assert(offsetof(ResultChar, bottom) == 56);
static_assert(offsetof(ResultChar, flags) == 60);
static_assert(offsetof(ResultChar, next) == 64);
static_assert(offsetof(ResultLine, first) == sizeof(void*));
static_assert(offsetof(ResultLine, left) == 2 * sizeof(void*));
static_assert(offsetof(ResultLine, next) == 2 * sizeof(void*) + 16);
static_assert(offsetof(_regioninfo, first) == sizeof(void*));
static_assert(offsetof(_regioninfo, left) == 2 * sizeof(void*));
static_assert(offsetof(_regioninfo, flags) == 2 * sizeof(void*) + 16);
static_assert(offsetof(_regioninfo, next) == 3 * sizeof(void*) + 16);

// Block list handed to the segmentation of the Chinese, Japanese and Korean
// engines: one record per text block or table cell, in layout order. Built
// and freed by ocrcore.
struct _recblock {
  int32_t kind;  // 0 horizontal text (also table cells), 1 vertical text
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  _recblock* next;
};

// Block list handed to the English engine, built and freed by ocrcore.
struct _recblockeng {
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  _recblockeng* next;
};

// A segmentation call's result: one region per _recblock, in order, each
// with its text lines and their character boxes. ocrcore reads the line count
// and the next pointer; engineData belongs to the engine that made the list,
// which hands it to its own recognition call.
struct SegCharBox {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  // Bit 7: vertical line. 0x40, 0x20: a small box kept from the noise filter
  // (0x20 also not split). 0x1C: segmenter marks. Low 7 bits: box type, 32 and
  // above stacked with the following boxes at the same along position.
  uint8_t flags;
  uint8_t unread[3];
  SegCharBox* next;
};

struct SegLine {
  int16_t charCount;  // boxes in the chain
  uint16_t reserved;
  SegCharBox* first;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  SegLine* next;
};

struct _seg_regioninfo {
  int16_t lineCount;
  uint16_t lineCountHigh;  // 0: readers of a 32-bit count see lineCount
  SegLine* first;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t orientation;  // 1: vertical text
  _seg_regioninfo* next;
  void* engineData;  // engine's own
};

// The English engine's result: regions of lines of words of characters, one
// region per _recblockeng, in order.
struct ResultCharEng {
  int16_t candidateCount;  // 1 plus the valid alternates, at most 10
  uint16_t codes[10];      // ASCII, best first
  uint16_t distance;       // of codes[0]; smaller is surer
  uint16_t distance2;
  uint16_t distance3;
  uint16_t reserved[7];
  int16_t left;
  int16_t right;
  int16_t top;
  int16_t bottom;
  int16_t reserved2;
  uint32_t flags;  // bits 0-6 a class letter; bits 8, 9 marks
  ResultCharEng* next;
};

struct ResultWordEng {
  int32_t charCount;
  ResultCharEng* first;
  int16_t reserved;
  int16_t spaces;  // spaces before the word
  int16_t reserved2[6];
  ResultWordEng* next;
};

struct ResultLineEng {
  int32_t wordCount;
  ResultWordEng* first;
  int16_t top;
  int16_t bottom;
  int16_t left;
  int16_t right;
  ResultLineEng* next;
};

struct _regioninfoeng {
  int32_t lineCount;
  ResultLineEng* first;
  int32_t reserved[2];
  _regioninfoeng* next;
};

// Progress and cancel callbacks of the line engines' recognition calls.
using LineProgressProc = void (*)(char* text);
using LineCancelProc = int (*)();

// 32-bit offsets of the originals; a pointer there is 4 bytes, here P.
inline constexpr size_t kRecordPointerExtra = sizeof(void*) - 4;
static_assert(sizeof(_recblock) == 20 + sizeof(void*) + (sizeof(void*) == 8 ? 4 : 0));
static_assert(offsetof(_recblock, bottom) == 16 && offsetof(_recblock, next) == 20 + (sizeof(void*) == 8 ? 4 : 0));
static_assert(offsetof(_recblockeng, right) == 6 && offsetof(_recblockeng, next) == 8);
static_assert(offsetof(SegCharBox, flags) == 16 && offsetof(SegCharBox, next) == 20 + (sizeof(void*) == 8 ? 4 : 0));
static_assert(offsetof(SegLine, first) == sizeof(void*));
static_assert(offsetof(SegLine, left) == 2 * sizeof(void*));
static_assert(offsetof(SegLine, next) == 2 * sizeof(void*) + 16);
static_assert(offsetof(_seg_regioninfo, first) == sizeof(void*));
static_assert(offsetof(_seg_regioninfo, left) == 2 * sizeof(void*));
static_assert(offsetof(_seg_regioninfo, orientation) == 2 * sizeof(void*) + 16);
static_assert(offsetof(_seg_regioninfo, next) == 3 * sizeof(void*) + 16);
static_assert(offsetof(_seg_regioninfo, engineData) == 4 * sizeof(void*) + 16);
static_assert(offsetof(ResultCharEng, codes) == 2);
static_assert(offsetof(ResultCharEng, distance) == 22);
static_assert(offsetof(ResultCharEng, left) == 42);
static_assert(offsetof(ResultCharEng, right) == 44);
static_assert(offsetof(ResultCharEng, top) == 46);
static_assert(offsetof(ResultCharEng, bottom) == 48);
static_assert(offsetof(ResultCharEng, flags) == 52);
static_assert(offsetof(ResultCharEng, next) == 56);
static_assert(offsetof(ResultWordEng, first) == sizeof(void*));
static_assert(offsetof(ResultWordEng, spaces) == 10 + 2 * kRecordPointerExtra);
static_assert(offsetof(ResultWordEng, next) == 24 + 2 * kRecordPointerExtra);
static_assert(offsetof(ResultLineEng, first) == sizeof(void*));
static_assert(offsetof(ResultLineEng, top) == 8 + 2 * kRecordPointerExtra);
static_assert(offsetof(ResultLineEng, right) == 14 + 2 * kRecordPointerExtra);
static_assert(offsetof(ResultLineEng, next) == 16 + 2 * kRecordPointerExtra);
static_assert(offsetof(_regioninfoeng, first) == sizeof(void*));
static_assert(offsetof(_regioninfoeng, next) == 16 + 2 * kRecordPointerExtra);
