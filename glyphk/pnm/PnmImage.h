// Reads a PBM (P1/P4) or PGM (P2/P5) file into one byte per pixel, nonzero =
// ink: PBM's set bits, or PGM pixels darker than mid-grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphprobe {

struct InkImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;  // width x height, 0/1
};

// Returns false with a message in *error when the file cannot be read.
bool ReadPnm(const std::string& path, InkImage* out, std::string* error);
// Packs into rows of (width + 7) / 8 bytes, leftmost pixel in the top bit.
std::vector<uint8_t> PackBits(const InkImage& image);

}  // namespace glyphprobe
