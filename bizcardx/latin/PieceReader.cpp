/*
 * Reads one packed image by component or as a whole, with no line or block around it. The
 * constructor expands the image to a byte per pixel, builds its components and points the run's
 * pass state at the reader's own buffers; the destructor takes those pointers back. Only one
 * reader at a time can therefore serve a run. Each read fills a cell that the caller owns.
 */
#include "PieceReader.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "CellBitmap.h"
#include "CellComponents.h"
#include "CellRecognition.h"
#include "CellResults.h"
#include "ClassifyCache.h"
#include "PassState.h"

LatinPieceReader::LatinPieceReader(LatinRunContext& run, const uint8_t* bits, int width, int height, int wordTop,
                                   int wordBottom)
    : run_(run), width_(width), height_(height) {
  Latin_InitComponentSet(&set_);
  bytes_ = Latin_BitsToBytes(bits, width, height);
  // Stays false when the expansion or the building fails; ReadComponent then refuses, while
  // ReadWhole needs only the bytes.
  built_ = !bytes_.empty() && Latin_BuildComponents(run, &set_, bits, width, height, 2, 0) != 0;
  LatinPassState& s = run.pass;
  s.wordImage = bytes_.empty() ? nullptr : bytes_.data();
  s.wordImageWidth = width;
  // The list is empty until ReadComponent fills it, but its address holds for the reader's life.
  s.wordComponents = &others_;
  s.wordTopRow = s.blockInkTop = static_cast<int16_t>(wordTop);
  s.wordBottomRow = s.blockInkBottom = static_cast<int16_t>(wordBottom);
  s.wordXLine = s.wordBaseLine = -1;
  s.cellRowOffset = s.cellColumnOffset = 0;
  s.packingBuffer = nullptr;
  s.resegmenting = 0;
  s.slant = 0;
  // Metrics and cached results left from an earlier image must not sway this one.
  Latin_ResetLineMetrics(&run.lineMetrics);
  Latin_ClassifyCacheClear(run);
}

LatinPieceReader::~LatinPieceReader() {
  LatinPassState& s = run_.pass;
  s.wordImage = nullptr;
  s.wordImageWidth = 0;
  s.wordComponents = nullptr;
  Latin_FreeComponents(&set_);
}

int LatinPieceReader::MainComponent() const {
  int best = -1, pixels = 0;
  for (int i = 0; built_ && i < Latin_Size(set_.components); ++i) {
    const LatinComponent* c = set_.components[static_cast<size_t>(i)].get();
    // Among equals the first wins, and a component without pixels is not chosen.
    if (c->pixels > pixels) {
      pixels = c->pixels;
      best = i;
    }
  }
  return best;
}

int LatinPieceReader::ReadComponent(int index, bool collectAll, LatinCell* cell) {
  LatinRunContext& run = run_;
  // Comes before the refusals, so that the caller may release the cell whatever the result.
  LatinCell_Init(cell);
  if (!built_ || index < 0 || index >= Latin_Size(set_.components)) return kLatinNotScored;
  others_.clear();
  lentFrom_.clear();
  // With room reserved for both lists, the pushes below cannot throw while components are lent and
  // giveBack does not exist yet.
  others_.reserve(set_.components.size() + set_.asides.size());
  lentFrom_.reserve(others_.capacity());
  for (LatinComponentList* list : {&set_.components, &set_.asides}) {
    if (list == &set_.components && !collectAll) continue;
    for (int i = 0; i < Latin_Size(*list); ++i)
      if (!(list == &set_.components && i == index)) {
        // The slot's address is kept, so the set's lists must not grow or shrink during the read.
        // Lent slots are null meanwhile; the component being read stays in its own.
        lentFrom_.push_back(&(*list)[static_cast<size_t>(i)]);
        others_.push_back(std::move(*lentFrom_.back()));
      }
  }
  // Back to the set's lists however the read ends.
  struct GiveBack {
    LatinPieceReader& reader;
    ~GiveBack() {
      for (size_t k = 0; k < reader.others_.size(); ++k) *reader.lentFrom_[k] = std::move(reader.others_[k]);
      reader.others_.clear();
      reader.lentFrom_.clear();
    }
  } giveBack{*this};
  // Clears the marks of an earlier read, which would keep a component from being collected again.
  for (const std::unique_ptr<LatinComponent>& c : others_) c->used = 0;
  const LatinComponent* main = set_.components[static_cast<size_t>(index)].get();
  if (LatinCell_CopyComponentPixels(run, cell, main, nullptr) == 0) return kLatinNotScored;
  if (LatinCell_CollectComponents(run, cell, 1) > 0) {
    cell->hasMarks = 1;
    LatinCell_MarkComponentsUsed(run, cell);
  }
  return LatinCell_Recognise(run, cell, 0, 1);
}

int LatinPieceReader::ReadWhole(LatinCell* cell) {
  LatinRunContext& run = run_;
  LatinCell_Init(cell);
  if (bytes_.empty()) return kLatinNotScored;
  // The box spans the whole image with inclusive bounds, so the cell's bitmap matches the expanded
  // bytes in size for the copy.
  cell->box = {0, 0, static_cast<int16_t>(width_ - 1), static_cast<int16_t>(height_ - 1)};
  if (LatinCell_ClearBitmap(cell, nullptr) == 0) return kLatinNotScored;
  std::memcpy(cell->bitmap, bytes_.data(), bytes_.size());
  return LatinCell_Recognise(run, cell, 0, 1);
}

std::vector<uint8_t> LatinPieceReader::Packed(const LatinCell* cell, int* inkHeight) {
  const int w = cell->box.right - cell->box.left + 1;
  const int h = cell->lastInkRow - cell->firstInkRow + 1;
  *inkHeight = h;
  if (cell->bitmap == nullptr || w < 1 || h < 1 || cell->firstInkRow < 0) return {};
  // Rows are padded to whole bytes: 17 columns take 3. The source has a byte per pixel, so
  // skipping the blank rows on top means stepping firstInkRow times w.
  std::vector<uint8_t> packed(static_cast<size_t>((w + 7) / 8) * h);
  Latin_ConvertBitmapDepth(8, packed.data(), h, cell->bitmap + static_cast<ptrdiff_t>(cell->firstInkRow) * w, w,
                           nullptr);
  return packed;
}
