// The rule cascade over the runs of one line. Run a is examined with its
// neighbours a + 1 .. a + 4 (sentinel entries stand in for missing ones);
// the first step that applies decides. The cut codes passed to Cut and
// EmitPiece are written into the records of cut pieces.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "class_codes.h"
#include "classifier.h"
#include "line_prepare.h"
#include "segment_runs.h"

namespace idscanx {
namespace {

constexpr int kGood = 85;

bool IsDigitLetter(int c) { return c >= '0' && c <= '9'; }

struct Trial {
  int score = kUnscored;
  bool computed = false;
  uint16_t cand[30];
};

class Cascade {
 public:
  Cascade(SegmentWorkspace& ws, int n, int mode) : ws_(ws), n_(n), mode_(mode), e_(ws.est) {}

  void Run() {
    // Every pass either moves a on or moves run a's start right, so the
    // walk ends; the bound only guards against a fault in that reasoning.
    long guard = long(n_) * 8 + 4L * ws_.stride + 16;
    while (a_ < n_ && guard-- > 0) {
      ResetTrials();
      Examine();
    }
  }

 private:
  // Run fields, k runs after a.
  const RunEntry& R(int k) const { return ws_.runs[a_ + k]; }
  int w(int k = 0) const { return R(k).width; }
  int h(int k = 0) const { return R(k).height; }
  int g(int k = 0) const { return R(k).gap; }
  int t(int k = 0) const { return R(k).top; }
  int b(int k = 0) const { return R(k).bottom; }
  int s(int k = 0) const { return R(k).start; }
  int e(int k = 0) const { return R(k).end; }
  int c(int k = 0) const { return R(k).letter; }
  bool Exists(int k) const { return a_ + k < n_; }
  int Span(int k) const {
    int v = w(0);
    for (int i = 1; i <= k; ++i) v += g(i) + w(i);
    return v;
  }
  int T(int k) const {
    int v = t(0);
    for (int i = 1; i <= k; ++i) v = std::min(v, t(i));
    return v;
  }
  int B(int k) const {
    int v = b(0);
    for (int i = 1; i <= k; ++i) v = std::max(v, b(i));
    return v;
  }

  void ResetTrials() {
    for (Trial* tr : {&alone_, &pair_, &tripleA_, &tripleB_, &four_, &five_}) tr->computed = false, tr->score = kUnscored;
  }
  int Score(Trial& tr, int x0, int x1, int y0, int y1) {
    if (!tr.computed) {
      tr.score = ScorePiece(x0, x1, y0, y1, ws_);
      std::memcpy(tr.cand, ws_.candidates, sizeof tr.cand);
      tr.computed = true;
    }
    return tr.score;
  }
  int Merged(Trial& tr, int k) { return Score(tr, s(), e(k), T(k), B(k)); }
  int AloneScore() { return Score(alone_, s(), e(), t(), b()); }
  int PairScore() { return Merged(pair_, 1); }
  // An ad hoc piece: scored now, its candidates in `tr`.
  int Piece(Trial& tr, int x0, int x1, int y0, int y1) {
    tr.computed = false;
    return Score(tr, x0, x1, y0, y1);
  }

  void Keep(bool wrote, const Trial* tr) {
    if (wrote && tr && tr->computed) KeepPieceCandidates(ws_, tr->cand);
  }
  // Decisions.
  void Alone(const Trial* tr = nullptr) {
    Keep(EmitRuns(ws_, a_, a_, t(), b(), mode_), tr);
    ++a_;
  }
  void AloneScored() { Alone(alone_.computed ? &alone_ : nullptr); }
  void Merge(int k, const Trial* tr = nullptr) {
    Keep(EmitRuns(ws_, a_, a_ + k, T(k), B(k), mode_), tr);
    a_ += k + 1;
  }
  // Run a + k continues at column x (to its old end) and is examined next.
  void ContinueAt(int k, int x) {
    RunEntry& r = ws_.runs[a_ + k];
    if (x > r.end) {  // nothing of run a + k is left
      a_ += k + 1;
      return;
    }
    if (x <= r.start) {  // no progress within run a: its examination ends
      a_ += k == 0 ? 1 : k;
      return;
    }
    r.width = int16_t(r.end - x + 1);
    r.start = int16_t(x);
    MeasureRunHeight(r.start, a_ + k, r.end, ws_);
    a_ += k;
  }
  void Cut(int x, int rule, const Trial* tr = nullptr) {
    Keep(EmitPiece(s(), x, t(), b(), ws_, rule), tr);
    ContinueAt(0, x + 1);
  }
  // Emits columns s..x1 (rows y0..y1), then run a + k continues at `next`.
  void CutInto(int k, int x1, int y0, int y1, int rule, int next, const Trial* tr) {
    Keep(EmitPiece(s(), x1, y0, y1, ws_, rule), tr);
    ContinueAt(k, next);
  }
  int TwoPitchMiddle() const {
    const int W = e_.W, wv = w();
    if (wv < 2 * W + 8 && (wv > 18 * W / 10 || wv < 14 * W / 10)) return (wv + 1) / 2;
    return W;
  }
  int FirstValley() {
    int cuts[10];
    return FindExtentValleys(s(), e(), ws_, cuts) > 0 ? cuts[0] : -1;
  }

