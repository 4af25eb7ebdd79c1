// The touching-character splitter and its piece tests on drawn cells with
// hand-made cut paths; the cell reader is scripted by the pieces' columns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CellFixtures.h"
#include "latin/CellComponents.h"
#include "latin/CellLists.h"
#include "latin/Components.h"
#include "latin/CutPaths.h"
#include "latin/LetterClasses.h"
#include "latin/PassState.h"
#include "latin/split/PieceTests.h"
#include "latin/split/SplitterRules.h"
#include "latin/split/TouchingSplitter.h"

namespace {

using latintest::Cell;

struct Reading {
  uint16_t code;
  int score;
  int distance;
  uint16_t bits = 0;  // attributes[0]
};

// Readings by piece columns (left, right); anything else reads nothing.
// Reads without the position rules (the forced runs' second reading) look
// in g_bareScript first, and in g_markedScript before that when the cell
// has marks attached.
std::map<std::pair<int, int>, Reading> g_script, g_bareScript, g_markedScript;
int g_reads = 0, g_throwAfter = -1;
bool g_throwOnBare = false;

int Scripted(LatinRunContext& run, LatinCell* cell, int positionRules, int) {
  if (g_throwAfter >= 0 && g_reads++ >= g_throwAfter) throw std::bad_alloc();
  if (g_throwOnBare && positionRules == 0) throw std::bad_alloc();
  std::memset(cell->codes, 0, sizeof cell->codes);
  std::memset(cell->distances, 0, sizeof cell->distances);
  const std::pair<int, int> columns{cell->box.left, cell->box.right};
  auto it = g_script.find(columns);
  if (positionRules == 0 && g_bareScript.count(columns) != 0) it = g_bareScript.find(columns);
  if (positionRules == 0 && cell->hasMarks != 0 && g_markedScript.count(columns) != 0) it = g_markedScript.find(columns);
  if (it == g_script.end()) {
    cell->candidateCount = 0;
    cell->score = 10000;
    return 10000;
  }
  cell->codes[0] = it->second.code;
  cell->distances[0] = static_cast<uint16_t>(it->second.distance);
  cell->candidateCount = 1;
  cell->score = static_cast<int16_t>(it->second.score);
  cell->attributes[0] |= it->second.bits;
  return cell->score;
}

// The splitter's state for a touching cell of three 6-column glyphs joined
// by a bar at their tops; rules back to their defaults at the end.
struct Fixture {
  LatinRunContext& run;
  LatinComponentList components;
  explicit Fixture(LatinRunContext& context) : run(context) {
    Latin_SetupLetterClasses();
    run.ResetShapeFamilies();
    LatinPassState& s = run.pass;
    s.wordComponents = s.asides = &components;
    s.wordImage = nullptr;
    s.wordTopRow = 0;
    s.wordBottomRow = 19;
    s.wordXLine = s.wordBaseLine = -1;
    s.blockImageBox = {0, 0, 17, 19};
    s.blockBox = {0, 0, 17, 19};
    s.blockInkTop = 0;
    s.blockInkBottom = 19;
    s.componentBox[0] = 0;
    s.componentBox[1] = 19;
    s.slant = 0;
    s.resegmenting = 0;
    s.splitterOnce = 0;
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    Latin_SplitterRules().recognise = Scripted;
    g_script.clear();
    g_bareScript.clear();
    g_markedScript.clear();
    g_reads = 0;
    g_throwAfter = -1;
    g_throwOnBare = false;
  }
  ~Fixture() {
    Latin_SplitterRules() = Latin_DefaultSplitterRules();
    LatinPassState& s = run.pass;
    s.wordComponents = s.asides = nullptr;
  }
};

std::vector<std::string> Glyphs(int count) {
  std::vector<std::string> rows(20, std::string(static_cast<size_t>(6 * count), '.'));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 6 * count; ++x)
      if (y < 2 || x % 6 < 4) rows[y][x] = '#';
  return rows;
}

// Vertical cuts between the glyphs; seams where asked.
void AddCuts(LatinCell* W, const std::vector<int>& columns, const std::vector<bool>& seams = {}) {
  W->cutPaths = std::make_unique<LatinCutPathList>();
  for (size_t i = 0; i < columns.size(); ++i) {
    auto* c = new LatinCutPath{};
    Latin_InitCutPath(c, 20);
    for (int r = 0; r < 20; ++r) {
      c->leftEnd[r] = static_cast<int16_t>(columns[i] - 1);
      c->rightStart[r] = static_cast<int16_t>(columns[i]);
    }
    c->upperRow = 0;
    c->lowerRow = 1;
    c->flags = i < seams.size() && seams[i] ? kCutSeam : 0;
    Latin_CutPathExtremes(c);
    W->cutPaths->emplace_back(c);
  }
}

