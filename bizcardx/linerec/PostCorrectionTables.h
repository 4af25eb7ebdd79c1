// The two tables of known card misreadings, written as text: each character
// of a pattern or replacement is one cell (an ASCII letter, digit or mark, or
// a hanzi). Pattern letters are lower case and match either case.
#pragma once

#include <span>

// Replacement written over the pattern from cell `from` on; length stays.
struct InPlaceCorrection {
  const char16_t* pattern;
  int from;
  const char16_t* replacement;
};

// `kept` cells stay, the next `replaced` give way to the replacement, the
// rest of the pattern stays.
struct ResizingCorrection {
  const char16_t* pattern;
  int kept;
  int replaced;
  const char16_t* replacement;
};

std::span<const InPlaceCorrection> Card_InPlaceCorrections();
std::span<const ResizingCorrection> Card_ResizingCorrections();
