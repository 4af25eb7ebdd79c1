// The larger competition rules, for letters whose parts read as other
// letters ('m', 'u', 'w', 'd', 'L'), the completion test and the test of an
// 'm' that is 'r' followed by 'n'.
#include <algorithm>
#include <vector>

#include "BlockRecognition.h"
#include "PassState.h"
#include "split/RuleTerms.h"

using namespace splitrule;

namespace {

// Decides whether wide letters such as 'm', 'w' or 'd' stand against the narrower letters their
// parts resemble. The rules walk the candidates that share P's right boundary and, where those
// leave doubt, cut and read the part to their left, trying loose marks on it when the reading is
// thin or poor. Verdicts are left in the candidates and in the recorded alternative; the 'm' and
// 'u' rules also return 3 for a rejected P. The closing functions work without that contest: one
// judges whether a letter may stand alone, and the last compares the white gaps of an 'm' to find
// a joined pair.
bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }
bool Punct(uint16_t c) { return Latin_ClassOf(Latin_Punctuation, c) != 0; }

bool AnyTallPiece(const LatinSplitContext* x, int from, int to, int limit) {
  for (int i = from; i <= to; ++i) {
    // Heights are compared as bottom minus top, one less than the number of rows. With limit 27, a
    // piece must cover at least 29 rows to count as tall.
    const LatinBox* box = Piece(x, i);
    if (!PieceEmpty(box) && box->bottom - box->top > limit) return true;
  }
  return false;
}

// Marks attached to a piece (free set-aside components only), the better of
// the marked and the bare reading kept.
void AttachMarks(LatinRunContext& run, LatinSplitContext* x, LatinCell* piece, int left, int right, bool keepBetter) {
  // The bare result is saved first because the second reading replaces it in the piece. When no
  // component is collected, the piece keeps its first reading.
  LatinCell bare;
  LatinCell_Init(&bare);
  LatinCell_CopyResult(run, piece, &bare);
  if (LatinCell_CollectComponents(run, piece, 1) > 0) {
    piece->hasMarks = 1;
    Latin_SplitterRules().recognise(run, piece, 1, 1);
    LatinCell_SetCutFlags(left, x->W, right, piece);
    // Without keepBetter the marked reading stands even if it is worse than the bare one.
    if (keepBetter) Latin_KeepBetterResult(piece, &bare);
  }
}

// The piece from a to Lk read, marks attached to a thin or doubtful reading.
CellPtr ReadWithMarks(LatinRunContext& run, LatinSplitContext* x, int left, int right) {
  CellPtr piece = ReadPiece(run, x, left, right);
  if (piece == nullptr) return piece;
  const uint16_t c = First(piece.get());
  if (In(Shape(run, c), "l!Jz][.") || c == 'i' || c == 'j' || piece->score > 50)
    AttachMarks(run, x, piece.get(), left, right, true);
  return piece;
}

}  // namespace

