// The work slot of one character while a word's line zones are estimated.
#pragma once

#include <cstdint>

#include "Records.h"

// Zone hypotheses of a slot (LatinCharSlot::zones); 0 = no evidence.
inline constexpr uint8_t kZoneTall = 0x1;        // upper line to base line
inline constexpr uint8_t kZoneSmall = 0x2;       // mean line to base line
inline constexpr uint8_t kZoneDescending = 0x4;  // mean line to descender line
inline constexpr uint8_t kZoneFull = 0x10;       // upper line to descender line
inline constexpr uint8_t kZoneTHeight = 0x20;    // on the base line, top between mean and upper line

// Zone-guess evidence (LatinZoneGuess::seen, latin/PassState.h).
inline constexpr uint8_t kSeenTall = 1;
inline constexpr uint8_t kSeenSmall = 2;
inline constexpr uint8_t kSeenDescending = 4;
inline constexpr uint8_t kSeenFull = 8;

struct LatinCharSlot {
  LatinChar* ch;   // not owned
  int16_t top;     // the box rows, top moved down past a measured mark
  int16_t bottom;
  uint8_t zones;
  uint8_t dotted;  // a marked letter whose mark was not measured
};

// The driver keeps ten guesses a word; at most nine are filled.
inline constexpr int kZoneGuessSlots = 10;
inline constexpr int kMaxZoneGuesses = 9;
