// The line-recognition driver on scripted stages: order of work, progress,
// cancel, card-script judgement and the final character codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "latin/PassState.h"
#include "linerec/LineRecognition.h"
#include "linerec/chinese/ClassTables.h"
#include "seam/EngineState.h"

namespace {

// A line whose bitmap holds one 10 x 10 square of ink.
struct ScriptedLines {
  std::vector<LineImage> lines;
  // Owns the pixels that each LineImage points to. Growing the outer vector moves the inner ones,
  // which keep their heap storage, so pointers taken earlier in the loop stay valid. A copied
  // ScriptedLines would still point into the source's pixels.
  std::vector<std::vector<uint8_t>> bits;
  explicit ScriptedLines(int n, int vertical = 0) {
    for (int i = 0; i < n; ++i) {
      bits.emplace_back(4 * 12, 0);
      // With 4 bytes to a pixel row, 0xFF in byte 1 and 0xC0 in byte 2 set columns 8 to 17 of rows
      // 1 to 10.
      for (int y = 1; y < 11; ++y) bits.back()[y * 4 + 1] = 0xFF, bits.back()[y * 4 + 2] = 0xC0;
      const int16_t top = static_cast<int16_t>(20 * i);
      LineImage l{};
      l.top = top;
      l.left = 0;
      // Taken as inclusive bounds, 0..31 by 0..11 fit the 32 by 12 bitmap. A vertical line swaps
      // the extents but keeps the same bitmap.
      l.right = vertical ? 11 : 31;
      l.bottom = static_cast<int16_t>(top + (vertical ? 31 : 11));
      l.direction = static_cast<int16_t>(vertical);
      l.bits = bits.back().data();
      lines.push_back(l);
    }
  }
};

// The three vectors run in parallel, one entry per region call. marks needs one letter per
// character, not per byte, while classes may be shorter than the text.
struct Script {
  // Per line read: GBK text, marks, class words.
  std::vector<std::string> text;
  std::vector<std::string> marks;
  std::vector<std::vector<int16_t>> classes;
  int vote = 0;
  int lineCalls = 0;
  int bands = 0;
  std::vector<int> progress;
  int cancelAfter = -1;  // polls before the callback says stop
  int polls = 0;
};
// The stage functions take no test argument, so they reach the running test's script through this
// pointer. It is valid only between SetUp and TearDown.
Script* g = nullptr;

int32_t ScriptedVote(CardRun&, LineImage*, const int32_t*, int, LinePiece*, const LinePieceSpan*,
                     uint8_t* orientation) {
  *orientation = static_cast<uint8_t>(g->vote);
  return 0;
}

// Plays back one script entry per call by appending its characters to the card buffer. Calls
// beyond the script add nothing and still succeed, so a test may leave text empty.
int32_t ScriptedRegions(CardRun&, ChineseBandState*, CharBuffer* card, LineImage*, int, int, ScriptRegion*, int, CharBuffer*,
                        SegCharResult*) {
  const size_t k = static_cast<size_t>(g->lineCalls++);
  if (k >= g->text.size()) return 0;
  const std::string& t = g->text[k];
  // Worked out once before the loop, so all characters of one call share a row, one past the last
  // record's row, or 0 on an empty card.
  const int row = card->count > 0 ? card->chars[card->count - 1].row + 1 : 0;
  for (size_t i = 0, c = 0; i < t.size(); ++c) {
    const int at = card->count++;
    CharRecord& r = card->chars[at];
    r = CharRecord{};
    r.row = static_cast<uint8_t>(row);
    // Characters without a scripted class get -1, the value for a record without class.
    r.classWord = c < g->classes[k].size() ? g->classes[k][c] : -1;
    card->classes[at] = static_cast<uint8_t>(g->marks[k][c]);
    card->codes[2 * at] = static_cast<uint8_t>(t[i]);
    // A byte from 0x80 up leads a two-byte character; a single-byte one stores 0 as its second
    // byte, and that is how the two kinds are told apart later.
    card->codes[2 * at + 1] = static_cast<uint8_t>(t[i]) >= 0x80 ? static_cast<uint8_t>(t[i + 1]) : 0;
    i += static_cast<uint8_t>(t[i]) >= 0x80 ? 2 : 1;
  }
  return 0;
}

// Hands out a real band but counts the calls, so tests can tell whether and how often the driver
// asked for one.
std::unique_ptr<ChineseBandState> CountBands() {
  ++g->bands;
  return Card_MakeBand();
}

class LineDriverTest : public ::testing::Test {
 protected:
  LatinRunContext latin;
  // Bound to latin, which must therefore be declared first.
  CardRun run{latin};