int Latin_RuleM(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'm' || P->score >= 100) return 0;
  const int a = x->a, E = x->b, H = InkHeight(P), third = P->firstInkRow + H / 3;
  if (P->score < 200 && !Bit1(P)) {
    // A join below the top third with nearly full-height pieces on both sides means two tall
    // letters and not the arches of an 'm'. For H = 30, the pieces must be at least 29 rows high.
    for (int j = a + 1; j < E; ++j) {
      const LatinCutPath* p = InkPath(x, j);
      if (p != nullptr && p->upperRow > third && AnyTallPiece(x, a + 1, j, H - 3) && AnyTallPiece(x, j + 1, E, H - 3)) {
        Reject(P);
        break;
      }
    }
  }
  // These hold how many rows of P lie above the start and below the end of the left cut. They stay
  // at -2 when that cut is clean, which fails the range test further down.
  int g1 = -2, g2 = -2;
  if (const LatinCutPath* pa = InkPath(x, a)) {
    g1 = pa->upperRow - P->firstInkRow + 1;
    g2 = P->lastInkRow - pa->lowerRow + 1;
  }
  const bool inkA = Ink(x, a);
  for (int k = 0; k < x->count; ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
    const LatinCutPath* pk = InkPath(x, Lk);
    if (ck == 'n' && e.score < 100) {
      if (pk != nullptr && !Bit1(P) && pk->upperRow > third) {
        Reject(P);
        break;
      }
      const LatinBox* left = Piece(x, Lk);
      const LatinBox* right = Piece(x, Lk + 1);
      // A clean gap of more than two columns between the parts splits the 'm', for example a left
      // piece ending at column 20 and a right one starting at 24. P is saved as the alternative
      // before it is rejected.
      if (!Ink(x, Lk) && Lk >= 0 && !PieceEmpty(left) && !PieceEmpty(right) && right->left - left->right - 1 > 2) {
        SetAlternative(run, x, P, a);
        Reject(P);
        break;
      }
      if (AllInkInside(x, Lk, E) && !Ink(x, Lk) && inkA) {
        Reject(P);
        break;
      }
      CellPtr piece;
      // With a clean left side, marks are tried on a thin or doubtful reading and the better
      // result is kept. With ink on the left they are tried on any reading, and the marked result
      // stands.
      if (!inkA) {
        piece = ReadWithMarks(run, x, a, Lk);
      } else if ((piece = ReadPiece(run, x, a, Lk)) != nullptr) {
        AttachMarks(run, x, piece.get(), a, Lk, false);
      }
      // A good 'i' to the left of the 'n' makes the span 'in'.
      if (piece != nullptr && First(piece.get()) == 'i' && piece->score < 50) {
        Reject(P);
        break;
      }
      if (!inkA && P->score < e.score + 20) Reject(&e);
    }
    if (ck == 'n') {
      // A worse 'n' still becomes the alternative before it is rejected, replacing whatever was
      // recorded. In the next branch, where the 'n' is as good or better but P is under 40, it
      // replaces nothing but another 'n'.
      if (P->score < e.score) {
        SetAlternative(run, x, &e, Lk);
        Reject(&e);
      } else if (P->score < 40) {
        if (*x->alternativeBoundary == kNoAlternative || First(x->alternative) == 'n') SetAlternative(run, x, &e, Lk);
        Reject(&e);
        // The neighbour must join P well inside its height: for H = 32, both row counts have to
        // lie between 4 and 24.
        const int lo = std::max(1, H / 8), hi = 3 * H / 4;
        if (g1 >= lo && g1 <= hi && g2 >= lo && g2 <= hi) {
          // The piece just before P has to be less than half as wide as P and more than one and a
          // half times as tall, over 48 rows for H = 32. P itself is flagged here, not rejected.
          CellPtr before = CutPiece(run, x, a - 1, a);
          if (before != nullptr && 2 * Width(before.get()) < Width(P) && 2 * InkHeight(before.get()) > 3 * H)
            P->attributes[0] |= 0x300;
        }
      }
    }
    if (sk == 't' && e.score < P->score + 20) {
      if (!Ink(x, Lk)) {
        Reject(P);
      } else {
        // Behind an ink cut the 't' wins only if some piece to its left starts more than two rows
        // below its top, so that the 't' rises above what precedes it.
        for (int i = a + 1; i <= Lk; ++i) {
          const LatinBox* box = Piece(x, i);
          if (!PieceEmpty(box) && box->top > e.firstInkRow + 2) {
            Reject(P);
            break;
          }
        }
      }
    }
    if (sk == 'o' && e.distances[0] < P->distances[0]) {
      Reject(P);
      break;
    }
    if (ck == 'a') {
      // An 'a' may be up to 19 points worse than P and still win, or up to 39 with the attribute
      // bit.
      if (e.score < P->score + 20 || (Bit1(&e) && e.score < P->score + 40)) Reject(P);
      if (Rejected(P)) break;
    }
    if (sk == 'u' && e.score < 50) {
      if (AllInkInside(x, Lk, E)) Reject(P);
      // The break applies whether P fell or not, so candidates after a good 'u' are not examined.
      break;
    }
    if (ck == 'i') {
      if (e.hasMarks != 0 && (e.score < 50 || !Ink(x, Lk))) {
        Reject(P);
        break;
      }
      if (e.distances[0] < 200) {
        CellPtr piece = ReadPiece(run, x, a, Lk);
        // A left part that reads well as anything but 'n' rejects the 'm'. An 'n' is let through,
        // because an 'n' followed by a stroke is how an 'm' itself comes apart.
        if (piece != nullptr && piece->score < 50 && First(piece.get()) != 'n') Reject(P);
      }
    }
    if (sk == 'l' && e.score < P->score && ((pk != nullptr && pk->upperRow > third) || P->hasMarks != 0)) {
      Reject(P);
      break;
    }
    if (ck == 'm' && e.score < P->score && pk != nullptr && pk->upperRow < third && inkA) {
      Reject(P);
      break;
    }
  }
  // An alternative with score 200 is dropped by resetting its boundary. This runs after the loop,
  // since candidates may replace the alternative until then.
  if (x->alternative->score == 200) *x->alternativeBoundary = kNoAlternative;
  return Rejected(P) ? 3 : 0;
}

