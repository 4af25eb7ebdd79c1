/*
 * Splits a cell of touching glyphs into characters, from right to left. For a right boundary E it
 * cuts wider and wider pieces, reads them, lets the rules demote them and records the results in a
 * table. The choice puts one candidate at the front of the output, and its left boundary becomes
 * the next E, until the left edge, -1, is reached. Scores are costs: below 100 is a reading, 100 a
 * forced '~', 200 a rejection. A weak choice can be undone one step back through a kept
 * alternative. Three closing passes then work on the list, and the cut paths are freed at the end.
 */
#include "split/TouchingSplitter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CellComponents.h"
#include "CellResults.h"
#include "Components.h"
#include "CutPaths.h"
#include "Dictionaries.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "split/PieceTests.h"
#include "split/SplitterRules.h"

namespace {

// Has to differ from -1, which is a real boundary: the left edge of the cell.
constexpr int kNoBoundary = -2;
constexpr int16_t kEmptyLeft = INT16_MAX;
constexpr int kGerman = 104;

uint16_t First(const LatinCell* c) { return c->candidateCount > 0 ? c->codes[0] : 0; }
uint16_t Shape(LatinRunContext& run, uint16_t code) { return Latin_SplitShape(run, code); }
bool Punct(uint16_t code) { return Latin_ClassOf(Latin_Punctuation, code) != 0; }
int Width(const LatinCell* c) { return c->box.right - c->box.left + 1; }
int InkHeight(const LatinCell* c) { return c->lastInkRow - c->firstInkRow + 1; }
// strchr also finds the terminating zero, so code 0 must be refused first; codes from 128 up could
// change in the cast to char.
bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }

// A score of 100 is just outside the readable range: Choose hands such an entry to Forced, and
// Latin_MergeForcedRuns looks for it afterwards.
void Unreadable(LatinCell* p) {
  std::memset(p->codes, 0, sizeof p->codes);
  std::memset(p->distances, 0, sizeof p->distances);
  p->codes[0] = '~';
  p->distances[0] = 200;
  p->candidateCount = 1;
  p->score = 100;
}

// A result cell of the candidate table, as at allocation.
void ResetEntry(LatinCell* e) {
  e->membership.clear();
  LatinCell_Init(e);
  e->score = 10000;
  e->firstInkRow = e->lastInkRow = e->bodyTop = -1;
}

using CellPtr = LatinCellPtr;

// Serves one call on one cell: SetUp before Run, TakeBack after a failure. Two alternatives are
// kept apart: altResult_ and Anew_ gather what the rules propose while the current boundary is
// examined, T_ and A_ hold what was proposed for the character already emitted.
class Splitter {
 public:
  Splitter(LatinRunContext& run, LatinCell* W, LatinCellList* out)
      : run_(run), W_(W), out_(out), n_(Latin_CutCount(W)), base_(Latin_Size(*out)) {}
  ~Splitter() {
    for (LatinCell* c : {&T_, &altResult_, &saved_[0], &saved_[1]}) {
      c->bitmap = nullptr;  // result cells never own pixels
      LatinCell_Release(c);
    }
  }
  Splitter(const Splitter&) = delete;
  Splitter& operator=(const Splitter&) = delete;

  bool SetUp() {
    for (LatinCell* c : {&T_, &altResult_, &saved_[0], &saved_[1]}) LatinCell_Init(c);
    boxes_.resize(static_cast<size_t>(n_) + 1);
    Latin_PieceInkBoxes(W_, boxes_.data());
    LatinBox all = W_->box;
    const LatinComponentList* asides = run_.pass.asides;
    const int asideCount = asides != nullptr ? Latin_Size(*asides) : 0;
    for (int i = 0; i < asideCount; ++i)
      if (const LatinComponent* aside = (*asides)[static_cast<size_t>(i)].get(); aside != nullptr)
        Latin_BoxUnion(&all, &aside->box);
    // The buffer covers the cell and the set-aside components, because a piece may take in marks
    // outside the cell's own box. There is one spare row and column: a union of 10 by 5 pixels
    // gets 11 * 6 = 66 bytes.
    const size_t bytes = static_cast<size_t>(all.right - all.left + 2) * static_cast<size_t>(all.bottom - all.top + 2);
    pixelBuffer_.assign(bytes, 0);
    pixels_ = pixelBuffer_.data();
    // Right boundary n has the left boundaries n - 1 down to -1, so at most n + 1 candidates.
    // Record does not check the index and relies on this size and on one record per left boundary.
    table_.resize(static_cast<size_t>(n_) + 1);
    for (LatinCell& e : table_) {
      LatinCell_Init(&e);
      ResetEntry(&e);
    }
    leftB_.assign(static_cast<size_t>(n_) + 1, -1);
    rights_.assign(static_cast<size_t>(n_) + 2, 0);
    lefts_.assign(static_cast<size_t>(n_) + 2, 0);
    mark_.assign(static_cast<size_t>(asideCount) + 1, 0);
    const LatinPassState& st = run_.pass;
    LH_ = st.blockImageBox.bottom - st.blockImageBox.top + 1;
    Z_ = st.componentBox[1] - st.componentBox[0];
    WH_ = W_->lastInkRow - W_->firstInkRow + 1;
    return true;
  }