  void Examine();
  // The steps of the cascade, in order; each returns true once it decided
  // run a.
  bool SkipsNoise();
  bool TakesLoneOrPitchWideRun();
  bool ReadsWithNextRun();
  bool CutsIntoFollowingRun();
  bool MergesRunsWithinPitch();
  bool CutsVeryWideRun();
  bool CutsTwoCharacterRun();
  bool SplitsFlatWideRun();
  bool DecidesByRowsApart();
  bool MergesRadicalPair();
  bool DecidesRunsHighInLine();
  bool MergesSmallMarks();
  bool DecidesByLetters();
  bool TakesLetterRun();
  bool MergesAfterTallRun();
  bool MergesColonOrBracket();
  bool TakesRunBelowNeighbour();
  bool MergesNarrowGroup();
  bool DecidesBySizeDifference();
  bool DecidesPairWithinPitch();
  bool DecidesCloseTallPair();
  bool CutsSeveralCharacters();
  bool DecidesRunNearPitch();
  // The last step: a wide run no earlier step decided.
  void CutsRemainingWideRun();

  SegmentWorkspace& ws_;
  const int n_;
  const int mode_;
  const LineEstimates& e_;
  int a_ = 0;
  Trial alone_, pair_, tripleA_, tripleB_, four_, five_, piece_, piece2_, piece3_;
};

void Cascade::Examine() {
  using Step = bool (Cascade::*)();
  static constexpr Step kSteps[] = {
      &Cascade::SkipsNoise,
      &Cascade::TakesLoneOrPitchWideRun,
      &Cascade::ReadsWithNextRun,
      &Cascade::CutsIntoFollowingRun,
      &Cascade::MergesRunsWithinPitch,
      &Cascade::CutsVeryWideRun,
      &Cascade::CutsTwoCharacterRun,
      &Cascade::SplitsFlatWideRun,
      &Cascade::DecidesByRowsApart,
      &Cascade::MergesRadicalPair,
      &Cascade::DecidesRunsHighInLine,
      &Cascade::MergesSmallMarks,
      &Cascade::DecidesByLetters,
      &Cascade::TakesLetterRun,
      &Cascade::MergesAfterTallRun,
      &Cascade::MergesColonOrBracket,
      &Cascade::TakesRunBelowNeighbour,
      &Cascade::MergesNarrowGroup,
      &Cascade::DecidesBySizeDifference,
      &Cascade::DecidesPairWithinPitch,
      &Cascade::DecidesCloseTallPair,
      &Cascade::CutsSeveralCharacters,
      &Cascade::DecidesRunNearPitch,
  };
  for (const Step step : kSteps)
    if ((this->*step)()) return;
  CutsRemainingWideRun();
}

// A run too small or too thin to hold ink of a character yields nothing.
bool Cascade::SkipsNoise() {
  const int wv = w(), hv = h();
  if (hv < 1 || wv < 2 || (hv <= 1 && wv < 3) || hv * wv <= e_.N + 2 || (hv <= 3 && wv < 4)) {
    ++a_;
    return true;
  }
  return false;
}

// The only short run of a line, a small mark in mode 1, or a run one pitch
// wide with room after it: a character alone.
bool Cascade::TakesLoneOrPitchWideRun() {
  const int W = e_.W;
  const int wv = w(), hv = h();
  if (wv < 20 && n_ == 1) return Alone(), true;
  if (mode_ == 1 && hv < ws_.textHeight / 3 && wv < ws_.textHeight / 3) return Alone(), true;
  if (W - 3 <= wv && wv <= W + 4 && wv + g(1) > W + 4) return Alone(), true;
  return false;
}

// An unread run (or a slash, 0 or l) that fills most of a pitch with the
// next run: the pair when it reads well.
bool Cascade::ReadsWithNextRun() {
  const int W = e_.W, Wm = e_.Wm;
  const int span1 = Span(1);
  if (Exists(1) && (c() == 0 || c() == '/' || c() == '0' || c() == 'l') && span1 < Wm &&
      span1 + g(2) > 8 * W / 10 && B(1) - T(1) > 10 && B(1) - T(1) > e_.Hhalf &&
      !IsDigitLetter(c(1))) {
    if (PairScore() < kGood) return Merge(1, &pair_), true;
    if (w() >= 8 * W / 10) return Alone(), true;
  }
  return false;
}

// A narrow run whose pitch ends inside the next run (or the one after):
// the pitch cut at its valley, the rest of that run examined next.
bool Cascade::CutsIntoFollowingRun() {
  const int W = e_.W;
  const int wv = w();
  const int span1 = Span(1), span2 = Span(2);
  if ((c() == 0 || c() == 'l') && Exists(1) && wv + g(1) < W - 10 && span1 > W + 10 &&
      w(1) < W / 3 && B(1) - T(1) + 1 >= e_.H2of3) {
    const int x = FindValleyColumn(s() + W - 3, s() + W + 3, ws_);
    if (x > s(1) && Piece(piece_, s(), x - 1, T(1), B(1)) < kGood)
      return CutInto(1, x - 1, T(1), B(1), 782, x + 1, &piece_), true;
  }
  if (c() == 0 && Exists(2) && span1 < W && span2 > W + 10 && B(2) - T(2) + 1 >= e_.H2of3) {
    const int x = FindValleyColumn(s() + W - 3, s() + W + 3, ws_);
    if (x > s(2)) {
      const int sc = Piece(piece_, s(), x - 1, T(2), B(2));
      if ((sc < kGood && sc < AloneScore()) || sc < 50)
        return CutInto(2, x - 1, T(2), B(2), 781, x + 1, &piece_), true;
    }
  }
  return false;
}

// Five, four or three runs within about one pitch that read well together.
bool Cascade::MergesRunsWithinPitch() {
  const int W = e_.W;
  const int span2 = Span(2), span3 = Span(3), span4 = Span(4);
  const bool plain = c() == 0 || c() == 'l';
  if (span4 < W + 5 && plain && span3 < W - 5 && Merged(five_, 4) <= 84) return Merge(4, &five_), true;
  if (span3 < W + 5 && plain && span2 < W - 5 && Merged(four_, 3) <= 84) return Merge(3, &four_), true;
  if (span2 < W + 5 && c() == 0 && Merged(tripleA_, 2) <= 84) return Merge(2, &tripleA_), true;
  return false;
}

// A run three pitches wide and flat: cut at a good extent valley, else
// near one pitch.
bool Cascade::CutsVeryWideRun() {
  const int W = e_.W, H = e_.H;
  const int wv = w(), hv = h();
  if (!(wv >= 3 * W - 4 && wv >= 2 * H && wv >= 31 && hv >= e_.Hmax / 2 && wv >= 24 * hv / 10)) return false;
  const int c1 = FirstValley();
  if (c1 >= 0 && Piece(piece_, s(), c1, t(), b()) < kGood && !(hv >= e_.Hhalf && c1 - s() >= 3 * hv / 2))
    return Cut(c1, 731, &piece_), true;
  const int x0 = s() + W;
  int x = FindValleyColumn(x0 - 4, x0 + 4, ws_);
  if (x != x0 && Piece(piece_, s(), x0 - 1, t(), b()) + 5 < Piece(piece2_, s(), x, t(), b())) x = x0;
  Keep(EmitPiece(s(), x - 1, t(), b(), ws_, 904), nullptr);
  ContinueAt(0, x + 1);
  return true;
}

// A run about two pitches wide: alone when it reads well, else cut at the
// middle, at an extent valley or near the middle, whichever reads best.
bool Cascade::CutsTwoCharacterRun() {
  const int W = e_.W;
  const int wv = w(), hv = h();
  const bool two = (wv >= 18 * W / 10 && hv > 19 && wv >= 175 * hv / 100) ||
                   (wv >= 18 * hv / 10 && hv > 19 && 10 * wv >= 17 * e_.Hmax && (g() < 3 || g(1) < 3));
  if (!two || std::abs(wv - 2 * W) > e_.W1of3) return false;
  const int m = TwoPitchMiddle();
  const int x = FindValleyColumn(s() + m - 3, s() + m + 1, ws_);
  const int sx = Piece(piece_, s(), x, t(), b());
  if (AloneScore() < kGood && AloneScore() <= sx) return Alone(&alone_), true;
  if (sx <= 84) return Cut(x, 703, &piece_), true;
  const int c1 = FirstValley();
  const int sc1 = c1 >= 0 ? Piece(piece2_, s(), c1, t(), b()) : kUnscored;
  if (c1 >= 0 && sc1 < kGood && sc1 < AloneScore()) return Cut(c1, 741, &piece2_), true;
  const int p = FindValleyColumn(x - 5, x + 5, ws_);
  if (CountInkRunsInColumn(ws_, p) > 3) return false;
  const int sp = Piece(piece3_, s(), p, t(), b());
  if (sx < sc1 && sx < sp) return Cut(x, 733, &piece_), true;
  if (c1 >= 0 && sc1 < sx && sc1 < sp) return Cut(c1, 733, &piece2_), true;
  return Cut(p, 733, &piece3_), true;
}

// A long flat run (a dash): two halves.
bool Cascade::SplitsFlatWideRun() {
  const int W = e_.W, H = e_.H;
  const int wv = w(), hv = h();
  if (!(wv > 18 * W / 10 && hv <= H / 5 + 2)) return false;
  const int xm = s() + (wv + 1) / 2;
  EmitPiece(s(), xm, t(), b(), ws_, 430);
  EmitPiece(xm, e(), t(), b(), ws_, 431);
  ++a_;
  return true;
}

// Runs whose rows lie apart from their neighbours': a pair above the run
// after it is merged; a run with its neighbour wholly above or below, or
// much narrower than it, or a digit, stands alone.
bool Cascade::DecidesByRowsApart() {
  const int Wm = e_.Wm;
  const int wv = w(), hv = h();
  if (Exists(1) && b() < t(2) && b(1) < t(2) && Span(1) < Wm) {
    Keep(EmitRuns(ws_, a_, a_ + 1, t(), b(), mode_), nullptr);
    a_ += 2;
    return true;
  }
  if (b(1) != 0 && b(1) + 4 < t()) return Alone(), true;
  if (b(1) != 0 && b(1) - 4 < t() && wv < g(1)) return Alone(), true;
  if (b() < t(1) + 5 && (hv > e_.Hhalf || h(1) > e_.Hhalf) && hv > wv / 2) return Alone(), true;
  if ((b(1) < t() && hv < e_.H2of3 && h(1) < e_.H2of3) ||
      (wv < g(1) / 2 + 1 && hv < g(1) && hv < h(1) / 3 && t(1) + 2 * h(1) / 3 < t()))
    return Alone(), true;
  if ((wv < w(1) / 4 && wv < g(1) && c(1) != 0) || IsDigitLetter(c())) return Alone(), true;
  return false;
}

// Two radicals of one hanzi: a narrow run enclosed by the one before it,
// or two tall runs a small gap apart that read as 引.
bool Cascade::MergesRadicalPair() {
  const int W = e_.W, H = e_.H, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1), span2 = Span(2);
  if (Exists(1) && span1 < Wm + 3 && span2 >= Wm + 5 && g(1) <= 2 && h(1) >= hv / 3 &&
      g(1) + wv <= W - 2 && c(1) == 0 && t() < t(1) && b(1) < b() && g(1) < g(2))
    return Merge(1), true;
  if (Exists(1) && span1 < Wm + 1 && span2 >= Wm + 5 && W / 10 <= g(1) && g(1) <= W / 4 &&
      hv >= 8 * H / 10 && h(1) >= 8 * H / 10 && g(1) + wv <= W - 2 && c(1) != ':' &&
      H / 5 > 0 && std::abs(t(1) - t()) < H / 5 && w(1) < W / 2) {
    if (PairScore() < 100 && pair_.cand[0] == 3288) return Merge(1, &pair_), true;
  }
  return false;
}

// A run in the upper part of the line: alone above a real run, merged with
// its neighbour when both lie above the run after them.
bool Cascade::DecidesRunsHighInLine() {
  const int Wm = e_.Wm, ih = ws_.imageHeight;
  if (b() < t(1) && b() < 2 * ih / 3 && h(1) > 3 && w(1) > 3) return Alone(), true;
  if (b() < t(2) && b() < ih / 2 && b(1) < t(2) && Span(1) < Wm) return Merge(1), true;
  return false;
}

// Three dots of an ellipsis, two quote marks high in the line, or two small
// marks: one character when they read well or sit within a pitch.
bool Cascade::MergesSmallMarks() {
  const int H = e_.H, Wm = e_.Wm, ih = ws_.imageHeight;
  const int wv = w(), hv = h();
  const int span1 = Span(1), span2 = Span(2);
  if (Exists(2)) {
    if (span2 < Wm + 5 && hv < e_.H1of3 && h(1) < e_.H1of3 && h(2) < e_.H1of3 && wv < e_.W1of4 &&
        w(1) < e_.W1of4 && w(2) < e_.W1of4 && t() > e_.H1of4 && t(2) > e_.H1of4 &&
        Merged(tripleB_, 2) < 100)
      return Merge(2, &tripleB_), true;
    const int bt = B(2) - T(2);
    if (bt < 10 && 3 * bt + 3 < span2 && span2 / 3 < wv + w(1) + w(2) && Merged(tripleB_, 2) < 100)
      return Merge(2, &tripleB_), true;
  }
  if (Exists(1) && span1 < Wm) {
    if (b() < e_.H2of3 && b(1) < e_.H2of3) return Merge(1), true;
    const int lim = e_.Hhalf - 2;
    if (e_.H1of3 - 3 < ih - H && std::abs(t() - t(1)) < hv / 2 && hv < lim && h(1) < lim &&
        wv < lim && w(1) < lim && ih - b() > e_.Hhalf + 2 && ih - b(1) > e_.Hhalf + 2)
      return Merge(1), true;
  }
  return false;
}

// Runs the line preparation read as letters: k, b, >, brackets, slashes and
// quote marks join or stand alone by shape.
bool Cascade::DecidesByLetters() {
  const int W = e_.W, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1), span2 = Span(2);
  if (c() == 'k' && Exists(1) && span1 < Wm + 5 && span2 > Wm + 10 && h(1) > 8 * hv / 10)
    return Merge(1), true;
  if (Exists(1) && c(1) == 'b' && span1 < Wm + 5 && h(1) >= 2 * hv / 3 && c() == 0)
    return Merge(1), true;
  if (Exists(1) && c(1) == '>' && span1 < Wm + 5 && h(1) <= 2 * hv / 3) return Merge(1), true;
  if (c() == '(' || c() == ')') return Alone(), true;
  if (c() == '/') {
    if (h(2) >= 3 * w(2) && h(1) >= 3 * w(1) && span2 <= Wm + 5) return Merge(2), true;
    if ((h(1) >= 3 * w(1) && span2 <= W + 3) || (c(2) == '`' && span2 <= Wm + 5)) return Merge(2), true;
  }
  if ((c(1) == '`' || c(1) == '\'') && t(1) < t() + hv / 2 && span1 <= Wm + 5 &&
      !(g(1) >= h(1) && g(1) >= w(1)) && span1 > 3 * W / 4)
    return Merge(1), true;
  if (c() == '/' && c(1) == 0 && span1 < Wm + 5 && span2 > Wm + 5 && hv >= 3 * wv) return Merge(1), true;
  if (span2 < Wm + 5 && h(1) >= B(2) - T(2) - 5 && c(2) == '`' && c(1) == 0 && hv < h(1) && h(2) < h(1))
    return Merge(2), true;
  return false;
}