int Latin_RuleU(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  const int a = x->a, H = InkHeight(P);
  // This block is for the reading 'u' alone; the comparisons after it serve the whole shape class.
  if (First(P) == 'u') {
    const LatinCutPath* pa = InkPath(x, a);
    if (!Bit1(P)) {
      // A left neighbour joined in the bottom quarter suggests that P has cut through another
      // letter. Scores up to 50 are trusted in spite of it.
      if (a >= 0 && P->score > 50 && pa != nullptr && 4 * (P->lastInkRow - pa->upperRow) < H) Reject(P);
    } else if (P->score < 100) {
      for (int k = 0; k < x->count; ++k)
        if (ShapeOf(run, &K(x, k)) == '.' && Ink(x, L(x, k))) Reject(&K(x, k));
    }
  }
  if (ShapeOf(run, P) != 'u') return 0;
  if (P->score < 100) {
    for (int k = 0; k < x->count && !Rejected(P); ++k) {
      const LatinCell& e = K(x, k);
      const int Lk = L(x, k);
      const uint16_t ck = First(&e);
      const LatinCutPath* pk = InkPath(x, Lk);
      if (ck == 'r') {
        // Both 'r' tests spare a 'u' scoring 20 or better. The second one rejects at any score of
        // the 'r', when P's distance is over 90 and the join starts in its upper half.
        if (P->score > 20 && e.score < 50) Reject(P);
        if (P->score > 20 && P->distances[0] > 90 && pk != nullptr && 2 * (pk->upperRow - P->firstInkRow) < H) Reject(P);
      } else if ((ck == 'i' && e.hasMarks != 0) || (ShapeOf(run, &e) == 'x' && e.score < 50 && P->score > 20)) {
        // P survives only a poor rival, 80 or worse, that is also behind an ink cut or has P's
        // clean left side against it. A dotted 'i' at 85 behind an ink cut leaves the 'u'
        // standing; at 60 it does not.
        if (!(e.score >= 80 && (Ink(x, Lk) || !Ink(x, a)))) Reject(P);
      } else if (ck == 'j' && e.hasMarks != 0) {
        if (!(e.score >= 80 && Ink(x, Lk))) Reject(P);
      } else if (ck == 'J' && e.score < P->score) {
        // A better 'J' does not reject the 'u' here but makes it the alternative.
        SetAlternative(run, x, P, a);
      } else if (ck == 't' && e.score < P->score + 20 && pk != nullptr && pk->upperRow > P->firstInkRow + 2 &&
                 pk->upperRow < P->lastInkRow - H / 3) {
        Reject(P);
      }
    }
  }
  return Rejected(P) ? 3 : 0;
}

