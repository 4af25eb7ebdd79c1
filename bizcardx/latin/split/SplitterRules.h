// The rules the touching-character splitter calls beyond its own: the
// letter competition rules in their chain order, the completion and 'rn'
// tests, the doubt marking and the three closing passes, with the cell
// reader itself. They are called through one table so that tests can script
// them.
#pragma once

#include <cstdint>

#include "CellLists.h"
#include "Records.h"

struct LatinRunContext;

// What a rule sees of the splitter at the candidate in hand.
struct LatinSplitContext {
  LatinCell* W;          // the touching-glyph cell
  LatinCell* P;          // the candidate between boundaries a and b
  int a;
  int b;
  LatinCell* table;      // recorded candidates for right boundary b
  int* leftBounds;
  int count;
  LatinBox* boxes;       // ink boxes of the pieces
  uint8_t* pixels;       // the shared pixel buffer
  int* wideN;            // the splitter's wide-n flag
  LatinCell* alternative;
  int* alternativeBoundary;
  int gap;               // a gap was seen left of the right boundary
};

// 0 nothing to do; 2 record P and stop extending; 3 drop P and go on.
using LatinSplitRule = int (*)(LatinRunContext& run, LatinSplitContext* context);

enum LatinSplitRuleIndex {
  kRulePairCode, kRuleN, kRuleM, kRuleU, kRuleW, kRuleCapN, kRuleCapD, kRuleCapT, kRuleG, kRuleCapG,
  kRuleI, kRuleDotClass, kRuleB3, kRuleO, kRuleP, kRuleH, kRuleCapH, kRuleTail, kRuleY, kRuleV,
  kRuleCode20, kRuleT, kRuleX, kRuleA, kRuleCapJ, kRuleCapM, kRuleCapF, kRuleB, kRule7, kRuleD,
  kRuleCapU, kRuleCapL, kRuleL, kRuleUmlaut, kLatinSplitRuleCount
};

struct LatinSplitterRules {
  LatinSplitRule chain[kLatinSplitRuleCount];
  int (*isCompleteLetter)(LatinRunContext& run, LatinCell* W, int start, LatinCell* P);
  // The chosen 'm' (entry s of the table for right boundary E) is 'r'
  // followed by 'n'.
  int (*isPairM)(LatinRunContext& run, LatinCell* W, LatinCell* table, int* leftBounds, int s, int E, uint8_t* buffer);
  // May set attribute bits 0x100 / 0x200 of entry k from its competitors.
  void (*markDoubt)(LatinRunContext& run, LatinCell* W, LatinCell* table, int count, int k);
  void (*findStrayMarks)(LatinRunContext& run, int* mark, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                         uint8_t* buffer);
  void (*mergeForcedRuns)(LatinRunContext& run, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                          uint8_t* buffer);
  void (*insertStrayMarks)(LatinRunContext& run, int* mark, LatinCellList* out, uint8_t* buffer);
  // The cell reader (LatinCell_Recognise).
  int (*recognise)(LatinRunContext& run, LatinCell* cell, int positionRules, int fullHeight);
  // Shown each right boundary's candidate table and best entry (-1 none)
  // when set; null by default (the probe sets it).
  void (*traceChoice)(int E, const LatinCell* table, const int* leftBounds, int count, int best);
};

// The table in use; tests may overwrite entries and put the defaults back.
LatinSplitterRules& Latin_SplitterRules();
const LatinSplitterRules& Latin_DefaultSplitterRules();

// The competition rules. Each demotes P or recorded candidates (score 200,
// or the other's score + 1); RuleM and RuleU return 3 when P ends rejected,
// RuleD 2 when P's score is 1.
int Latin_RulePairCode(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleN(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleM(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleU(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleW(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapN(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapD(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapT(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleG(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapG(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleI(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleDotClass(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleB3(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleO(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleP(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleH(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapH(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleTail(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleY(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleV(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCode20(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleT(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleX(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleA(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapJ(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapM(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapF(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleB(LatinRunContext& run, LatinSplitContext* context);
int Latin_Rule7(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleD(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapU(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleCapL(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleL(LatinRunContext& run, LatinSplitContext* context);
int Latin_RuleUmlaut(LatinRunContext& run, LatinSplitContext* context);
// 1 when P may stand as a finished letter, 0 when its reading is typically
// the left part of a wider one.
int Latin_IsCompleteLetter(LatinRunContext& run, LatinCell* W, int start, LatinCell* P);
int Latin_IsPairM(LatinRunContext& run, LatinCell* W, LatinCell* table, int* leftBounds, int s, int E, uint8_t* buffer);
// Traces the white gap [c0, c1] of the cell's row down and up, adapting its
// ends to the ink: area (sum of the widths) and the box reached.
void Latin_TraceStroke(const LatinCell* cell, int c0, int c1, int row, int* area, LatinBox* box);
// The closing passes, in the order find, merge, insert, over the output list
// (left to right) and the bookkeeping arrays of each character's right and
// left boundary (in emission order, the last character first). mark holds
// one int per set-aside component of Latin_PassState.asides, plus one.
// Marks the free components that sit low or high between the characters.
void Latin_FindStrayMarks(LatinRunContext& run, int* mark, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                          uint8_t* buffer);
// Reads each run of forced pieces (score 100), widened by punctuation beside
// it, again as one cell: a mark, a dash, a letter or '~'.
void Latin_MergeForcedRuns(LatinRunContext& run, LatinCell* W, LatinCellList* out, int* rights, int* lefts,
                           uint8_t* buffer);
// Inserts the marked components still free as '.', ',' or apostrophe cells.
void Latin_InsertStrayMarks(LatinRunContext& run, int* mark, LatinCellList* out, uint8_t* buffer);
