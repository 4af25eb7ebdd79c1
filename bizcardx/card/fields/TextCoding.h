// Character tests and the 16-bit text coding of the field stage.
#pragma once

#include <cstdint>

inline bool Field_IsWide(const uint8_t* c) { return c[0] >= 0x80 && c[1] != 0; }
inline bool Field_IsLetter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
inline bool Field_IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
// The single byte of a character that is not double-byte, else 0.
inline uint8_t Field_Byte(const uint8_t* c) { return Field_IsWide(c) ? 0 : c[0]; }
inline bool Field_Is(const uint8_t* c, uint8_t lead, uint8_t trail) {
  return c[0] == lead && c[1] == trail;
}

// A double-byte character as lead + 256 × trail; any other as its byte,
// lower-cased by the Windows-1252 mapping and sign-extended.
uint16_t Field_TextCode(uint8_t lead, uint8_t trail);

// 一二三四五六七八九十零
bool Card_IsChineseNumeral(const uint8_t* c);