  // false when memory ran out inside the loop.
  bool Run() {
    int E = n_;
    while (E >= 0) {
      const int next = Boundary(E);
      if (next == kFailed) return false;
      if (next == kEnd) break;
      E = next;
      for (int k = 0; k < C_; ++k) {
        table_[static_cast<size_t>(k)].membership.clear();
      }
    }
    const LatinSplitterRules& rules = Latin_SplitterRules();
    // The find pass fills mark_, which the insert pass reads, so it has to come first. The merge
    // pass needs the boundaries of the emitted characters as they stand here.
    rules.findStrayMarks(run_, mark_.data(), W_, out_, rights_.data(), lefts_.data(), pixels_);
    rules.mergeForcedRuns(run_, W_, out_, rights_.data(), lefts_.data(), pixels_);
    rules.insertStrayMarks(run_, mark_.data(), out_, pixels_);
    return true;
  }

  // Takes back and frees what this call inserted; the closing passes merge
  // and add characters, so everything in front of what out held goes.
  void TakeBack() {
    while (Latin_Size(*out_) > base_) out_->erase(out_->begin());
    inserted_ = 0;
  }

 private:
  // Both values lie far below -1, so they cannot be mistaken for a boundary to go on from.
  static constexpr int kFailed = -100;
  static constexpr int kEnd = -101;

  bool Ink(int b) const { return LatinCell_IsInkCut(W_, b) != 0; }
  const LatinCutPath* Path(int b) const { return Latin_CutAt(W_, b); }
  LatinCell& Entry(int k) { return table_[static_cast<size_t>(k)]; }
  // The count is tested too, because with nothing inserted yet the front of the list would be a
  // character the caller already had, which must not be replaced.
  LatinCell* FirstOut() const {
    return inserted_ > 0 && !out_->empty() ? out_->front().get() : nullptr;
  }
  bool CleanInside(int left, int right) const {
    for (int k = left + 1; k < right; ++k)
      if (!Ink(k)) return true;
    return false;
  }

  CellPtr Cut(int left, int right) { return CellPtr(LatinCell_CutBetweenPaths(run_, W_, pixels_, left, right)); }

  // Takes ownership: only the result goes into the table, and the piece is freed on return. The
  // caller must not use P, or a context pointing to it, afterwards.
  void Record(CellPtr P, int start) {
    LatinCell& e = Entry(C_);
    leftB_[static_cast<size_t>(C_)] = start;
    ResetEntry(&e);
    LatinCell_ExportResult(P.get(), &e);
    ++C_;
  }

  // Inserts a new character at the front with its boundaries; false when
  // memory ran out (a failed insertion only frees the cell).
  bool Insert(CellPtr cell, int right, int left) {
    if (!LatinCell_OwnsBitmap(cell.get())) cell->bitmap = nullptr;  // the shared buffer stays the splitter's
    Latin_CellLineMetrics(run_, cell.get());
    out_->insert(out_->begin(), std::move(cell));
    ++inserted_;
    // The list grows at the front and these arrays at the end, so the first output character
    // belongs to index emitted_ - 1.
    rights_[static_cast<size_t>(emitted_)] = right;
    lefts_[static_cast<size_t>(emitted_)] = left;
    ++emitted_;
    if (CleanInside(left, right)) run_.pass.splitterOnce = 1;
    return true;
  }

  bool EmitEntry(int k, int E, bool markDoubt, uint16_t extraBits = 0) {
    CellPtr cell(LatinCell_New());
    // Has to precede the move below, since doubt is judged by comparing entry k with its
    // competitors while it is still in the table.
    if (markDoubt) Latin_SplitterRules().markDoubt(run_, W_, table_.data(), C_, k);
    LatinCell_MoveResult(cell.get(), &Entry(k));
    cell->attributes[0] |= extraBits;
    if (cell->hasMarks != 0) LatinCell_MarkComponentsUsed(run_, cell.get());
    return Insert(std::move(cell), E, leftB_[static_cast<size_t>(k)]);
  }

