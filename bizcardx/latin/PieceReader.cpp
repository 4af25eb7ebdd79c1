#include "PieceReader.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellRecognition.h"
#include "CellResults.h"
#include "ClassifyCache.h"
#include "PassState.h"

LatinPieceReader::LatinPieceReader(const uint8_t* bits, int width, int height, int wordTop, int wordBottom)
    : width_(width), height_(height) {
  Latin_InitComponentSet(&set_);
  Latin_PtrArrayInit(&others_);
  bytes_ = Latin_ConvertBitmapDepth(1, nullptr, height, bits, width, nullptr);
  built_ = bytes_ != nullptr && Latin_BuildComponents(&set_, bits, width, height, 2, 0) != 0;
  LatinPassState& s = Latin_Run().pass;
  s.wordImage = bytes_;
  s.wordImageWidth = width;
  s.wordComponents = &others_;
  s.wordTopRow = s.blockInkTop = static_cast<int16_t>(wordTop);
  s.wordBottomRow = s.blockInkBottom = static_cast<int16_t>(wordBottom);
  s.wordXLine = s.wordBaseLine = -1;
  s.cellRowOffset = s.cellColumnOffset = 0;
  s.packingBuffer = nullptr;
  s.resegmenting = 0;
  s.slant = 0;
  Latin_ResetLineMetrics(&Latin_Run().lineMetrics);
  Latin_ClassifyCacheClear();
}

LatinPieceReader::~LatinPieceReader() {
  LatinPassState& s = Latin_Run().pass;
  s.wordImage = nullptr;
  s.wordImageWidth = 0;
  s.wordComponents = nullptr;
  Latin_PtrArrayRelease(&others_);
  Latin_FreeComponents(&set_);
  std::free(bytes_);
}

int LatinPieceReader::MainComponent() const {
  int best = -1, pixels = 0;
  for (int i = 0; built_ && i < set_.components.count; ++i) {
    const auto* c = static_cast<const LatinComponent*>(set_.components.items[i]);
    if (c->pixels > pixels) {
      pixels = c->pixels;
      best = i;
    }
  }
  return best;
}

int LatinPieceReader::ReadComponent(int index, bool collectAll, LatinCell* cell) {
  LatinCell_Init(cell);
  if (!built_ || index < 0 || index >= set_.components.count) return kLatinNotScored;
  others_.count = 0;
  const PtrArray* lists[2] = {&set_.components, &set_.asides};
  for (const PtrArray* list : lists) {
    if (list == &set_.components && !collectAll) continue;
    for (int i = 0; i < list->count; ++i)
      if (!(list == &set_.components && i == index)) Latin_PtrArrayAppend(&others_, list->items[i]);
  }
  for (int i = 0; i < others_.count; ++i) static_cast<LatinComponent*>(others_.items[i])->used = 0;
  const auto* main = static_cast<const LatinComponent*>(set_.components.items[index]);
  if (LatinCell_CopyComponentPixels(cell, main, nullptr) == 0) return kLatinNotScored;
  if (LatinCell_CollectComponents(cell, 1) > 0) {
    cell->hasMarks = 1;
    LatinCell_MarkComponentsUsed(cell);
  }
  return LatinCell_Recognise(cell, 0, 1);
}

int LatinPieceReader::ReadWhole(LatinCell* cell) {
  LatinCell_Init(cell);
  if (bytes_ == nullptr) return kLatinNotScored;
  cell->box = {0, 0, static_cast<int16_t>(width_ - 1), static_cast<int16_t>(height_ - 1)};
  if (LatinCell_ClearBitmap(cell, nullptr) == 0) return kLatinNotScored;
  std::memcpy(cell->bitmap, bytes_, static_cast<size_t>(width_) * height_);
  return LatinCell_Recognise(cell, 0, 1);
}

std::vector<uint8_t> LatinPieceReader::Packed(const LatinCell* cell, int* inkHeight) {
  const int w = cell->box.right - cell->box.left + 1;
  const int h = cell->lastInkRow - cell->firstInkRow + 1;
  *inkHeight = h;
  if (cell->bitmap == nullptr || w < 1 || h < 1 || cell->firstInkRow < 0) return {};
  std::vector<uint8_t> packed(static_cast<size_t>((w + 7) / 8) * h);
  Latin_ConvertBitmapDepth(8, packed.data(), h, cell->bitmap + static_cast<ptrdiff_t>(cell->firstInkRow) * w, w,
                           nullptr);
  return packed;
}
