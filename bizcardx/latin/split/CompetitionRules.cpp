// The letter competition rules: a new, wider candidate P against the
// narrower ones recorded for the same right boundary.
#include <algorithm>

#include "Dictionaries.h"
#include "PassState.h"
#include "split/RuleTerms.h"

using namespace splitrule;

namespace {

// Settles which reading keeps a stretch of the word when a wider candidate P, spanning cuts a to
// b, competes with narrower ones that end at b but start further right. Each rule first tests P's
// reading and returns at once when the rule is not for it, so calling one on another letter
// changes nothing. The rules weigh scores, where lower is better, against how the cuts run:
// whether they pass through ink and at which row they start. Results go back by rejecting a
// candidate, changing its score or recording an alternative in the shared context, while the
// return value here is 0 throughout.
constexpr int kGerman = 104;


// The cut at b starts (first cut row) in P's bottom quarter.
bool StartsInBottomQuarter(LatinRunContext& run, const LatinSplitContext* x, int b) {
  // With no ink path at b both this test and the next one answer false, so one is not the negation
  // of the other. For ink height 20 and last ink row 30, a cut starting at row 26 is in the bottom
  // quarter (16 < 20) and one at row 25 is a quarter above (20 <= 20).
  const LatinCutPath* p = InkPath(x, b);
  return p != nullptr && 4 * (x->P->lastInkRow - p->upperRow) < InkHeight(x->P);
}
// The cut at b starts at least H/4 above P's last ink row.
bool StartsQuarterAbove(LatinRunContext& run, const LatinSplitContext* x, int b) {
  const LatinCutPath* p = InkPath(x, b);
  return p != nullptr && InkHeight(x->P) <= 4 * (x->P->lastInkRow - p->upperRow);
}

}  // namespace

// Covers first readings 20 to 25 and needs at least one narrower candidate. The test for a clean
// cut inside P applies to all six codes, the comparison below just to 23 and 24.
int Latin_RulePairCode(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  const uint16_t c = First(P);
  if (c < 20 || c > 25 || x->count < 1) return 0;
  if (CleanInside(x, x->a, x->b)) Reject(P);
  if ((c != 23 && c != 24) || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if ((First(&e) != 'l' && First(&e) != 'i') || e.score >= 100) continue;
    // The part of P left of the narrow 'l' or 'i' is read by itself. If it gives code 20 with a
    // score under 100, the two parts together are what P already reads as one, so the narrow
    // letter goes.
    CellPtr piece = ReadPiece(run, x, x->a, L(x, k));
    if (piece != nullptr && First(piece.get()) == 20 && piece->score < 100) {
      Reject(&e);
      break;
    }
  }
  return 0;
}

int Latin_RuleN(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'n' || P->score >= 80) return 0;
  const int H = InkHeight(P);
  // Tells the caller that a good 'n' is wider than it is tall. The flag is set here but not
  // cleared, so it must hold its default before the call.
  if (P->distances[0] < 100 && H < Width(P)) *x->wideN = 1;
  const LatinZoneGuess& g = run.lineMetrics;
  // A line value of -2 counts as unknown. Without both lines the height test on 't' below is
  // skipped and the cut alone decides.
  const bool lines = g.meanLine != -2 && g.baseLine != -2;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const uint16_t ck = First(&e);
    // P wins even when it is up to 19 points worse: P at 60 removes a candidate at 41, but not one
    // at 40.
    if ((ShapeOf(run, &e) == 'z' || ck == 'L') && P->score < e.score + 20) {
      Reject(&e);
    } else if (ck == 't' && P->score < 100) {
      const LatinCutPath* p = PathAt(x, L(x, k));
      // A 't' hardly taller than the band between the lines is the right part of an 'n'. With a
      // band of 20 rows, heights up to 22 are rejected (198 <= 200) and 23 is kept (207).
      if ((lines && 9 * InkHeight(&e) <= 10 * (g.baseLine - g.meanLine + 1)) ||
          (p != nullptr && p->lowerRow - e.firstInkRow < H / 10))
        Reject(&e);
    } else if (ck == 'a' && P->score < e.score + 20) {
      const LatinCutPath* p = InkPath(x, L(x, k));
      if (Bit1(P) && p != nullptr && p->lowerRow <= e.lastInkRow - 2 && e.distances[0] < 100) Reject(P);
      else Reject(&e);
    }
  }
  // The reverse contest, with a wider margin for 'i' than for 't': against P at 60, an 'i' wins up
  // to 109 but a 't' just up to 79. The first one that wins ends the search.
  for (int k = 0; k < x->count; ++k) {
    const LatinCell& e = K(x, k);
    if ((First(&e) == 't' && e.score < P->score + 20) || (First(&e) == 'i' && e.score < P->score + 50)) {
      Reject(P);
      break;
    }
  }
  return 0;
}

