// The Chinese recogniser's class inventory and the tables that turn a class
// into GBK text. Table entries hold the lead byte in the low half (the
// lower-addressed byte); an ASCII class holds its byte in both halves.
#pragma once

#include <cstdint>

inline constexpr int kClassCount = 9750;
inline constexpr int kMainClassCount = 6721;  // GB 2312 hanzi less the radicals
inline constexpr int kLevelTwoFirstClass = 3755;
inline constexpr int kTraditionalFirstClass = 6721;
inline constexpr int kTraditionalLastClass = 8794;
inline constexpr int kAsciiFirstClass = 9578;  // '!' .. '~'
inline constexpr int kAsciiLastClass = 9671;
inline constexpr int kGbSymbolFirstClass = 9672;
inline constexpr int kNoClass = 9748;
inline constexpr int kBackquoteClass = 9641;  // holds the ideographic comma

extern const uint16_t ClassCodeTable[kClassCount];
extern const uint16_t GlyphCodeTable[kClassCount];
extern const uint16_t TraditionalClassMap[kMainClassCount];
// For classes 6721..8794: the class of the same character in the main range.
extern const uint16_t VariantRemap[kTraditionalLastClass - kTraditionalFirstClass + 1];
// The class of each symbol prototype.
extern const uint16_t SymbolCodes[370];
// For classes 9578..9749: the character as one 16-bit value.
extern const uint16_t SymbolChars[kClassCount - kAsciiFirstClass];

// Pairs (from, to) of the first-candidate rule, and the three prior lists
// (ascending class codes).
extern const uint16_t kFirstCandidatePairs[20];
extern const uint16_t kPriorKeepCodes[23];
extern const uint16_t kPriorRareCodes[32];
extern const uint16_t kPriorFavourCodes[26];

// The class of an ASCII character 0x21..0x7E.
constexpr uint16_t AsciiClass(char c) {
  return static_cast<uint16_t>(kAsciiFirstClass + static_cast<unsigned char>(c) - 0x21);
}