  bool EmitPiece(CellPtr piece, int E, int left) { return Insert(std::move(piece), E, left); }

  // The first output character replaced by the alternative reading T.
  void TakeAlternative(int sIndex, int E) {
    LatinCell* first = FirstOut();
    if (first == nullptr) return;
    for (LatinCell* c : {&saved_[0], &saved_[1]}) {
      c->membership.clear();
      LatinCell_Init(c);
    }
    LatinCell_CopyResult(run_, first, &saved_[0]);
    savedRight_[0] = rights_[static_cast<size_t>(emitted_) - 1];
    savedLeft_[0] = lefts_[static_cast<size_t>(emitted_) - 1];
    if (sIndex >= 0) {
      LatinCell_MoveResult(&saved_[1], &Entry(sIndex));
      savedRight_[1] = E;
      savedLeft_[1] = leftB_[static_cast<size_t>(sIndex)];
      havePair_ = true;
    }
    LatinCell_MoveResult(first, &T_);
    lefts_[static_cast<size_t>(emitted_) - 1] = A_;
  }

  // An alternative lives for one boundary only: it is replaced by the new proposal or dropped.
  // Callers that still need the old A_ must read it before this call.
  void TakeNewAlternative() {
    if (C_ > 0 && Anew_ != kNoBoundary) {
      LatinCell_MoveResult(&T_, &altResult_);
      A_ = Anew_;
    } else {
      A_ = kNoBoundary;
    }
  }

  // The apostrophe and comma rule against the recorded candidates.
  void DemoteMarks(const LatinCell* P) {
    const bool bit1 = (P->attributes[0] & 1) != 0;
    // Only a fairly good piece may push out marks: a score below 50, or below 80 when attribute
    // bit 1 is set.
    if (!(P->score < 50 || (bit1 && P->score < 80))) return;
    const uint16_t c = First(P);
    for (int k = 0; k < C_; ++k) {
      LatinCell& e = Entry(k);
      const uint16_t ck = First(&e);
      const int Lk = leftB_[static_cast<size_t>(k)];
      const bool kind = ((ck == '.' || ck == ',') && c != 'y' && c != 'Y') || (ck == 39 && !Punct(c));
      if (!kind || !(e.score == 1 || e.score > P->score || Ink(Lk))) continue;
      const LatinCutPath* p = Path(Lk);  // none at the left edge
      // A mark survives if its left cut is short against its own height and P is not over ten
      // times as tall. For a mark of 8 rows, P may have up to 80 rows and the cut may span 4.
      const bool keep = !bit1 && InkHeight(P) <= 10 * InkHeight(&e) && p != nullptr &&
                        p->lowerRow - p->upperRow + 1 <= std::max(1, InkHeight(&e) / 2);
      if (!keep) e.score = 200;
    }
  }

  // Runs the competition chain; 3 drop P, 2 record P and leave, 0 go on.
  int Chain(LatinSplitContext& ctx) {
    const LatinSplitterRules& rules = Latin_SplitterRules();
    LatinCell* P = ctx.P;
    for (int i = 0; i < kLatinSplitRuleCount; ++i) {
      // Read again before each rule, because an earlier one may have demoted P: if the 'n' rule
      // raises its score from 60 to 200, the rule asked for scores below 100 is skipped. Rules
      // without a case below are called for any reading.
      const uint16_t c = First(P), s = Shape(run_, c);
      bool call = true;
      switch (i) {
        case kRulePairCode: call = c >= 20 && c <= 25 && P->candidateCount > 0; break;
        case kRuleN: call = s == 'n' && P->score < 80; break;
        case kRuleM: call = c == 'm' && P->score < 100; break;
        case kRuleCapN: call = c == 'N' && P->score < 100; break;
        case kRuleCapD: call = c == 'D'; break;
        case kRuleCapT: call = c == 'T'; break;
        case kRuleG: call = c == 'g'; break;
        case kRuleCapG: call = c == 'G'; break;
        case kRuleI: call = c == 'i'; break;
        case kRuleDotClass: call = s == '.'; break;
        case kRuleO: call = s == 'o'; break;
        case kRuleP: call = P->score < 100; break;
        case kRuleH: call = c == 'h'; break;
        case kRuleCapH: call = c == 'H'; break;
        case kRuleY: call = s == 'y'; break;
        case kRuleV: call = s == 'v'; break;
        case kRuleX: call = s == 'x'; break;
        case kRuleCapJ: call = c == 'J'; break;
        case kRuleCapM: call = c == 'M'; break;
        case kRuleD: call = c == 'd'; break;
        case kRuleCapU: call = c == 'U'; break;
        case kRuleL: call = c == 'l'; break;
        case kRuleUmlaut: call = latinLangLoaded[kGerman] != 0 && s == 0xFC; break;
        default: break;
      }
      if (!call) continue;
      const int r = rules.chain[i](run_, &ctx);
      // Only these returns end the chain; what the other rules return is ignored, as their effect
      // is in the scores.
      if ((i == kRuleM || i == kRuleU) && r == 3) return 3;
      if (i == kRuleD && r == 2) return 2;
    }
    return 0;
  }

