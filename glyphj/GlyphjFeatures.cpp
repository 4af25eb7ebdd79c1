/*
 * Turns a character image into the 64-byte feature that the searches compare. Normalise finds the
 * ink and stretches it over a 64 x 64 square with a background border; Extract then thickens thin
 * strokes, gathers 768 raw values and projects them with the model's matrix. The raw values come
 * from scans that run inwards from the four sides and look up the neighbours of the pixels where
 * ink begins, plus ink counts of 4 x 4 blocks. No state is kept between calls, but Extract works
 * in the caller's square and may change it.
 */
#include "GlyphjFeatures.h"

#include <algorithm>
#include <cstring>

namespace glyphj {
namespace {

// Digit i of a plane holds codes 4i..4i+3, the top bit for code 4i.
constexpr const char* kDirections[4] = {
    "027F77774003400100234013C00340000002C003C802C4008002C002EEEEFE40",
    "1000008008C888FC3F880888088C08FE7F103110111011FC3F11131001000008",
    "00082AAE7A2A2A2F7040000E701000024000080E7000020EF454545E75541000",
    "17550100050181000181A1808181FFF00FFF818101858180008180A00080AAE8",
};

int HexDigit(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Positions outside the square read as background, so scans and neighbour codes can touch the
// border without checks of their own.
bool InkAt(const uint8_t* s, int r, int c) {
  return r >= 0 && r < kSide && c >= 0 && c < kSide && s[r * kSide + c] != 0;
}

int NeighbourCode(const uint8_t* s, int r, int c) {
  // Bit 0 is the left neighbour and the bits go on counterclockwise through below (2), right (4)
  // and above (6) to above-left (7). A pixel on a straight left edge has bits 2 to 6 set, code
  // 124.
  return (InkAt(s, r, c - 1) << 0) | (InkAt(s, r + 1, c - 1) << 1) | (InkAt(s, r + 1, c) << 2) |
         (InkAt(s, r + 1, c + 1) << 3) | (InkAt(s, r, c + 1) << 4) | (InkAt(s, r - 1, c + 1) << 5) |
         (InkAt(s, r - 1, c) << 6) | (InkAt(s, r - 1, c - 1) << 7);
}

// One scan of n positions from (r, c) by (dr, dc): the first ink pixel
// (layer 0) and, after it, the first ink pixel that follows background
// (layer 1) add their direction values at byte part of every plane.
void Scan(const uint8_t* s, int r, int c, int dr, int dc, int n, int part, uint8_t raw[768]) {
  bool found0 = false;
  bool previousInk = false;
  for (int k = 0; k < n; ++k, r += dr, c += dc) {
    const bool ink = InkAt(s, r, c);
    // For ink 0 1 1 0 1, k = 1 goes to layer 0, k = 2 only continues that run, and k = 4 goes to
    // layer 1 and ends the scan.
    if (ink && (!found0 || !previousInk)) {
      const int layer = found0 ? 1 : 0;
      const int code = NeighbourCode(s, r, c);
      for (int plane = 0; plane < 4; ++plane) raw[layer * 256 + plane * 64 + part] += Direction(plane, code);
      if (found0) return;
      found0 = true;
    }
    previousInk = ink;
  }
}

}  // namespace

// Code 125 is digit 31 (125 / 4) shifted right by 2. The table covers planes 0..3 and codes
// 0..255.
int Direction(int plane, int code) { return (HexDigit(kDirections[plane][code / 4]) >> (3 - code % 4)) & 1; }

void Normalise(const uint8_t* image, int w, int h, Pixels pixels, uint8_t square[kSide * kSide]) {
  const size_t rowBytes = pixels == Pixels::Bits ? (static_cast<size_t>(w) + 7) / 8 : static_cast<size_t>(w);
  auto ink = [&](int y, int x) {
    const uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
    return pixels == Pixels::Bits ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 : row[x] != 0;
  };
  auto rowHasInk = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (ink(y, x)) return true;
    return false;
  };
  int top = 0;
  for (int y = 0; y < h; ++y)
    if (rowHasInk(y)) {
      top = y;
      break;
    }
  int bottom = h - 1;
  for (int y = h - 1; y > h / 2; --y)
    if (rowHasInk(y)) {
      bottom = y;
      break;
    }
  // Looks only at rows top..bottom, so both must be settled first.
  auto columnHasInk = [&](int x) {
    for (int y = top; y <= bottom; ++y)
      if (ink(y, x)) return true;
    return false;
  };
  int left = 0;
  for (int x = 0; x < w; ++x)
    if (columnHasInk(x)) {
      left = x;
      break;
    }
  int right = w - 1;
  for (int x = w - 1; x >= 1; --x)
    if (columnHasInk(x)) {
      right = x;
      break;
    }

