// Cell recognition on drawn cells whose classifier candidates are scripted
// through the classify cache: the shape and position rules, the rescue of
// dropped candidates, and the score.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CellFixtures.h"
#include "latin/CellRecognition.h"
#include "latin/CellResults.h"
#include "latin/ClassifyCache.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"

using latintest::Cell;
using latintest::Rect;

namespace {

struct Candidate {
  uint16_t code;
  uint16_t distance;
  uint16_t attribute = 0;
};

class CellRecognitionTest : public ::testing::Test {
 protected:
  LatinRunContext run;

 protected:
  void SetUp() override {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    Latin_ClassifyCacheClear(run);
    Latin_ResetLineMetrics(&run.lineMetrics);
    run.lineMetrics.seen = 0;
    LatinPassState& s = run.pass;
    s.wordTopRow = 0;
    s.wordBottomRow = 30;  // a 30-row word
    s.blockInkTop = 0;
    s.blockInkBottom = 30;
    s.cellRowOffset = s.cellColumnOffset = 0;
    s.packingBuffer = nullptr;
    s.resegmenting = 0;
    s.slant = 0;
  }
  void TearDown() override {
    run.pass.resegmenting = 0;
    run.pass.slant = 0;
    Latin_ResetLineMetrics(&run.lineMetrics);
  }

  // Stores the candidates under the cell's key, as the classifier would.
  void Script(LatinCell* cell, const std::vector<Candidate>& list, bool fullHeight = true) {
    const int inkH = LatinCell_FindInkRows(cell) - (fullHeight ? 0 : 1);
    const int w = cell->box.right - cell->box.left + 1;
    uint32_t ink = 0;
    for (int y = cell->firstInkRow; y < cell->firstInkRow + inkH; ++y)
      for (int x = 0; x < w; ++x) ink += cell->bitmap[y * cell->rowWidth + x] != 0 ? 1 : 0;
    uint16_t codes[10] = {}, distances[10] = {}, attributes[10] = {};
    uint8_t zone[64] = {};
    for (size_t i = 0; i < list.size(); ++i) {
      codes[i] = list[i].code;
      distances[i] = list[i].distance;
      attributes[i] = list[i].attribute;
    }
    const LatinPassState& s = run.pass;
    Latin_ClassifyCacheStore(run, static_cast<int16_t>(cell->box.left + s.cellColumnOffset),
                             static_cast<int16_t>(cell->box.top + cell->firstInkRow + s.cellRowOffset),
                             static_cast<int16_t>(inkH), static_cast<int16_t>(w), ink, codes, distances, attributes,
                             zone, static_cast<int32_t>(list.size()));
  }
  static std::string Codes(const LatinCell* cell) {
    std::string s;
    for (int i = 0; i < cell->candidateCount; ++i) s += static_cast<char>(cell->codes[i]);
    return s;
  }
};

}  // namespace

TEST_F(CellRecognitionTest, ShapeRules) {
  struct Case {
    const char* name;
    int w, h, left, top;
    std::vector<Candidate> candidates;
    int positionRules;
    std::string want;
  };
  const std::vector<Case> cases = {
      // Three wide, twelve tall, no marks: 'l' whatever came first; no 't'.
      {"narrow bar", 3, 12, 10, 5, {{'o', 20}, {'I', 30}, {'t', 40}}, 0, "lI"},
      // 20 x 4 ink in a 30-row word read as a dot: a dash.
      {"flat dot", 20, 4, 5, 20, {{'.', 20}, {',', 30}, {'_', 40}, {'\'', 50}, {'o', 60}}, 0, "--_-o"},
      // Without the position rules a mark taller than half the block goes...
      {"tall mark", 6, 20, 0, 5, {{'l', 20}, {'I', 30}, {',', 40}}, 0, "lI"},
      // ... with them but no line metrics it stays.
      {"tall mark, metrics unknown", 6, 20, 0, 5, {{'l', 20}, {'I', 30}, {',', 40}}, 1, "lI,"},
      // A comma high in the block is an apostrophe.
      {"high comma", 3, 4, 0, 1, {{',', 20}, {'.', 30}}, 0, "'."},
      {"low comma", 3, 4, 0, 24, {{',', 20}, {'.', 30}}, 0, ",."},
  };
  for (const Case& c : cases) {
    Latin_ClassifyCacheClear(run);
    Cell cell(Rect(c.w, c.h), c.left, c.top);
    Script(cell.get(), c.candidates);
    EXPECT_EQ(LatinCell_Classify(run, cell.get(), 1, c.positionRules), static_cast<int>(c.want.size())) << c.name;
    EXPECT_EQ(Codes(cell.get()), c.want) << c.name;
  }
}