// Applies when P's left cut is clean. A 'v' cut off through ink is then taken for the diagonal and
// right stem of the 'N', provided P is less than 20 points worse.
int Latin_RuleCapN(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'N' || P->score >= 100 || Ink(x, x->a)) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if (ShapeOf(run, &e) == 'v' && Ink(x, L(x, k)) && P->score < e.score + 20) Yield(&e, P);
  }
  return 0;
}

// Unlike the 'N' rule this compares no scores: below 100 and with a clean left cut, the 'D' claims
// a ')' or '>' that was cut off its bowl through ink.
int Latin_RuleCapD(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'D' || P->score >= 100 || Ink(x, x->a)) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if ((First(&e) == ')' || First(&e) == '>') && Ink(x, L(x, k))) Yield(&e, P);
  }
  return 0;
}

int Latin_RuleCapT(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'T') return 0;
  const bool inkA = Ink(x, x->a);
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const uint16_t ck = First(&e);
    // With a clean left cut, a 'T' under 50 needs no contest against the 'r' or 'f' that its stem
    // and right arm make.
    if (P->score < 50 && !inkA && (ck == 'r' || ck == 'f')) Reject(&e);
    // When the left cut runs through ink the two readings are too close to settle, so the worse
    // one is recorded as the alternative. With P at 30, an 'r' at 45 is recorded itself, while an
    // 'r' at 15 makes P the alternative. An alternative already present is left alone.
    if (P->score < 50 && inkA && *x->alternativeBoundary == kNoAlternative && ck == 'r') {
      if (e.score > P->score && e.score < P->score + 20)
        SetAlternative(run, x, &e, L(x, k));
      else if (e.score <= P->score && e.score > P->score - 20)
        SetAlternative(run, x, P, x->a);
    }
    if (P->score < 100 && !inkA && ck == '-' && Ink(x, L(x, k))) Reject(&e);
  }
  const LatinCutPath* pa = InkPath(x, x->a);
  // A neighbour touching a 'T' should meet its bar, so a left cut starting below the top third
  // speaks against the letter. With ink rows 10 to 40 the limit is row 20. This holds at any score
  // of P.
  if (pa != nullptr && pa->upperRow > P->firstInkRow + (P->lastInkRow - P->firstInkRow) / 3) Reject(P);
  return 0;
}

int Latin_RuleG(LatinRunContext&, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if (First(P) != 'g' || P->score < 21 || P->score > 79) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const LatinBox* piece = Piece(x, L(x, k));
    // The 'J' is rejected when its middle column lies left of the right edge of the piece before
    // it. The two then overlap in columns, as parts of one 'g' do.
    if (First(&e) == 'J' && !PieceEmpty(piece) && MiddleColumn(&e) < piece->right) Reject(&e);
  }
  return 0;
}

int Latin_RuleCapG(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if (First(P) != 'G' || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if (e.firstInkRow <= P->firstInkRow + (P->firstInkRow + P->lastInkRow) / 3) continue;
    // The column test further on is reached just when the cut is not through ink, so it takes its
    // path from PathAt. A candidate then goes if the left part reaches past its middle column.
    const LatinCutPath* p = PathAt(x, L(x, k));
    if (Ink(x, L(x, k)) || (p != nullptr && MiddleColumn(&e) < p->maxLeftEnd)) Reject(&e);
  }
  return 0;
}

