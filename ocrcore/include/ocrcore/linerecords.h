// Result records of the line engines: the region, line and character lists
// that the Chinese, Japanese and Korean recognition calls return and free
// through their own free operations. The record names are part of the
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
