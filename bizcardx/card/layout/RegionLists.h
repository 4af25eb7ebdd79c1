// Small helpers the layout stages share: box arithmetic, the exchanged
// (vertical-as-horizontal) frame, and building region lists.
#pragma once

#include <algorithm>
#include <cstdint>

#include "Bilevel.h"
#include "LayoutRecords.h"
#include "bizcardx/Card50.h"

namespace layout {

inline int Wd(const CardBox& b) { return b.right - b.left; }
inline int Ht(const CardBox& b) { return b.bottom - b.top; }
inline int Width1(const CardBox& b) { return b.right - b.left + 1; }
inline int Height1(const CardBox& b) { return b.bottom - b.top + 1; }
inline CardBox Exchanged(const CardBox& b) { return {b.top, b.left, b.bottom, b.right}; }
inline CardBox Union(CardBox a, const CardBox& b) {
  a.left = std::min(a.left, b.left);
  a.top = std::min(a.top, b.top);
  a.right = std::max(a.right, b.right);
  a.bottom = std::max(a.bottom, b.bottom);
  return a;
}
inline CardBox Clamped(CardBox b, int width, int height) {
  b.left = static_cast<int16_t>(std::max<int>(b.left, 0));
  b.top = static_cast<int16_t>(std::max<int>(b.top, 0));
  b.right = static_cast<int16_t>(std::min<int>(b.right, width - 1));
  b.bottom = static_cast<int16_t>(std::min<int>(b.bottom, height - 1));
  return b;
}
inline CardBox MakeBox(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
          static_cast<int16_t>(b)};
}
// Overlap of two closed ranges (negative when apart).
inline int RangeOverlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0); }
// Gap between two closed ranges (0 when they meet).
inline int RangeGap(int a0, int a1, int b0, int b1) {
  return std::max(0, std::max(b0 - a1, a0 - b1));
}
// Exchanges a region's box (left <-> top, right <-> bottom).
inline void ExchangeBox(LayoutRegion* r) { r->SetBox(Exchanged(r->Box())); }
// A region's box with x and y exchanged when it is vertical.
inline CardBox FrameBox(const LayoutRegion* r, int direction) {
  return (r->direction == 1) == (direction == 1) ? r->Box() : Exchanged(r->Box());
}

int CountRegions(const LayoutRegion* head);

// b with its rows (axis 0) or columns (axis 1) set to the block-relative
// span from..to of a block starting at b's own top or left.
inline CardBox SpanOnAxis(CardBox b, int axis, int from, int to) {
  const int origin = axis == 0 ? b.top : b.left;
  if (axis == 0) {
    b.top = static_cast<int16_t>(origin + from);
    b.bottom = static_cast<int16_t>(origin + to);
  } else {
    b.left = static_cast<int16_t>(origin + from);
    b.right = static_cast<int16_t>(origin + to);
  }
  return b;
}

// A list being built; frees whatever it still holds.
struct RegionChain {
  LayoutRegion* head = nullptr;
  LayoutRegion* tail = nullptr;
  int count = 0;
  RegionChain() = default;
  RegionChain(const RegionChain&) = delete;
  RegionChain& operator=(const RegionChain&) = delete;
  ~RegionChain() { Layout_FreeRegionList(&head); }
  void Append(LayoutRegion* r);
  // A new region with the box appended; null when memory fails.
  LayoutRegion* Add(const CardBox& box, int direction);
  // Hands the list over; the chain is empty afterwards.
  LayoutRegion* Release();
  // Takes over a list (the chain must be empty).
  void Adopt(LayoutRegion* list);
  // Moves every region of other to the end of this chain.
  void TakeAll(RegionChain* other);
};

// Replaces region by the chain's regions (region freed), or drops region
// when the chain is empty; returns the first region after the replacement.
LayoutRegion* ReplaceRegion(LayoutRegion** head, LayoutRegion* region, RegionChain* parts);
// Links r into the list right after `after` (null: at the front).
void InsertAfter(LayoutRegion** head, LayoutRegion* after, LayoutRegion* r);
void Unlink(LayoutRegion** head, LayoutRegion* r);

// Extents of a box along and across lines of direction d (inclusive).
inline int Along(const CardBox& b, int d) { return d == 1 ? Height1(b) : Width1(b); }
inline int Across(const CardBox& b, int d) { return d == 1 ? Width1(b) : Height1(b); }
// Thickness and gap along of boxes in the horizontal frame.
inline int Thick(const CardBox& b) { return Ht(b); }
inline int Gap(const CardBox& a, const CardBox& b) { return RangeGap(a.left, a.right, b.left, b.right); }
// A region's image box while vertical boxes are held exchanged.
inline CardBox ImageBox(const LayoutRegion* r) { return r->direction == 1 ? Exchanged(r->Box()) : r->Box(); }
// Shrinks a box to its ink (unchanged when it holds none).
void TightenToInk(const uint8_t* img, int width, CardBox* b);

// Lines of direction d seen along x: frame boxes exchange x and y for d = 1.
inline CardBox ToFrame(const CardBox& b, int d) { return d == 1 ? Exchanged(b) : b; }
inline CardBox FromFrame(const CardBox& b, int d) { return d == 1 ? Exchanged(b) : b; }

// Runs across the lines of direction d (rows for d = 0) or along them.
int32_t RunsAcross(const uint8_t* img, int width, int d, const CardBox& box, int mode,
                   ProfileRun** runs, int16_t* count);
int32_t RunsAlong(const uint8_t* img, int width, int d, const CardBox& box, int mode,
                  ProfileRun** runs, int16_t* count);

struct RunList {
  ProfileRun* head = nullptr;
  int16_t count = 0;
  int16_t typical = 0;
  RunList() = default;
  RunList(const RunList&) = delete;
  RunList& operator=(const RunList&) = delete;
  ~RunList();
};

}  // namespace layout