  // One right boundary E: the candidates, the choice and what it emits.
  // Returns the next right boundary, kEnd or kFailed.
  int Boundary(int E) {
    C_ = 0;
    int F = 0, lIndex = -1;
    bool found = false, extended = false, gap = false;
    int wideN = 0;
    Anew_ = kNoBoundary;
    ResetEntry(&altResult_);
    const LatinSplitterRules& rules = Latin_SplitterRules();
    // The left boundary moves outwards, so later table entries are wider pieces. The choice
    // depends on this order.
    for (int start = E - 1; start >= -1; --start) {
      const LatinBox& piece = boxes_[static_cast<size_t>(start) + 1];
      const int limit = std::max(2, Z_ / 4);
      // After a complete letter, at least one wider piece has been cut before this can stop the
      // walk. The strip just added must exceed the limit both ways: with Z_ = 40, an 11 by 11
      // strip stops it, while an 11 by 3 strip does not.
      if (found && extended && piece.right - piece.left + 1 > limit && piece.bottom - piece.top + 1 > limit) break;
      if (!gap && start + 1 < E && !Ink(start + 1)) gap = Latin_GapAfterPiece(start, boxes_.data(), E) != 0;
      // The flag stays set for all wider pieces of this E. A piece that spans white space may
      // stand only if both its ends are clean, and a wide gap ends the search altogether.
      if (gap) {
        if (Latin_WideGapAfterPiece(run_, boxes_.data(), start, E, W_) != 0) break;
        if (Ink(E) || Ink(start)) continue;
      }
      // A rejected cut may not end a piece, but wider pieces may still run across it.
      if (start >= 0 && (Path(start)->flags & kCutRejected) != 0) continue;
      CellPtr P = Cut(start, E);
      if (P == nullptr) continue;
      // Skips a tall shaving cut off a stroke: with WH_ = 30, a piece 17 rows high and 2 columns
      // wide qualifies, as 34 > 30.
      if (InkHeight(P.get()) >= 17 && Width(P.get()) <= 2 && 2 * InkHeight(P.get()) > WH_ && Ink(start)) continue;
      if (found) extended = true;
      LatinSplitContext ctx{W_, P.get(), start, E, table_.data(), leftB_.data(), C_, boxes_.data(), pixels_,
                            &wideN, &altResult_, &Anew_, gap ? 1 : 0};
      if (P->score == 1) {  // a flat bar
        if (wideN == 0) {
          // The newest record (slot C - 1) is the narrower candidate.
          const bool dashBefore = C_ > 0 && First(&Entry(C_ - 1)) == '-';
          // A thin bar beside a recorded '-' is passed over in favour of wider pieces if one end
          // is clean. With LH_ = 40, it may be 10 rows high and must be at least twice as wide as
          // high. Another bar ends the search unrecorded.
          if (dashBefore && InkHeight(P.get()) <= std::max(6, LH_ / 4) && Width(P.get()) >= 2 * InkHeight(P.get()) &&
              (!Ink(E) || !Ink(start)))
            continue;
          break;
        }
        // With the wide-n flag set, the bar is read like a letter and recorded as the last
        // candidate, unless the 'm' rule drops it.
        rules.recognise(run_, P.get(), 1, 1);
        LatinCell_SetCutFlags(start, W_, E, P.get());
        if (First(P.get()) == 'm' && P->score < 100 && rules.chain[kRuleM](run_, &ctx) == 3) continue;
        Record(std::move(P), start);
        break;
      }
      if (Ink(E) && Latin_IsSmallLowMark(W_, start, P.get()) != 0) {
        Record(std::move(P), start);
        break;
      }
      int r = Latin_ClassifyPiece(run_, start, E, boxes_.data(), W_, P.get());
      if (r == 1) {
        Record(std::move(P), start);
        break;
      }
      if (r == 4) {
        // At the left edge nothing wider can follow, so a '~' is recorded instead of leaving the
        // table without an entry. Its 100 loses to any candidate that reads better.
        if (start == -1) {
          Unreadable(P.get());
          Record(std::move(P), -1);
        }
        continue;
      }
      r = Latin_PunctuationContextRules(run_, W_, P.get(), start, E, boxes_.data(), table_.data(), C_, leftB_.data(),
                                        FirstOut());
      if (r == 4) continue;
      if (r == 1) {
        Record(std::move(P), start);
        break;
      }
      r = Chain(ctx);
      if (r == 3) continue;
      if (r == 2) {
        Record(std::move(P), start);
        break;
      }
      // Runs after the chain, so that P competes with its final score, and before P is recorded,
      // so that it cannot demote itself.
      DemoteMarks(P.get());
      if (P->score < 40 && rules.isCompleteLetter(run_, W_, start, P.get()) != 0) {
        Record(std::move(P), start);
        const LatinCell& newest = Entry(C_ - 1);
        // A second, wider '?' replaces the first as the start of the choice, and clearing the flag
        // lets the walk try another piece.
        if (extended && C_ >= 2 && Ink(start) && First(&newest) == '?' && First(&Entry(C_ - 2)) == '?') {
          extended = false;
          F = C_ - 1;
        } else if (!found && !(First(&newest) == 'd' && newest.score >= 20) &&
                   !(First(&newest) == 'r' && Z_ > 4 * Width(&newest))) {
          found = true;
          F = C_ - 1;
        }
        continue;
      }
      // Taken before Record, so C_ is the index this piece is about to get. Refine uses the bar to
      // split a wider 'u', 'n' or 'd'.
      if (start >= 0 && Shape(run_, First(P.get())) == 'l' && P->score < 50 && P->distances[0] < 100 && !Ink(start))
        lIndex = C_;
      Record(std::move(P), start);
    }
    return Choose(E, F, lIndex);
  }

