// A cell's own byte-per-pixel bitmap (0 background, 255 ink): set up, painted
// or copied from the word image's components, side profiles, reduction, and
// the conversion between packed 1-bit and byte images.
#pragma once

#include <cstdint>
#include <vector>

#include "Records.h"

struct LatinRunContext;

struct LatinComponent;

// (bottom - top + 1) x rowWidth bytes: the caller's buffer, or a new block
// when buffer is null. Returns the size; 0 (and no bitmap) when the size is
// not positive or memory runs out. An owned bitmap is freed first.
int LatinCell_SetBitmap(LatinCell* cell, uint8_t* buffer);
// rowWidth from the box, a bitmap, cleared. 1 / 0.
int LatinCell_ClearBitmap(LatinCell* cell, uint8_t* buffer);
// The component's box and its runs as 255. 1 / 0.
int LatinCell_PaintComponent(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, uint8_t* buffer);
// The component's box and its runs' pixels of the word image. 1 / 0.
int LatinCell_CopyComponentPixels(LatinRunContext& run, LatinCell* cell, const LatinComponent* component,
                                  uint8_t* buffer);
// Adds a further component's word-image pixels into the bitmap and sets the
// cell flags 0x10 / 0x20 of attributes[0] from the ink beside its cut runs;
// position is the component's place among the cell's (negative: no tests).
int LatinCell_AddComponentPixels(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, int position);
// The component's runs as 255 / as word-image pixels into the bitmap; its
// reference points become piece 0.
int LatinCell_PaintFromPiece(LatinRunContext& run, LatinCell* cell, const LatinComponent* component);
int LatinCell_CopyFromPiece(LatinRunContext& run, LatinCell* cell, const LatinComponent* component);

// Per bitmap row the first and the last column holding 255 (width / -1 when
// none). 1, or 0 when memory runs out.
int LatinCell_BuildSideProfiles(LatinCell* cell);
// The source reduced by factor into target (bitmap = buffer, not owned): a
// pixel is ink when any source pixel of its block is. 1, or 0 on a null
// argument or a factor below 1.
int LatinCell_Downscale(const LatinCell* source, LatinCell* target, int factor, uint8_t* buffer);

// Mode 1: packed 1-bit source to one byte a pixel (255 / 0). Mode 8: byte
// source (each byte masked by its column's bit) to packed rows, cleared
// first. inkCount gets the set pixels. Null when output or the source is
// null or a side is below 1; another mode returns output untouched.
uint8_t* Latin_ConvertBitmapDepth(int mode, uint8_t* output, int height, const uint8_t* source, int width,
                                  int* inkCount);
// Mode 1 into a buffer of its own: one byte a pixel, empty when a side is
// below 1 or the source is null.
std::vector<uint8_t> Latin_BitsToBytes(const uint8_t* source, int width, int height);
