/*
 * Translates between classes and characters through one constant table indexed by class, scanned
 * for the reverse lookup.
 */
#include "class_codes.h"

#include <array>
#include <string>

#include "model_layout.h"
#include "win/codepage.h"

namespace idscanx {
namespace {
constexpr char16_t kTable[] = {
#include "class_code_table.inc"
};
static_assert(sizeof kTable / sizeof kTable[0] == kClassCount);
}  // namespace

const char16_t* ClassCodeTable() { return kTable; }

char16_t Utf16OfCode(uint16_t code) {
  if (code < 0x8000) return code < kClassCount ? kTable[code] : u'~';
  // Only the low byte counts from here: 0x8041 gives 'A', and kNoClass would give U+00FF.
  switch (code & 0xFF) {
    case 0x80: return u'\u20AC';
    case 0x81: return u'\uFFE5';
    case 0x89: return u'\u2030';
    case 0x8D: return u'\u2116';
    default: return char16_t(code & 0xFF);
  }
}

uint16_t CharacterCodeOfClass(int cls) {
  if (cls < 0 || cls >= kClassCount) return 0;
  const char16_t unit = kTable[cls];
  if (unit < 128) return unit;
  const std::string gbk = win::FromUtf16(std::u16string_view(&unit, 1), 936);
  // A unit without a two-byte GBK form gives 0, like a class out of range.
  if (gbk.size() != 2) return 0;
  // Unsigned bytes keep sign bits out of the code: 0xB0, 0xA1 makes 0xB0A1.
  return uint16_t(uint8_t(gbk[0]) << 8 | uint8_t(gbk[1]));
}

int ClassOfUnit(char16_t unit) {
  for (int i = 0; i < kClassCount; ++i)
    if (kTable[i] == unit) return i;
  return -1;
}

}  // namespace idscanx