  int Choose(int E, int F, int lIndex) {
    int best = -1, bestScore = 10000;
    // On equal scores the later, wider candidate wins: 25, 40, 25 gives index 2.
    for (int k = F; k < C_; ++k)
      if (best < 0 || Entry(k).score <= bestScore) {
        best = k;
        bestScore = Entry(k).score;
      }
    if (best < 0) bestScore = 10000;
    if (const auto trace = Latin_SplitterRules().traceChoice; trace != nullptr) trace(E, table_.data(), leftB_.data(), C_, best);
    // One-step backtracking.
    if (havePair_ && emitted_ > 0) {
      LatinCell* first = FirstOut();
      // The saved pair is weighed against the alternative plus the best candidate here, and wins a
      // tie. Saved 30 + 60 = 90 loses to 40 + 45 = 85, but is put back against 40 + 55 = 95.
      const int sum = saved_[0].score + saved_[1].score;
      int next;
      if (first != nullptr && (best < 0 || sum <= first->score + bestScore)) {
        LatinCell_MoveResult(first, &saved_[0]);
        rights_[static_cast<size_t>(emitted_) - 1] = savedRight_[0];
        lefts_[static_cast<size_t>(emitted_) - 1] = savedLeft_[0];
        CellPtr cell(LatinCell_New());
        LatinCell_MoveResult(cell.get(), &saved_[1]);
        if (!Insert(std::move(cell), savedRight_[1], savedLeft_[1])) return kFailed;
        havePair_ = false;
        TakeNewAlternative();
        return savedLeft_[1];  // the pair is spent: the walk goes on from its left
      } else if (best >= 0) {
        // The alternative path was kept, so both of its characters get the two doubt bits;
        // markDoubt would have nothing to add and is not asked.
        if (first != nullptr) first->attributes[0] |= 0x300;
        if (!EmitEntry(best, E, false, 0x300)) return kFailed;
        next = leftB_[static_cast<size_t>(best)];
      } else {
        next = E - 1;
      }
      havePair_ = false;
      TakeNewAlternative();
      // The walk must move left at each step, or Run would not end.
      return next < E ? next : E - 1;
    }
    if (best >= 0 && bestScore < 100) return Refine(E, best, lIndex);
    return Forced(E, best);
  }

  // Recognises the strip between two left boundaries (left < right).
  CellPtr ReadStrip(int left, int right) {
    CellPtr piece = Cut(left, right);
    if (piece != nullptr) Latin_SplitterRules().recognise(run_, piece.get(), 1, 1);
    return piece;
  }

