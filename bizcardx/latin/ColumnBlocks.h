// Column blocks of a line image: the line is cut at wide white gaps into
// blocks of roughly a word or a group of words.
#pragma once

#include <cstdint>
#include <vector>

struct LatinColumnBlock {
  int16_t top;  // always 0 and height - 1 of the line image
  int16_t bottom;
  int16_t left;
  int16_t right;
};

// The blocks of a packed 1-bit line image, left to right; none when bits is
// null or a side is not positive.
std::vector<LatinColumnBlock> Latin_SplitLineIntoBlocks(const uint8_t* bits, int16_t width, int16_t height);
// Rows from the first to the last one with ink in the block's columns; 0 when
// the block has no ink.
int Latin_BlockInkHeight(const uint8_t* bits, int16_t bytesPerRow, const LatinColumnBlock* block);