// Any other letter stands alone (a backquote low in the line goes on), as
// does a tall slash beside a smaller run.
bool Cascade::TakesLetterRun() {
  const int wv = w(), hv = h(), ih = ws_.imageHeight;
  if (c() != 0 && c() != '/' && !(c() == '`' && b() < (ih + 1) / 2)) return Alone(), true;
  if (c() == '/' && hv >= e_.H2of3 && h(1) < hv && w(1) < wv) return Alone(), true;
  return false;
}

// A tall unread run with the runs after it within a pitch.
bool Cascade::MergesAfterTallRun() {
  const int W = e_.W, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span2 = Span(2), span3 = Span(3), span4 = Span(4);
  if (c() == 0 && hv > e_.H3of4) {
    if (span4 < Wm + 3) return Merge(4), true;
    if (span3 < Wm + 3) return Merge(3), true;
  }
  if (c() == 0 && c(1) == 0 && c(2) == 0 && hv > e_.H3of4 && t(1) < t() + hv / 2 && span2 < Wm &&
      span2 < 16 * (B(2) - T(2) + 1) / 10 && wv + g(1) < W && g(2) / 2 < g(3) &&
      (!tripleA_.computed || tripleA_.score < 100))
    return Merge(2), true;
  return false;
}

// A colon or bracket right after the run joins it.
bool Cascade::MergesColonOrBracket() {
  const int Wm = e_.Wm;
  const int span1 = Span(1);
  if (((c(1) == ':' || c(1) == ';') && 2 * w() < w(1) && span1 < Wm + 5) ||
      (c(1) == '[' && span1 < Wm + 5 && g(1) < g()))
    return Merge(1), true;
  return false;
}

