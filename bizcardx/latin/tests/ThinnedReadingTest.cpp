/*
 * Checks the thinning of bold pixel runs and the measure that tells which of two readings of a
 * line is better. Runs are drawn as text, packed by Row, thinned, and drawn back for comparison.
 * Readings are built by Line from words with one score per word, measured against the fixture's
 * three listed words, and then compared in pairs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EnglishWordsFixture.h"
#include "WordFixtures.h"
#include "latin/BitRect.h"
#include "latin/ThinnedReading.h"

namespace {

using namespace wordtest;

// One row of pixels drawn as '#' and '.', packed.
std::vector<uint8_t> Row(const std::string& drawn) {
  std::vector<uint8_t> bits(static_cast<size_t>(Latin_BytesPerRow(static_cast<int>(drawn.size()))), 0);
  for (size_t x = 0; x < drawn.size(); ++x)
    if (drawn[x] == '#') Latin_SetBit(bits.data(), static_cast<int>(x));
  return bits;
}

std::string Drawn(const std::vector<uint8_t>& bits, int width) {
  std::string s;
  for (int x = 0; x < width; ++x) s += Latin_BitAt(bits.data(), x) ? '#' : '.';
  return s;
}

TEST(ThinnedReading, RunsOfFourOrMoreLoseAPixelAtEitherEnd) {
  const std::string row = "#.##.###.####.#########.";
  const int width = static_cast<int>(row.size());
  // The run of 4 becomes 2 and the run of 9 becomes 7; runs of up to 3 stay, so a thin stroke
  // cannot vanish.
  EXPECT_EQ(Drawn(Latin_ThinBoldRuns(Row(row).data(), width, 1), width), "#.##.###..##...#######..");
  // Median stroke: runs of 1, 2, 3, 4 and 9 (counted as 8).
  EXPECT_EQ(Latin_MedianRunLength(Row(row).data(), width, 1), 3);
  EXPECT_EQ(Latin_MedianRunLength(Row("....").data(), 4, 1), 0);
}

class ReadingQualityTest : public latintest::EnglishWordsFixture {
 protected:
  // The test words rely on this list: cat and Software count as listed, cxt does not.
  ReadingQualityTest() : EnglishWordsFixture({"the", "cat", "software"}) {}
};

// A region of one line of words, each of one score.
std::unique_ptr<LatinLineResult> Line(const std::vector<std::pair<std::string, int>>& words) {
  LatinWordSlot* line = MakeLine({});
  std::unique_ptr<LatinWordCand>* tail = &line->words;
  int x = 0;
  for (const auto& [text, score] : words) {
    tail->reset(Scored(text, score, x));
    tail = &(*tail)->next;
    x += 10 * static_cast<int>(text.size()) + 20;
  }
  return std::unique_ptr<LatinLineResult>(MakeRegion({line}));
}

TEST_F(ReadingQualityTest, ListedWordsWinOverUnlistedAndBrokenOnes) {
  // Words with figures and addresses are not judged; a closing mark is no break.
  const LatinReadingQuality q =
      Latin_MeasureReading(Line({{"Software", 50}, {"Inc.", 120}, {"Tian'yuan", 50}, {"12/F", 50},
                                 {"a.b@c.cn", 50}, {"cat,", 50}})
                               .get());
  EXPECT_EQ(q.listed, 2);
  EXPECT_EQ(q.unlisted, 1);
  EXPECT_EQ(q.broken, 1);
  // These are the four characters of Inc., the only word scored 120; a score of 50 is not poor.
  EXPECT_EQ(q.poor, 4);
  EXPECT_FALSE(q.Clean());
  EXPECT_TRUE(Latin_MeasureReading(Line({{"the", 50}, {"cat", 60}}).get()).Clean());

  // With equally many listed words, an unlisted word beats a broken one, then fewer poor letters
  // win, then the lower average score. So 150 loses to 50 on poor letters, and 40 beats 50 on the
  // average. Equal readings give false: neither beats the other.
  const struct {
    std::vector<std::pair<std::string, int>> a, b;
    bool better;
  } cases[] = {
      {{{"the", 50}, {"cat", 50}}, {{"the", 50}, {"cxt", 50}}, true},
      {{{"the", 50}, {"cxt", 50}}, {{"the", 50}, {"c't", 50}}, true},
      {{{"cat", 150}}, {{"cat", 50}}, false},  // as many listed: fewer poor letters
      {{{"cat", 40}}, {{"cat", 50}}, true},    // then nearer on average
      {{{"cat", 50}}, {{"cat", 50}}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Latin_ReadsBetter(Latin_MeasureReading(Line(c.a).get()), Latin_MeasureReading(Line(c.b).get())),
              c.better)
        << c.a[0].first << " " << c.b[0].first;
}

}  // namespace