  int Refine(int E, int best, int lIndex) {
    const LatinCell& b = Entry(best);
    const uint16_t code = First(&b), shape = Shape(run_, code);
    // A bar, a 'v' or a punctuation mark is easily a fragment of a wider letter, so these readings
    // get a broader search below than plain ones.
    const bool plain = !Punct(code) && shape != 'l' && shape != 'v' && shape != 'L';
    int s = best;
    auto clean = [&](int k) { return !Ink(leftB_[static_cast<size_t>(k)]); };
    auto bitWalk = [&] {
      int j = s;
      // Walks through neighbouring entries with bit 1 and the same reading, but moves the choice
      // only to those with a clean left boundary. Entries with ink cuts serve as stepping stones.
      while (j + 1 < C_ && (Entry(j).attributes[0] & 1) != 0 && (Entry(j + 1).attributes[0] & 1) != 0 &&
             First(&Entry(j + 1)) == code && Entry(j + 1).score < b.score + 40) {
        ++j;
        if (clean(j)) s = j;
      }
    };
    if (plain) {
      // Only the nearest wider candidate with a clean edge is considered: an 'e' at 30 gives way
      // to a clean 'e' at 49, but not at 50.
      for (int k = best + 1; k < C_; ++k)
        if (clean(k)) {
          if (First(&Entry(k)) == code && Entry(k).score < b.score + 20) s = k;
          break;
        }
      bitWalk();
    } else {
      if (shape == 'v') {
        for (int k = best + 1; k < C_; ++k) {
          if (Entry(k).score >= b.score + 20 || Shape(run_, First(&Entry(k))) != 'w') continue;
          // A 'w' may really be 'r' and 'v' touching, so the strip it adds to the 'v' is read by
          // itself. The 'w' is also refused if it would trade a clean left edge for an ink cut.
          CellPtr strip = ReadStrip(leftB_[static_cast<size_t>(k)], leftB_[static_cast<size_t>(best)]);
          const bool reads_r = strip != nullptr && First(strip.get()) == 'r' && strip->score < 100;
          if (!reads_r && !(!clean(k) && clean(best))) s = k;
          break;
        }
      }
      auto wider = [&](int k) {
        const uint16_t ck = First(&Entry(k));
        return !Punct(ck) && Shape(run_, ck) != 'l';
      };
      for (int k = s + 1; k < C_; ++k) {
        const int sk = Entry(k).score, ss = Entry(s).score;
        // A wider letter may cost up to 19 more, or anything below 30: after a bar at 5, one at 28
        // is still taken. From there on the lowest score wins, the narrower one on a tie.
        if (sk < 100 && (sk < ss + 20 || sk < 30) && wider(k)) {
          int low = k;
          for (int j = k + 1; j < C_; ++j)
            if (Entry(j).score < Entry(low).score) low = j;
          s = low;
          break;
        }
        if (sk < 50 && clean(k) && clean(s) && wider(k)) {
          s = k;
          break;
        }
      }
      for (int k = s + 1; k < C_; ++k)
        if (clean(k)) {
          if (First(&Entry(k)) == First(&Entry(s)) && Entry(k).score < Entry(s).score + 20) s = k;
          break;
        }
      bitWalk();
    }
    const uint16_t sc = First(&Entry(s));
    const bool uLike = sc == 'n' || (plain ? Shape(run_, sc) == 'u' || Shape(run_, sc) == 'U' : sc == 'u' || sc == 'U');
    if (uLike && lIndex >= 0 && lIndex < s) {
      const int next = SplitOffBar(E, s, lIndex);
      if (next != kNoBoundary) return next;
    }
    // A 'd' can be 'c' and a bar in contact. The strip left of the bar must read as 'c' below 40;
    // the bar is then emitted first, since characters are inserted from the right.
    if (sc == 'd' && lIndex >= 0 && lIndex < s && clean(lIndex)) {
      CellPtr strip = ReadStrip(leftB_[static_cast<size_t>(s)], leftB_[static_cast<size_t>(lIndex)]);
      if (strip != nullptr && (First(strip.get()) == 'c' || First(strip.get()) == 'C') && strip->score < 40) {
        if (!EmitEntry(lIndex, E, false)) return kFailed;
        const int left = leftB_[static_cast<size_t>(s)];
        if (!EmitPiece(std::move(strip), leftB_[static_cast<size_t>(lIndex)], left)) return kFailed;
        TakeNewAlternative();
        return left;
      }
    }
    LatinCell& chosen = Entry(s);
    int next;
    // A poor reading at an ink cut suggests that the previous character ended too early. Its wider
    // alternative is tried, and the present choice is kept as the second half of the pair.
    if (chosen.distances[0] >= 101 && chosen.score >= 41 && emitted_ > 0 && A_ != kNoBoundary && Ink(E) && A_ < E) {
      const int a = A_;
      TakeAlternative(s, E);
      next = a;
    } else {
      // isPairM reads the table, so it must run before EmitEntry moves the entry out.
      if (First(&chosen) == 'm' &&
          Latin_SplitterRules().isPairM(run_, W_, table_.data(), leftB_.data(), s, E, pixels_) != 0)
        chosen.codes[0] = 25;
      next = leftB_[static_cast<size_t>(s)];
      if (!EmitEntry(s, E, true)) return kFailed;
    }
    TakeNewAlternative();
    return next;
  }