// A neighbour that ends above the run: the run alone.
bool Cascade::TakesRunBelowNeighbour() {
  const int hv = h();
  if (b(1) != 0 && b(1) + 4 < t()) return Alone(), true;
  if (b(1) < t() && hv < e_.H2of3 && h(1) < e_.H2of3) return Alone(), true;
  return false;
}

// Five runs within a pitch with the second and fourth ending level, or
// three flat runs within a pitch.
bool Cascade::MergesNarrowGroup() {
  const int W = e_.W, Wm = e_.Wm;
  if (Exists(4) && Span(4) < Wm + 1 && std::abs(b(1) - b(3)) < 2 * e_.Hhalf / 3) return Merge(4), true;
  if (Exists(2) && Span(2) < W + 6 && B(2) - T(2) <= e_.H1of3) return Merge(2), true;
  return false;
}

// A run that differs in size or rows from its neighbour: alone, or merged
// with a narrow neighbour when the pair reads well.
bool Cascade::DecidesBySizeDifference() {
  const int W = e_.W, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1), span2 = Span(2);
  if (t(1) < t() && b(1) < b() && ((hv >= e_.Hhalf) != (h(1) >= e_.Hhalf)) && g(1) >= 3 &&
      w(1) < e_.Whalf)
    return Alone(), true;
  if (hv < e_.Hhalf && t() < t(1) && h(1) > e_.Hhalf && b() < t(1) + h(1) / 2) return Alone(), true;
  if (Exists(1)) {
    if (wv + g() + g(1) < W / 2 && c(1) == 0 && span1 < Wm && Wm < span2 && PairScore() < 101)
      return Merge(1, &pair_), true;
    if (hv < h(1) / 2 && std::abs(b() - b(1)) < e_.N && w(1) < e_.W2of3 && g() < g(1))
      return Alone(), true;
  }
  if (g(1) >= w(1) && wv / 2 < w(1) && h(1) < hv / 2) return Alone(), true;
  return false;
}