TEST_F(CellRecognitionTest, DroppedCandidatesComeBackAsAKeptShape) {
  const uint16_t O = 0xD6, o = 0xF6;  // O and o with diaeresis
  Cell narrow(Rect(6, 10));
  Script(narrow.get(), {{O, 20}, {o, 30}, {'x', 40}});
  ASSERT_EQ(LatinCell_Classify(run, narrow.get(), 1, 0), 3);
  EXPECT_EQ(narrow->codes[1], O);  // o dropped under 7 columns, back as O
  EXPECT_EQ(narrow->distances[1], 30);
  EXPECT_EQ(narrow->codes[2], 'x');
  Latin_ClassifyCacheClear(run);
  // A slanted z of a tall cell goes, and comes back as the kept Z.
  Cell tall(Rect(6, 14));
  Script(tall.get(), {{'Z', 20}, {'z', 30, 1}, {'e', 40, 1}});
  ASSERT_EQ(LatinCell_Classify(run, tall.get(), 1, 0), 3);
  EXPECT_EQ(Codes(tall.get()), "ZZe");
}

TEST_F(CellRecognitionTest, Scores) {
  struct Case {
    const char* name;
    std::vector<Candidate> candidates;
    int score;
  };
  const std::vector<Case> cases = {
      {"two of one family", {{'o', 40}, {'O', 60}}, 25},                // (40 + 60) / 4
      {"ratio term smaller", {{'o', 20}, {'O', 200}}, 0},               // 20^2 x 100 / 210^2
      {"rival of another family", {{'o', 40}, {'x', 80}}, 25},          // 40^2 x 100 / 80^2
      {"fourth differs", {{'o', 40}, {'O', 50}, {'0', 60}, {'x', 70}}, 32},
      {"one family throughout", {{'o', 40}, {'O', 50}, {'0', 60}, {'a', 70}}, 10},  // (20 + 50 + 60) / 12
      {"one at 320", {{'o', 320}}, 320},
      {"one at 200", {{'o', 200}}, 225},
      {"m far off", {{'m', 140}}, 160},
      // Scores are reckoned in 64 bits and stored saturated.
      {"large distances", {{'o', 5000}, {'O', 6000}}, 2750},
      {"saturated", {{'o', 65535}}, 32767},
  };
  for (const Case& c : cases) {
    Latin_ClassifyCacheClear(run);
    Cell cell(Rect(10, 10), 0, 10);
    Script(cell.get(), c.candidates);
    EXPECT_EQ(LatinCell_Recognise(run, cell.get(), 0, 1), c.score) << c.name;
    EXPECT_EQ(cell->score, c.score) << c.name;
  }
  // During re-segmentation the score is half the first distance.
  Latin_ClassifyCacheClear(run);
  run.pass.resegmenting = 1;
  Cell cell(Rect(10, 10), 0, 10);
  Script(cell.get(), {{'o', 90}, {'x', 100}});
  EXPECT_EQ(LatinCell_Recognise(run, cell.get(), 0, 1), 45);
}

TEST_F(CellRecognitionTest, AnNWithoutALowerLeftFootScores200) {
  std::vector<std::string> rows = Rect(10, 7);
  for (int i = 0; i < 3; ++i) rows.push_back("....######");
  Cell cell(rows, 0, 10);
  Script(cell.get(), {{'n', 60}, {'h', 70}});
  EXPECT_EQ(LatinCell_Recognise(run, cell.get(), 0, 1), 200);
}

