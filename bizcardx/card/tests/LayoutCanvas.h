// Small bilevel images and region lists for the layout tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "card/Bilevel.h"
#include "card/LayoutRecords.h"

namespace cardtest {

// Provides hand-made input for layout tests: blank packed one-bit images that Fill inks, and
// doubly linked region lists. Fill takes both corners as inside the rectangle and does not clip,
// so coordinates must lie within the canvas. A Regions object owns whatever hangs from head when
// it is destroyed, so a test may let layout code relink the list through head.
struct Canvas {
  int width;
  int height;
  std::vector<uint8_t> bits;
  Canvas(int w, int h) : width(w), height(h), bits(static_cast<size_t>(BilevelStride(w)) * h, 0) {}
  void Fill(int l, int t, int r, int b) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) SetBit(bits.data(), BilevelStride(width), x, y);
  }
  const uint8_t* data() const { return bits.data(); }
};

// A list of regions (direction, box) owned by the holder.
struct Regions {
  LayoutRegion* head = nullptr;
  int16_t count = 0;
  Regions() = default;
  Regions(std::initializer_list<std::pair<int, CardBox>> items) {
    for (const auto& [d, b] : items) Add(b, d);
  }
  // Two holders of one head would free the same list twice.
  Regions(const Regions&) = delete;
  Regions& operator=(const Regions&) = delete;
  ~Regions() { Layout_FreeRegionList(&head); }
  LayoutRegion* Add(const CardBox& b, int direction) {
    LayoutRegion* r = Layout_NewRegion();
    r->SetBox(b);
    r->direction = direction;
    // Following the address of the link lets the first region and later ones be attached by the
    // same store.
    LayoutRegion** link = &head;
    LayoutRegion* prev = nullptr;
    while (*link != nullptr) {
      prev = *link;
      link = &(*link)->next;
    }
    r->prev = prev;
    *link = r;
    ++count;
    return r;
  }
  std::vector<CardBox> Boxes() const {
    std::vector<CardBox> v;
    for (const LayoutRegion* r = head; r != nullptr; r = r->next) v.push_back(r->Box());
    return v;
  }
  // Gives null when i is past the end.
  LayoutRegion* At(int i) const {
    LayoutRegion* r = head;
    while (r != nullptr && i-- > 0) r = r->next;
    return r;
  }
  // Walks the links, so it can differ from count, which only Add changes.
  int Size() const {
    int n = 0;
    for (const LayoutRegion* r = head; r != nullptr; r = r->next) ++n;
    return n;
  }
};

inline CardBox Box(int l, int t, int r, int b) {
  return {static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
          static_cast<int16_t>(b)};
}

}  // namespace cardtest

inline bool operator==(const CardBox& a, const CardBox& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