// A run narrower than a pitch with its neighbour within about a pitch:
// alone, the pitch cut into the third run, or the pair, by their readings.
bool Cascade::DecidesPairWithinPitch() {
  const int W = e_.W, H = e_.H, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1);
  if (!(Exists(1) && wv < W && (span1 < Wm + 5 || span1 < 11 * (B(1) - T(1) + 1) / 10))) return false;
  if (span1 > W && wv >= 3 * W / 4 && AloneScore() < 65) return Alone(&alone_), true;
  if (span1 < 2 * W / 3 && Exists(2) && s(2) + 5 < s() + W) {
    const int x = s() + W;
    const int sc = Piece(piece_, s(), x, T(2), B(2));
    if (sc < kGood && sc < AloneScore()) return CutInto(2, x, T(2), B(2), 727, x, &piece_), true;
  }
  if (b() < t(1) + h(1) / 2 && t() < t(1) + h(1) / 6 && g(1) > 2 && c() == 0) {
    AloneScore();
    return Alone(&alone_), true;
  }
  if (span1 < Wm + 7 && std::abs(h(1) - hv) < H / 4 && span1 < 11 * std::max(hv, h(1)) / 10 &&
      2 * W / 3 >= wv && c(1) == 0 && g(1) < wv && PairScore() < kGood && AloneScore() >= PairScore())
    return Merge(1, &pair_), true;
  return false;
}

