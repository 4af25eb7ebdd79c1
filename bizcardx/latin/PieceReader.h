// One packed image read cell by cell on its own, without block recognition:
// its connected components, each copied into a cell with the marks that
// share its columns collected, and recognised. The card road reads its line
// pieces this way until block recognition takes over; the probe shows it.
#pragma once

#include <cstdint>
#include <vector>

#include "Components.h"
#include "Records.h"

struct LatinRunContext;

class LatinPieceReader {
 public:
  // Publishes the image as the run's word in hand (rows wordTop..wordBottom
  // in image rows, possibly outside it) until the reader goes.
  LatinPieceReader(LatinRunContext& run, const uint8_t* bits, int width, int height, int wordTop, int wordBottom);
  ~LatinPieceReader();
  LatinPieceReader(const LatinPieceReader&) = delete;
  LatinPieceReader& operator=(const LatinPieceReader&) = delete;

  bool HasComponents() const { return built_; }
  const LatinComponentList& Components() const { return set_.components; }
  // The component with the most ink, -1 when none.
  int MainComponent() const;
  // cell (initialised here, released by the caller) from component index,
  // collecting the set-aside marks, or every other component with
  // collectAll; recognised with the position rules off. Returns the score.
  int ReadComponent(int index, bool collectAll, LatinCell* cell);
  // The whole image as one cell, recognised. Returns the score.
  int ReadWhole(LatinCell* cell);
  // The cell's ink rows packed as the classifier sees them (empty on failure).
  static std::vector<uint8_t> Packed(const LatinCell* cell, int* inkHeight);

 private:
  LatinRunContext& run_;
  ComponentSet set_{};
  bool built_ = false;
  std::vector<uint8_t> bytes_;
  int width_ = 0, height_ = 0;
  // The components a read collects marks from, lent by the set's lists
  // for the read, and the slots they go back to.
  LatinComponentList others_;
  std::vector<std::unique_ptr<LatinComponent>*> lentFrom_;
};
