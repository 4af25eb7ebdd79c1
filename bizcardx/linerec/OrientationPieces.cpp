// Choosing the pieces the orientation vote classifies: the typical glyph
// size of a line, its pieces by density, and the next piece worth a turn.
#include <algorithm>
#include <array>

#include "OrientationVote.h"

int Card_TypicalPieceHeight(const LinePiece* pieces, int n) {
  if (n < 1) return 0;
  int tallest = 0;
  for (int i = n > 2 ? 1 : 0; i < n; ++i) tallest = std::max<int>(tallest, pieces[i].height);
  const int half = (tallest + 1) / 2;
  int sum = tallest, count = 1;
  for (int i = 0; i < n; ++i)
    if (pieces[i].height >= half) sum += pieces[i].height, ++count;
  return (sum + count - 1) / count;
}

namespace {

// The k from `from` on with the largest count, later ties winning; 0 when
// the scan is empty.
int Peak(const std::array<int, 150>& acc, int from, int rowHeight, int* count) {
  int peak = 0;
  *count = 0;
  for (int k = std::max(from, 0); 5 * k < 9 * rowHeight && k < 136; ++k)
    if (acc[k] >= *count) peak = k, *count = acc[k];
  return peak;
}

}  // namespace

int32_t Card_TypicalPieceWidth(int* width, const LinePiece* pieces, int n, int rowHeight) {
  std::array<int, 150> hist{}, acc{};
  for (int i = 0; i < n; ++i) {
    const int w = pieces[i].width, h = pieces[i].height;
    if (w >= 0 && w < 150 && h < 2 * w && w < 2 * h) ++hist[w];
  }
  for (int w = 10; w <= 135; ++w) {
    if (hist[w] == 0) continue;
    for (int j = w - w / 10; j <= w + w / 10; ++j) acc[w] += hist[j];
  }
  int firstCount = 0, secondCount = 0;
  const int first = Peak(acc, std::min(rowHeight / 2, 5), rowHeight, &firstCount);
  const int second = Peak(acc, first + 5, rowHeight, &secondCount);
  const bool takeSecond =
      13 * first <= 10 * second && 2 * secondCount > firstCount && secondCount > 3;
  *width = takeSecond ? second : first;
  return 0;
}

void Card_OrderPiecesByDensity(uint16_t* pieceOrder, const LinePiece* pieces, int n) {
  for (int i = 0; i < n; ++i) pieceOrder[i] = static_cast<uint16_t>(i);
  for (int i = 0; i < n; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j)
      if (pieces[pieceOrder[j]].density > pieces[pieceOrder[best]].density) best = j;
    // Moved to the front rather than swapped, so equal densities keep their order.
    std::rotate(pieceOrder + i, pieceOrder + best, pieceOrder + best + 1);
  }
}

namespace {

// a and b within five fourths of each other.
bool Near(int a, int b) { return 4 * a < 5 * b && 4 * b < 5 * a; }

}  // namespace

int Card_PickOrientationPiece(const uint16_t* pieceOrder, LinePiece* pieces, int n, int mode,
                              int typicalHeight, int typicalWidth, int votesCast) {
  if (mode == 16) {
    if (votesCast > 3) return -1;
    for (int pos = 0; pos < n - 1; ++pos) {
      LinePiece& p = pieces[pieceOrder[pos]];
      const bool fits = p.tested != 1 && p.width > 8 && p.width < 100 && p.height > 8 &&
                        p.height < 100 && 2 * p.width < 3 * p.height;
      p.tested = 1;
      if (fits) return pieceOrder[pos];
    }
    return -1;
  }
  if (votesCast > 2) return -1;
  for (int pos = 0; pos < n - 1; ++pos) {
    LinePiece& p = pieces[pieceOrder[pos]];
    if (p.tested != 0) continue;
    if (p.width > 8 && p.height > 8) {
      const bool typical = Near(p.width, typicalWidth) && Near(p.height, typicalHeight);
      const bool squareBesideLike =
          Near(p.height, p.width) && Near(pieces[pieceOrder[pos + 1]].height, p.height);
      if (typical || squareBesideLike) {
        p.tested = 1;
        return pieceOrder[pos];
      }
    }
    p.tested = -1;
  }
  return -1;
}
