// Fitting UTF-8 text into a fixed buffer without splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace vx {

// The longest prefix of `text` of at most `limit` bytes that ends on a
// character boundary.
inline std::string_view FitUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  // Back over continuation bytes (10xxxxxx) to the start of the split one.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace vx
