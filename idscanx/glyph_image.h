// Reading a glyph from a PBM file (P1 or P4) into 0/1 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace idscanx {

struct GlyphImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // 1 = ink
};

// False when the file is missing or not a PBM image.
bool ReadPbm(const std::string& path, GlyphImage& out);

}  // namespace idscanx