struct Split {
  LatinRunContext& run;
  LatinCellList out;
  int result = 0;
  Split(LatinRunContext& context, LatinCell* W) : run(context) {
    W->firstInkRow = 0;
    W->lastInkRow = 19;
    result = Latin_SplitTouchingCell(run, W, &out);
  }
  ~Split() {
  }
  std::string Text() const {
    std::string t;
    for (const LatinCellPtr& c : out) {
      t += c->candidateCount > 0 ? static_cast<char>(c->codes[0]) : '?';
    }
    return t;
  }
  const LatinCell* At(int i) const { return out[static_cast<size_t>(i)].get(); }
};

TEST(TouchingSplitterTest, ChoosesAmongTheCandidatesOfEachBoundary) {
  LatinRunContext run;
  struct Case {
    const char* name;
    int glyphs;
    std::vector<int> cuts;
    std::map<std::pair<int, int>, Reading> script;
    std::string want;
  };
  const std::vector<Case> cases = {
      // No cut: the whole cell, read or unreadable.
      {"whole", 1, {}, {{{0, 5}, {'o', 20, 20}}}, "o"},
      // Past 200 the closing pass's second reading keeps it unreadable.
      {"whole unreadable", 1, {}, {{{0, 5}, {'o', 250, 150}}}, "~"},
      // Each piece reads best alone.
      {"three letters", 3, {6, 12}, {{{0, 5}, {'a', 20, 20}}, {{6, 11}, {'b', 20, 20}}, {{12, 17}, {'c', 20, 20}},
                                     {{6, 17}, {'m', 30, 30}}}, "abc"},
      // Equal scores: the wider candidate.
      {"tie to the wider", 3, {6, 12}, {{{0, 5}, {'a', 20, 20}}, {{6, 11}, {'b', 20, 20}}, {{12, 17}, {'c', 25, 25}},
                                        {{6, 17}, {'m', 25, 25}}}, "am"},
      // Nothing reads on the right: the narrowest piece there is forced to
      // '~' and the walk goes on to its left.
      {"forced piece", 3, {6, 12}, {{{0, 5}, {'a', 20, 20}}, {{6, 11}, {'b', 20, 20}}}, "ab~"},
      // A bar is a stroke: it gives way to the wider letter within 20.
      {"bar and wider letter", 2, {6}, {{{6, 11}, {'|', 8, 8}}, {{0, 11}, {'n', 10, 10}}}, "n"},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    g_script = c.script;
    Cell W(Glyphs(c.glyphs));
    AddCuts(W.get(), c.cuts);
    Split s(run, W.get());
    EXPECT_EQ(s.result, 1) << c.name;
    EXPECT_EQ(s.Text(), c.want) << c.name;
    EXPECT_EQ(W->cutPaths, nullptr) << c.name;
  }
}

TEST(TouchingSplitterTest, SplitsABarOffAWideReading) {
  LatinRunContext run;
  struct Case {
    const char* name;
    Reading wide, strip;
    std::string want;
  };
  // Piece 2 reads 'l' behind a seam; pieces 1-2 read the wide letter and
  // piece 1 alone reads the strip.
  const std::vector<Case> cases = {{"n as i and l", {'n', 30, 30}, {'i', 20, 20}, "ail"},
                                   {"d as c and l", {'d', 30, 30}, {'c', 20, 20}, "acl"},
                                   {"n kept when the strip reads badly", {'n', 30, 30}, {'o', 60, 60}, "an"}};
  for (const Case& c : cases) {
    Fixture f(run);
    g_script = {{{0, 5}, {'a', 20, 20}}, {{12, 17}, {'l', 45, 45}}, {{6, 17}, c.wide}, {{6, 11}, c.strip}};
    Cell W(Glyphs(3));
    AddCuts(W.get(), {6, 12}, {false, true});
    Split s(run, W.get());
    EXPECT_EQ(s.Text(), c.want) << c.name;
  }
}

