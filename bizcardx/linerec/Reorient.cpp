/*
 * Carries a line and its pieces over to a page turned by quarter turns, and finds text rows in a
 * line bitmap. The bitmap is stored along the reading direction, so a page turn either leaves it
 * as it is or needs a half turn. Card_ReorientLine decides this and returns the new vertical flag,
 * which Card_ReorientLinePieces needs, together with the same r, to reach the same decision.
 */
#include "Reorient.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "bizcardx/Card50.h"

namespace {

// The highest bit is the leftmost pixel: x = 10 is byte 1, mask 0x20.
bool Ink(const uint8_t* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// dst = src mirrored over width pixels (dst cleared first; distinct buffers).
void MirrorRow(uint8_t* dst, const uint8_t* src, int width, int stride) {
  std::memset(dst, 0, static_cast<size_t>(stride));
  for (int x = 0; x < width; ++x)
    if (Ink(src, x)) dst[(width - 1 - x) >> 3] |= static_cast<uint8_t>(0x80 >> ((width - 1 - x) & 7));
}

}  // namespace

// A half turn swaps rows from the two ends inwards and mirrors both; a and b hold the mirrored
// rows so that neither is overwritten before it is read.
void Card_TurnBitmapHalf(uint8_t* bitmap, int width, int rows, int stride) {
  if (bitmap == nullptr || width < 1 || rows < 1 || stride < 1) return;
  std::vector<uint8_t> a(static_cast<size_t>(stride)), b(static_cast<size_t>(stride));
  for (int y = 0; y < rows / 2; ++y) {
    uint8_t* top = bitmap + static_cast<ptrdiff_t>(y) * stride;
    uint8_t* bottom = bitmap + static_cast<ptrdiff_t>(rows - 1 - y) * stride;
    MirrorRow(a.data(), top, width, stride);
    MirrorRow(b.data(), bottom, width, stride);
    std::memcpy(top, b.data(), static_cast<size_t>(stride));
    std::memcpy(bottom, a.data(), static_cast<size_t>(stride));
  }
  // The middle row of an odd count has no partner and is just mirrored.
  if (rows % 2 == 1) {
    uint8_t* middle = bitmap + static_cast<ptrdiff_t>(rows / 2) * stride;
    MirrorRow(a.data(), middle, width, stride);
    std::memcpy(middle, a.data(), static_cast<size_t>(stride));
  }
}

// Values of r other than 1, 2 and 3 leave the line untouched and return its present flag.
int Card_ReorientLine(LineImage* line, int r, int W, int H) {
  const int v = line->direction != 0 ? 1 : 0;
  if (r != 1 && r != 2 && r != 3) return v;
  const int T = line->top, L = line->left, R = line->right, B = line->bottom;
  // Bitmap size from the old box; it must be taken before the fields are rewritten.
  const int width = v == 0 ? R - L + 1 : B - T + 1;
  const int rows = v == 0 ? B - T + 1 : R - L + 1;
  int nt, nl, nr, nb, nv;
  bool turn;
  // Page point (x, y) goes to (H - 1 - y, x). With H = 1000, rows 100 to 139 become columns 860 to
  // 899. A horizontal line then reads downwards with its bitmap unchanged, while a vertical one
  // would read backwards and needs the half turn.
  if (r == 1) {
    nt = L, nl = H - B - 1, nr = H - T - 1, nb = R, nv = 1 - v, turn = v == 1;
  } else if (r == 2) {
    nt = H - B - 1, nl = W - R - 1, nr = W - L - 1, nb = H - T - 1, nv = v, turn = true;
  } else {
    nt = W - R - 1, nl = T, nr = B, nb = W - L - 1, nv = 1 - v, turn = v == 0;
  }
  if (turn) Card_TurnBitmapHalf(line->bits, width, rows, (width + 7) / 8);
  line->top = static_cast<int16_t>(nt);
  line->left = static_cast<int16_t>(nl);
  line->right = static_cast<int16_t>(nr);
  line->bottom = static_cast<int16_t>(nb);
  line->direction = static_cast<int16_t>(nv);
  return nv;
}

void Card_ReorientLinePieces(LinePiece* pieces, int count, int r, int newVertical, int length,
                             int thickness) {
  // Must agree with turn in Card_ReorientLine, or boxes and bitmap would no longer fit together.
  const bool turned = r == 2 || (r == 1 && newVertical == 0) || (r == 3 && newVertical == 1);
  if (!turned || pieces == nullptr) return;
  // Reversing the order keeps the pieces sorted along the line once their boxes are mirrored: with
  // length 300, columns 10 to 29 become 270 to 289.
  for (int k = 0; k < count / 2; ++k) std::swap(pieces[k], pieces[count - 1 - k]);
  for (int k = 0; k < count; ++k) {
    LinePiece& p = pieces[k];
    const int16_t top = p.top, bottom = p.bottom, left = p.left, right = p.right;
    p.top = static_cast<int16_t>(thickness - 1 - bottom);
    p.bottom = static_cast<int16_t>(thickness - 1 - top);
    p.left = static_cast<int16_t>(length - 1 - right);
    p.right = static_cast<int16_t>(length - 1 - left);
  }
}

// Collects runs of inked rows into boxes of full width. A missing or empty bitmap yields no boxes
// and still returns 0.
int32_t Card_SplitTextRows(TextRowBox* boxes, int* count, int room, const uint8_t* bitmap,
                           int width, int rows) {
  *count = 0;
  if (bitmap == nullptr || width < 1 || rows < 1) return 0;
  std::unique_ptr<int32_t[]> pix(new (std::nothrow) int32_t[static_cast<size_t>(rows) + 4]);
  std::unique_ptr<int32_t[]> bytes(new (std::nothrow) int32_t[static_cast<size_t>(rows) + 4]);
  if (!pix || !bytes) return kCardNoMemory;
  const int stride = (width + 7) / 8;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bitmap + static_cast<ptrdiff_t>(y) * stride;
    int p = 0, b = 0;
    for (int i = 0; i < stride; ++i) {
      p += __builtin_popcount(row[i]);
      b += row[i] != 0;
    }
    pix[y] = p;
    bytes[y] = b;
  }
  int n = 0;
  auto emit = [&](int top, int bottom) {
    if (n >= room) return;
    boxes[n++] = {0, static_cast<int16_t>(top), static_cast<int16_t>(width - 1),
                  static_cast<int16_t>(bottom)};
  };
  int run = 0;
  for (int y = 0; y < rows && n < room; ++y) {
    // After 31 rows, a thin row may part two touching text rows: a row within 14 above has at
    // least four times its inked bytes, or one below does and holds under 30 pixels.
    if (run >= 31 && pix[y] >= 1) {
      bool thin = false;
      for (int j = y - 14; j < y && !thin; ++j)
        if (j >= 1 && bytes[j] / 4 >= bytes[y]) thin = true;
      for (int j = y + 1; j <= y + 14 && j < rows && !thin; ++j)
        if (bytes[y] <= bytes[j] / 4 && pix[j] < 30) thin = true;
      // The bound keeps the loop inside the bitmap; the cut is made just where none of the next 14
      // rows has less ink than this one.
      if (thin && y + 14 < rows) {
        bool heavier = true;
        for (int j = y + 1; j <= y + 14; ++j) heavier = heavier && pix[j] >= pix[y];
        if (heavier) {
          emit(y - run, y);
          run = 0;
          continue;
        }
      }
    }
    // Ends at an empty row, at a run of 256, or at up to 2 stray pixels when the row has 10 bytes
    // or more. Runs under 15 rows are dropped.
    const bool ends = run >= 256 || pix[y] == 0 || (pix[y] <= 2 && stride >= 10);
    if (ends) {
      if (run >= 15) emit(y - run, y);
      run = 0;
    } else {
      ++run;
    }
  }
  // A run that reaches the bottom edge met no ending row and is closed here.
  if (run >= 15) emit(rows - run, rows - 1);
  *count = n;
  return 0;
}
