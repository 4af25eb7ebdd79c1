// The reading of numbers at the end of a run on hand-made lines; the
// figures read again among the digit classes are tested on rendered lines
// (TrainedLineTest).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WordFixtures.h"
#include "latin/PassState.h"
#include "latin/post/NumberWords.h"

namespace {

using namespace wordtest;

// A word of figures and marks on rows 10..29 from left, 10 columns a
// character; a '.' or ',' on rows 26..stopBottom.
LatinWordCand* Word(const std::string& text, int left, int stopBottom) {
  std::vector<CharSpec> specs;
  for (char c : text) {
    const bool stop = c == '.' || c == ',';
    specs.push_back({std::string(1, c), left, stop ? 26 : 10, left + (stop ? 3 : 7), stop ? stopBottom : 29});
    left += 10;
  }
  return MakeWord(specs);
}

// A blank field of 320 x 40 (a bit a pixel): no cell reads as a digit, only
// the stops are looked at.
struct BlankField {
  std::vector<uint8_t> bits = std::vector<uint8_t>(40 * 40, 0);
  LatinRunContext run;
  BlankField() {
    run.pass.currentImage = bits.data();
    run.pass.currentWidth = 320;
    run.pass.currentHeight = 40;
  }
};

TEST(NumberWordsTest, StopBetweenFigureGroupsReachingBelowTheFiguresIsAComma) {
  BlankField field;
  LatinRunContext& run = field.run;
  const struct {
    std::string first, second;
    int stopBottom;
    std::string want;
  } cases[] = {
      {"3819.", "12/F", 31, "3819, 12/F"},  // blurred comma
      {"3819.", "12/F", 29, "3819. 12/F"},  // a stop on the line
      {"Co.", "12", 31, "Co. 12"},          // after a letter
      {"3819.", "Road", 31, "3819. Road"},  // before a letter
  };
  for (const auto& c : cases) {
    std::unique_ptr<LatinLineResult> r(
        MakeRegion({MakeLine({Word(c.first, 0, c.stopBottom), Word(c.second, 80, c.stopBottom)})}));
    Latin_ReadNumberWords(run, r.get());
    EXPECT_EQ(Text(r->lines.get()), c.want) << c.first << " " << c.second << ", stop to row " << c.stopBottom;
  }
}

// One word of figures and a stop or comma reaching below them: a wide blank
// after the mark is the word space the comma stands before; a comma close
// to the next figure ("1,000") or a stop on the line keeps its word whole.
TEST(NumberWordsTest, LowStopBeforeAWideBlankInAFigureWordEndsTheWord) {
  BlankField field;
  LatinRunContext& run = field.run;
  const struct {
    std::string text;
    int stopBottom, blankAfter;  // the stop's last row, blank columns after it
    std::string want;
  } cases[] = {
      {"3819.12", 31, 6, "3819, 12"},
      {"3819,12", 31, 6, "3819, 12"},
      {"1,000", 31, 2, "1,000"},
      {"3819.12", 29, 6, "3819.12"},
  };
  for (const auto& c : cases) {
    std::vector<CharSpec> specs;
    int left = 0;
    for (char ch : c.text) {
      const bool stop = ch == '.' || ch == ',';
      specs.push_back({std::string(1, ch), left, stop ? 26 : 10, left + (stop ? 3 : 7), stop ? c.stopBottom : 29});
      left += stop ? 4 + c.blankAfter : 10;
    }
    std::unique_ptr<LatinLineResult> r(MakeRegion({MakeLine({MakeWord(specs)})}));
    Latin_ReadNumberWords(run, r.get());
    EXPECT_EQ(Text(r->lines.get()), c.want) << c.text << ", stop to row " << c.stopBottom;
  }
}

}  // namespace