int Latin_RuleW(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (ShapeOf(run, P) != 'w') return 0;
  const int a = x->a, E = x->b;
  if (P->score < 100) {
    for (int k = 0; k < x->count; ++k) {
      LatinCell& e = K(x, k);
      if (ShapeOf(run, &e) != '.' || !Ink(x, L(x, k))) continue;
      CellPtr piece = CutPiece(run, x, a, L(x, k));
      if (piece == nullptr) continue;
      // The mark's position class picks the edge to compare: class 2 against the top of the part
      // before it, class 1 against the bottom. A mark of the other classes is left alone.
      const uint8_t where = Latin_ClassOf(Latin_PunctPosition, First(&e));
      if ((where == 2 && e.firstInkRow < piece->firstInkRow + 2) || (where == 1 && e.lastInkRow > piece->lastInkRow + 2))
        Reject(&e);
    }
  }
  if (Ink(x, a)) {
    for (int k = 0; k < x->count; ++k) {
      LatinCell& e = K(x, k);
      const int Lk = L(x, k);
      const uint16_t sk = ShapeOf(run, &e);
      // The first clean cut ends this loop. If a 'v' stands behind it, the span is taken as
      // separate letters and the 'w' goes.
      if (!Ink(x, Lk)) {
        if (sk == 'v') Reject(P);
        break;
      }
      const LatinCutPath* pk = InkPath(x, Lk);
      // The 'r' gives way when its cut starts above its own bottom quarter. For rows 10 to 30 that
      // means above row 25, where the middle strokes of a 'w' meet.
      if (First(&e) == 'r' && e.score < P->score + 20 && pk != nullptr &&
          4 * (e.lastInkRow - pk->upperRow) > e.lastInkRow - e.firstInkRow)
        Yield(&e, P);
      if (sk == 'y') {
        Reject(P);
        break;
      }
    }
  } else {
    // With P's left side clean, one clean cut among the candidates decides the method: positions
    // and scores if there is one, otherwise reading the left part.
    bool someClean = false;
    for (int k = 0; k < x->count; ++k) someClean = someClean || !Ink(x, L(x, k));
    for (int k = 0; k < x->count && someClean; ++k) {
      LatinCell& e = K(x, k);
      const int Lk = L(x, k);
      const uint16_t sk = ShapeOf(run, &e);
      if (sk != 'v' && sk != 'y') continue;
      if (!Ink(x, Lk) && e.score < P->score + 20) {
        // Behind a clean cut, a near score rejects P unless the rest up to P's end also has a
        // clean cut. In that case it is the narrow letter that goes, when P is less than 40 points
        // worse.
        if (!CleanInside(x, Lk, E)) Reject(P);
        else if (P->score < e.score + 40) Reject(&e);
      } else if (P->score < e.score + 10) {
        Reject(&e);
      }
    }
    if (!someClean) {
      for (int k = 0; k < x->count; ++k) {
        LatinCell& e = K(x, k);
        const uint16_t sk = ShapeOf(run, &e);
        if (sk != 'v' && !(Bit1(P) && sk == 'u')) continue;
        // All the cuts run through ink here, so a right half 'v' is no proof. It gives way to the
        // 'w' when the left part also reads as a 'v' under 80, or as 'z' or 'r' if P has the
        // attribute bit.
        CellPtr piece = ReadPiece(run, x, a, L(x, k));
        if (piece == nullptr || piece->score >= 80) continue;
        const uint16_t sp = ShapeOf(run, piece.get());
        if (sp == 'v' || (Bit1(P) && (sp == 'z' || sp == 'r'))) Yield(&e, P);
      }
    }
  }
  if (P->score < 100) {
    for (int k = 0; k < x->count; ++k) {
      LatinCell& e = K(x, k);
      const uint16_t sk = ShapeOf(run, &e);
      const bool within = e.score < P->score + 20;
      // These last tests can still reject a 'w' that won above. Against a 'y' it survives only if
      // the 'y' is at least 20 points worse and behind an ink cut.
      if (sk == 'l' && First(&e) != '/' && !Bit1(&e) && e.score < 50 && within) Reject(P);
      else if (sk == 'N' && Bit1(&e) && Ink(x, L(x, k)) && within) Yield(&e, P);
      else if (sk == 'y' && !(e.score >= P->score + 20 && Ink(x, L(x, k)))) Reject(P);
    }
  }
  return 0;
}

