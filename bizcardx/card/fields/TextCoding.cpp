/*
 * Turns characters into comparable 16-bit codes, folding case for single bytes only, and tests a
 * byte pair against eleven numeral characters.
 */
#include "fields/TextCoding.h"

namespace {

uint8_t LowerCase1252(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return static_cast<uint8_t>(b + 32);
  if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<uint8_t>(b + 16);
  // This letter's lower case does not lie 16 or 32 above it, so it needs its own line.
  if (b == 0x9F) return 0xFF;
  if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<uint8_t>(b + 32);
  return b;
}

}  // namespace

uint16_t Field_TextCode(uint8_t lead, uint8_t trail) {
  if (lead >= 0x80 && trail != 0) return static_cast<uint16_t>(lead | (trail << 8));
  // The casts to signed types make high bytes negative first: 0xC0 becomes 0xE0 and then 0xFFE0,
  // while 'A' becomes 0x0061.
  return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(LowerCase1252(lead))));
}

bool Card_IsChineseNumeral(const uint8_t* c) {
  static constexpr uint8_t kNumerals[11][2] = {{0xD2, 0xBB}, {0xB6, 0xFE}, {0xC8, 0xFD},
                                               {0xCB, 0xC4}, {0xCE, 0xE5}, {0xC1, 0xF9},
                                               {0xC6, 0xDF}, {0xB0, 0xCB}, {0xBE, 0xC5},
                                               {0xCA, 0xAE}, {0xC1, 0xE3}};
  for (const auto& n : kNumerals)
    if (c[0] == n[0] && c[1] == n[1]) return true;
  return false;
}
