/*
 * Reduces a 64 x 64 glyph to 64 bytes: edge cells and block counts fill the 768 bytes of
 * RawFeature, and a matrix product shrinks them. Cells are added to, not set, so the raw feature
 * must start at zero, as Card_GlyphFeature arranges. The weights are filled by
 * Card_CheckRecogniserSectionsWith, which has to succeed first.
 */
#include "chinese/GlyphFeature.h"

#include <cstdlib>
#include <cstring>

#include "bizcardx/Card50.h"
#include "chinese/ModelSections.h"

void Card_KirschAccumulate(const uint8_t* p, int s, uint8_t* cell) {
  const int nw = p[-s - 1], n = p[-s], ne = p[-s + 1], w = p[-1], e = p[1], sw = p[s - 1],
            so = p[s], se = p[s + 1];
  const uint8_t total = static_cast<uint8_t>(nw + n + ne + w + e + sw + so + se);
  const int fronts[8] = {nw + n + ne, nw + w + sw, nw + n + w, n + ne + e,
                         sw + so + se, ne + e + se, e + se + so, w + sw + so};
  for (int k = 0; k < 8; ++k) {
    const uint8_t front = static_cast<uint8_t>(fronts[k]);
    const uint8_t rest = static_cast<uint8_t>(total - front);
    // An evenly inked neighbourhood cancels: front 3 and rest 5 give |15 - 15| = 0, while front 3
    // and rest 0 give 15.
    cell[32 * k] = static_cast<uint8_t>(cell[32 * k] + std::abs(5 * front - 3 * rest));
  }
}

int32_t Card_ScanEdgeLine(const uint8_t* start, int step, int rowStride, uint8_t* cell) {
  if (start == nullptr || cell == nullptr) return kCardBadArgument;
  int i = 0;
  while (i < 32 && start[i * step] == 0) ++i;
  if (i == 32) return 0;
  Card_KirschAccumulate(start + i * step, rowStride, cell);
  // Only a step from blank to ink counts as the second edge, so a thick first stroke is not taken
  // twice.
  for (int j = i + 1; j < 32; ++j)
    if (start[j * step] != 0 && start[(j - 1) * step] == 0) {
      Card_KirschAccumulate(start + j * step, rowStride, cell + 256);
      break;
    }
  return 0;
}

int32_t Card_EdgeFeatures(const uint8_t* glyph, RawFeature* raw) {
  if (glyph == nullptr || raw == nullptr) return kCardBadArgument;
  // A one-pixel frame keeps every neighbourhood inside the image, also for
  // glyphs inked up to their border.
  constexpr int S = 66;
  uint8_t padded[S * S];
  std::memset(padded, 0, sizeof padded);
  for (int y = 0; y < 64; ++y) std::memcpy(padded + (y + 1) * S + 1, glyph + y * 64, 64);
  const uint8_t* origin = padded + S + 1;
  for (int i = 0; i < 64; ++i) {
    uint8_t* cell = raw->cells + i / 8;
    const int32_t rcs[4] = {
        Card_ScanEdgeLine(origin + i * S, 1, S, cell + 0),
        Card_ScanEdgeLine(origin + i, S, S, cell + 8),
        Card_ScanEdgeLine(origin + i * S + 63, -1, S, cell + 16),
        Card_ScanEdgeLine(origin + 63 * S + i, -S, S, cell + 24),
    };
    for (int32_t rc : rcs)
      if (rc < 0) return rc;
  }
  return 0;
}

void Card_BlockSums(const uint8_t* glyph, uint8_t* blocks) {
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t& b = blocks[(y / 4) * 16 + x / 4];
      b = static_cast<uint8_t>(b + glyph[y * 64 + x]);
    }
}

void Card_ProjectFeature(const int16_t* matrix, const RawFeature& raw, GlyphFeature* out) {
  for (int r = 0; r < 64; ++r) {
    const int16_t* row = matrix + r * 768;
    int64_t s = 0;
    // 32 products stay inside 32 bits (32 x 255 x 32768 < 2^31).
    for (int base = 0; base < 768; base += 32) {
      int32_t part = 0;
      for (int i = base; i < base + 32; ++i) part += static_cast<int32_t>(raw.cells[i]) * row[i];
      s += part;
    }
    // The shift drops 15 fraction bits and 128 centres signed sums in the byte: a sum of -65536
    // gives -2 + 128 = 126.
    const int64_t v = (s >> 15) + 128;
    out->dims[r] = v <= 0 ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
  }
}

void Card_GlyphFeature(const uint8_t* glyph, GlyphFeature* out) {
  RawFeature raw{};
  // On a null glyph, out is left unwritten.
  if (Card_EdgeFeatures(glyph, &raw) != 0) return;
  Card_BlockSums(glyph, raw.cells + 512);
  Card_ProjectFeature(Card_ProjectionWeights, raw, out);
}
