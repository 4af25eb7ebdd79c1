// Byte layout of the dictionary file: a trie block is the column map (2350
// u16), an int32 cell count and the 6-byte cells; a mode 1 file adds the
// word list text before the main block and a second block and the keyword
// lists after it. Little-endian throughout; the reader uses the image in
// place, which needs a little-endian host.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "dict/TrieLetter.h"

static_assert(std::endian::native == std::endian::little,
              "the dictionary image is used in place");

namespace sylla32 {

inline constexpr int64_t kColumnMapBytes = 2 * kTrieLetterCount;  // 4700
inline constexpr int64_t kTrieBlockHeader = kColumnMapBytes + 4;  // 4704
inline constexpr int64_t kCellBytes = 6;

inline int32_t ReadLe32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

inline uint16_t ReadLe16(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}

}  // namespace sylla32
