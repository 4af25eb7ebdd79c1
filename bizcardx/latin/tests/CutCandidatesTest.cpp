#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "CellFixtures.h"
#include "WordFixtures.h"
#include "latin/Components.h"
#include "latin/CutPaths.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/CutCandidates.h"

namespace {

using WordPtr = std::unique_ptr<LatinWordCand>;

// Components with boxes only, as the mark exchange reads them.
struct Boxes {
  LatinComponentList array;
  explicit Boxes(const std::vector<LatinBox>& boxes) {
    for (const LatinBox& box : boxes) {
      array.emplace_back(Latin_NewComponent());
      array.back()->box = box;
    }
  }
};

// A cell of rows 0..19 whose cut list holds the given cuts (straight ones
// with the 0x40 flag) between leftEnd and leftEnd + 1.
struct CutCell {
  latintest::Cell cell;
  CutCell(const std::vector<std::pair<int, uint32_t>>& cuts) {
    cell->box = {0, 0, 39, 19};
    cell->cutPaths = std::make_unique<LatinCutPathList>();
    for (const auto& [leftEnd, flags] : cuts) {
      auto* c = new LatinCutPath{};
      Latin_InitCutPath(c, 20);
      for (int r = 0; r < 20; ++r) {
        c->leftEnd[r] = static_cast<int16_t>(leftEnd);
        c->rightStart[r] = static_cast<int16_t>(leftEnd + 1);
      }
      c->flags = flags;
      Latin_CutPathExtremes(c);
      cell->cutPaths->emplace_back(c);
    }
  }
  std::vector<std::pair<int, uint32_t>> Cuts() const {
    std::vector<std::pair<int, uint32_t>> out;
    for (int i = 0; i < static_cast<int>(cell.c.cutPaths->size()); ++i) {
      const auto* c = (*cell.c.cutPaths)[i].get();
      out.emplace_back(c->maxLeftEnd, c->flags);
    }
    return out;
  }
};

TEST(CutCandidates, MarksPassFromCharactersToComponentsAndBack) {
  // a, b (doubtful, joined to c) and c; the word starts at column 100.
  WordPtr w(wordtest::MakeWord({{"a", 100, 0, 109, 19}, {"b", 112, 0, 121, 19, 50, kCharDoubtful | kCharJoinedNext},
                                {"c", 124, 0, 133, 19, 50, kCharJoinedPrev}}));
  Boxes comps({{0, 0, 9, 19}, {12, 0, 21, 19}, {14, 4, 18, 12}, {20, 2, 30, 19}});
  Boxes asides({{15, -6, 16, -4}, {4, -6, 5, -4}});
  std::vector<uint32_t> cm(4), am(2);
  Latin_MarkComponentsToRecut(w.get(), &comps.array, &asides.array, cm.data(), am.data());
  EXPECT_EQ(cm, (std::vector<uint32_t>{0, kCharDoubtful, 0x300, 0x300}));  // the exact box keeps b's own mark
  EXPECT_EQ(am, (std::vector<uint32_t>{0x200, 0}));

  // The piece reaching into c marks c (joined to b), never a.
  EXPECT_EQ(Latin_SpreadRecutToChars(w.get(), &comps.array, cm.data()), 1);
  EXPECT_EQ(w->chars->flags & kCharRecut, 0u);
  EXPECT_NE(w->chars->next->next->flags & kCharRecut, 0u);
  EXPECT_EQ(Latin_SpreadRecutToChars(w.get(), &comps.array, cm.data()), 0);  // stable
}

TEST(CutCandidates, BoundaryCutsGoToBothEndsOfTheList) {
  CutCell c({{15, 0}});
  ASSERT_EQ(Latin_AddBoundaryCuts(c.cell.get(), 10, 30), 1);
  const auto cuts = c.Cuts();
  ASSERT_EQ(cuts.size(), 3u);
  EXPECT_EQ(cuts[0], std::make_pair(9, kCutSeam));   // all of column 10 lies right of it
  EXPECT_EQ(cuts[2], std::make_pair(30, kCutSeam));  // all of column 30 lies left of it
  const auto* first = (*c.cell->cutPaths)[0].get();
  EXPECT_EQ(first->rowCount, 20);
  EXPECT_EQ(first->minRightStart, 10);
}

TEST(CutCandidates, KeptCutsAroundTheMarkedCharacter) {
  // a [0..9] and c [24..33] kept, b [12..21] to re-cut.
  WordPtr w(wordtest::MakeWord(
      {{"a", 0, 0, 9, 19}, {"b", 12, 0, 21, 19, 50, kCharRecut}, {"c", 24, 0, 33, 19}}));
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint32_t>> in, out;
  };
  const Case cases[] = {
      {"boundaries of b get their side marks, an inner cut stays",
       {{11, kCutSeam}, {16, 0}, {21, kCutSeam}},
       {{11, kCutSeam | kCutBeforeKeptChar}, {16, 0}, {21, kCutSeam | kCutAfterKeptChar}}},
      {"a rejected cut goes", {{11, kCutSeam}, {14, kCutRejected}, {21, kCutSeam}},
       {{11, kCutSeam | kCutBeforeKeptChar}, {21, kCutSeam | kCutAfterKeptChar}}},
      {"straight cuts at a kept character's edge at the list's ends go, unless one is b's nearest",
       {{9, kCutSeam}, {16, 0}, {21, kCutSeam}, {33, kCutSeam}},
       {{9, kCutSeam}, {16, 0}, {21, kCutSeam | kCutAfterKeptChar}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CutCell cell(c.in);
    EXPECT_EQ(Latin_ClassifyCuts(cell.cell.get(), w.get()), 0);
    EXPECT_EQ(cell.Cuts(), c.out);
  }
}

TEST(CutCandidates, StraightCutBetweenTwoKeptCharactersGoes) {
  WordPtr w(wordtest::MakeWord(
      {{"a", 0, 0, 9, 19}, {"c", 12, 0, 21, 19}, {"d", 24, 0, 33, 19, 50, kCharRecut}}));
  CutCell cell({{9, kCutSeam}, {23, kCutSeam}, {28, 0}, {33, kCutSeam}});
  EXPECT_EQ(Latin_ClassifyCuts(cell.cell.get(), w.get()), 0);
  // 9 ends a with c kept after it (0x1002), and d's nearest cuts are others.
  EXPECT_EQ(cell.Cuts(), (std::vector<std::pair<int, uint32_t>>{{23, kCutSeam | kCutBeforeKeptChar}, {28, 0}, {33, kCutSeam}}));
}

TEST(CutCandidates, NoCutListIsAnError) {
  latintest::Cell cell;
  WordPtr w(wordtest::MakeWord({{"a", 0, 0, 9, 19}}));
  EXPECT_EQ(Latin_ClassifyCuts(cell.get(), w.get()), -1005);
}

}  // namespace