// A run touching a shorter unread neighbour within a pitch: the pair unless
// the run alone reads clearly better.
bool Cascade::DecidesCloseTallPair() {
  const int W = e_.W, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1);
  if (!(span1 < Wm + 3 && hv >= 2 * h(1) / 3 && g(1) < 3 && g(2) > 2 && 2 * span1 / 3 < B(1) - T(1) &&
        hv / 3 < h(1) && c(1) == 0 && g(1) + wv < W))
    return false;
  if (AloneScore() > 84 || AloneScore() >= PairScore() - 20) return Merge(1), true;
  return Alone(&alone_), true;
}

// Two tall touching runs k pitches wide together: the first pitch is cut
// off at an extent valley or near one pitch.
bool Cascade::CutsSeveralCharacters() {
  const int W = e_.W, H = e_.H, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1);
  const int f = 2 * e_.Hmax / 3;
  int k = 0;
  if (hv >= f && h(1) >= f && (e_.tight || g(1) <= 2)) {
    const bool one = g(2) + span1 >= 3 * Wm / 2 && 7 * h(1) / 4 < span1;
    const bool two = 2 * (g(2) + span1) >= 3 * W && 7 * h(1) / 4 < g(2) + span1 &&
                     22 * (B(1) - T(1) + 1) / 10 >= span1 && w(1) >= 3 * wv - 2;
    const bool three = span1 >= 3 * Wm / 2 && 7 * h(1) / 4 < span1 && wv >= 2 * w(1);
    if (one || two || three) k = (W / 3 + span1) / W;
  }
  if (g(1) >= 8 || c(1) != 0) k = 0;
  if (Exists(2) && g(2) + w(2) + w(1) < Wm + 7 && c(2) == 0) k = 0;
  if (k <= 1 || std::abs(span1 - k * W) > e_.W1of3) return false;
  if (wv <= Wm + 4 && wv + g(1) >= 3 * W / 4 && hv >= 3 * H / 4) {
    if (wv + g(1) > W) return Alone(), true;
    if (AloneScore() < kGood) return Alone(&alone_), true;
  }
  const int c1 = wv > 20 ? FirstValley() : -1;
  const int sc1 = c1 >= 0 ? Piece(piece_, s(), c1, t(), b()) : kUnscored;
  int x = s() + W;
  const int sx = x < s(1) ? Piece(piece2_, s(), x - 1, t(), b()) : Piece(piece2_, s(), x - 1, T(1), B(1));
  if (c1 >= 0 && sc1 < kGood && sc1 < AloneScore() && sc1 < sx) return Cut(c1, 771, &piece_), true;
  int rule = 753;
  const Trial* kept = &piece2_;
  if (!(sx < kGood && sx < AloneScore() + 10)) {
    const int p = FindValleyColumn(x - 5, x + 5, ws_);
    int chosen = sx;
    rule = 782;
    if (p != x) {
      rule = 783;
      const int sp = Piece(piece3_, s(), p - 1, T(1), B(1));
      if (sp <= sx) x = p, chosen = sp, kept = &piece3_;
    }
    if (AloneScore() < chosen || chosen > 99) return Alone(&alone_), true;
  }
  Keep(EmitPiece(s(), x - 1, T(1), B(1), ws_, rule), kept);
  if (x + 1 > e())
    ContinueAt(1, x + 1);
  else
    ContinueAt(0, x + 1);
  return true;
}