  // The 'u' / 'n' split: the bar recorded as the 'l' index on the right and
  // the strip left of it as a second character. kNoBoundary when it does not
  // apply.
  int SplitOffBar(int E, int s, int lIndex) {
    const int left = leftB_[static_cast<size_t>(s)], mid = leftB_[static_cast<size_t>(lIndex)];
    CellPtr strip = ReadStrip(left, mid);
    if (strip == nullptr) return kNoBoundary;
    const uint16_t c = First(strip.get());
    // The strip may be missing its dot, so free marks are collected and it is read again. The bare
    // result is copied first, because the second reading overwrites it and may be worse.
    if (In(Shape(run_, c), "lJz][") || c == 'i' || c == 'j' || strip->score > 50) {
      LatinCell bare;
      LatinCell_Init(&bare);
      LatinCell_CopyResult(run_, strip.get(), &bare);
      if (LatinCell_CollectComponents(run_, strip.get(), 1) > 0) {
        strip->hasMarks = 1;
        Latin_SplitterRules().recognise(run_, strip.get(), 1, 1);
        LatinCell_SetCutFlags(left, W_, mid, strip.get());
        Latin_KeepBetterResult(strip.get(), &bare);
      }
    }
    const uint16_t now = First(strip.get());
    // The last test before anything is emitted: on kNoBoundary the output is unchanged and Refine
    // can go on with the whole letter.
    if (strip->score >= 50 || !(Shape(run_, now) == 'l' || now == 'i')) return kNoBoundary;
    if (!EmitEntry(lIndex, E, true)) return kFailed;
    // In this case only the bar is emitted; the walk resumes at mid and the strip is cut and
    // judged anew.
    if (now == 'L' && (strip->attributes[0] & 0x4) != 0) {
      TakeNewAlternative();
      return mid;
    }
    strip->attributes[0] |= 0x200;
    if (strip->hasMarks != 0) LatinCell_MarkComponentsUsed(run_, strip.get());
    if (!EmitPiece(std::move(strip), mid, left)) return kFailed;
    TakeNewAlternative();
    return left;
  }

  // Nothing read well: the narrowest piece at the right becomes '~', or the
  // previous character's alternative is taken.
  int Forced(int E, int best) {
    // Without an alternative to the left of E, a '~' is emitted. Its left boundary skips rejected
    // cuts and then widens until a piece can be cut; if none can, the walk ends.
    if (emitted_ == 0 || A_ == kNoBoundary || A_ >= E) {
      int k = E - 1;
      while (k >= 0 && (Path(k)->flags & kCutRejected) != 0) --k;
      CellPtr piece;
      for (; k >= -1; --k)
        if ((piece = Cut(k, E)) != nullptr) break;
      A_ = kNoBoundary;
      if (piece == nullptr) return kEnd;
      Unreadable(piece.get());
      if (!EmitPiece(std::move(piece), E, k)) return kFailed;
      return k;
    }
    const int a = A_;
    // best may be -1 here, and then no pair is saved for a return.
    TakeAlternative(best, E);
    A_ = kNoBoundary;
    return a;
  }