int Latin_RuleD(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  const int a = x->a, E = x->b, H = InkHeight(P);
  // A 'd' of a single piece has no inner boundary to dispute and is left as it is.
  if (First(P) != 'd' || P->score >= 100 || E - a < 2) return 0;
  const bool inkA = Ink(x, a), inkE = Ink(x, E);
  if ((inkA || inkE) && CleanInside(x, a, E)) Reject(P);
  const LatinZoneGuess& g = run.lineMetrics;
  for (int k = 0; k < x->count && !Rejected(P); ++k) {
    LatinCell& e = K(x, k);
    const int Lk = L(x, k);
    const uint16_t ck = First(&e), sk = ShapeOf(run, &e);
    const LatinCutPath* pk = InkPath(x, Lk);
    const bool stroke = sk == 'l' || sk == 'i';
    // With ink on P's left too, a stroke joined in the bottom third is a separate letter. For H =
    // 30, the cut then starts fewer than 10 rows above the last ink row.
    if (stroke && a >= 0 && pk != nullptr && inkA && !Bit1(P) && 3 * (P->lastInkRow - pk->upperRow) < H) {
      Reject(P);
    } else if (ck == 'i' && e.hasMarks != 0) {
      Reject(P);
    } else if (ck == 'j' && e.hasMarks == 0 && pk != nullptr) {
      Reject(&e);
    } else if (P->score >= 41 || ((stroke || sk == 't') && (!Ink(x, Lk) || e.score < P->score))) {
      // The left part is read when P is weak (41 or more) or when a stroke is cleanly separate or
      // scores better, as such a stroke may be a letter of its own.
      CellPtr piece = ReadWithMarks(run, x, a, Lk);
      if (piece != nullptr) {
        const uint16_t cp = First(piece.get());
        const bool c = cp == 'c' || cp == 'C';
        // A 'c' and a stroke joined high enough are the two halves of a 'd'. For H = 36 a join at
        // least 10 rows above the bottom spares P, and from 13 rows the stroke is rejected as
        // well, unless it is a 't'. The continue skips the tests below for this candidate.
        if (c && pk != nullptr && 4 * (P->lastInkRow - pk->upperRow) > H) {
          if (3 * (P->lastInkRow - pk->upperRow) > H && ck != 't') Reject(&e);
          continue;
        }
        const int band = g.baseLine - g.meanLine + 1;
        // A 't' on the left must rise above the line band to count against P: for a band of 16
        // rows it needs at least 17. It is ignored when the base line is 0.
        const bool tallT = cp == 't' && g.baseLine != 0 && InkHeight(piece.get()) - band + 1 >= band / 8;
        const bool lowC = c && pk != nullptr && pk->inkCounters[0] < 3 && 4 * H < 5 * Width(P) &&
                          6 * (P->lastInkRow - pk->upperRow) < H;
        // P stands as long as the left part is no convincing letter. A left part behind a clean
        // cut with score 20 and distance 50 is one, and so rejects the 'd'.
        const bool stands = (pk != nullptr || piece->score > 49 || piece->distances[0] > 99) &&
                            (piece->hasMarks == 0 || piece->score > P->score + 35) && !lowC && !tallT;
        if (!stands) Reject(P);
      }
    }
    if (!Rejected(P) && !inkA && !inkE && (stroke || sk == 't') && pk != nullptr && e.score >= P->score) Reject(&e);
  }
  return P->score == 1 ? 2 : 0;
}

