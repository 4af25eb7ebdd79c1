// The period of validity chosen by the card's form: the reading nearest to
// what the line engine read (with its alternatives) among the periods a
// card can carry, YYYY.MM.DD-YYYY.MM.DD or YYYY.MM.DD-长期.
#pragma once

#include <string>
#include <vector>

namespace idscanx {

// One read character: its candidates, best first (0 for an empty slot),
// with their distances (smaller is better).
struct ReadCharacter {
  char16_t code[3] = {0, 0, 0};
  int distance[3] = {0, 0, 0};
};

// The period nearest to the reading: both dates real calendar dates from
// 1980 on, the end's month and day those of the start, the years 5, 10 or
// 20 apart, or 长期 for the end. Characters before the first and after the
// last that the period explains cost little (a label left in), and so does
// the end of a period cut short (the start date tells it). Empty when
// no period lies within a few characters' change of the reading.
std::u16string ValidityByRules(const std::vector<ReadCharacter>& read);

}  // namespace idscanx
