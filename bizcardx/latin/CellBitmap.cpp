/*
 * Builds and converts the bitmaps of cells, one byte per pixel with 255 as ink. A component's runs
 * are either painted solid or used as a mask for copying the word image, both through one clipped
 * drawing routine that works in word-image coordinates. A whole-component call sets the box, row
 * width and cleared bitmap first; the piece and add calls draw into a bitmap that must already be
 * there. Side profiles and the reduced copy are then read from the finished bitmap, while the
 * depth conversion works on plain buffers.
 */
#include "CellBitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Components.h"
#include "PassState.h"

namespace {

// Box edges are inclusive: left 3 and right 7 make 5 columns.
int BoxWidth(const LatinBox& b) { return b.right - b.left + 1; }
int BoxHeight(const LatinBox& b) { return b.bottom - b.top + 1; }

const LatinRun* RunAt(const LatinComponent* c, int i) { return c->runs[static_cast<size_t>(i)]; }
int RunCount(const LatinComponent* c) { return static_cast<int>(c->runs.size()); }

// Writes the runs of a component into the cell's bitmap, clipped to its box:
// 255, or the word image's pixels when copying.
void DrawRuns(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, bool copy) {
  if (cell->bitmap == nullptr) return;
  const LatinPassState& s = run.pass;
  if (copy && s.wordImage == nullptr) return;
  const LatinBox& b = cell->box;
  for (int i = 0, n = RunCount(component); i < n; ++i) {
    // Hides the context parameter of the same name, which is why the pass state is fetched before
    // the loop.
    const LatinRun* run = RunAt(component, i);
    if (run == nullptr || run->lastColumn < run->firstColumn) continue;
    if (run->row < b.top || run->row > b.bottom) continue;
    int from = std::max<int>(run->firstColumn, b.left), to = std::min<int>(run->lastColumn, b.right);
    if (copy) {
      // The box may reach past the image's columns, so copying needs this second clip.
      from = std::max(from, 0);
      to = std::min(to, s.wordImageWidth - 1);
    }
    if (to < from) continue;
    // Shifted back by the box's left edge so that word-image columns index it directly: with left
    // = 10, column 12 lands on byte 2 of the row.
    uint8_t* row = cell->bitmap + static_cast<ptrdiff_t>(run->row - b.top) * cell->rowWidth - b.left;
    // Copying keeps the image's own byte values; the profiles and the reduced copy count just 255
    // as ink.
    if (copy)
      std::memcpy(row + from, s.wordImage + static_cast<ptrdiff_t>(run->row) * s.wordImageWidth + from,
                  static_cast<size_t>(to - from + 1));
    else
      std::memset(row + from, 255, static_cast<size_t>(to - from + 1));
  }
}

int FromComponent(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, uint8_t* buffer, bool copy) {
  // The box has to be set first, since the row width and size are derived from it. The result is 0
  // when no bitmap could be set, and 1 otherwise, even if no run fell inside.
  cell->box = component->box;
  if (LatinCell_ClearBitmap(cell, buffer) == 0) return 0;
  DrawRuns(run, cell, component, copy);
  return 1;
}

// Neither sets the box nor clears: the ink is added to what the bitmap holds. Without a bitmap
// nothing is drawn, but the points are still set.
int FromPiece(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, bool copy) {
  DrawRuns(run, cell, component, copy);
  // The points are relative to the component's box while the ink is placed by the cell's box, so
  // the two agree when both boxes share their top left corner.
  for (int k = 0; k < 4; ++k)
    cell->piecePoints[k][0] = {static_cast<int16_t>(component->refPoints[k].x - component->box.left),
                               static_cast<int16_t>(component->refPoints[k].y - component->box.top)};
  cell->pieceCount = 1;
  return 1;
}

}  // namespace

// Needs box and rowWidth set beforehand. Returns the size in bytes, or 0 with the cell left
// without a bitmap; the pixels are not cleared here.
int LatinCell_SetBitmap(LatinCell* cell, uint8_t* buffer) {
  // Computed in 64 bits so that the range check sees the true product.
  const int64_t size = static_cast<int64_t>(BoxHeight(cell->box)) * cell->rowWidth;
  cell->bitmap = nullptr;
  cell->ownedBitmap = {};
  // A reversed box gives a negative size: no bitmap.
  if (size <= 0 || size > INT32_MAX) return 0;
  // A caller's buffer is merely borrowed: it must hold size bytes and stay alive as long as the
  // cell uses it.
  if (buffer != nullptr)
    cell->bitmap = buffer;
  else
    LatinCell_OwnBitmap(cell, static_cast<size_t>(size));
  return static_cast<int>(size);
}