 protected:
  void SetUp() override {
    g = &script_;
    // The stage table is shared by the whole process. It is copied before the first replacement so
    // that TearDown can put back the real stages for other tests.
    saved_ = Card_LineStages();
    Card_LineStages().voteOrientation = ScriptedVote;
    Card_LineStages().recogniseLineRegions = ScriptedRegions;
    Card_LineStages().makeBand = CountBands;
    run.settings.progress = [](int p) { g->progress.push_back(p); };
    // With cancelAfter 2, polls 0 and 1 answer 0 and the third answers 1. A negative cancelAfter
    // ends the test early, so polls are not counted then.
    run.settings.cancel = [] { return g->cancelAfter >= 0 && g->polls++ >= g->cancelAfter ? 1 : 0; };
    run.settings.scriptMode = 0;
  }
  void TearDown() override {
    Card_FreeCharBuffer(&out_);
    Card_LineStages() = saved_;
    g = nullptr;
  }
  int32_t Run(ScriptedLines& lines) {
    return Card_RecogniseLines(run, &out_, &orientation_, 400, 300, lines.lines.data(),
                               static_cast<int>(lines.lines.size()));
  }
  Script script_;
  LineStageTable saved_{};
  CharBuffer out_{};
  // Starts at a value that is neither 0 nor 255, so an expectation of either proves that the
  // driver wrote it.
  uint8_t orientation_ = 7;
};

// A null pointer with a count of 3 and a count of 0 are both refused before anything is allocated,
// yet the orientation is already set to 255.
TEST_F(LineDriverTest, RefusesNoLinesAndLeavesTheBufferUntouched) {
  ScriptedLines none(0);
  EXPECT_EQ(Card_RecogniseLines(run, &out_, &orientation_, 400, 300, nullptr, 3), kCardBadArgument);
  EXPECT_EQ(orientation_, 255);
  EXPECT_EQ(Run(none), kCardBadArgument);
  EXPECT_EQ(out_.chars, nullptr);
  EXPECT_EQ(script_.bands, 0);
}

TEST_F(LineDriverTest, ThreeLinesReportTheThirdsOfTheLoop) {
  ScriptedLines lines(3);
  script_.text = {"A", "B", "C"};
  script_.marks = {"A", "A", "A"};
  script_.classes = {{AsciiClass('A')}, {AsciiClass('B')}, {AsciiClass('C')}};
  EXPECT_EQ(Run(lines), 0);
  // The stretch from 60 to 90 is shared by the lines, 30 / 3 = 10 for each; 60 is expected twice.
  EXPECT_THAT(script_.progress, ::testing::ElementsAre(60, 60, 70, 80, 90));
  EXPECT_EQ(out_.count, 3);
  EXPECT_EQ(script_.bands, 1);
  // Final codes: ASCII classes draw their byte twice, classes become 0.
  EXPECT_EQ(out_.chars[0].codeWord, 'A' | ('A' << 8));
  EXPECT_EQ(out_.chars[0].classWord, 0);
}

// The very first poll stops the run, before any progress report but after the allocation, so the
// caller has a buffer to free even on cancel.
TEST_F(LineDriverTest, CancelAtTheFirstCheckLeavesAnEmptyAllocatedBuffer) {
  ScriptedLines lines(2);
  script_.cancelAfter = 0;
  EXPECT_EQ(Run(lines), kCardCancelled);
  EXPECT_NE(out_.chars, nullptr);
  EXPECT_EQ(out_.count, 0);
  EXPECT_TRUE(script_.progress.empty());
}

TEST_F(LineDriverTest, CancelBetweenLinesKeepsWhatWasReadWithFinalCodes) {
  ScriptedLines lines(3);
  script_.text = {"A", "B", "C"};
  script_.marks = {"A", "A", "A"};
  script_.classes = {{-1}, {AsciiClass('B')}, {AsciiClass('C')}};
  script_.cancelAfter = 2;  // before the loop, line 1, then stop at line 2
  EXPECT_EQ(Run(lines), kCardCancelled);
  ASSERT_EQ(out_.count, 1);
  // A record without class ends as a space with class -1.
  EXPECT_EQ(out_.chars[0].codeWord, 0x20);
  EXPECT_EQ(out_.chars[0].classWord, -1);
}

// The text is single-byte and marked D, so no hanzi count can lead to script 0; the vertical
// direction does.
TEST_F(LineDriverTest, VerticalFirstLineDecidesChineseAtOnce) {
  ScriptedLines lines(2, 1);
  script_.text = {"AB", "CD"};
  script_.marks = {"DD", "DD"};
  script_.classes = {{}, {}};
  EXPECT_EQ(Run(lines), 0);
  EXPECT_EQ(run.script, 0);
}

// Six accepted hanzi would decide Chinese in undecided mode, as the table of JudgeCardScript
// shows. Mode 16 must survive them.
TEST_F(LineDriverTest, LatinModeJudgesNothingAndSetsUpNoChineseBuffers) {
  run.settings.scriptMode = 16;
  ScriptedLines lines(2);
  script_.text = {"\xB5\xE7\xB5\xE7\xB5\xE7\xB5\xE7\xB5\xE7\xB5\xE7", "x"};
  script_.marks = {"AAAAAA", "A"};
  script_.classes = {{}, {}};
  EXPECT_EQ(Run(lines), 0);
  EXPECT_EQ(run.script, 16);
  EXPECT_EQ(script_.bands, 0);
}

TEST_F(LineDriverTest, SingleLineStandsUprightAndLinesOfOnePieceNeverVote) {
  // The scripted vote would write 0 and hide the 255 expected for two lines, so the real stage is
  // put back here.
  Card_LineStages().voteOrientation = saved_.voteOrientation;
  ScriptedLines one(1), two(2);
  EXPECT_EQ(Run(one), 0);
  EXPECT_EQ(orientation_, 0);
  // Releases the first run's buffer before out_ is filled again.
  Card_FreeCharBuffer(&out_);
  EXPECT_EQ(Run(two), 0);
  EXPECT_EQ(orientation_, 255);
}

TEST(JudgeCardScript, Table) {
  struct Case {
    const char* name;
    int doubleA, doubleD, latin, others;  // characters of the line
    ScriptCounters before;
    int judgedBefore;
    int expected;
    int expectedA1;
  };
  // Expected results are 0 for Chinese, 16 for Latin and 255 for undecided. Neighbouring rows pin
  // the limits: 6 hanzi against 5, or 41 letters after 3 judged lines against 2. Only hanzi marked
  // A on a line after the first raise acceptedLater, so the mixed card's 2 A and 3 D give 2.
  const Case cases[] = {
      {"six accepted hanzi decide Chinese", 6, 0, 0, 0, {}, 0, 0, 0},
      {"five hanzi stay undecided", 5, 0, 0, 0, {}, 0, 255, 0},
      {"one Latin letter among hanzi", 6, 0, 1, 0, {}, 0, 255, 0},
      {"four later accepted hanzi", 4, 0, 30, 0, {30, 0, 0, 0}, 1, 0, 4},
      {"long Latin fourth line", 0, 0, 41, 0, {}, 3, 16, 0},
      {"long Latin third line is too early", 0, 0, 41, 0, {}, 2, 255, 0},
      {"Latin third line with a later hanzi", 1, 0, 41, 0, {}, 2, 16, 1},
      {"punctuation and high bytes never count", 0, 0, 0, 50, {}, 3, 255, 0},
      {"mixed card with two later hanzi", 2, 3, 6, 0, {}, 2, 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> codes, marks;
    auto add = [&](uint8_t b0, uint8_t b1, char m) {
      codes.push_back(b0);
      codes.push_back(b1);
      marks.push_back(static_cast<uint8_t>(m));
    };
    for (int i = 0; i < c.doubleA; ++i) add(0xB5, 0xE7, 'A');
    for (int i = 0; i < c.doubleD; ++i) add(0xB5, 0xE7, 'D');
    for (int i = 0; i < c.latin; ++i) add(static_cast<uint8_t>('a' + i % 26), 0, 'A');
    // Alternates 0xA1 and '-', both with second byte 0, so neither a hanzi nor a letter is added.
    for (int i = 0; i < c.others; ++i) add(i % 2 ? '-' : 0xA1, 0, 'A');
    // The call updates the counters, so it works on a copy of the constant case.
    ScriptCounters counters = c.before;
    EXPECT_EQ(Card_JudgeCardScript(codes.data(), marks.data(), static_cast<int>(marks.size()),
                                   &counters, c.judgedBefore),
              c.expected)
        << c.name;
    EXPECT_EQ(counters.acceptedLater, c.expectedA1) << c.name;
  }
}

TEST(FinishCharCodes, TraditionalCardsDrawCorrectedReadingsTraditional) {
  const int simplified = 540;  // 电
  const int traditional = TraditionalClassMap[simplified];
  // These three conditions give the test its meaning: both classes share a text code but draw
  // different glyphs, so only codeWord can show which was chosen.
  ASSERT_NE(traditional, simplified);
  ASSERT_EQ(ClassCodeTable[traditional], ClassCodeTable[simplified]);
  ASSERT_NE(GlyphCodeTable[traditional], GlyphCodeTable[simplified]);
  for (const bool tradCard : {false, true}) {
    // Ten double-byte readings, two (tradCard) or one of them raw traditional.
    CharBuffer b{};
    ASSERT_EQ(Card_AllocCharBuffer(&b, 16), 0);
    b.count = 12;
    for (int i = 0; i < b.count; ++i) {
      b.codes[2 * i] = 0xB5;
      b.codes[2 * i + 1] = 0xE7;
      b.chars[i].classWord = static_cast<int16_t>(100 + i);
    }
    // A raw traditional reading is drawn traditional on either card; it is the count of such
    // readings that differs, 1 or 2 out of ten.
    b.chars[0].classWord = static_cast<int16_t>(traditional);
    if (tradCard) b.chars[1].classWord = static_cast<int16_t>(traditional);
    // Class 10540 stands for a corrected reading of class 540. It is the record whose glyph
    // depends on the judgement of the card.
    b.chars[2].classWord = static_cast<int16_t>(10000 + simplified);
    // Single-byte records and symbol classes take no part in the count.
    b.codes[2 * 10] = 'x';
    b.codes[2 * 10 + 1] = 0;
    // Were this single-byte record counted, the card with one raw traditional reading would seem
    // to have two.
    b.chars[10].classWord = static_cast<int16_t>(traditional);
    // Its text code is still double-byte, so the class alone keeps this record out of the count.
    b.chars[11].classWord = static_cast<int16_t>(kGbSymbolFirstClass);
    Card_FinishCharCodes(&b);
    EXPECT_EQ(b.chars[0].codeWord, GlyphCodeTable[traditional]);
    EXPECT_EQ(b.chars[2].codeWord, tradCard ? GlyphCodeTable[traditional] : GlyphCodeTable[simplified])
        << tradCard;
    EXPECT_EQ(b.chars[2].classWord, 0);
    // Text codes stay as they were.
    EXPECT_EQ(b.codes[4], 0xB5);
    Card_FreeCharBuffer(&b);
    EXPECT_EQ(b.chars, nullptr);
    EXPECT_EQ(b.count, 0);
  }
}

}  // namespace
