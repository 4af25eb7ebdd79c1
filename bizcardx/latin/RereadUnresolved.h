// Re-reading of an unresolved glyph stored by block recognition: small
// marks by their size and place, a glyph that reads well as a whole kept
// whole, everything else cut into characters along its cut paths by the
// touching-character splitter.
#pragma once

#include <cstdint>
#include <vector>

#include "CellLists.h"
#include "Components.h"
#include "Records.h"

struct LatinRunContext;

// A stored glyph published as the run's word and block in hand: its
// components, its pixels one byte each and the packing scratch, with the
// cells read from it. The pass state's pointers to them are cleared when the
// scope ends.
class LatinGlyphScope {
 public:
  explicit LatinGlyphScope(LatinRunContext& run);
  ~LatinGlyphScope();
  LatinGlyphScope(const LatinGlyphScope&) = delete;
  LatinGlyphScope& operator=(const LatinGlyphScope&) = delete;

  // Builds the components of the packed glyph (w by h; the smallest kept
  // of minPixels) and points the pass state at them and at the buffers,
  // word rows wordTop..wordBottom in glyph rows. False when no component
  // was built or there are more than 200.
  bool Publish(const uint8_t* bits, int w, int h, int minPixels, int wordTop, int wordBottom);

  ComponentSet set{};
  LatinCellList cells;

 private:
  LatinRunContext& run_;
  std::vector<uint8_t> bytes_, scratch_;
};

// Reads pool item k (the glyph of the character at charRows (top, bottom)
// and charColumns (left, right), field-image coordinates, in a word at
// wordRows and wordColumns) into charsOut, boxes relative to the glyph.
// Returns the number of records written; 0 when nothing could be read (also
// when the stored item is not of the character's size).
int Latin_RereadUnresolved(LatinRunContext& run, int k, LatinChar* charsOut, const int charRows[2],
                           const int charColumns[2], const int wordRows[2], const int wordColumns[2]);
