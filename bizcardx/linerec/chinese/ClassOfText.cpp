/*
 * Turns characters into class numbers through a table built on first use, by decoding the GBK code
 * of each class into one UTF-16 unit. Later calls are plain array reads, while the search for a
 * second shape scans the class codes directly.
 */
#include "chinese/ClassOfText.h"

#include <array>
#include <memory>
#include <string>

#include "chinese/ClassTables.h"
#include "win/codepage.h"

namespace {

struct Tables {
  std::array<uint16_t, 65536> main;
  std::array<uint16_t, 65536> variant;
};

const Tables& Lookup() {
  static const std::unique_ptr<Tables> t = [] {
    auto t = std::make_unique<Tables>();
    t->main.fill(kNoClass);
    t->variant.fill(kNoClass);
    for (int cls = 0; cls < kClassCount; ++cls) {
      if (cls == kNoClass) continue;
      const uint16_t v = ClassCodeTable[cls];
      const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
      char16_t ch = 0;
      // Equal halves below 0x80 mark an ASCII class: 0x4141 gives 'A' without the code page
      // conversion.
      if (lo == hi && static_cast<unsigned char>(lo) < 0x80) {
        ch = static_cast<char16_t>(lo);
      } else {
        const std::string gbk{lo, hi};
        const std::u16string u = win::ToUtf16(gbk, 936);
        if (u.size() != 1) continue;
        ch = u[0];
      }
      const bool variant = cls >= kTraditionalFirstClass && cls <= kTraditionalLastClass;
      if (variant && t->variant[ch] == kNoClass) t->variant[ch] = static_cast<uint16_t>(cls);
      // Only an empty slot is filled, so of several classes with one character the lowest number
      // wins.
      if (t->main[ch] == kNoClass) t->main[ch] = static_cast<uint16_t>(cls);
    }
    return t;
  }();
  return *t;
}

}  // namespace

uint16_t Card_ClassOfChar(char16_t c) { return Lookup().main[c]; }

bool Card_CodeIn(uint16_t code, std::u16string_view characters) {
  // Characters without a class also map to kNoClass, so without this test they would match it.
  if (code == kNoClass) return false;
  for (char16_t c : characters)
    if (Card_ClassOfChar(c) == code) return true;
  return false;
}

uint16_t Card_SecondShape(uint16_t cls) {
  if (cls >= kClassCount) return cls;
  const uint16_t v = ClassCodeTable[cls];
  for (int k = kTraditionalFirstClass; k <= kTraditionalLastClass; ++k)
    if (ClassCodeTable[k] == v) return static_cast<uint16_t>(k);
  return cls;
}
