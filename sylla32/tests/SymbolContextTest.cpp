// The context rules on crafted ring slots: with k = 3, P is slot 2, L slot 1
// and R slot 0.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "RingTestSupport.h"
#include "recog/SymbolContext.h"

namespace {

using sylla32::PieceRecord;
using sylla32_test::Piece;
using sylla32_test::Syllable;

// Places a piece P between a left and a right neighbour and checks which class and distance the
// context rules settle on. Put fills the ring slots of a new context, DecideSymbolByContext runs
// with k = 3, and the answer is read from slot 2. Since k is fixed, the slot numbers must stay L =
// 1, P = 2 and R = 0, or the rules would see the pieces in another order.
struct Slot {
  std::vector<int> codes;
  PieceRecord record;
};

struct Case {
  const char* name;
  bool vertical;
  Slot L, P, R;
  int code, dist;
};

// Candidates get distances 50, 60, 70 and so on, so a head distance other than 50 afterwards is
// the rule's doing. Working and committed lists start out equal, both closed with -1.
void Put(sylla32::RingSlot& slot, const Slot& s) {
  int i = 0;
  for (int c : s.codes) {
    slot.codes[i] = slot.committedCodes[i] = c;
    slot.dists[i] = slot.committedDists[i] = 50 + 10 * i;
    ++i;
  }
  slot.codes[i] = slot.committedCodes[i] = -1;
  slot.record = s.record;
}

constexpr int kHangul = 0;
constexpr int kDigit2 = 7240;

TEST(SymbolContext, RulesOnTheirEdgeCases) {
  // Along 28 and across 5 in a vertical line: a stroke running with the line, which there reads as
  // a dash.
  const PieceRecord tallThin = Piece(40, 28, 100, 5, 2, 0x80);
  // The line covers 100..129 across. The short bars at 102..109 and 121..128 fall in its top and
  // bottom thirds, and the full stop at 113..116 is centred on 114.5, exactly like its neighbours.
  // A distance below 50 means the rule made the reading surer, one above 1000 that it marked it
  // doubtful.
  const Case cases[] = {
      {"1 between syllables in a vertical line is the hyphen class", true,
       {{kHangul}, Piece(0, 28, 100, 30, 2, 0x80)}, {{7239}, tallThin}, {{kHangul}, Piece(80, 28, 100, 5, 3, 0x80)},
       7327, 30},
      {"bar between capitals is I", false, {{7248}, Syllable(0)}, {{7333}, Piece(40, 4, 100, 30)},
       {{7249}, Syllable(60, 3)}, 7256, 50},
      {"bar between small letters is l", false, {{7274}, Syllable(0)}, {{7333}, Piece(40, 4, 100, 30)},
       {{7275}, Syllable(60, 3)}, 7285, 50},
      {"short bar in the top third", false, {{kHangul}, Syllable(0)}, {{7239}, Piece(40, 3, 102, 8)},
       {{kHangul}, Syllable(60, 3)}, 7312, 20},
      {"short bar in the bottom third", false, {{kHangul}, Syllable(0)}, {{7239}, Piece(40, 3, 121, 8)},
       {{kHangul}, Syllable(60, 3)}, 7302, 20},
      {"middle dot on the line's foot is a full stop", false, {{kHangul}, Syllable(0)}, {{7304}, Piece(40, 4, 125, 4)},
       {{kHangul}, Syllable(60, 3)}, 7303, 20},
      {"full stop at its neighbours' middle is a middle dot", false, {{kHangul}, Syllable(0)},
       {{7303}, Piece(40, 4, 113, 4)}, {{kHangul}, Syllable(60, 3)}, 7304, 20},
      {"small o between syllables is the ideographic full stop", false, {{kHangul}, Syllable(0)},
       {{7288}, Piece(40, 8, 110, 8)}, {{kHangul}, Syllable(60, 3)}, 7301, 50},
      {"second of two closing quotes is doubtful", false, {{7337}, Piece(0, 4, 100, 8)}, {{7337}, Piece(10, 4, 100, 8)},
       {{kHangul}, Syllable(60, 3)}, 7337, 1020},
      {"윌 after a numeral is 월", false, {{kDigit2}, Piece(0, 14, 100, 30)}, {{1513}, Syllable(20)},
       {{kHangul}, Syllable(60, 3)}, 1498, 20},
      {"난 after a numeral stays when sure", false, {{kDigit2}, Piece(0, 14, 100, 30)}, {{294}, Syllable(20)},
       {{kHangul}, Syllable(60, 3)}, 294, 50},
      {"digits are made surer", false, {{kHangul}, Syllable(0)}, {{kDigit2}, Piece(40, 14, 100, 30)},
       {{kHangul}, Syllable(60, 3)}, kDigit2, 30},
      {"ㅣ after a digit is one", false, {{kDigit2}, Piece(0, 14, 100, 30)}, {{7478}, Piece(20, 4, 100, 30)},
       {{kHangul}, Syllable(60, 3)}, 7239, 50},
      {"two jamo-like pieces in a row are doubtful", false, {{kHangul}, Syllable(0)}, {{7428}, Syllable(30)},
       {{7429}, Syllable(60, 3)}, 7428, 1050},
      {"ellipsis pair", false, {{kHangul}, Syllable(0)}, {{7334}, Piece(30, 20, 112, 4)}, {{7303}, Piece(50, 4, 112, 4, 3)},
       7334, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for every case, so that nothing a rule writes reaches the next one.
    auto ctx = sylla32_test::NewContext();
    ctx->vertical = c.vertical ? 1 : 0;
    Put(ctx->ring[1], c.L);
    Put(ctx->ring[2], c.P);
    Put(ctx->ring[0], c.R);
    // The neighbours must be in place first, because the decision on slot 2 reads them.
    sylla32::DecideSymbolByContext(3, ctx.get());
    EXPECT_EQ(ctx->ring[2].codes[0], c.code);
    EXPECT_EQ(ctx->ring[2].dists[0], c.dist);
  }
}

TEST(SymbolContext, EmptyNeighbourSlotsReadAsNothing) {
  // The last piece of a call: R is an empty slot (code -1, zeroed record),
  // so P counts as the last of its line.
  auto ctx = sylla32_test::NewContext();
  // Only L and P are filled; slot 0 stays as NewContext left it.
  Put(ctx->ring[1], {{kDigit2}, Piece(0, 14, 100, 30)});
  Put(ctx->ring[2], {{7333}, Piece(20, 4, 100, 30)});
  sylla32::DecideSymbolByContext(3, ctx.get());
  EXPECT_EQ(ctx->ring[2].codes[0], 7239);  // after a digit, pos 0
  // The decision must not write a candidate into the empty slot.
  EXPECT_EQ(ctx->ring[0].codes[0], -1);
}

TEST(SymbolContext, HangulPairsSetTheFirstAlternative) {
  auto ctx = sylla32_test::NewContext();
  Put(ctx->ring[1], {{kHangul}, Syllable(0)});
  // 힌 alone is a valid reading at distance 50; it is the pair with the following 국 that brings in
  // 한.
  Put(ctx->ring[2], {{2344}, Syllable(30)});
  Put(ctx->ring[0], {{118}, Syllable(60, 3)});
  sylla32::DecideSymbolByContext(3, ctx.get());
  EXPECT_EQ(ctx->ring[2].codes[0], 2210);  // 힌 before 국 is 한
  // The working list now starts with 한, while the committed list takes it at place 1 with distance
  // 75, 25 more than its head was given, and needs a new end mark at place 2.
  EXPECT_EQ(ctx->ring[2].committedCodes[1], 2210);
  EXPECT_EQ(ctx->ring[2].committedDists[1], 75);
  EXPECT_EQ(ctx->ring[2].committedCodes[2], -1);
}

}  // namespace
