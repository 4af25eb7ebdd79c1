// Cells and word states the cell tests draw: cells from rows of '#' and '.',
// and a word image with rectangle components published in Latin_PassState.
#pragma once

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "latin/Components.h"
#include "latin/PassState.h"
#include "latin/Records.h"

namespace latintest {

// A cell that releases what it owns.
struct Cell {
  LatinCell c;
  Cell() { LatinCell_Init(&c); }
  // Bitmap from rows of '#' (255) and '.', the box at (left, top).
  explicit Cell(const std::vector<std::string>& rows, int left = 0, int top = 0) : Cell() {
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    c.box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w - 1),
             static_cast<int16_t>(top + h - 1)};
    c.rowWidth = static_cast<int16_t>(w);
    LatinCell_OwnBitmap(&c, static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rows[y][x] == '#') c.bitmap[y * w + x] = 255;
  }
  ~Cell() { LatinCell_Release(&c); }
  Cell(const Cell&) = delete;
  Cell& operator=(const Cell&) = delete;
  LatinCell* operator->() { return &c; }
  LatinCell* get() { return &c; }
  uint8_t At(int x, int y) const { return c.bitmap[y * c.rowWidth + x]; }
};

// The piece's reference points from its bitmap: leftmost column with its
// top and bottom ink row, rightmost likewise.
inline void SetPiece(LatinCell* c) {
  const int w = c->box.right - c->box.left + 1, h = c->box.bottom - c->box.top + 1;
  auto ink = [&](int x, int y) { return c->bitmap[y * c->rowWidth + x] != 0; };
  auto column = [&](int x, bool top) {
    for (int k = 0; k < h; ++k) {
      const int y = top ? k : h - 1 - k;
      if (ink(x, y)) return y;
    }
    return -1;
  };
  int left = 0, right = w - 1;
  while (left < w && column(left, true) < 0) ++left;
  while (right >= 0 && column(right, true) < 0) --right;
  if (left > right) return;
  c->piecePoints[0][0] = {static_cast<int16_t>(left), static_cast<int16_t>(column(left, true))};
  c->piecePoints[1][0] = {static_cast<int16_t>(right), static_cast<int16_t>(column(right, true))};
  c->piecePoints[2][0] = {static_cast<int16_t>(left), static_cast<int16_t>(column(left, false))};
  c->piecePoints[3][0] = {static_cast<int16_t>(right), static_cast<int16_t>(column(right, false))};
  c->pieceCount = 1;
}

// rows x (w, h) of one character.
inline std::vector<std::string> Rect(int w, int h, char ink = '#') {
  return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), ink));
}

// A byte word image (255 ink) with components of rectangles, published as
// the word in hand; the state is cleared again at the end.
struct Word {
  LatinRunContext& run;
  int width, height;
  std::vector<uint8_t> image;
  std::deque<LatinRun> runs;
  LatinComponentList list;
  Word(LatinRunContext& context, int w, int h)
      : run(context), width(w), height(h), image(static_cast<size_t>(w) * h, 0) {
    LatinPassState& s = run.pass;
    s.wordImage = image.data();
    s.wordImageWidth = w;
    s.wordComponents = &list;
    s.wordTopRow = 0;
    s.wordBottomRow = static_cast<int16_t>(h - 1);
    s.wordXLine = s.wordBaseLine = -1;
  }
  ~Word() {
    LatinPassState& s = run.pass;
    s.wordImage = nullptr;
    s.wordComponents = nullptr;
  }
  Word(const Word&) = delete;
  Word& operator=(const Word&) = delete;
  // A component of one run per row over the rectangle, inked in the image.
  LatinComponent* Add(int left, int top, int right, int bottom) {
    LatinComponent* c = Latin_NewComponent();
    c->box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    for (int y = top; y <= bottom; ++y) {
      runs.push_back({static_cast<int16_t>(left), static_cast<int16_t>(right), static_cast<int16_t>(y), c});
      c->runs.push_back(&runs.back());
      std::memset(&image[static_cast<size_t>(y) * width + left], 255, static_cast<size_t>(right - left + 1));
    }
    c->pixels = (right - left + 1) * (bottom - top + 1);
    c->refPoints[0] = {static_cast<int16_t>(left), static_cast<int16_t>(top)};
    c->refPoints[1] = {static_cast<int16_t>(right), static_cast<int16_t>(top)};
    c->refPoints[2] = {static_cast<int16_t>(left), static_cast<int16_t>(bottom)};
    c->refPoints[3] = {static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    list.emplace_back(c);
    return c;
  }
  LatinComponent* At(int i) { return list[static_cast<size_t>(i)].get(); }
};

}  // namespace latintest