int Latin_RuleCapL(LatinRunContext& run, LatinSplitContext* x) {
  LatinCell* P = x->P;
  if (First(P) != 'L' || P->score >= 100) return 0;
  const int a = x->a, E = x->b, H = InkHeight(P);
  const bool cleanA = !Ink(x, a), cleanE = !Ink(x, E);
  // The non-empty pieces of P, left to right.
  std::vector<const LatinBox*> pieces;
  for (int i = a + 1; i <= E; ++i)
    if (const LatinBox* b = Piece(x, i); !PieceEmpty(b)) pieces.push_back(b);
  // An 'L' is not likely to be over twice as tall as wide, so one that also has ink at its right
  // cut is probably a stroke taken from something wider.
  if (!cleanE && H > 2 * Width(P)) {
    Reject(P);
  } else if (pieces.size() >= 2) {
    const LatinBox& last = *pieces.back();
    const LatinBox& prev = *pieces[pieces.size() - 2];
    const int w = last.right - last.left + 1, h = last.bottom - last.top + 1;
    const int wordInk = x->W->lastInkRow - x->W->firstInkRow + 1;
    // One sign is enough for the last piece to pass as the foot: wider than tall, wider than a
    // third of the word's ink height, or close to the piece before. For width 12, a left edge 6
    // columns past the previous right edge is still close.
    const bool foot = w > h || 3 * w > wordInk || 2 * (last.left - prev.right) <= w;
    if (foot) {
      for (int k = 0; k < x->count; ++k) {
        LatinCell& e = K(x, k);
        const bool clean = !Ink(x, L(x, k));
        const uint16_t ck = First(&e);
        if (ck == '-' || ck == '_') {
          // A dash behind a clean cut is its own character and defeats the 'L'. Cut through ink,
          // with P's left side clean, it is the foot and is rejected.
          if (clean) Reject(P);
          else if (cleanA) Reject(&e);
        } else if (ck == '.' && e.score == 1 && clean) {
          Reject(P);
        } else if ((ck == '\'' || ck == ',') && e.score < P->score && clean) {
          Reject(P);
        }
      }
    } else if (x->gap != 0 || !cleanA) {
      // Without a foot the last piece is doubtful, so P needs a clean left side and a zero gap
      // value, and then still has to pass the test on the first candidate.
      Reject(P);
    } else if (x->count > 0) {
      const LatinCell& e = K(x, 0);
      if (e.score == 1 || (First(&e) == ':' && e.score < 50 && e.firstInkRow > P->firstInkRow + 2)) Reject(P);
    }
  }
  // Applies even when the piece passed as a foot by its shape. Two pieces are too far apart if the
  // empty columns exceed half the second one's width: 7 columns for width 12 reject P, 6 do not.
  if (P->score < 100 && cleanE && pieces.size() == 2) {
    const LatinBox& first = *pieces[0];
    const LatinBox& last = *pieces[1];
    if (2 * (last.left - first.right - 1) > last.right - last.left + 1) Reject(P);
  }
  if (P->score < 100 && P->distances[0] > 100 && !pieces.empty()) {
    // In a poorly matched 'L' no piece may reach more than two rows below the first, since the
    // foot ends level with the stem.
    for (size_t i = 1; i < pieces.size(); ++i)
      if (pieces[i]->bottom > pieces[0]->bottom + 2) {
        Reject(P);
        break;
      }
  }
  return 0;
}