// A run at most about a pitch wide (or a line of wide gaps): alone, the
// pair, a cut into the next run, or a cut near one pitch.
bool Cascade::DecidesRunNearPitch() {
  const int W = e_.W, Wm = e_.Wm;
  const int wv = w(), hv = h();
  const int span1 = Span(1);
  if (!(wv < 12 * W / 10 || wv < 12 * hv / 10 || wv < 20 || e_.G > 5)) return false;
  if ((span1 < Wm + 3 || span1 < B(1) - T(1) + 5) && g(1) < 6) {
    if (W < wv + g(1)) return AloneScored(), true;
    if (PairScore() < kGood && PairScore() < AloneScore() + 10) return Merge(1, &pair_), true;
  }
  // The third-run cut some implementations try here is left out.
  if (8 * W / 10 >= wv && Exists(1) && s() + W < e(1) && g(1) < wv && c(1) == 0 &&
      wv + g(1) <= 11 * W / 10) {
    const int x = FindValleyColumn(s() + W - 2, s() + W + 2, ws_);
    const int sx = Piece(piece_, s(), x, T(1), B(1));
    const int sp = (span1 < W + 5 || span1 < B(1) - T(1) + 10) ? PairScore() : 200;
    const int sa = AloneScore();
    if (sp >= sa && sa < kGood && sx >= sa) return Alone(&alone_), true;
    if (sp < sx && sp < kGood) return Merge(1, &pair_), true;
    if (sx < kGood && sx + 10 < sa && sx + 10 < sp)
      return CutInto(1, x, T(1), B(1), 719, x + 1, &piece_), true;
  }
  if (wv >= 2 * W && wv / 2 < hv) {
    const int x = s() + TwoPitchMiddle();
    if (Piece(piece_, s(), x, t(), b()) < kGood) return Cut(x, 723, &piece_), true;
    if (AloneScore() < kGood) return Alone(&alone_), true;
    const int c1 = FirstValley();
    if (c1 >= 0 && Piece(piece2_, s(), c1, t(), b()) < kGood && piece2_.score < AloneScore())
      return Cut(c1, 725, &piece2_), true;
    const int q = std::clamp(wv / 20, 5, 8);
    const int p = FindValleyColumn(x - q, x + q, ws_);
    if (CountInkRunsInColumn(ws_, p) <= 3) return Cut(p, 132), true;
  }
  if (wv >= 12 * W / 10) {
    if (AloneScore() < kGood && 2 * wv < 3 * hv) return Alone(&alone_), true;
    int cuts[10];
    const int n = FindExtentValleys(s(), e(), ws_, cuts);
    if (n >= 1 && Piece(piece_, s(), cuts[0] - 1, t(), b()) < kGood && piece_.score < AloneScore())
      return Cut(cuts[0] - 1, 763, &piece_), true;
    if (n >= 2 && Piece(piece_, s(), cuts[1], t(), b()) < kGood && piece_.score < AloneScore())
      return Cut(cuts[1], 764, &piece_), true;
  }
  return AloneScored(), true;
}

