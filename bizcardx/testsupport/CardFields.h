// The fields a rendered card shows, in the form its records should give
// them, and the comparison of records with them.
#pragma once

#include <string>
#include <vector>

#include "testsupport/CardRecords.h"
#include "testsupport/CardRenderer.h"

namespace cardtest {

struct TruthField {
  int type;
  // Normalised; an address holds one text a line, all of them in one record.
  std::vector<std::string> texts;
  // A number printed after its label, or an e-mail or web address.
  bool labelled = false;
  std::string layout;  // of the card; "/zh" or "/en" after it
};

// The card's fields: a line of two labelled numbers gives two fields, an
// extension line joins the phone line before it ("<phone>p<extension>"),
// and the address lines (a card holds one address) are one field.
std::vector<TruthField> CardTruthFields(const RenderedCard& card);

// A record's text as fields are compared: number types as dial strings
// (digits, '+', and 'p' between digits), e-mail and web in lower case,
// other texts with white space collapsed to one space and none beside a
// Chinese character.
std::string NormalisedField(int type, const std::string& text);

// The record holds the whole field (every line of an address).
bool RecordHolds(const TypedRecord& record, const TruthField& field);
// The record holds no field of its type, nor a line of one (a false record).
bool RecordIsFalse(const TypedRecord& record, const std::vector<TruthField>& fields);

}  // namespace cardtest
