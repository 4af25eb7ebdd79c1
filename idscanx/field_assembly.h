// Field assembly: the recognised lines of each field stored into a raw
// card record, then cleaned, checked and repaired into IdCardResult; the
// identity-number score and check; the nationality table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "idscanx/idscanx.h"
#include "line_engine.h"
#include "validity_form.h"

namespace idscanx {

enum FrontField { kName, kSex, kNation, kBirthYear, kBirthMonth, kBirthDay, kAddress, kNumber };
enum BackField { kAuthority, kValidity };

// The raw reading of a front with the distances that assembly weighs.
struct RawFront {
  IdCardResult rec{};
  int32_t nationDistances[5] = {};
  int32_t addressDistances[60] = {};
};

// Field index 0..7 (front) of the record: units and length, with capacity.
uint16_t* FieldUnits(IdCardResult& r, int field, int32_t** length, int* capacity);
uint16_t* BackFieldUnits(IdCardResult& r, int field, int32_t** length, int* capacity);

void StoreFrontField(RawFront& raw, int field, const TextRectResult* lines);
int AssembleFront(const RawFront& raw, IdCardResult& out);
void StoreBackField(IdCardResult& back, int field, const TextRectResult* lines);
// The validity is the period nearest to its reading (with the line
// engine's alternatives when given); a reading near no period is normalised
// digit by digit.
void AssembleBack(const IdCardResult& back, IdCardResult& out, const std::vector<ReadCharacter>* validity = nullptr);

// 0, 1 or 2 for 18 characters (low bytes); 'I' and 'l' become '1' in place.
int IdNumberScore(uint8_t* chars);
bool IdNumberValid(const uint16_t* units, int count);
// Eighteen characters, seventeen digits ('I' and 'l' read as '1') and a
// digit or 'X': the number's own form, whether or not its check holds.
bool NumberForm(const uint16_t* units, int count);
// The check character of the first 17 digits.
char IdCheckCharacter(const char* digits17);

extern const std::array<std::u16string_view, 56> kNationalities;

}  // namespace idscanx
