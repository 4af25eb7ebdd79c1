/*
 * Regions form a doubly linked list, and each owns a doubly linked list of pieces. The functions
 * here allocate both without throwing, link them, and free a region's pieces before the region
 * itself. Callers pass the address of the head pointer wherever the first region may change.
 */
#include "LayoutRecords.h"

#include <new>

void Layout_FreePieces(LayoutRegion* r) {
  for (RegionPiece* p = r->pieces; p != nullptr;) {
    RegionPiece* next = p->next;
    delete p;
    p = next;
  }
  r->pieces = nullptr;
  r->pieceCount = 0;
}

LayoutRegion* Layout_NewRegion() {
  auto* r = new (std::nothrow) LayoutRegion{};
  if (r != nullptr) {
    r->direction = 2;
    r->cutAxis = 2;
  }
  return r;
}

// The new piece is unlinked and belongs to the caller until it is appended; null when memory
// fails.
RegionPiece* Layout_NewPiece(const CardBox& box) {
  auto* p = new (std::nothrow) RegionPiece{};
  if (p != nullptr) {
    p->left = box.left;
    p->top = box.top;
    p->right = box.right;
    p->bottom = box.bottom;
  }
  return p;
}

void Layout_AppendPiece(LayoutRegion* region, RegionPiece* piece) {
  // Following the address of the link lets an empty list take the same path as a filled one.
  RegionPiece** link = &region->pieces;
  RegionPiece* prev = nullptr;
  while (*link != nullptr) {
    prev = *link;
    link = &(*link)->next;
  }
  piece->prev = prev;
  piece->next = nullptr;
  *link = piece;
  ++region->pieceCount;
}

void Layout_FreeRegionList(LayoutRegion** head) {
  if (head == nullptr) return;
  for (LayoutRegion* r = *head; r != nullptr;) {
    LayoutRegion* next = r->next;
    Layout_FreePieces(r);
    delete r;
    r = next;
  }
  *head = nullptr;
}

// The replacement may be a chain, given by its first region: putting D-E in place of B in A-B-C
// gives A-D-E-C. With a null argument nothing is linked or freed.
void Layout_SpliceRegions(LayoutRegion** head, LayoutRegion* region, LayoutRegion* replacement) {
  if (head == nullptr || region == nullptr || replacement == nullptr) return;
  LayoutRegion* last = replacement;
  while (last->next != nullptr) last = last->next;
  replacement->prev = region->prev;
  last->next = region->next;
  if (region->prev != nullptr) region->prev->next = replacement;
  if (region->next != nullptr) region->next->prev = last;
  if (*head == region) *head = replacement;
  Layout_FreePieces(region);
  delete region;
}

// Frees the region, so a loop over the list must fetch next before calling this.
void Layout_DropRegion(LayoutRegion** head, LayoutRegion* region) {
  if (head == nullptr || region == nullptr) return;
  if (region->prev != nullptr) region->prev->next = region->next;
  if (region->next != nullptr) region->next->prev = region->prev;
  if (*head == region) *head = region->next;
  Layout_FreePieces(region);
  delete region;
}

// Forgets the pieces without freeing them; they must already be freed or have another owner.
void Layout_ResetRegion(LayoutRegion* region) {
  region->direction = 2;
  region->cutAxis = 2;
  region->level = 0;
  region->pieceCount = 0;
  region->inkCount = 0;
  region->pieces = nullptr;
  region->prev = nullptr;
  region->next = nullptr;
}