// A wide run no step took: alone when it reads well, else cut at an extent
// valley, half way, at half a pitch or at one pitch, whichever reads best.
void Cascade::CutsRemainingWideRun() {
  const int W = e_.W;
  const int wv = w();
  const int sa = AloneScore();
  if (sa < kGood) return Alone(&alone_);
  const int c1 = FirstValley();
  if (c1 >= 0 && Piece(piece_, s(), c1, t(), b()) <= 84) return Cut(c1, 773, &piece_);
  int x = FindValleyColumn(s() + W / 2 - 5, s() + W / 2 + 5, ws_);
  if (W / 2 == (wv + 2) / 3) {
    const int x2 = FindValleyColumn(s() + W - 5, s() + W + 5, ws_);
    if (ws_.extent[x2] < ws_.extent[x]) x = x2;
  }
  const int mid = Piece(piece_, s(), s() + wv / 2, t(), b());
  const int vx = Piece(piece2_, s(), x - 1, t(), b());
  const int y = FindValleyColumn(s() + W - 2, s() + W + 2, ws_);
  const int sy = std::abs(y - x) <= 1 ? vx : Piece(piece3_, s(), y - 1, t(), b());
  if (mid < vx && mid < sy && mid < sa && mid < kGood) {
    Keep(EmitPiece(s(), s() + wv / 2, t(), b(), ws_, 220), &piece_);
    return ContinueAt(0, s() + wv / 2 + 1);
  }
  if ((vx < 100 || sa >= vx) && sy >= vx) return Cut(x, 711, &piece2_);
  if ((sy > 99 && sa < sy) || vx < sy) return Alone();
  Cut(y, 712, std::abs(y - x) <= 1 ? &piece2_ : &piece3_);
}

}  // namespace

void SegmentRuns(SegmentWorkspace& ws, int runCount, int mode) {
  ws.recordCount = 0;
  if (runCount <= 0) return;
  const int n = ComputeLineEstimates(ws, runCount, mode);
  Cascade(ws, n, mode).Run();
}

}  // namespace idscanx
