// The period of validity chosen by the card's form from a reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "validity_form.h"

using namespace idscanx;

namespace {

std::vector<ReadCharacter> Reading(const std::u16string& text) {
  std::vector<ReadCharacter> out;
  for (const char16_t c : text) out.push_back({{c, 0, 0}, {100, 0, 0}});
  return out;
}

}  // namespace

TEST(ValidityForm, NearestPeriodOfTheCardsForm) {
  struct Case {
    std::u16string read, want;
  } cases[] = {
      {u"2014.10.09-2034.10.09", u"2014.10.09-2034.10.09"},
      {u"2014.50.09-2034.10.09", u"2014.10.09-2034.10.09"},   // 5 for 1: the end's month tells
      {u"2016.05.10-2036.05.50", u"2016.05.10-2036.05.10"},
      {u"2014.11.10-2024.11", u"2014.11.10-2024.11.10"},      // the end cut short
      {u"2013.12.02-2018.12.0", u"2013.12.02-2018.12.02"},
      {u"\u671F2013.08.27-\u957F\u671F", u"2013.08.27-\u957F\u671F"},  // the label's 期 left in
      {u"2O15.O3.0l-2O25.03.0I", u"2015.03.01-2025.03.01"},  // look-alikes
      {u"2015\uFF0E03\uFF0E01\uFF0D2025_03 01", u"2015.03.01-2025.03.01"},  // separators
      {u"2020.02.29-2040.02.29", u"2020.02.29-2040.02.29"},  // a leap day in both years
  };
  for (const Case& c : cases) EXPECT_EQ(ValidityByRules(Reading(c.read)), c.want);
}

TEST(ValidityForm, NothingNearAPeriod) {
  for (const std::u16string read : {u"\u957F\u671F2\u957F.9", u"\u671F2\u671F2", u"2014.06.",
                                    u"2015.13.45-2025.13.45", u"abcdefghijklmnopqrstu"})
    EXPECT_EQ(ValidityByRules(Reading(read)), u"");
}

// Where the first candidates fit two periods equally, the alternatives
// decide: the character whose second candidate is nearly as good changes.
TEST(ValidityForm, AlternativesDecide) {
  std::vector<ReadCharacter> read = Reading(u"2018.07.13-2038.02.13");
  read[6].code[1] = u'2', read[6].distance[1] = 400;    // 7, and a poor 2 behind it
  read[17].code[1] = u'7', read[17].distance[1] = 110;  // 2, and a 7 nearly as good
  EXPECT_EQ(ValidityByRules(read), u"2018.07.13-2038.07.13");
  std::swap(read[6].distance[1], read[17].distance[1]);
  EXPECT_EQ(ValidityByRules(read), u"2018.02.13-2038.02.13");
}