int Latin_RuleI(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'i' || P->score >= 100) return 0;
  const LatinCutPath* pa = InkPath(x, x->a);
  // The row where the left cut starts picks one of three treatments. Within the top two rows, on
  // an 'i' without marks, P survives only if a clean cut lies inside it.
  if (P->hasMarks == 0 && pa != nullptr && pa->upperRow < P->firstInkRow + 2) {
    if (!CleanInside(x, x->a, x->b)) Reject(P);
    return 0;
  }
  if (pa != nullptr && pa->upperRow < MiddleRow(P) + 2) {
    for (int k = 0; k < x->count; ++k) {
      LatinCell& e = K(x, k);
      if (First(&e) != 'i') continue;
      // The narrower 'i' takes over P's score if that is better, and this happens before P is
      // rejected. With P at 30 and the narrower one at 55, the narrower one goes on with 30.
      e.score = std::min(e.score, P->score);
      Reject(P);
      break;
    }
    return 0;
  }
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    // Here the left cut is clean or starts low. Without the attribute bit P gives way to a
    // narrower 'i' less than 20 points worse; with it P removes such an 'i', and also a cleanly
    // separated dot that starts on P's own top row.
    if (!Bit1(P)) {
      if (First(&e) == 'i' && e.score < P->score + 20) {
        Reject(P);
        return 0;
      }
    } else {
      if (First(&e) == 'i' && Bit1(&e) && e.score < P->score + 20) Reject(&e);
      else if (ShapeOf(run, &e) == '.' && !Ink(x, L(x, k)) && e.firstInkRow == P->firstInkRow)
        Reject(&e);
    }
  }
  return 0;
}

int Latin_RuleDotClass(LatinRunContext& run, LatinSplitContext* x) {
  if (ShapeOf(run, x->P) != '.' || x->P->score >= 50) return 0;
  // Two readings of the dot class with ink between them are one mark cut in two, so the wider
  // reading stays.
  for (int k = 0; k < x->count; ++k)
    if (ShapeOf(run, &K(x, k)) == '.' && Ink(x, L(x, k))) Reject(&K(x, k));
  return 0;
}

int Latin_RuleB3(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  const uint16_t c = First(P);
  if ((c != 'B' && c != '6' && c != 0xDF) || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    // The '3' is the right side of the wider letter when its cut starts in P's upper half. For ink
    // rows 10 to 30 that means above row 20.
    const LatinCutPath* p = InkPath(x, L(x, k));
    if (First(&K(x, k)) == '3' && p != nullptr && p->upperRow < MiddleRow(P)) Reject(&K(x, k));
  }
  return 0;
}

int Latin_RuleO(LatinRunContext& run, LatinSplitContext* x) {
  if (ShapeOf(run, x->P) != 'o' || x->P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k)
    if (First(&K(x, k)) == ')' && Ink(x, L(x, k))) Reject(&K(x, k));
  return 0;
}

int Latin_RuleP(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'p' || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    // A ')' cut off through ink is the bowl's right side. A round letter behind a clean cut means
    // the opposite: stem and bowl are separate characters, and P goes.
    if (First(&e) == ')' && Ink(x, L(x, k))) Reject(&e);
    else if (ShapeOf(run, &e) == 'o' && !Ink(x, L(x, k)))
      Reject(P);
  }
  return 0;
}

int Latin_RuleH(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'h' || P->score >= 100) return 0;
  const int H = InkHeight(P), boxHeight = P->box.bottom - P->box.top + 1;
  // The loop ends as soon as P is rejected, so the order of the candidates can decide which of
  // them are still changed.
  for (int k = 0; k < x->count && !Rejected(P); ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e);
    const LatinCutPath* p = InkPath(x, Lk);
    if (ck == 'n') {
      // Inside an 'h' the arch must leave the stem well above the bottom. A clean cut has no ink
      // path and fails this test too, so it also rejects P.
      if (!StartsQuarterAbove(run, x, Lk)) Reject(P);
    } else if ((ck == 'i' || ck == 'j') && e.distances[0] != 200 &&
               (!Ink(x, Lk) || StartsInBottomQuarter(run, x, Lk))) {
      // The winning narrow letter is rewritten as 'i', so a 'j' reading does not survive this
      // branch.
      e.codes[0] = 'i';
      Reject(P);
    } else if (ck == 'a' && !Ink(x, Lk)) {
      Reject(P);
    } else if (ShapeOf(run, &e) == 'l' && p != nullptr && 8 * std::abs(p->upperRow - e.firstInkRow) <= boxHeight) {
      // An 'l' whose cut starts close to its own top is a stroke torn off the 'h'. With a box 40
      // rows high, up to 5 rows of difference count as close.
      Reject(&e);
    } else if (ShapeOf(run, &e) == 'z' && Bit1(P)) {
      Reject(&e);
    }
  }
  if (Rejected(P)) return 0;
  auto tallIn = [&](int from, int to, int limit) {
    for (int i = from; i <= to; ++i) {
      const LatinBox* box = Piece(x, i);
      if (!PieceEmpty(box) && box->bottom - box->top + 1 > limit) return true;
    }
    return false;
  };
  // Looks for a join in P's bottom quarter with tall pieces on both sides, which points to two
  // letters touching at the foot. For H = 30 a piece on the left must exceed 15 rows and one on
  // the right 10.
  for (int j = x->a + 1; j < x->b; ++j)
    if (StartsInBottomQuarter(run, x, j) && tallIn(x->a + 1, j, H / 2) && tallIn(j + 1, x->b, H / 3)) {
      Reject(P);
      break;
    }
  return 0;
}