// A rule that offers a 'T' reading as the alternative of the character on
// its right, as the competition rules do.
int OfferT(LatinRunContext& run, LatinSplitContext* ctx) {
  if (*ctx->alternativeBoundary == -2 && ctx->P->codes[0] == 'T') {
    LatinCell_ExportResult(ctx->P, ctx->alternative);
    *ctx->alternativeBoundary = ctx->a;
  }
  return 0;
}

TEST(TouchingSplitterTest, TakesTheAlternativeAndBacktracksOnce) {
  LatinRunContext run;
  struct Case {
    const char* name;
    int leftScore;
    std::string want;
  };
  // 'r' is emitted with 'T' (pieces 1-2) as its alternative; piece 1 reads
  // a doubtful 'x', so the alternative is taken. Reading piece 0 then
  // decides: well, the 'T' stays; badly, the pair 'x' 'r' comes back.
  const std::vector<Case> cases = {{"alternative kept", 20, "aT"}, {"pair restored", 70, "axr"}};
  for (const Case& c : cases) {
    Fixture f(run);
    Latin_SplitterRules().chain[kRuleCapT] = OfferT;
    g_script = {{{0, 5}, {'a', static_cast<int>(c.leftScore), c.leftScore}},
                {{12, 17}, {'r', 30, 30}},
                {{6, 17}, {'T', 35, 35}},
                {{6, 11}, {'x', 60, 150}}};
    Cell W(Glyphs(3));
    AddCuts(W.get(), {6, 12});
    Split s(run, W.get());
    EXPECT_EQ(s.Text(), c.want) << c.name;
  }
}

// Splits three glyphs cut at columns 6 and 12 into a list that already holds
// one cell, expecting the split to fail and take back all it put in.
void ExpectSplitTakenBack(LatinRunContext& run) {
  Cell W(Glyphs(3));
  AddCuts(W.get(), {6, 12});
  LatinCellList out;
  LatinCell* before = out.emplace_back(LatinCell_New()).get();
  W->firstInkRow = 0;
  W->lastInkRow = 19;
  EXPECT_EQ(Latin_SplitTouchingCell(run, W.get(), &out), 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].get(), before);
  EXPECT_EQ(W->cutPaths, nullptr);
}

TEST(TouchingSplitterTest, MemoryFailureInTheLoopTakesBackItsCharacters) {
  LatinRunContext run;
  Fixture f(run);
  g_script = {{{0, 5}, {'a', 20, 20}}, {{6, 11}, {'b', 20, 20}}, {{12, 17}, {'c', 20, 20}}};
  g_throwAfter = 4;  // the third boundary's reading fails
  ExpectSplitTakenBack(run);
}

TEST(TouchingSplitterTest, PieceBoxesAndGaps) {
  LatinRunContext run;
  Fixture f(run);
  Cell W({"##....##", "##....##"});
  AddCuts(W.get(), {3, 5});
  std::vector<LatinBox> boxes(3);
  Latin_PieceInkBoxes(W.get(), boxes.data());
  EXPECT_EQ(boxes[0].left, 0);
  EXPECT_EQ(boxes[0].right, 1);
  EXPECT_EQ(boxes[1].top, -1);  // nothing between the cuts
  EXPECT_EQ(boxes[1].right, -1);
  EXPECT_GT(boxes[1].left, 7);
  EXPECT_EQ(boxes[2].left, 6);
  // An empty strip followed by ink is a gap; a piece followed by a distant
  // one too; nothing following is none.
  EXPECT_EQ(Latin_GapAfterPiece(0, boxes.data(), 2), 1);
  EXPECT_EQ(Latin_GapAfterPiece(-1, boxes.data(), 2), 1);
  EXPECT_EQ(Latin_GapAfterPiece(1, boxes.data(), 2), 0);
  W->cutPaths->clear();
}

TEST(PieceTestsTest, EdgesHaveNoPathAndCleanBoundariesMarkGaps) {
  LatinRunContext run;
  Fixture f(run);
  Cell W(Glyphs(3));
  AddCuts(W.get(), {6, 12}, {false, true});
  EXPECT_EQ(LatinCell_IsInkCut(W.get(), -1), 0);
  EXPECT_EQ(LatinCell_IsInkCut(W.get(), 0), 1);
  EXPECT_EQ(LatinCell_IsInkCut(W.get(), 1), 0);
  EXPECT_EQ(LatinCell_IsInkCut(W.get(), 2), 0);
  EXPECT_EQ(Latin_CutAt(W.get(), -1), nullptr);
  EXPECT_EQ(Latin_CutAt(W.get(), 2), nullptr);
  Cell P(latintest::Rect(12, 20), 6, 0);
  LatinCell_SetCutFlags(0, W.get(), 2, P.get());
  EXPECT_EQ(P->attributes[0] & 0x70, 0x10 | 0x40);
}