  std::memset(square, 0, kSide * kSide);
  int sourceColumn[kSide];
  // Picks one source column per target column. A box 5 wide maps k = 12 to column 0 (60 / 64) and
  // k = 13 to column 1 (65 / 64); k = 63 still falls inside the box.
  for (int k = 0; k < kSide; ++k) sourceColumn[k] = left + (k * (right - left + 1)) / kSide;
  for (int r = 0; r < 62; ++r) {
    const int y = top + (r * (bottom - top + 1)) / 62;
    // The 62 sampled rows land on rows 1..62, which leaves rows 0 and 63 as background.
    uint8_t* out = square + (r + 1) * kSide;
    for (int k = 0; k < kSide; ++k) out[k] = ink(y, sourceColumn[k]) ? 1 : 0;
    // The outer columns stay background; their ink moves one inwards.
    if (out[0]) out[1] = 1;
    if (out[63]) out[62] = 1;
    out[0] = out[63] = 0;
  }
}

bool ThickenThinStrokes(uint8_t s[kSide * kSide]) {
  int n = 0, e = 0;
  for (int r = 1; r <= 62; ++r)
    for (int c = 1; c <= 62; ++c) {
      if (!s[r * kSide + c]) continue;
      ++n;
      if (!InkAt(s, r - 1, c) || !InkAt(s, r + 1, c) || !InkAt(s, r, c - 1) || !InkAt(s, r, c + 1)) ++e;
    }
  // True below 2.4 ink pixels per edge pixel. A line one pixel wide and 44 long has n = e = 44, so
  // 440 < 1056 and it is thickened; a blank square gives 0 < 0 and is left alone.
  if (!(10 * n < 24 * e && n < 1100)) return false;
  // Pixels set here lie above or to the left, already visited: no cascade.
  for (int r = 2; r <= 61; ++r)
    for (int c = 2; c <= 61; ++c) {
      if (!s[r * kSide + c]) continue;
      // With r and c in 2..61 these writes stay within 1..62, so the border remains background.
      s[(r - 1) * kSide + c - 1] = 1;
      s[(r - 1) * kSide + c] = 1;
      s[(r - 1) * kSide + c + 1] = 1;
      s[r * kSide + c - 1] = 1;
    }
  return true;
}

void RawFeatures(const uint8_t s[kSide * kSide], uint8_t raw[768]) {
  std::memset(raw, 0, 768);
  for (int i = 1; i <= 62; ++i) {
    const int j = 63 - i;
    const int zone8 = i / 8;
    const int zone16 = i / 16;
    Scan(s, i, 0, 0, 1, 63, 0 * 8 + zone8, raw);
    Scan(s, i, 63, 0, -1, 63, 1 * 8 + zone8, raw);
    Scan(s, 0, i, 1, 0, 63, 2 * 8 + zone8, raw);
    Scan(s, 63, i, -1, 0, 63, 3 * 8 + zone8, raw);
    Scan(s, i, 63, 1, -1, j, 32 + 0 * 4 + zone16, raw);
    Scan(s, 0, i, 1, -1, i, 32 + 1 * 4 + zone16, raw);
    Scan(s, i, 0, -1, 1, i, 32 + 2 * 4 + zone16, raw);
    Scan(s, 63, i, -1, 1, j, 32 + 3 * 4 + zone16, raw);
    Scan(s, i, 0, 1, 1, j, 32 + 4 * 4 + zone16, raw);
    Scan(s, 0, i, 1, 1, j, 32 + 5 * 4 + zone16, raw);
    Scan(s, i, 63, -1, -1, i, 32 + 6 * 4 + zone16, raw);
    Scan(s, 63, i, -1, -1, i, 32 + 7 * 4 + zone16, raw);
  }
  // Straight scans end up times 4, diagonal ones times 2.
  for (int block = 0; block < 8; ++block)
    for (int k = 0; k < 32; ++k) raw[block * 64 + k] = static_cast<uint8_t>(raw[block * 64 + k] * 2);
  // A straight part gathers at most 8 lines and a diagonal part at most 16, so after scaling both
  // stay within 32, the bound ProjectRaw's sum relies on.
  for (int k = 0; k < 512; ++k) raw[k] = static_cast<uint8_t>(raw[k] * 2);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      if (s[r * kSide + c]) ++raw[512 + (r / 4) * 16 + c / 4];
}

void ProjectRaw(const uint8_t raw[768], const int16_t* matrix, uint8_t feature[64]) {
  for (int j = 0; j < 64; ++j) {
    const int16_t* row = matrix + j * 768;
    int32_t s = 0;  // at most 768 x 32 x 32768: no overflow
    for (int k = 0; k < 768; ++k) s += raw[k] * row[k];
    // A sum of 0 gives 128 and 16384 gives 129.
    feature[j] = static_cast<uint8_t>(std::clamp((s >> 14) + 128, 0, 255));
  }
}

void Extract(uint8_t square[kSide * kSide], const int16_t* matrix, uint8_t feature[64]) {
  ThickenThinStrokes(square);
  uint8_t raw[768];
  RawFeatures(square, raw);
  ProjectRaw(raw, matrix, feature);
}

}  // namespace glyphj
