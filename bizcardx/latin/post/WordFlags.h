// Flag values of words and characters shared by the word post-processing,
// the case styles it decides, and the mark height kept in a character's
// flag word.
#pragma once

#include <cstdint>

#include "Records.h"

// Word flags (LatinWordCand::flags).
inline constexpr uint32_t kWordAttr1Majority = 0x1;
inline constexpr uint32_t kWordAttr2Majority = 0x2;
inline constexpr uint32_t kWordStyleLower = 0x10;     // case style 16
inline constexpr uint32_t kWordStyleCapitals = 0x20;  // case style 32
inline constexpr uint32_t kWordStyleInitial = 0x40;   // case style 64
inline constexpr uint32_t kWordHasGuesses = 0x80;     // line guesses, own or inherited
inline constexpr uint32_t kWordRerepair = 0x400;      // marked by the re-segmentation
// kWordInWordList (0x1000) is in latin/Records.h.

// Case styles (Latin_WordCaseStyle); each is also the word flag above.
inline constexpr uint8_t kCaseStyleLower = 16;
inline constexpr uint8_t kCaseStyleCapitals = 32;
inline constexpr uint8_t kCaseStyleInitial = 64;

// Character flags (LatinChar::flags, lower 16 bits).
inline constexpr uint32_t kCharSlanted = 0x1;
inline constexpr uint32_t kCharAttr2 = 0x2;
inline constexpr uint32_t kCharAttr4 = 0x4;
inline constexpr uint32_t kCharJoinedPrev = 0x10;
inline constexpr uint32_t kCharJoinedNext = 0x20;
inline constexpr uint32_t kCharMarkAttr = 0x40;
inline constexpr uint32_t kCharDoubtful = 0x100;
inline constexpr uint32_t kCharRecut = 0x200;

// The height of the detached marks above a letter's body: the upper 16 bits
// of the character's flag word.
inline int Latin_MarkHeight(const LatinChar* ch) { return static_cast<int>(ch->flags >> 16); }
inline void Latin_SetMarkHeight(LatinChar* ch, int height) {
  ch->flags = (ch->flags & 0xFFFFu) | (static_cast<uint32_t>(height & 0xFFFF) << 16);
}
