/*
 * Checks the building of a cell that holds only the doubtful characters of a word, with cuts at
 * their borders. ThreeGlyphs draws three glyphs and two dots into a word image and hands their
 * components to a set. Latin_BuildCutCell then reduces that set to what belongs to the marked
 * character, or returns null when no character is marked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CellFixtures.h"
#include "WordFixtures.h"
#include "latin/Components.h"
#include "latin/CutPaths.h"
#include "latin/PassState.h"
#include "latin/post/WordFlags.h"
#include "latin/reseg/CutCandidates.h"
#include "latin/reseg/CutCell.h"

namespace {

using WordPtr = std::unique_ptr<LatinWordCand>;

// Three glyph rectangles a, b, c of the given height and a dot over a and
// one over b, in a component set of the word image.
struct ThreeGlyphs {
  // Declared before image, whose initialiser uses it: members are initialised in declaration
  // order. The context must outlive this object.
  LatinRunContext& run;
  latintest::Word image;
  ComponentSet set{};
  std::vector<uint8_t> work;
  explicit ThreeGlyphs(LatinRunContext& context, int h)
      : run(context), image(run, 40, h), work(40 * static_cast<size_t>(h)) {
    Latin_InitComponentSet(&set);
    set.width = 40;
    set.height = static_cast<int16_t>(h);
    for (int left : {0, 12, 24}) Take(set.components, left, 3, left + 9, h - 1);
    Take(set.asides, 4, 0, 5, 1);
    Take(set.asides, 16, 0, 17, 1);
  }
  // A component of the image handed on to the set's list.
  void Take(LatinComponentList& to, int left, int top, int right, int bottom) {
    image.Add(left, top, right, bottom);
    // Ownership moves to the set's list, and the emptied entry is then dropped from the image's
    // list, so each component has one owner and is freed with the set.
    to.push_back(std::move(image.list.back()));
    image.list.pop_back();
  }
  ~ThreeGlyphs() { Latin_FreeComponents(&set); }
};

std::vector<int> CutColumns(const LatinCell* cell) {
  std::vector<int> out;
  for (int i = 0; i < static_cast<int>(cell->cutPaths->size()); ++i)
    out.push_back((*cell->cutPaths)[i].get()->maxLeftEnd);
  return out;
}

TEST(CutCell, KeepsOnlyWhatIsToBeCut) {
  LatinRunContext run;
  Latin_ResetLineMetrics(&run.lineMetrics);
  run.pass.textBlockMark = -2;
  for (const int h : {20, 70}) {
    SCOPED_TRACE(h);
    // 70 rows with an x-height of 30 are cut on a copy reduced by 2.
    run.lineMetrics.meanLine = h == 70 ? 20 : -2;
    run.lineMetrics.baseLine = h == 70 ? 50 : -2;
    ThreeGlyphs g(run, h);
    WordPtr w(wordtest::MakeWord({{"a", 0, 3, 9, h - 1}, {"b", 12, 3, 21, h - 1, 50, kCharDoubtful},
                                  {"c", 24, 3, 33, h - 1}}));
    // The dots lie on rows 0 and 1, above the character boxes that start at row 3, so the word's
    // top is set to take them in.
    w->top = 0;
    std::unique_ptr<LatinCell, void (*)(LatinCell*)> cell(Latin_BuildCutCell(run, &g.set, w.get(), g.work.data()),
                                                          LatinCell_Free);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->box.right, 39);
    EXPECT_EQ(cell->box.bottom, h - 1);
    ASSERT_EQ(Latin_Size(g.set.components), 1);
    EXPECT_EQ(g.set.components[0].get()->box.left, 12);
    ASSERT_EQ(Latin_Size(g.set.asides), 1);  // the mark over b
    // Row 5 of the 40-column bitmap: column 5 lies in a, which has been wiped, and column 15 in b,
    // which keeps its ink.
    EXPECT_EQ(cell->bitmap[5 * 40 + 5], 0);
    EXPECT_EQ(cell->bitmap[5 * 40 + 15], 255);
    const std::vector<int> cuts = CutColumns(cell.get());
    ASSERT_GE(cuts.size(), 2u);
    // A cut is known by the last column on its left: 11 is just before b, which starts at 12, and
    // 21 is b's own last column. Both heights give the same columns, so cuts found on the reduced
    // copy come back in full-size columns.
    EXPECT_EQ(cuts.front(), 11);
    EXPECT_EQ(cuts.back(), 21);
    const auto* last = (*cell->cutPaths)[static_cast<int>(cell->cutPaths->size()) - 1].get();
    EXPECT_EQ(last->flags, kCutSeam | kCutAfterKeptChar);
  }
  run.pass.textBlockMark = 0;
}

TEST(CutCell, NothingMarkedGivesNoCell) {
  LatinRunContext run;
  ThreeGlyphs g(run, 20);
  WordPtr w(wordtest::MakeWord({{"a", 0, 3, 9, 19}, {"b", 12, 3, 21, 19}, {"c", 24, 3, 33, 19}}));
  w->top = 0;
  // No character carries the doubtful flag, so there is nothing to cut, and the set must keep its
  // three components.
  EXPECT_EQ(Latin_BuildCutCell(run, &g.set, w.get(), g.work.data()), nullptr);
  EXPECT_EQ(Latin_Size(g.set.components), 3);
}

}  // namespace