int LatinCell_ClearBitmap(LatinCell* cell, uint8_t* buffer) {
  // Rows carry no padding, which LatinCell_Downscale relies on. A box 5 wide and 4 high takes 20
  // bytes.
  cell->rowWidth = static_cast<int16_t>(BoxWidth(cell->box));
  const int size = LatinCell_SetBitmap(cell, buffer);
  if (size == 0) return 0;
  std::memset(cell->bitmap, 0, static_cast<size_t>(size));
  return 1;
}

int LatinCell_PaintComponent(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, uint8_t* buffer) {
  return FromComponent(run, cell, component, buffer, false);
}

int LatinCell_CopyComponentPixels(LatinRunContext& run, LatinCell* cell, const LatinComponent* component,
                                  uint8_t* buffer) {
  return FromComponent(run, cell, component, buffer, true);
}

int LatinCell_AddComponentPixels(LatinRunContext& run, LatinCell* cell, const LatinComponent* component, int position) {
  // The right-hand flag is renewed with each added component, so it ends up describing the last
  // one; 0x10 is not cleared here. A negative position adds pixels without looking at the
  // neighbours.
  cell->attributes[0] &= static_cast<uint16_t>(~0x20u);
  DrawRuns(run, cell, component, true);
  const LatinPassState& s = run.pass;
  if (s.wordImage == nullptr || position < 0) return 1;
  for (int i = 0, n = RunCount(component); i < n; ++i) {
    const LatinRun* run = RunAt(component, i);
    // Runs cut out of a longer run of the word image keep their owner.
    if (run == nullptr || run->owner == nullptr || run->row < 0) continue;
    const uint8_t* row = s.wordImage + static_cast<ptrdiff_t>(run->row) * s.wordImageWidth;
    // Ink beside the run means the cut went through a stroke. For a run on columns 5 to 9, a set
    // pixel at column 4 gives 0x10, for position 0 alone, and one at column 10 gives 0x20.
    if (position == 0 && run->firstColumn - 1 >= 0 && run->firstColumn - 1 < s.wordImageWidth &&
        row[run->firstColumn - 1] != 0)
      cell->attributes[0] |= 0x10;
    if (run->lastColumn >= 0 && run->lastColumn < s.wordImageWidth - 1 && row[run->lastColumn + 1] != 0)
      cell->attributes[0] |= 0x20;
  }
  return 1;
}

int LatinCell_PaintFromPiece(LatinRunContext& run, LatinCell* cell, const LatinComponent* component) {
  return FromPiece(run, cell, component, false);
}

int LatinCell_CopyFromPiece(LatinRunContext& run, LatinCell* cell, const LatinComponent* component) {
  return FromPiece(run, cell, component, true);
}

int LatinCell_BuildSideProfiles(LatinCell* cell) {
  const int h = BoxHeight(cell->box), w = BoxWidth(cell->box);
  if (h < 1 || cell->bitmap == nullptr) return 0;
  std::vector<int16_t> left(static_cast<size_t>(h)), right(static_cast<size_t>(h));
  const int columns = std::min<int>(w, cell->rowWidth);
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = cell->bitmap + static_cast<ptrdiff_t>(r) * cell->rowWidth;
    // A row without ink keeps left = width and right = -1, so left > right marks it as empty. Ink
    // at columns 1 and 3 gives 1 and 3, whatever lies between.
    left[r] = static_cast<int16_t>(w);
    right[r] = -1;
    for (int x = 0; x < columns; ++x)
      if (row[x] == 255) {
        if (left[r] == w) left[r] = static_cast<int16_t>(x);
        right[r] = static_cast<int16_t>(x);
      }
  }
  // Stored at the end, so a call that returns 0 leaves the earlier profiles alone.
  cell->sideProfiles[0] = std::move(left);
  cell->sideProfiles[1] = std::move(right);
  return 1;
}

