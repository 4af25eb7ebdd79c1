// The character record the line engine hands between its stages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace idscanx {

struct CharRecord {
  uint16_t lineTop;     // top text row of the line (image row after the pipeline)
  uint16_t lineHeight;  // text height of the line
  uint8_t lineIndex;    // line ordinal within its block
  uint8_t lineCount;    // characters of that line
  uint8_t index;        // position within the line
  uint8_t flags;        // bits 0-1 runs merged, 2-4 slant class, 7 vertical
  uint16_t top;
  uint16_t left;
  uint16_t height;
  uint16_t width;
  uint16_t lineLeft;
  uint16_t cutRule;
  uint16_t codes[10];      // candidate classes, best first; 0xFFFF ends
  uint16_t distances[10];  // matching distances
};
static_assert(sizeof(CharRecord) == 60);
static_assert(offsetof(CharRecord, top) == 8);
static_assert(offsetof(CharRecord, codes) == 20);
static_assert(offsetof(CharRecord, distances) == 40);

}  // namespace idscanx