TEST_F(CellRecognitionTest, SlantPatchesFamiliesForOneCallOnly) {
  uint8_t families[256];
  std::memcpy(families, run.shapeFamily, sizeof families);
  for (int slanted : {0, 1, 2}) {
    Latin_ClassifyCacheClear(run);
    run.pass.slant = slanted == 1 ? 1 : 0;
    const uint16_t a = slanted == 2 ? 1 : 0;
    Cell cell(Rect(10, 10), 0, 10);
    Script(cell.get(), {{'u', 40, a}, {'n', 50, a}, {'x', 200}});
    // Slanted, 'n' counts as 'u': the rival is 'x' at 200.
    EXPECT_EQ(LatinCell_Recognise(run, cell.get(), 0, 1), slanted != 0 ? 4 : 64) << slanted;
    EXPECT_EQ(std::memcmp(families, run.shapeFamily, sizeof families), 0) << slanted;
  }
}

TEST_F(CellRecognitionTest, RefusalsAndSpecialShapes) {
  // One ink row without the last row leaves nothing to pack.
  Cell flat(Rect(5, 1));
  EXPECT_EQ(LatinCell_Classify(run, flat.get(), 0, 0), -1);
  EXPECT_EQ(LatinCell_Recognise(run, flat.get(), 0, 0), 10000);
  EXPECT_EQ(flat->candidateCount, 0);
  EXPECT_EQ(flat->codes[0], '~');
  // A flat cell in a word hardly taller than it.
  run.pass.wordBottomRow = 10;
  Cell dash(Rect(20, 4));
  EXPECT_EQ(LatinCell_Classify(run, dash.get(), 1, 0), -1);
  run.pass.wordBottomRow = 30;
  // A narrow stem with its dot, one component: "ii".
  Cell stem(Rect(3, 12));
  stem->hasMarks = 1;
  stem->membership = {0, -1};
  Script(stem.get(), {{'l', 30}, {'I', 40}, {'!', 50}});
  EXPECT_EQ(LatinCell_Classify(run, stem.get(), 1, 0), 2);
  EXPECT_EQ(Codes(stem.get()), "ii");
  EXPECT_EQ(stem->distances[0], 10);
}

TEST_F(CellRecognitionTest, CacheKeyIsTheBoxShiftedByTheCellOffsets) {
  Cell cell(Rect(10, 10), 4, 10);
  run.pass.cellColumnOffset = 7;
  run.pass.cellRowOffset = 3;
  Script(cell.get(), {{'o', 40}});
  EXPECT_EQ(LatinCell_Recognise(run, cell.get(), 0, 1), 40);
  uint16_t codes[10], distances[10], attributes[10];
  uint8_t zone[64];
  int32_t extra = 0;
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 11, 13, 10, 10, 100, codes, distances, attributes, zone, &extra), 0);
  EXPECT_EQ(extra, 1);
  EXPECT_EQ(Latin_ClassifyCacheLookup(run, 4, 10, 10, 10, 100, codes, distances, attributes, zone, &extra), 1);
}

TEST_F(CellRecognitionTest, LineMetricsRules) {
  LatinZoneGuess& g = run.lineMetrics;
  g.upperLine = 0;
  g.meanLine = 10;
  g.baseLine = 30;
  g.descLine = 38;
  // A comma above the x-height line is an apostrophe; the dot goes.
  Cell high(Rect(3, 5), 0, 2);
  Script(high.get(), {{',', 40}, {'.', 50}});
  EXPECT_EQ(LatinCell_Classify(run, high.get(), 1, 1), 1);
  EXPECT_EQ(Codes(high.get()), "'");
  // Ink from the x-height line to the base line: no ascender, a capital of
  // the same shape becomes small.
  Latin_ClassifyCacheClear(run);
  Cell body(Rect(12, 21), 0, 10);
  Script(body.get(), {{'b', 40}, {'C', 50}, {'o', 60}});
  EXPECT_EQ(LatinCell_Classify(run, body.get(), 1, 1), 2);
  EXPECT_EQ(Codes(body.get()), "co");
  // Confident readings keep to the block rows.
  Latin_ClassifyCacheClear(run);
  Cell sure(Rect(12, 21), 0, 10);
  Script(sure.get(), {{'b', 20}, {'C', 50}, {'o', 60}});
  EXPECT_EQ(LatinCell_Classify(run, sure.get(), 1, 1), 3);
}
