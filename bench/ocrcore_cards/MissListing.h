// A listing of the fields the card call missed, for finding why: with
// CARDS_BENCH_MISSES set to field type numbers ("5,8,12") or "all", the
// report prints for each missed field of those types its truth, the records
// the card call gave, and the rows the engine's field stage was handed
// (read again in the engine's static core from the same file).
#pragma once

#include <string>
#include <vector>

#include "testsupport/CardFields.h"

namespace misses {

// Whether the listing asks for fields of this type.
bool Wanted(int type);

// The rows the field stage receives for the image file, as UTF-8 text.
std::vector<std::string> EngineRows(const std::string& file);

void Print(const std::string& group, size_t card, const cardtest::TruthField& field,
           const std::vector<cardtest::TypedRecord>& records, const std::vector<std::string>& rows);

}  // namespace misses
