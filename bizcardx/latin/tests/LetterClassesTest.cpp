/*
 * Checks the global letter tables filled by Latin_SetupLetterClasses and the shape families kept
 * in each run context. The fixture fills both before a test, since lookups such as Latin_SameShape
 * take the run as well as the codes. Besides sample entries, the tests require that setup can be
 * repeated and that temporary aliases can be undone without leaving a trace.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "latin/LetterClasses.h"

namespace {

class LetterClassesTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
  }
};

// Each pair is asked in both orders, so the relation must be symmetric. 300 and 332 lie past the
// 256-entry tables and must not match merely because they differ by 32, as 'A' and 'a' do.
TEST_F(LetterClassesTest, SameShapePairs) {
  struct Case {
    uint16_t a, b;
    int same;
  } cases[] = {
      {'o', '0', 1},   {'0', 'O', 1},   {'c', 'C', 1},   {'A', 'a', 0},  {0xE9, 0xEA, 1},
      {'1', 'l', 0},   {3, 'a', 1},     {12, 0xEC, 1},   {9, 11, 1},     {'k', 'K', 1},
      {0xE0, 0xE3, 1}, {0xC0, 0xE0, 0}, {0x143, 'c', 0}, {300, 300 + 32, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Latin_SameShape(run, c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(Latin_SameShape(run, c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST_F(LetterClassesTest, ZonesAndHeights) {
  EXPECT_EQ(Latin_ZoneMask[25], 2);
  for (int c = 20; c <= 24; ++c) EXPECT_EQ(Latin_ZoneMask[c], 3) << c;
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(Latin_ZoneMask[c], c == 'J' ? 7 : 3) << char(c);
  EXPECT_EQ(Latin_HeightClass[static_cast<int>('J')], 21);
  EXPECT_EQ(Latin_ZoneMask[static_cast<int>('g')], 6);
  EXPECT_EQ(Latin_ZoneMask[static_cast<int>('j')], 7);
  EXPECT_EQ(Latin_ZoneMask[static_cast<int>('(')], 7);
  EXPECT_EQ(Latin_ZoneMask[static_cast<int>('a')], 2);
  EXPECT_EQ(Latin_ZoneMask[0xE9], 3);
  EXPECT_EQ(Latin_HeightClass[static_cast<int>('t')], 32);
  EXPECT_EQ(Latin_HeightClass[0xFF], 5);
  EXPECT_EQ(Latin_HasMark[0xE7], 0);  // the cedilla is no mark above
  EXPECT_EQ(Latin_HasMark[0xFD], 1);
  EXPECT_EQ(Latin_CapitalOfSmall[0xF6], 0xD6);
  EXPECT_EQ(Latin_SmallOfCapital[static_cast<int>('$')], 's');
  EXPECT_EQ(run.shapeFamily[0xA9], '@');
  EXPECT_EQ(run.shapeFamily[static_cast<int>('~')], 'N');
  // Code 400 is outside the table, so the fallback passed as the last argument comes back.
  EXPECT_EQ(Latin_ClassOf(Latin_CaseEvidence, 400, 64), 64);
}

TEST_F(LetterClassesTest, SetupIsRepeatableAndAliasesReset) {
  // Joins the tables into one vector, so a single comparison finds a change in any of them.
  auto snapshot = [this] {
    std::vector<uint8_t> all;
    for (const uint8_t* t :
         {Latin_HeightClass, Latin_ZoneMask, Latin_CaseEvidence, Latin_SameShapeCase, Latin_CapitalOfSmall,
          Latin_SmallOfCapital, Latin_HasMark, Latin_XHeightBody, Latin_TallNoDescender, Latin_Descender,
          Latin_FullHeight, Latin_PunctPosition, Latin_Punctuation, run.shapeFamily})
      all.insert(all.end(), t, t + 256);
    return all;
  };
  const auto first = snapshot();
  // Plants two aliases that the reset has to remove.
  run.shapeFamily[static_cast<int>('r')] = 'n';
  run.shapeFamily[static_cast<int>('D')] = 'o';
  Latin_ResetShapeAliases(run);
  EXPECT_EQ(snapshot(), first);
  // Running setup over filled tables must give the same bytes, not build on the old ones.
  Latin_SetupLetterClasses();
  run.ResetShapeFamilies();
  EXPECT_EQ(snapshot(), first);
}

}  // namespace