  LatinRunContext& run_;
  LatinCell* W_;
  LatinCellList* out_;
  int n_;
  int base_;  // what out held before
  std::vector<LatinBox> boxes_;
  std::vector<uint8_t> pixelBuffer_;  // the cut-out pixels
  uint8_t* pixels_ = nullptr;
  std::vector<LatinCell> table_;
  std::vector<int> leftB_, rights_, lefts_, mark_;
  int C_ = 0, emitted_ = 0, inserted_ = 0;
  int LH_ = 0, Z_ = 0, WH_ = 0;
  LatinCell T_{}, altResult_{};
  int A_ = kNoBoundary, Anew_ = kNoBoundary;
  // Index 0 is the replaced output character, index 1 the candidate given up with it; both are
  // valid only while havePair_ is set.
  LatinCell saved_[2]{};
  int savedRight_[2]{}, savedLeft_[2]{};
  bool havePair_ = false;
};

// Done on success and failure alike, so a cell can be split once: a second call finds no paths and
// returns 0.
void ConsumeCuts(LatinCell* W) {
  W->cutPaths.reset();
}

}  // namespace

void Latin_PieceInkBoxes(LatinCell* W, LatinBox* boxes) {
  if (boxes == nullptr || W == nullptr) return;
  const int n = Latin_CutCount(W), w = W->box.right - W->box.left + 1, h = W->box.bottom - W->box.top + 1;
  for (int i = 0; i <= n; ++i) {
    const LatinCutPath* lp = Latin_CutAt(W, i - 1);
    const LatinCutPath* rp = Latin_CutAt(W, i);
    // A strip without ink keeps this box, and top < 0 is the test for it used elsewhere. The large
    // left value lets the first ink column win the minimum.
    LatinBox b{kEmptyLeft, -1, -1, -1};
    for (int r = 0; r < h && W->bitmap != nullptr; ++r) {
      // The slice follows the cuts row by row: rightStart 6 and leftEnd 12 give columns 6 to 12.
      // Rows beyond a path's length run to the cell's edge.
      const int from = std::max(0, lp != nullptr && r < lp->rowCount ? lp->rightStart[r] : 0);
      const int to = std::min(w - 1, rp != nullptr && r < rp->rowCount ? rp->leftEnd[r] : w - 1);
      for (int x = from; x <= to; ++x)
        if (W->bitmap[static_cast<ptrdiff_t>(r) * W->rowWidth + x] != 0) {
          b.left = std::min<int16_t>(b.left, static_cast<int16_t>(x));
          b.right = std::max<int16_t>(b.right, static_cast<int16_t>(x));
          if (b.top < 0) b.top = static_cast<int16_t>(r);
          b.bottom = static_cast<int16_t>(r);
        }
    }
    boxes[i] = b;
  }
}

// The first strip with ink to the right decides. It takes two white columns: a strip ending at 10
// has a gap before ink at 13, but not at 12. Returns 0 if no ink follows.
int Latin_GapAfterPiece(int start, LatinBox* boxes, int E) {
  const LatinBox& p = boxes[start + 1];
  for (int k = start + 2; k <= E; ++k) {
    if (boxes[k].top < 0) continue;
    if (p.top < 0) return 1;  // an empty strip is white
    return p.right - p.left >= 0 && boxes[k].left > p.right + 2 ? 1 : 0;
  }
  return 0;
}

int Latin_WideGapAfterPiece(LatinRunContext& run, LatinBox* boxes, int start, int E, LatinCell* W) {
  if (start + 1 >= E || LatinCell_IsInkCut(W, start + 1) != 0) return 0;
  const LatinPassState& st = run.pass;
  const int H = st.blockInkBottom - st.blockInkTop + 1;
  // The distance counted below is one more than the white columns. With H = 30 the limits are 3
  // and 5: upright text needs 3 white columns, slanted text 5.
  const int t1 = std::min(3, H / 5), t2 = std::min(5, H / 3);
  const LatinBox& p = boxes[start + 1];
  for (int k = start + 2; k <= E; ++k) {
    if (boxes[k].top < 0) continue;
    const int gap = boxes[k].left - p.right;
    return (st.slant == 0 && gap > t1) || gap > t2 ? 1 : 0;
  }
  return 0;
}

int Latin_SplitTouchingCell(LatinRunContext& run, LatinCell* W, LatinCellList* out) {
  if (W == nullptr || out == nullptr || W->cutPaths == nullptr) {
    if (W != nullptr) ConsumeCuts(W);
    return 0;
  }
  int result = 0;
  Splitter splitter(run, W, out);
  // SetUp allocates too, so it belongs inside the try; if it fails, TakeBack finds nothing to
  // remove.
  try {
    if (splitter.SetUp()) {
      if (splitter.Run())
        result = 1;
      else
        splitter.TakeBack();
    }
  } catch (const std::bad_alloc&) {
    splitter.TakeBack();
    result = 0;
  }
  ConsumeCuts(W);
  return result;
}