int LatinCell_Downscale(const LatinCell* source, LatinCell* target, int factor, uint8_t* buffer) {
  if (source == nullptr || target == nullptr || buffer == nullptr || factor < 1) return 0;
  const int w = BoxWidth(source->box), h = BoxHeight(source->box);
  if (w < 1 || h < 1) return 0;
  // Rounded up so that a partial last block keeps its ink: 10 columns at factor 4 become 3, and
  // column 9 goes to column 2.
  const int tw = (w + factor - 1) / factor, th = (h + factor - 1) / factor;
  // The target gives up its own storage and borrows the buffer, which must hold tw * th bytes.
  target->ownedBitmap = {};
  target->bitmap = buffer;
  target->pieceCount = 1;
  for (int k = 0; k < 4; ++k)
    target->piecePoints[k][0] = {static_cast<int16_t>(source->piecePoints[k][0].x / factor),
                                 static_cast<int16_t>(source->piecePoints[k][0].y / factor)};
  target->box = {0, 0, static_cast<int16_t>(tw - 1), static_cast<int16_t>(th - 1)};
  target->rowWidth = static_cast<int16_t>(tw);
  std::memset(buffer, 0, static_cast<size_t>(tw) * th);
  // A source without pixels still yields a valid blank target.
  if (source->bitmap == nullptr) return 1;
  for (int y = 0; y < h; ++y) {
    // Steps by the box width, so the source's rowWidth must equal it.
    const uint8_t* row = source->bitmap + static_cast<ptrdiff_t>(y) * w;
    uint8_t* out = buffer + static_cast<ptrdiff_t>(y / factor) * tw;
    // One ink pixel is enough to set the whole target pixel, so thin strokes survive the
    // reduction.
    for (int x = 0; x < w; ++x)
      if (row[x] == 255) out[x / factor] = 255;
  }
  return 1;
}

// Mode 1 unpacks bits to bytes and mode 8 packs bytes to bits; with another mode the output is
// returned untouched and the ink count is 0. Bad sizes or a null buffer give null.
uint8_t* Latin_ConvertBitmapDepth(int mode, uint8_t* output, int height, const uint8_t* source, int width,
                                  int* inkCount) {
  if (inkCount != nullptr) *inkCount = 0;
  if (mode != 1 && mode != 8) return output;
  if (width < 1 || height < 1 || source == nullptr) return nullptr;
  const int packed = (width + 7) / 8;
  const size_t outRow = mode == 1 ? static_cast<size_t>(width) : static_cast<size_t>(packed);
  if (output == nullptr) return nullptr;
  int ink = 0;
  for (int y = 0; y < height; ++y) {
    uint8_t* out = output + outRow * static_cast<size_t>(y);
    if (mode == 1) {
      const uint8_t* in = source + static_cast<ptrdiff_t>(y) * packed;
      for (int x = 0; x < width; ++x) {
        // The leftmost pixel is the highest bit: x = 10 is mask 0x20 of byte 1.
        const bool set = (in[x >> 3] & (0x80 >> (x & 7))) != 0;
        out[x] = set ? 255 : 0;
        ink += set ? 1 : 0;
      }
    } else {
      const uint8_t* in = source + static_cast<ptrdiff_t>(y) * width;
      // Needed because the bits are OR-ed in; it also leaves the padding bits at 0.
      std::memset(out, 0, outRow);
      for (int x = 0; x < width; ++x) {
        // Takes the bit at the pixel's own position in the source byte, so ink has to be 255 to
        // count in every column.
        const uint8_t bit = static_cast<uint8_t>(in[x] & (0x80 >> (x & 7)));
        out[x >> 3] |= bit;
        ink += bit != 0 ? 1 : 0;
      }
    }
  }
  if (inkCount != nullptr) *inkCount = ink;
  return output;
}

// The result has width bytes per row without padding, and is empty for bad input.
std::vector<uint8_t> Latin_BitsToBytes(const uint8_t* source, int width, int height) {
  if (width < 1 || height < 1 || source == nullptr) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height));
  Latin_ConvertBitmapDepth(1, bytes.data(), height, source, width, nullptr);
  return bytes;
}
