// Small model files and glyphs the Latin recogniser's tests make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ModelFormat.h"
#include "testsupport/TempDir.h"
#include "WordListBuilder.h"

namespace latintest {

// Copies by range, so zero bytes inside the binary data are kept.
inline std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

inline LatinVector Filled(uint8_t v) {
  LatinVector p;
  p.fill(v);
  return p;
}

inline LatinModelData TinyModel(const std::string& name, const std::string& codes) {
  return StarterLatinModel(name, codes);
}

// The model is serialised in memory and written whole, so a test loads it through the same file
// format as a real one.
inline void WriteModel(const std::string& path, const LatinModelData& m) {
  testsupport::WriteFile(path, Bytes(SerialiseLatinModel(m)));
}

inline void WriteWords(const std::string& path, const std::vector<std::string>& lines) {
  testsupport::WriteFile(path, Bytes(BuildWordListFile(KeptWords(lines))));
}

// A packed 1-bit glyph drawn from rows of '#' and '.'.
inline std::vector<uint8_t> Glyph(const std::vector<std::string>& rows) {
  // The first row sets the width, so there must be at least one row and no later row may be
  // shorter. Rows are padded to whole bytes: 30 pixels take 4.
  const int w = static_cast<int>(rows[0].size());
  const int stride = (w + 7) / 8;
  std::vector<uint8_t> bits(stride * rows.size(), 0);
  // The leftmost pixel is the top bit: x = 9 sets 0x40 in the row's second byte.
  for (size_t y = 0; y < rows.size(); ++y)
    for (int x = 0; x < w; ++x)
      if (rows[y][x] == '#') bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return bits;
}

// A filled w x h rectangle.
inline std::vector<uint8_t> Block(int w, int h) {
  return Glyph(std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '#')));
}

}  // namespace latintest