TEST(PieceTestsTest, SmallPiecesAsMarks) {
  LatinRunContext run;
  struct Case {
    const char* name;
    std::vector<std::string> piece;
    int top;
    int a, b;
    int want;
    uint16_t code;
  };
  // In a 20-row cell with one ink cut at column 6 and a seam at 12.
  const std::vector<Case> cases = {
      // High beside an ink cut with nothing to attach and no mean line.
      {"high dot dropped", latintest::Rect(3, 3), 1, 0, 2, 4, 0},
      // Flat between clean boundaries, low enough: a free dash at once.
      {"free dash", latintest::Rect(12, 3), 9, 1, 2, 1, '-'},
      // A low dot between clean boundaries.
      {"low dot", latintest::Rect(3, 3), 16, 1, 2, 1, '.'},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    run.lineMetrics = {-2, -2, -2, -2, 0};
    Cell W(Glyphs(3));
    W->firstInkRow = 0;
    W->lastInkRow = 19;
    AddCuts(W.get(), {6, 12}, {false, true});
    std::vector<std::string> rows(20, std::string(c.piece[0].size(), '.'));
    for (size_t y = 0; y < c.piece.size(); ++y) rows[static_cast<size_t>(c.top) + y] = c.piece[y];
    Cell P(rows, 12, 0);
    P->firstInkRow = static_cast<int16_t>(c.top);
    P->lastInkRow = static_cast<int16_t>(c.top + static_cast<int>(c.piece.size()) - 1);
    std::vector<LatinBox> boxes(3);
    Latin_PieceInkBoxes(W.get(), boxes.data());
    EXPECT_EQ(Latin_ClassifyPiece(run, c.a, c.b, boxes.data(), W.get(), P.get()), c.want) << c.name;
    if (c.code != 0) {
      EXPECT_EQ(P->codes[0], c.code) << c.name;
    }
    W->cutPaths->clear();
  }
}

TEST(PieceTestsTest, PunctuationRulesReadNoPathAtTheEdges) {
  LatinRunContext run;
  Fixture f(run);
  Cell W(Glyphs(3));
  W->firstInkRow = 0;
  W->lastInkRow = 19;
  AddCuts(W.get(), {6, 12});
  // A colon reading against a recorded period whose left boundary is the
  // cell's left edge: no path there, the period just yields.
  Cell P(latintest::Rect(6, 20), 0, 0);
  P->firstInkRow = 0;
  P->lastInkRow = 19;
  P->codes[0] = ':';
  P->candidateCount = 1;
  P->score = 20;
  LatinCell table[1];
  LatinCell_Init(&table[0]);
  table[0].codes[0] = '.';
  table[0].candidateCount = 1;
  table[0].score = 1;
  table[0].box = {0, 0, 3, 19};
  table[0].firstInkRow = 16;
  table[0].lastInkRow = 19;
  const int lefts[1] = {-1};
  EXPECT_EQ(Latin_PunctuationContextRules(run, W.get(), P.get(), -1, 2, nullptr, table, 1, lefts, nullptr), 1);
  EXPECT_EQ(table[0].score, 21);
  table[0].score = 5;
  EXPECT_EQ(Latin_PunctuationContextRules(run, W.get(), P.get(), -1, 2, nullptr, table, 1, lefts, nullptr), 1);
  EXPECT_EQ(table[0].score, 5);
  W->cutPaths->clear();
}

// Set-aside components drawn from rows of '#' at (left, top), published as
// the block's asides; freed at the end.
struct Asides {
  LatinRunContext& run;
  std::deque<LatinRun> runs;
  LatinComponentList list;
  explicit Asides(LatinRunContext& context) : run(context) { run.pass.asides = &list; }
  ~Asides() { run.pass.asides = nullptr; }
  Asides(const Asides&) = delete;
  Asides& operator=(const Asides&) = delete;
  LatinComponent* Add(const std::vector<std::string>& rows, int left, int top) {
    LatinComponent* c = Latin_NewComponent();
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    c->box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + w - 1),
              static_cast<int16_t>(top + h - 1)};
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (rows[y][x] != '#' || (x > 0 && rows[y][x - 1] == '#')) continue;
        int end = x;
        while (end + 1 < w && rows[y][end + 1] == '#') ++end;
        runs.push_back({static_cast<int16_t>(left + x), static_cast<int16_t>(left + end), static_cast<int16_t>(top + y), c});
        c->runs.push_back(&runs.back());
        c->pixels += end - x + 1;
      }
    list.emplace_back(c);
    return c;
  }
};

