// The class code space of glyphk's Korean model: 0..2349 Hangul syllables and
// 2350..7237 hanja of KS X 1001 in code order, digits, letters, 128 symbol
// classes and the 51 compatibility jamo. Two 8192-byte tables give each
// class its EUC-KR lead and trail byte (trail 0 for one ASCII byte; entries
// from 7479 on are 0).
#pragma once

#include <cstdint>

namespace sylla32 {

inline constexpr int kClassCount = 7479;
inline constexpr int kFirstHanja = 2350;
inline constexpr int kFirstDigit = 7238;
inline constexpr int kFirstUpper = 7248;
inline constexpr int kFirstLower = 7274;
inline constexpr int kFirstSymbol = 7300;
inline constexpr int kFirstJamo = 7428;

const uint8_t* LeadTable();   // 8192 entries
const uint8_t* TrailTable();  // 8192 entries

// The lead byte of a class; 0 for -1 and for codes outside the classes.
int LeadByte(int code);
// The result character's code: lead + 256 x trail, or the byte itself; 0
// outside the classes.
uint16_t OutputCode(int code);

}  // namespace sylla32
