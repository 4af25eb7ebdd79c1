// Layout records of the card engine: regions (blocks, then lines) in doubly
// linked lists, their pieces, and the runs of projection profiles.
#pragma once

#include <cstdint>

#include "Bilevel.h"

struct RegionPiece {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  RegionPiece* prev;
  RegionPiece* next;
};

struct LayoutRegion {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  RegionPiece* pieces;
  int32_t inkCount;
  int32_t direction;  // 0 horizontal, 1 vertical, 2 undecided
  int16_t pieceCount;
  int16_t aligned;
  int32_t cutAxis;  // 0 row cut, 1 column cut, 2 none
  int16_t level;
  LayoutRegion* prev;
  LayoutRegion* next;

  CardBox Box() const { return {left, top, right, bottom}; }
  void SetBox(const CardBox& b) {
    left = b.left;
    top = b.top;
    right = b.right;
    bottom = b.bottom;
  }
};

struct ProfileRun {
  int16_t start;  // first entry above the threshold
  int16_t end;    // the entry that closed the run
  ProfileRun* next;
};

// A new region with direction and cut axis 2 and everything else 0; null
// when memory fails.
LayoutRegion* Layout_NewRegion();
// A new piece with the given box; null when memory fails.
RegionPiece* Layout_NewPiece(const CardBox& box);
// Appends a piece to the region's piece list and counts it.
void Layout_AppendPiece(LayoutRegion* region, RegionPiece* piece);

// Frees the region's pieces; piece count 0.
void Layout_FreePieces(LayoutRegion* region);
// Frees every region's pieces and the regions, then clears the head.
void Layout_FreeRegionList(LayoutRegion** head);
// Replaces region by the non-empty list replacement in place; region is freed.
void Layout_SpliceRegions(LayoutRegion** head, LayoutRegion* region, LayoutRegion* replacement);
// Unlinks region and frees it with its pieces.
void Layout_DropRegion(LayoutRegion** head, LayoutRegion* region);
// Direction and cut axis 2; level, piece count, ink count, pieces and links 0.
void Layout_ResetRegion(LayoutRegion* region);
