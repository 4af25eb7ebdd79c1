// Rectangle primitives on packed 1-bit images: rows of (width + 7) / 8 bytes,
// the most significant bit is the leftmost pixel, a set bit is ink.
// A rectangle is two packed 16-bit pairs, low half first: rows (top, bottom)
// and columns (left, right), all inclusive.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t Latin_PackPair(int low, int high) {
  return (static_cast<uint32_t>(static_cast<uint16_t>(low))) |
         (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}
constexpr int Latin_PairLow(uint32_t pair) { return static_cast<int16_t>(pair & 0xFFFF); }
constexpr int Latin_PairHigh(uint32_t pair) { return static_cast<int16_t>(pair >> 16); }

inline int Latin_BytesPerRow(int width) { return (width + 7) / 8; }
inline bool Latin_BitAt(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }
inline void Latin_SetBit(uint8_t* row, int x) { row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }

// Copies the byte columns from the byte holding left to the byte holding right
// at the same bit phase; bits outside left..right are cleared. Returns the
// destination's bytes per row.
int Latin_CopyBitRect(const uint8_t* source, int sourceWidth, uint32_t rows, uint32_t columns,
                      uint8_t* destination);
// ORs the source rectangle into the destination with its top left corner at
// the destination rows' and columns' low halves, clipped to both rectangles.
// Returns the bytes per row the copied span covers in the destination.
int Latin_OrBitRect(const uint8_t* source, int sourceWidth, uint32_t rows, uint32_t columns,
                    uint8_t* destination, int destinationWidth, uint32_t destinationRows,
                    uint32_t destinationColumns);
// counts[i] = ink pixels of column left + i over the rows. 1, or 0 for a null
// image or an empty range.
int Latin_ColumnCounts(const uint8_t* image, int width, uint32_t columns, uint32_t rows, uint16_t* counts);
// Widens left down to a multiple of 8 and right to the end of its byte and
// returns a copy of those byte columns over rowCount rows, with the bits
// outside the requested columns cleared (empty for no byte or no row).
std::vector<uint8_t> Latin_CutAlignedColumns(const uint8_t* image, int width, int rowCount, int* left, int* right);
void Latin_ClearBitRect(uint8_t* image, int width, uint32_t rows, uint32_t columns);
// flags[i] (from the byte holding left) = 1 where column (left & ~7) + i holds
// ink over the rows; then runs of empty columns shorter than height / 4 inside
// left..right are filled with 1. 1, or 0 for a null image or an empty range.
int Latin_ColumnOccupancy(const uint8_t* image, int width, int height, uint32_t rows, uint32_t columns,
                          uint8_t* flags);
// Copies the rectangle into a tightly packed destination.
void Latin_RectToBits(const uint8_t* image, int bytesPerRow, uint32_t rows, uint32_t columns,
                      uint8_t* destination);
void Latin_ClearBitSpan(uint8_t* row, int first, int last);