// Two glyphs joined by a bar; the left one has a stroke in column 4 over
// the rows given.
std::vector<std::string> GlyphsWithStroke(int from, int to) {
  std::vector<std::string> rows(20, std::string(12, '.'));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 12; ++x)
      if (y < 2 || x < 2 || (x >= 6 && x < 10) || (x == 4 && y >= from && y <= to)) rows[y][x] = '#';
  return rows;
}

TEST(ClosingPassesTest, StrayMarksComeBackBetweenTheLetters) {
  LatinRunContext run;
  struct Case {
    const char* name;
    std::vector<std::string> cell;
    std::vector<std::string> mark;
    int left, top;
    uint16_t rightBits;  // attributes of the right letter's reading
    std::string want;
  };
  const std::vector<std::string> comma = {"##", "##", ".#", "#."};
  const std::vector<Case> cases = {
      {"low period", Glyphs(2), latintest::Rect(2, 3), 4, 17, 0, "a.b"},
      {"comma by its lean", Glyphs(2), comma, 4, 16, 0, "a,b"},
      // High over the right letter's left column: an apostrophe.
      {"high mark", Glyphs(2), latintest::Rect(1, 3), 6, 3, 1, "a'b"},
      {"high mark, letter without bit 0", Glyphs(2), latintest::Rect(1, 3), 6, 3, 0, "ab"},
      // Inside the left letter's columns: dropped when the letter's ink lies
      // right of it within two rows above it.
      {"neighbour's ink between", GlyphsWithStroke(10, 19), latintest::Rect(1, 3), 2, 17, 0, "ab"},
      {"neighbour's ink above", GlyphsWithStroke(2, 12), latintest::Rect(1, 3), 2, 17, 0, "a.b"},
      // Reaching below the cell: read within the re-cut piece.
      {"reaching below", GlyphsWithStroke(2, 12), latintest::Rect(1, 8), 2, 16, 0, "a.b"},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    Asides asides(run);
    LatinComponent* mark = asides.Add(c.mark, c.left, c.top);
    g_script = {{{0, 5}, {'a', 20, 20}}, {{6, 11}, {'b', 20, 20, c.rightBits}}};
    Cell W(c.cell);
    AddCuts(W.get(), {6});
    Split s(run, W.get());
    EXPECT_EQ(s.Text(), c.want) << c.name;
    const bool inserted = s.Text().size() == 3;
    EXPECT_EQ(mark->used, inserted ? 1 : 0) << c.name;
    if (inserted) {
      const LatinCell* m = s.At(1);
      EXPECT_EQ(m->distances[0], 400) << c.name;
      EXPECT_EQ(m->box.left, c.left) << c.name;
      EXPECT_EQ(m->lastInkRow, static_cast<int>(c.mark.size()) - 1) << c.name;
    }
  }
}

TEST(ClosingPassesTest, FindStrayMarksReadsOnlyThePiece) {
  LatinRunContext run;
  // A mark reaching far below a one-glyph cell; the buffer holds ink past
  // the re-cut piece, which must not count as ink beside the mark.
  Fixture f(run);
  Asides asides(run);
  asides.Add(latintest::Rect(1, 60), 2, 17);
  std::vector<std::string> rows(20, "##....");
  Cell glyph(rows);
  LatinCellList out;
  LatinCell* X = out.emplace_back(LatinCell_New()).get();
  X->box = {0, 0, 5, 19};
  int rights[1] = {0}, lefts[1] = {-1}, mark[2] = {7, 7};
  std::vector<uint8_t> buffer(6 * 100, 255);
  Latin_FindStrayMarks(run, mark, glyph.get(), &out, rights, lefts, buffer.data());
  EXPECT_EQ(mark[0], 1);
  EXPECT_EQ(mark[1], 0);
}