int Latin_RuleCapH(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  // Scores of 30 or better are left unchallenged, and those of 100 or worse are not handled here.
  if (First(P) != 'H' || P->score < 31 || P->score > 99) return 0;
  for (int k = 0; k < x->count && !Rejected(P); ++k) {
    const LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
    const bool within = e.score < P->score + 20;
    // A right stroke with a near score must join at least a quarter above the bottom, as a
    // crossbar does. A clean cut fails this as well and rejects the 'H'.
    if ((sk == 'l' || sk == '/') && within && !StartsQuarterAbove(run, x, Lk))
      Reject(P);
    else if (ck == 'i' && (!Ink(x, Lk) || StartsInBottomQuarter(run, x, Lk)))
      Reject(P);
    else if (ck == 'f' && (!Ink(x, Lk) || within)) Reject(P);
  }
  return 0;
}

int Latin_RuleTail(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if ((First(P) != 'r' && First(P) != 'f') || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    // A dot cut off in the top quarter is the tip of the 'r' or 'f'. For ink height 20 from row
    // 10, that means cuts starting above row 15.
    const LatinCutPath* p = InkPath(x, L(x, k));
    if (ShapeOf(run, &K(x, k)) == '.' && p != nullptr && 4 * (p->upperRow - P->firstInkRow) < InkHeight(P))
      Reject(&K(x, k));
  }
  return 0;
}

int Latin_RuleY(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'y' || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
    if (sk == '.') {
      // Where the dot starts decides: near P's top it is the end of an arm and goes, while below
      // the top third it is a mark of its own and P goes.
      if (e.firstInkRow < P->firstInkRow + 2) {
        Reject(&e);
      } else if (e.firstInkRow > P->firstInkRow + (P->lastInkRow - P->firstInkRow) / 3) {
        Reject(P);
      } else if (!Ink(x, Lk) && e.lastInkRow > MiddleRow(P) && MiddleColumn(&e) > MiddleColumn(P)) {
        // A doubtful dot does not reject P but weakens it by half of what its distance exceeds 50:
        // distance 90 adds 20 points, and 50 or less adds nothing.
        P->score = static_cast<int16_t>(P->score + std::max(0, (P->distances[0] - 50) / 2));
      }
    } else if (sk == 'J' && Bit1(P)) {
      Reject(&e);
    } else if (ck == 't' && Bit1(&e)) {
      Reject(&e);
    } else if (ck == 'r') {
      const LatinCutPath* p = InkPath(x, Lk);
      if (p != nullptr && p->upperRow > (e.lastInkRow - e.firstInkRow) / 2) Reject(&e);
    }
  }
  return 0;
}

int Latin_RuleV(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'v') return 0;
  const int H = InkHeight(P);
  const bool cleanA = !Ink(x, x->a), cleanB = !Ink(x, x->b);
  // This block needs P under 50, but the comparison with '/' and 'l' after it runs at any score.
  if (P->score < 50) {
    for (int k = 0; k < x->count; ++k) {
      LatinCell& e = K(x, k);
      const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
      if (ck == 'r' && (InkHeight(&e) <= H - 2 || cleanA)) Reject(&e);
      else if (sk == '.' && e.firstInkRow < P->firstInkRow + 2) Reject(&e);
      else if (sk == 'v' && e.score < 50 && !Ink(x, L(x, k)) && e.firstInkRow > P->firstInkRow + H / 4) {
        Reject(P);
        break;
      }
    }
  }
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if ((First(&e) != '/' && First(&e) != 'l') || !Bit1(&e)) continue;
    // A cleanly separated stroke that ends level with P is its own character. It is tested before
    // the case below, where an ink cut inside an otherwise isolated 'v' makes the stroke one of
    // its arms.
    if (std::abs(e.lastInkRow - P->lastInkRow) <= 1 && !Ink(x, L(x, k))) {
      Reject(P);
      break;
    }
    if (Ink(x, L(x, k)) && cleanA && cleanB) Reject(&e);
  }
  return 0;
}