int Latin_IsCompleteLetter(LatinRunContext& run, LatinCell* W, int a, LatinCell* P) {
  // The 'rn', 'ffi' and 'ffl' codes are parts like the 'm' whose shape
  // class they share.
  const uint16_t c = First(P), s = Shape(run, c);
  const int d = P->distances[0];
  const bool clean = LatinCell_IsInkCut(W, a) == 0;
  // A reading outside the list that follows counts as complete, unless the test on 'f' at the end
  // finds otherwise.
  int result = 1;
  if (Punct(c) || s == 'l' || s == 'm' || (s == 'e' && c != 'e') || s == 'z' || s == 'n' || s == 'v' ||
      In(c, "LJam7jtr4Tu")) {
    // The listed readings often turn out to be parts of wider letters and must earn completeness
    // through a low distance or score, mostly with a clean left cut. A 't' at distance 60 passes
    // behind a clean cut and fails behind ink. An 'm' has no clause here, so it does not pass.
    const bool complete = (s == 'l' && d < 20 && clean) || (s == 'e' && c != 'e' && d < 20) ||
                          (c == 'a' && P->score < 40 && clean) || ((c == 'L' || c == '7') && d < 40) ||
                          (c == 'J' && d < 40 && clean) || (c == 'r' && d < 40 && !Bit1(P)) ||
                          (c == 't' && (d < 40 || clean)) || ((c == '4' || c == 'T') && (d < 40 || P->score < 10)) ||
                          (c == 'j' && P->score < 40 && P->hasMarks != 0) || (c == 'u' && P->score < 40 && clean);
    result = complete ? 1 : 0;
  }
  // An 'f' joined on the left may be the end of another letter. It is incomplete if one of its
  // first ten candidates is '/' or a flagged stroke or 't' shape.
  if (c == 'f' && Bit1(P) && !clean) {
    for (int i = 0; i < P->candidateCount && i < 10; ++i) {
      const uint16_t si = Shape(run, P->codes[i]);
      if (((si == 'l' || si == 't') && (P->attributes[i] & 1) != 0) || P->codes[i] == '/') return 0;
    }
  }
  return result;
}

void Latin_TraceStroke(const LatinCell* cell, int c0, int c1, int row, int* area, LatinBox* box) {
  const int width = cell->box.right - cell->box.left + 1;
  // Columns outside the box count as free of ink, so the loops below need their own bounds. The
  // cell must have a bitmap, with rows counted from its top.
  auto ink = [&](int xx, int y) { return xx >= 0 && xx < width && cell->bitmap[y * cell->rowWidth + xx] != 0; };
  const int start = c1 - c0 + 1;
  *area = 0;
  *box = LatinBox{static_cast<int16_t>(c0), static_cast<int16_t>(row), static_cast<int16_t>(c1), static_cast<int16_t>(row)};
  // Despite the name, it is the white run between the strokes that is followed. Each direction
  // starts again from the original edges, and in each row an edge moves outward over white or
  // inward off ink.
  auto walk = [&](int from, int to, int step) {
    int l = c0, r = c1;
    for (int y = from; step > 0 ? y <= to : y >= to; y += step) {
      if (!ink(l, y)) {
        while (l > 0 && !ink(l - 1, y)) --l;
      } else {
        while (l <= r && ink(l, y)) ++l;
      }
      if (!ink(r, y)) {
        while (r + 1 < width && !ink(r + 1, y)) ++r;
      } else {
        while (r >= l && ink(r, y)) --r;
      }
      // The walk ends where the gap closes or opens to more than one and a half times its starting
      // width. From a width of 4, a row 6 wide is still counted and one of 7 stops it.
      if (l > r || 2 * (r - l + 1) > 3 * start) break;
      *area += r - l + 1;
      box->left = static_cast<int16_t>(std::min<int>(box->left, l));
      box->right = static_cast<int16_t>(std::max<int>(box->right, r));
      box->top = static_cast<int16_t>(std::min<int>(box->top, y));
      box->bottom = static_cast<int16_t>(std::max<int>(box->bottom, y));
    }
  };
  walk(row, cell->lastInkRow - 1, 1);
  // Starts one row higher so that the starting row is not counted twice in the area.
  walk(row - 1, cell->firstInkRow, -1);
}