TEST(ClosingPassesTest, ForcedRunsMergeAcrossInkCuts) {
  LatinRunContext run;
  struct Case {
    const char* name;
    std::vector<bool> seams;
    int once;
    std::map<std::pair<int, int>, Reading> bare;
    std::string want;
  };
  // Pieces 1 and 2 read nothing and are forced; read again together they
  // make an 'm' or stay unreadable.
  const std::map<std::pair<int, int>, Reading> m = {{{6, 17}, {'m', 30, 30}}};
  const std::vector<Case> cases = {
      {"two forced pieces", {}, 0, m, "am"},
      {"unreadable together", {}, 0, {}, "a~"},
      {"clean boundary keeps them apart", {false, true}, 0, m, "a~~"},
      {"once-flag joins across it", {false, true}, 1, m, "am"},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    g_script = {{{0, 5}, {'a', 20, 20}}};
    g_bareScript = c.bare;
    run.pass.splitterOnce = static_cast<uint8_t>(c.once);
    Cell W(Glyphs(3));
    AddCuts(W.get(), {6, 12}, c.seams);
    Split s(run, W.get());
    EXPECT_EQ(s.result, 1) << c.name;
    EXPECT_EQ(s.Text(), c.want) << c.name;
    for (int i = 1; i < Latin_Size(s.out); ++i) {
      EXPECT_EQ(s.At(i)->attributes[0] & 0x300, 0x300) << c.name;
      EXPECT_EQ(s.At(i)->distances[0], 400) << c.name;
    }
  }
}

TEST(ClosingPassesTest, ForcedRunsWidenByAStrokeOrAMarkBeside) {
  LatinRunContext run;
  struct Case {
    const char* name;
    std::map<std::pair<int, int>, Reading> script, bare;
    std::string want;
  };
  // Piece 1 reads nothing and is forced; an 'l' left of it or a comma right
  // of it, across an ink cut, is read again with it.
  const std::vector<Case> cases = {
      {"an 'l' on the left", {{{0, 5}, {'l', 20, 20}}, {{12, 17}, {'b', 20, 20}}}, {{{0, 11}, {'n', 30, 30}}}, "nb"},
      {"a comma on the right", {{{0, 5}, {'a', 20, 20}}, {{12, 17}, {',', 20, 20}}}, {{{6, 17}, {'m', 30, 30}}}, "am"},
      {"a letter beside stays", {{{0, 5}, {'a', 20, 20}}, {{12, 17}, {'b', 20, 20}}}, {{{0, 11}, {'n', 30, 30}}},
       "a~b"},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    g_script = c.script;
    g_bareScript = c.bare;
    Cell W(Glyphs(3));
    AddCuts(W.get(), {6, 12});
    Split s(run, W.get());
    EXPECT_EQ(s.result, 1) << c.name;
    EXPECT_EQ(s.Text(), c.want) << c.name;
  }
}

TEST(ClosingPassesTest, ForcedRunReadWithItsMarksOrRestored) {
  LatinRunContext run;
  struct Case {
    const char* name;
    Reading marked;
    std::string want;
    int used;
  };
  // The run (pieces 1 and 2) reads a thin 'l' bare; with the low mark under
  // it attached it reads 'i'. A much worse marked reading puts the bare one
  // back and leaves the mark to the insert pass.
  const std::vector<Case> cases = {
      {"marks kept", {'i', 20, 20}, "ai", 1},
      {"restored", {'i', 99, 99}, "al.", 1},
  };
  for (const Case& c : cases) {
    Fixture f(run);
    Asides asides(run);
    LatinComponent* mark = asides.Add(latintest::Rect(2, 3), 10, 17);
    run.pass.wordComponents = &asides.list;  // where marks are collected from
    g_script = {{{0, 5}, {'a', 20, 20}}};
    g_bareScript = {{{6, 17}, {'l', 30, 30}}};
    g_markedScript = {{{6, 17}, c.marked}};
    Cell W(Glyphs(3));
    AddCuts(W.get(), {6, 12});
    Split s(run, W.get());
    EXPECT_EQ(s.Text(), c.want) << c.name;
    EXPECT_EQ(mark->used, c.used) << c.name;
    if (Latin_Size(s.out) >= 2) {
      EXPECT_EQ(s.At(1)->hasMarks, c.want == "ai" ? 1 : 0) << c.name;
    }
  }
}

TEST(ClosingPassesTest, MemoryFailureInTheClosingPassesTakesBackTheSplit) {
  LatinRunContext run;
  Fixture f(run);
  g_script = {{{0, 5}, {'a', 20, 20}}};
  g_throwOnBare = true;  // the forced run's second reading fails
  ExpectSplitTakenBack(run);
}

}  // namespace