int Latin_RuleCode20(LatinRunContext&, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 20 || P->score >= 50) return 0;
  for (int k = 0; k < x->count; ++k)
    if (First(&K(x, k)) == 'r' && K(x, k).score < 50) Reject(P);
  return 0;
}

int Latin_RuleT(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 't') return 0;
  const bool inkA = Ink(x, x->a);
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e);
    // Two good 't' readings with ink at both cuts favour the narrower one, even if it is up to 29
    // points worse. The return leaves the remaining candidates unchanged.
    if (ck == 't' && e.score < P->score + 30 && Ink(x, Lk) && inkA) {
      Reject(P);
      return 0;
    }
    if (ck == ':' && Ink(x, Lk)) {
      Reject(&e);
    } else if (ck == '.' && P->score < 50) {
      // The left part is just cut, not read, because its last ink row is all that is needed. The
      // '.' goes when neither it nor its cut reaches below that row.
      CellPtr piece = CutPiece(run, x, x->a, Lk);
      const LatinCutPath* p = PathAt(x, Lk);
      if (piece != nullptr && p != nullptr && e.lastInkRow <= piece->lastInkRow && p->lowerRow <= piece->lastInkRow)
        Reject(&e);
    } else if (ck == ',' && Ink(x, Lk) && MiddleColumn(&e) < P->box.right && P->score < 50) {
      Reject(&e);
    }
  }
  return 0;
}

int Latin_RuleX(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'x' || P->score >= 50 || Bit1(P)) return 0;
  for (int k = 0; k < x->count; ++k) {
    const LatinCell& e = K(x, k);
    // The 'r' wins when it is at most two rows shorter than P, since it is then a full letter and
    // not one arm of the 'x'.
    if (First(&e) == 'r' && e.score < 50 && InkHeight(&e) >= InkHeight(P) - 2) Reject(P);
  }
  return 0;
}

int Latin_RuleA(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'a' || P->score >= 100) return 0;
  const int H = InkHeight(P);
  for (int k = 0; k < x->count && !Rejected(P); ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const LatinCutPath* p = InkPath(x, Lk);
    if (First(&e) == 'r' && e.score < 100) {
      // Against an 'r', the 'a' needs an ink join that starts in its upper half. Even then, a left
      // part that reads well by itself (under 40) rejects P unless P has the attribute bit.
      if (p == nullptr || 2 * (P->lastInkRow - p->upperRow) < H) {
        Reject(P);
      } else if (!Bit1(P)) {
        CellPtr piece = ReadPiece(run, x, x->a, Lk);
        if (piece != nullptr && piece->score < 40) Reject(P);
      }
    } else if (Bit1(P) && First(&e) == 'l' && p != nullptr && p->upperRow < P->firstInkRow + 3) {
      Reject(&e);
    }
  }
  // This loop and the next run even when P has just been rejected, so they can remove candidates
  // beside it.
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const LatinCutPath* p = InkPath(x, L(x, k));
    if (First(&e) == 'z' && e.distances[0] > 80 && p != nullptr && std::abs(p->upperRow - P->firstInkRow) <= 2) {
      Reject(&e);
      break;
    }
  }
  for (int k = 0; k < x->count; ++k) {
    // The 'L' falls to the usual margin of 20 points. The 'd' falls by position alone, when its
    // middle column lies left of P's right column.
    LatinCell& e = K(x, k);
    if ((First(&e) == 'L' && P->score < e.score + 20) || (First(&e) == 'd' && MiddleColumn(&e) < P->box.right))
      Reject(&e);
  }
  return 0;
}

int Latin_RuleCapJ(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'J' || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    const LatinCell& e = K(x, k);
    if (ShapeOf(run, &e) == 'l' && !Bit1(&e) && e.score < P->score + 20) Reject(P);
  }
  return 0;
}

int Latin_RuleCapM(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if (First(P) != 'M' || P->score >= 100 || Ink(x, x->a) || Ink(x, x->b)) return 0;
  const int H = InkHeight(P);
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const LatinCutPath* p = InkPath(x, L(x, k));
    const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
    const bool stroke = (sk == 'l' && e.hasMarks == 0) || ck == '[' || ck == '\\';
    if (stroke && p != nullptr && p->upperRow <= MiddleRow(P)) {
      // A stroke stays in the contest if 'I' is among its readings, 'l' and '1' are not, and its
      // cut ends near P's top row. For H = 30, near means within 5 rows.
      const bool capitalI = Reads(&e, 'I') && !Reads(&e, 'l') && !Reads(&e, '1') &&
                            6 * std::abs(p->lowerRow - P->firstInkRow) <= H;
      if (!capitalI) Reject(&e);
    } else if ((sk == 'A' || sk == '4') && p != nullptr && P->score < e.score + 40) {
      Reject(&e);
    }
  }
  return 0;
}