int Latin_IsPairM(LatinRunContext& run, LatinCell* W, LatinCell* table, int* leftBounds, int s, int E,
                  uint8_t* buffer) {
  LatinCell& m = table[s];
  const int Ls = leftBounds[s];
  // A bare context for the piece readers: just the word and its pixel buffer are filled in, the
  // rest stays zero.
  LatinSplitContext x{};
  x.W = W;
  x.pixels = buffer;
  for (int k = 0; k < s; ++k) {
    const LatinCell& e = table[k];
    const int Lk = leftBounds[k];
    const LatinCutPath* p = Latin_CutAt(W, Lk);
    if (First(&e) != 'n' || e.distances[0] >= 100 || p == nullptr) continue;
    // The part right of the cut must be less than twice as wide as the part left of it. With a
    // left part of 12 columns, the right one may have at most 23.
    if (!(m.box.right - p->minRightStart + 1 < 2 * (p->maxLeftEnd - m.box.left + 1))) continue;
    // An ink join is accepted only if it is short and shows at least one notch. For an 'm' 24 rows
    // high, its end may lie at most 6 rows below its start.
    if (LatinCell_IsInkCut(W, Lk) != 0 &&
        (p->lowerRow - p->upperRow > std::max(2, InkHeight(&m) / 4) ||
         (p->flags & (kCutBothNotches | kCutUpperNotch | kCutLowerNotch)) == 0))
      continue;
    CellPtr left = ReadPiece(run, &x, Ls, Lk);
    // Any left part other than 'r' moves on to the next candidate. Once an 'r' is found and the
    // whole piece can be cut, this candidate gives the final answer.
    if (left == nullptr || First(left.get()) != 'r') continue;
    CellPtr whole = CutPiece(run, &x, Ls, E);
    if (whole == nullptr || whole->bitmap == nullptr) continue;
    const int y = (whole->firstInkRow + whole->lastInkRow) / 2;
    const int width = whole->box.right - whole->box.left + 1;
    const uint8_t* rowPixels = whole->bitmap + y * whole->rowWidth;
    int firstInk = 0, lastInk = width - 1;
    while (firstInk < width && rowPixels[firstInk] == 0) ++firstInk;
    while (lastInk >= 0 && rowPixels[lastInk] == 0) --lastInk;
    std::vector<std::pair<int, int>> gaps;
    // Collects the white runs along the middle ink row. Starting and ending on ink leaves out the
    // white margins, so each run lies between two strokes.
    for (int c = firstInk; c <= lastInk; ++c) {
      if (rowPixels[c] != 0) continue;
      const int from = c;
      while (c <= lastInk && rowPixels[c] == 0) ++c;
      gaps.emplace_back(from, c - 1);
    }
    if (gaps.size() < 2) return 0;
    auto w = [](const std::pair<int, int>& g) { return g.second - g.first + 1; };
    std::pair<int, int> g0 = gaps[0], g1 = gaps[1];
    // Drops a narrow first gap in favour of later ones while keeping left-to-right order: widths
    // 2, 6 and 7 leave 6 and 7.
    for (size_t i = 2; i < gaps.size(); ++i)
      if (w(g0) < w(g1) && w(g0) < w(gaps[i])) {
        g0 = g1;
        g1 = gaps[i];
      }
    int area0 = 0, area1 = 0;
    LatinBox b0{}, b1{};
    Latin_TraceStroke(whole.get(), g0.first, g0.second, y, &area0, &b0);
    Latin_TraceStroke(whole.get(), g1.first, g1.second, y, &area1, &b1);
    const int h0 = b0.bottom - b0.top + 1, h1 = b1.bottom - b1.top + 1;
    const int taller = std::max(h0, h1), shorter = std::min(h0, h1);
    // Gaps that differ by more than a fifth in height and also end at different rows are not
    // comparable. Heights 20 and 16 with bottoms 3 rows apart return 0.
    if (5 * taller > 6 * shorter && taller <= 5 * (std::abs(b0.bottom - b1.bottom) + 1)) return 0;
    const bool both = (p->flags & kCutBothNotches) != 0;
    // In a joined pair the second gap is the smaller one. With a notch on both sides of the join,
    // under 90 percent of the first area is enough; otherwise it takes under 80.
    return (both ? 10 * area1 < 9 * area0 : 5 * area1 < 4 * area0) ? 1 : 0;
  }
  return 0;
}