int Latin_RuleCapF(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if (First(P) != 'F' || P->score >= 100 || Ink(x, x->a) || Ink(x, x->b)) return 0;
  for (int k = 0; k < x->count; ++k) {
    const LatinCutPath* p = InkPath(x, L(x, k));
    // The arms of an 'F' cut from its stem look like '=' or ':'. The cut must start in the upper
    // half for them to be taken as such.
    if ((First(&K(x, k)) == '=' || First(&K(x, k)) == ':') && p != nullptr && p->upperRow < MiddleRow(P))
      Reject(&K(x, k));
  }
  return 0;
}

int Latin_RuleB(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'b' && First(P) != 'k') return 0;
  // Also serves 'k' and the other readings of the 'b' class; the rest of the rule is for 'b'
  // itself. It needs at least two pieces, as otherwise there is no boundary inside P.
  if (P->score < 50 && x->b - x->a > 1 && Ink(x, x->b) && CleanInside(x, x->a, x->b)) Reject(P);
  if (First(P) != 'b' || P->score >= 100) return 0;
  const int H = InkHeight(P);
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if (First(&e) == 'i' && e.score < P->score + 40) {
      Reject(P);
      return 0;
    }
    if (ShapeOf(run, &e) != 'o' && First(&e) != 'a') continue;
    const LatinCutPath* p = InkPath(x, L(x, k));
    // To spare the 'b', the cut before the bowl must at least be an ink cut starting a third of
    // the height above the bottom. With H = 30 and last ink row 40 it has to start at row 30 or
    // higher.
    const bool passes = (e.score >= P->score + 20 || P->distances[0] >= 80) && p != nullptr &&
                        3 * (P->lastInkRow - p->upperRow) >= H;
    if (passes) continue;
    Reject(P);
    // Halving strengthens the narrower bowl reading that has just beaten P.
    e.score = static_cast<int16_t>(e.score / 2);
    return 0;
  }
  return 0;
}

int Latin_Rule7(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != '7' || x->b - x->a <= 1 || (!Ink(x, x->a) && !Ink(x, x->b))) return 0;
  // A '7' joined to a neighbour and with a clean cut inside has been put together from separate
  // characters.
  if (CleanInside(x, x->a, x->b)) Reject(P);
  return 0;
}

int Latin_RuleL(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'l') return 0;
  const LatinCutPath* p = InkPath(x, x->b);
  const int H = InkHeight(P);
  if (p == nullptr) return 0;
  // This rule looks at P's right cut instead of the narrower candidates. Ink leaving an 'l'
  // between a tenth and half of its height down belongs to a wider letter; for H = 20 that is 2 to
  // 9 rows below the top.
  const int below = p->upperRow - P->firstInkRow;
  if (10 * below >= H && 2 * below < H) Reject(P);
  return 0;
}

int Latin_RuleUmlaut(LatinRunContext& run, LatinSplitContext* x) {
  const LatinCell* P = x->P;
  if (latinLangLoaded[kGerman] == 0 || ShapeOf(run, P) != 0xFC || P->score >= 100) return 0;
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    if (First(&e) != 'i') continue;
    // The 'i' is weighted and not rejected: a score of 30 becomes 60 behind an ink cut and 15
    // behind a clean one. The cap at 10000 keeps the doubled value within 16 bits.
    e.score = static_cast<int16_t>(Ink(x, L(x, k)) ? std::min(2 * e.score, 10000) : e.score / 2);
  }
  return 0;
}

int Latin_RuleCapU(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'U' || *x->alternativeBoundary != kNoAlternative) return 0;
  for (int k = 0; k < x->count; ++k)
    if (First(&K(x, k)) == 'l' && K(x, k).score < 60) {
      // P is stored as the alternative before it is rejected, so the 'U' stays available at
      // boundary a if the 'l' reading does not work out.
      SetAlternative(run, x, P, x->a);
      Reject(P);
      break;
    }
  return 0;
}
