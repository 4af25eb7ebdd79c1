// The walk over a band's column runs: which runs form one character, which
// run holds several, which is noise.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "LineRecognition.h"
#include "chinese/ClassOfText.h"
#include "chinese/ClassTables.h"
#include "chinese/SegmentSearch.h"

namespace {

// Width given for a span beyond the run table, large enough to fail the tests against the pitch.
constexpr int kFar = 10000;
// The score under which two runs that fill one cell read as one hanzi:
// right characters of faces no model saw score about 10 to 30, two
// neighbours read as one span 45 and more (chosen on training faces left
// out of a model; 25 to 35 read them alike).
constexpr int kOneCellScore = 30;
// Under this a pair that fills one cell still joins when its first run
// reads worse as a mark or letter: the larger the glyphs, the higher the
// scores (the 氵 and 每 of a 56 px 海 read 32 together, the 氵 ')' 42).
constexpr int kGoodScore = 40;

bool Is(uint16_t code, char c) { return code == AsciiClass(c); }
bool Is(uint16_t code, char16_t c) { return Card_CodeIs(code, c); }
bool IsDigit(uint16_t code) { return code >= AsciiClass('0') && code <= AsciiClass('9'); }
bool IsAsciiIn(uint16_t code, const char* set) {
  for (const char* p = set; *p != 0; ++p)
    if (code == AsciiClass(*p)) return true;
  return false;
}
// Rejects 0, a run without a mark, and 1, the mark EndSplit leaves on a run that was already cut
// up.
bool MarkIn(int m, const char* set) {
  if (m <= 1 || m > 127) return false;
  for (const char* p = set; *p != 0; ++p)
    if (m == *p) return true;
  return false;
}
bool MarkDigit(int m) { return m >= '0' && m <= '9'; }

// Goes through the runs from left to right. A step tries its rules in a fixed order, and the first
// that applies emits a record, joins runs, cuts the run or drops it. Rules returning bool answer
// true when they have ended the step.
class Walk {
 public:
  explicit Walk(ChineseBandState& band) : b_(band), n_(band.runCount) {}
  void Run();

 private:
  ChineseBandState& b_;
  // Stays fixed for the walk: re-cuts move the start of a run but don't add or remove runs.
  const int n_;
  int i_ = 0;
  // Running character pitch. It starts as the band's pitch, goes by address to
  // Card_EmitSpanResult, and EqualSplit sets it to the width of its pieces.
  int L_ = 0;
  // Readings of the step: [1..6] spans of k runs from i, [0] run i + 1 alone.
  SpanResult read_[7]{};
  // More than a cache flag: ByScore, Narrow and LastResort choose by whether spans of two, three
  // or four runs were read. An added call of S, Sc or C in an earlier rule can therefore change
  // later decisions.
  bool hasRead_[7]{};
  // Reading of the run the next step starts with, kept so that it need not be recognised again.
  SpanResult carried_{};
  bool hasCarried_ = false;
  // Restart means run i stays current with a later start column. Step alone doesn't tell whether
  // the rule did something; the acted flag does.
  enum class Next { Step, Restart };

  int P() const { return b_.pitch; }
  int RS(int k) const { return b_.RunStart[k]; }
  int RE(int k) const { return b_.RunEnd[k]; }
  int RW(int k) const { return k < kRunRoom ? b_.RunWidth[k] : 255; }
  int RH(int k) const { return k < n_ ? b_.RunHeight[k] : 0; }
  // Past the table the gap counts as 60 and the width as 255, so rules can look ahead without a
  // bounds test of their own.
  int Gap(int k) const { return k < kRunRoom ? b_.RunGap[k] : 60; }
  int Mark(int k) const { return k >= 0 && k < n_ ? b_.RunMark[k] : 0; }
  // Columns from the start of run i to the end of the k-th run, gaps included: start 40 and end 71
  // give 32. It looks up to three entries past the last run, so a rule must ask Has(k) before it
  // joins k runs.
  int W(int k) const { return i_ + k - 1 < n_ + 3 ? RE(i_ + k - 1) - RS(i_) + 1 : kFar; }
  int Top(int k) const {
    int t = b_.RunTop[i_];
    for (int r = i_ + 1; r < std::min(i_ + k, n_); ++r) t = std::min(t, b_.RunTop[r]);
    return t;
  }
  int Bottom(int k) const {
    int v = b_.RunBottom[i_];
    for (int r = i_ + 1; r < std::min(i_ + k, n_); ++r) v = std::max(v, b_.RunBottom[r]);
    return v;
  }
  int H(int k) const { return Bottom(k) - Top(k) + 1; }
  bool Has(int k) const { return i_ + k - 1 < n_; }

  // Reads a span at its first use in the step. Callers make sure with Has or an equal test that
  // the runs exist. The reference points into read_, so a change made through it is what later
  // rules and Join see.
  const SpanResult& S(int k) {
    if (!hasRead_[k]) {
      if (k == 0) {
        const int r = i_ + 1;
        Card_RecogniseSpan(b_, &read_[0], r, r, RS(r), RE(r), b_.RunTop[r], b_.RunBottom[r]);
      } else if (k == 1 && hasCarried_) {
        read_[1] = carried_;
      } else {
        Card_RecogniseSpan(b_, &read_[k], i_, i_ + k - 1, RS(i_), RE(i_ + k - 1), Top(k), Bottom(k));
      }
      hasRead_[k] = true;
    }
    return read_[k];
  }
  int Sc(int k) { return S(k).score; }
  uint16_t C(int k) { return S(k).codes[0]; }
  const SegCharResult* Prev() const {
    return b_.recordCount > 0 ? &b_.records[b_.recordCount - 1] : nullptr;
  }
  bool PrevIs(char16_t c) const { return Prev() != nullptr && Is(Prev()->codes[0], c); }

  // Actions. Each ends the step.
  void Carry() {
    // Reading [0] of this step is reading [1] of the next, as long as the walk moves on by one
    // run. Without one, the old carry is switched off.
    hasCarried_ = hasRead_[0];
    if (hasCarried_) carried_ = read_[0];
  }
  void Advance(int k) {
    // The carry is dropped because run i + 1 is either used up or has had its start moved.
    i_ += k;
    hasCarried_ = false;
  }
  // Emits the reading the rule has judged. JoinAtEmission instead passes only the geometry, for
  // rules that decide by shape without a reading.
  void Join(int k) {
    const SpanResult r = S(k);
    Card_EmitSpanResult(b_, r, i_, i_ + k - 1, RS(i_), RE(i_ + k - 1), Top(k), Bottom(k), &L_);
    Advance(k);
  }
  void JoinAtEmission(int k) {
    Card_EmitSpan(b_, i_, i_ + k - 1, RS(i_), RE(i_ + k - 1), Top(k), Bottom(k));
    Advance(k);
  }
  void Alone() {
    const SpanResult r = S(1);
    Card_EmitSpanResult(b_, r, i_, i_, RS(i_), RE(i_), b_.RunTop[i_], b_.RunBottom[i_], &L_);
    Carry();
    ++i_;
  }
  void AloneAtEmission() {
    Card_EmitSpan(b_, i_, i_, RS(i_), RE(i_), b_.RunTop[i_], b_.RunBottom[i_]);
    Carry();
    ++i_;
  }
  void Drop() {
    Carry();
    ++i_;
  }
  // The -1 stands where a last run would: the columns are a part of run i, not a range of whole
  // runs.
  void Piece(int x0, int x1) { Card_EmitSpan(b_, i_, -1, x0, x1, b_.RunTop[i_], b_.RunBottom[i_]); }
  void EndSplit() {
    // With mark 1 the cut run no longer counts as a digit or bracket when the next step looks back
    // at it.
    b_.RunMark[i_] = 1;
    Carry();
    ++i_;
  }
  // Run i from column x on; a start that does not move goes on with the
  // next run.
  Next Restart(int x, const SpanResult* reading = nullptr) {
    // A start that doesn't move would repeat the same step, so the run is dropped instead.
    x = std::min(x, RE(i_));
    if (x <= RS(i_)) {
      Drop();
      return Next::Step;
    }
    // Start, width and cache entry must change together, as the cached reading belongs to the old
    // columns. A run 100..160 restarted at 131 becomes 30 wide.
    b_.RunStart[i_] = x;
    b_.RunWidth[i_] = RE(i_) - x + 1;
    b_.cache[i_] = SpanCacheEntry{};
    hasCarried_ = reading != nullptr;
    if (reading != nullptr) carried_ = *reading;
    return Next::Restart;
  }
  // Run r from column x on, after a re-cut took its first columns.
  void MoveStart(int r, int x) {
    // The clamp leaves the run at least one column, even when the cut fell on its last one.
    x = std::clamp(x, RS(r), RE(r));
    b_.RunStart[r] = x;
    b_.RunWidth[r] = RE(r) - x + 1;
    b_.cache[r] = SpanCacheEntry{};
  }
  // Searches the four columns on either side of the wanted centre.
  int Cut(int centre) { return Card_BestCutColumn(b_, centre - 4, centre + 4); }
  SpanResult ReadColumns(int x0, int x1, int k) {
    SpanResult r{};
    Card_RecogniseSpan(b_, &r, i_, -1, x0, x1, Top(k), Bottom(k));
    return r;
  }
  SpanResult ReadPiece(int x0, int x1) {
    SpanResult r{};
    Card_RecogniseSpan(b_, &r, i_, -1, x0, x1, b_.RunTop[i_], b_.RunBottom[i_]);
    return r;
  }
  // The ink box has to be set first, because the verdict call is given only rows and takes the
  // columns from the band state. An empty piece gives 0, which the rules treat as no symbol.
  int Verdict(int x0, int x1) {
    if (x1 < x0) return 0;
    Card_SpanInkBox(b_, x0, x1, b_.RunTop[i_], b_.RunBottom[i_]);
    return Card_SymbolVerdictOfSpan(b_, b_.RunTop[i_], b_.RunBottom[i_]);
  }
  // Counts only the runs to the right of run i, so an opening bracket that has its partner there
  // sees one more closing than opening. Unmarked runs count when their cached reading is ')'.
  bool ClosingOutnumber() {
    int open = 0, close = 0;
    for (int k = i_ + 1; k < n_; ++k) {
      if (b_.RunMark[k] == '(') ++open;
      if (b_.RunMark[k] == ')' ||
          (b_.cache[k].state == kSpanRead && Is(b_.cache[k].candidates.codes[0], ')')))
        ++close;
    }
    return close > open;
  }

  void Step();
  bool Noise();
  bool Vertical();
  bool LongSpans();
  bool ThreeRuns();
  bool Parentheses();
  bool RoundPair();
  bool OneCellPair();
  bool Marked();
  bool MarkedRecut();
  bool Unmarked();
  bool PairTest();
  bool PairByCharacter();
  bool ReadWellAlone();
  bool CodePair();
  bool TouchingLatin();
  bool RecutAtPitch();
  bool ByScore();
  Next WideRun(bool* acted);
  Next EqualSplit(bool* acted);
  bool Narrow();
  void LastResort();

  // Set anew by each step. F_ becomes true only in Unmarked: a run of fitting size that reads as a
  // steady hanzi, which CodePair then leaves uncut.
  bool small_ = false, wide_ = false, F_ = false, cuttable_ = false;
  bool horizontal_ = true;
};

void Walk::Run() {
  L_ = P();
  horizontal_ = b_.direction != 'V';
  int guard = 0;
  // Restarts keep i_ where it is, so the guard bounds the number of steps.
  while (i_ < n_ && guard++ < 64 * kRunRoom) {
    // Readings are relative to i_ and to the run's current start, so none may outlive the step.
    for (bool& r : hasRead_) r = false;
    Step();
  }
  b_.lastPitch = L_;
}

// One step for run i; a restart leaves i where it is.
void Walk::Step() {
  const int w0 = RW(i_), h0 = RH(i_);
  if (Noise()) return;
  // Under 1.8 typical heights, or 1.5 when gaps are unreliable: for height 40 that is below 72 or
  // below 60. Only such runs are considered for pairing in PairTest or a re-cut at the pitch.
  small_ = 10 * w0 < (b_.gapsUnreliable ? 15 : 18) * b_.typicalHeight;
  // Over two thirds of the larger pitch: with 30, from 21 columns on.
  wide_ = 3 * w0 > 2 * std::max(L_, P()) && w0 >= 9;
  F_ = false;
  if (!horizontal_ && Vertical()) return;
  if (Mark(i_) == ':' && i_ > 0 && Has(2) && Gap(i_ + 1) > P() / 2) return AloneAtEmission();
  // Two flat runs, under 5 rows high, that together span about one pitch are joined as one broken
  // horizontal stroke.
  if (Has(2) && std::abs(W(2) - L_) < 3 && H(2) < 5 && 4 * H(2) < W(2) && W(2) + 5 < W(3))
    return JoinAtEmission(2);
  if (LongSpans() || ThreeRuns() || Parentheses() || RoundPair() || OneCellPair()) return;
  // Marked ends each step it is given, so the rules after this line see only runs without a mark.
  if (Mark(i_) != 0 ? Marked() : Unmarked()) return;
  if (ReadWellAlone()) return;
  const uint16_t c1 = C(1);
  // Dashes, slashes, M and W are naturally far from the pitch, so they and low runs may be cut
  // only beyond four pitches plus 5. Others may be cut once they differ from the pitch by 3
  // columns.
  if (IsAsciiIn(c1, "-._|/\\MmWw") || Is(c1, u'一') || h0 < 13)
    cuttable_ = h0 > 12 && w0 > 4 * L_ + 5;
  else
    cuttable_ = std::abs(w0 - L_) >= 3;
  if (CodePair() || TouchingLatin() || RecutAtPitch() || ByScore()) return;
  bool acted = false;
  if (WideRun(&acted) == Next::Restart || acted) return;
  if (EqualSplit(&acted) == Next::Restart || acted) return;
  if (Narrow()) return;
  LastResort();
}

bool Walk::Noise() {
  const int w0 = RW(i_), h0 = RH(i_);
  // Specks under 6 pixels of box area go, so 5 by 1 is dropped and 2 by 3 stays. Oversized runs
  // and long flat lines go too.
  if (w0 < 1 || h0 < 1 || (w0 < 2 && h0 < 2) || w0 * h0 < 6 || w0 >= 257 || h0 >= 221 ||
      ((w0 >= 5 * P() || w0 >= 221) && h0 <= 7)) {
    Drop();
    return true;
  }
  // A flat bar of 21 to 39 columns is emitted by shape, before a pairing rule can take it for part
  // of a hanzi.
  if (w0 >= 21 && w0 <= 39 && h0 <= 8) {
    AloneAtEmission();
    return true;
  }
  return false;
}

bool Walk::Vertical() {
  const int w0 = RW(i_), h0 = RH(i_), w1 = RW(i_ + 1), h1 = RH(i_ + 1), Y = b_.typicalHeight;
  const int g1 = Gap(i_ + 1);
  auto squareish = [](int w, int h) { return 2 * w > h && w < 2 * h; };
  if (Has(3)) {
    if (h0 < 9 && w0 < 9 && h1 < 9 && w1 < 9 && squareish(w0, h0) && squareish(w1, h1) &&
        W(2) <= P())
      return JoinAtEmission(2), true;
    const int h2 = RH(i_ + 2), g2 = Gap(i_ + 2);
    // Evenly spaced narrow strokes, the outer two at least two thirds of the typical height, form
    // one character. The longest group that still fits the pitch is tried first.
    if (std::abs(g1 - g2) <= 2 && 3 * h0 >= 2 * Y && 3 * h2 >= 2 * Y && 3 * w0 < P() &&
        3 * w1 < P() && 3 * RW(i_ + 2) < P() && h2 > h1) {
      if (Has(5) && W(5) < L_ + 5) return JoinAtEmission(5), true;
      if (Has(4) && W(4) < L_ + 5) return JoinAtEmission(4), true;
      if (W(3) < L_ + 5) return JoinAtEmission(3), true;
    }
  }
  if (Has(2) && W(2) < L_ + 5 && h0 < h1 && 3 * h0 >= 2 * Y && 3 * h1 >= 2 * Y && 3 * w0 < P() &&
      3 * w1 < P() && w0 < g1 && w1 < g1)
    return JoinAtEmission(2), true;
  // A thin upright stroke with more than half a pitch of space behind it stands by itself.
  if (Has(2) && w0 <= 6 && h0 > 3 * w0 && 3 * h0 > 2 * Y && 2 * g1 > P())
    return AloneAtEmission(), true;
  return false;
}

bool Walk::LongSpans() {
  // Distance of a span from the pitch. A long span is tried only if it fits the pitch better than
  // the one a run shorter; at four runs a tie is enough.
  auto off = [&](int k) { return std::abs(W(k) - L_); };
  if (Has(6) && off(6) < 3 && off(6) < off(5) && Is(C(6), u'洲') && Sc(6) <= 60)
    return Join(6), true;
  if (Has(5) && W(5) < L_ + 5 && 10 * W(5) < 18 * H(5) && off(5) < off(4)) {
    const int s = Sc(5);
    const uint16_t c = C(5);
    // Hanzi known to fall apart into several runs are allowed a worse score than others.
    if ((s < 95 && !Card_IsSymbolCode(c)) || (Is(c, u'邮') && s < 110) ||
        (Card_IsSplitProneHanzi(c) && s < 100))
      return Join(5), true;
  }
  if (Has(4) && W(4) <= L_ + 5 && 10 * W(4) < 18 * H(4) && off(4) <= off(3)) {
    const int s = Sc(4);
    const uint16_t c = C(4);
    if ((Is(c, u'市') && s < 120 && W(4) < L_) || (s < 95 && !Card_IsSymbolCode(c)) ||
        (Card_IsSplitProneHanzi(c) && s < 105))
      return Join(4), true;
  }
  return false;
}

bool Walk::ThreeRuns() {
  const int g1 = Gap(i_ + 1), g2 = Gap(i_ + 2), h0 = RH(i_), h1 = RH(i_ + 1);
  const int Y = b_.typicalHeight;
  // Two neighbouring runs marked as distinctive Latin letters are text such as a word, so three
  // runs aren't tried as one hanzi.
  const bool latinPair =
      Card_IsDistinctiveLatinChar(Mark(i_)) && Card_IsDistinctiveLatinChar(Mark(i_ + 1));
  // Keeps the trio to the size of one character. With height, L_ and pitch2 all 30 the width may
  // reach 38, and neither gap may take half of it.
  if (Has(3) && !latinPair && 10 * W(3) < 18 * H(3) && 10 * W(3) < 14 * L_ &&
      W(3) <= 6 * b_.pitch2 / 5 + 2 && 2 * g1 < W(3) && 2 * g2 < W(3)) {
    // The correction is made in the step's stored reading, so that Join(3) emits it and later
    // rules judge by it.
    SpanResult& r = const_cast<SpanResult&>(S(3));
    // A symbol reading gives way to the first hanzi among places 2..7.
    if (Card_IsSymbolCode47(r.codes[0])) {
      for (int k = 1; k < 7 && r.codes[k] != kNoCandidate; ++k)
        if (!Card_IsSymbolCode47(r.codes[k])) {
          // The places before the hanzi fall away and the list closes up: with k = 2, places 2..9
          // move to 0..7 and the last two become empty. The score is then taken from the new first
          // distance.
          std::copy(r.codes + k, r.codes + 10, r.codes);
          std::copy(r.distances + k, r.distances + 10, r.distances);
          std::copy(r.rawCodes + k, r.rawCodes + 9, r.rawCodes);
          std::fill(r.codes + 10 - k, r.codes + 10, kNoCandidate);
          r.score = static_cast<uint16_t>(r.distances[0] / 4);
          break;
        }
    }
    const int s = r.score;
    const uint16_t c = r.codes[0];
    // The ordinary test: a good hanzi score and a width nearer the pitch than that of the first
    // two runs. The special cases below widen it for characters whose parts stand apart.
    auto general = [&] {
      return (Is(c, u'刚') && s < 100) ||
             (s < 61 && !Card_IsSymbolCode(c) && std::abs(W(3) - L_) < std::abs(W(2) - L_));
    };
    auto heart = [&] {
      return (s < 95 && g1 <= 6 && g2 <= 6 && Card_IsMergeableHanzi(c) && Mark(i_) != ':') ||
             general();
    };
    bool join;
    // After 寻 a reading of 呼 is accepted whatever its score, as the two form a word.
    if (PrevIs(u'寻') && Is(c, u'呼')) join = true;
    else if (Is(c, u'川')) join = (s < 80 && h1 <= h0 && h1 > 5 && std::abs(g2 - g1) < 5) || general();
    else if ((Is(c, u'小') && s < 120) || (Is(c, u'业') && s < 130) || (Is(c, u'市') && s < 100))
      join = h0 < h1 || general();
    else if (Card_CodeIn(c, u"圳训码邨")) join = s < 120 || general();
    else if (Is(c, u'门')) join = (s < 100 && 2 * h0 > Y) || heart();
    else if (Is(c, u'心')) join = heart();
    else join = general();
    if (join) return Join(3), true;
  }
  const SegCharResult* prev = Prev();
  // A second chance for a trio as wide, within one column, as the next run or the previous record:
  // equal widths suggest equal character cells.
  if (Has(3) && !latinPair &&
      ((Has(4) && std::abs(W(3) - RW(i_ + 3)) <= 1) ||
       (prev != nullptr && std::abs(W(3) - prev->width) <= 1))) {
    const int s = Sc(3);
    const uint16_t c = C(3);
    // 广 in three runs is accepted at a weaker score when the run after it reads as 州.
    if (Has(4) && s < 100 && Is(c, u'广')) {
      const int r = i_ + 3;
      SpanResult zhou{};
      Card_RecogniseSpan(b_, &zhou, r, r, RS(r), RE(r), b_.RunTop[r], b_.RunBottom[r]);
      if (Is(zhou.codes[0], u'州') && zhou.score < 100) {
        Join(3);
        // Set after Join, because Join clears the carry. The next step then starts with 州 already
        // read.
        carried_ = zhou;
        hasCarried_ = true;
        return true;
      }
    }
    // Without such a neighbour only classes below kLevelTwoFirstClass are accepted here, and only
    // with a good score.
    if (s < 60 && c < kLevelTwoFirstClass) return Join(3), true;
  }
  return false;
}

bool Walk::Parentheses() {
  // Short bands with exactly two runs between brackets: the two join if they read as one hanzi and
  // their width stays under 1.4 times both height and pitch.
  if (!(n_ >= 4 && n_ <= 6 && i_ > 0 && Has(3) && Mark(i_ - 1) == '(' && Mark(i_ + 2) == ')' &&
        5 * W(2) < 7 * H(2) && 5 * W(2) < 7 * L_ && 5 * W(2) <= 7 * b_.pitch2))
    return false;
  const uint16_t c2 = C(2);
  // Uses the reading of run i only if one is at hand, so this test doesn't cause another
  // recognition.
  const bool closing = (hasRead_[1] || hasCarried_) && Is(S(1).codes[0], ')');
  if (horizontal_ && Card_IsMergeableHanzi(c2) && !Card_IsSymbolCode(c2) && !closing && Sc(2) < 61)
    return Join(2), true;
  return false;
}

bool Walk::RoundPair() {
  const int w0 = RW(i_), h0 = RH(i_);
  // Only a run between 15 columns and one and a half pitches can hold two touching round letters
  // or digits.
  if (!horizontal_ || Mark(i_) != 0 || w0 < 15 || 2 * w0 >= 3 * L_ || w0 >= 2 * h0 || h0 <= 10)
    return false;
  // The cut column is left out of both verdicts, since touching strokes would disturb them, but
  // goes to the left piece when the pieces are emitted.
  const int c = Cut(RS(i_) + w0 / 2);
  const int left = Verdict(RS(i_), c - 1), right = Verdict(c + 1, RE(i_));
  if (Card_IsRoundChar(left) && Card_IsRoundChar(right) && !(left == 'E' && right == 'E') &&
      !(left == '#' && right == '#')) {
    // A run that reads well as one hanzi is no pair of round letters or
    // digits, however round its halves (蜀 read "$目").
    if (C(1) < kAsciiFirstClass && Sc(1) <= kOneCellScore) return false;
    Piece(RS(i_), c);
    Piece(c + 1, RE(i_));
    EndSplit();
    return true;
  }
  return false;
}

// Two runs that together fill one character cell and read as one hanzi
// well are its halves (北, 部, 时 in faces whose halves stand apart), however
// well each half alone reads as a Latin letter or a digit.
bool Walk::OneCellPair() {
  if (!horizontal_ || !Has(2)) return false;
  const int h0 = RH(i_), h1 = RH(i_ + 1), W2 = W(2), H2 = H(2), Y = b_.typicalHeight;
  // Two digits side by side can fill a cell just as a hanzi does, so a pair of digit marks is
  // never joined here.
  if (MarkDigit(Mark(i_)) && MarkDigit(Mark(i_ + 1))) return false;
  // With L_, height and typical height all 40, the pair must be 28 to 43 columns wide, one run at
  // least 32 rows high, and the gap under a third of the pitch.
  if (W2 > L_ + 3 || 10 * W2 < 7 * H2 || 10 * W2 > 13 * H2 || 5 * H2 < 4 * Y ||
      5 * std::max(h0, h1) < 4 * Y || 3 * Gap(i_ + 1) >= L_)
    return false;
  // A pair refused leaves the step as it found it: the later rules ask
  // whether the pair was read.
  const bool wasRead = hasRead_[2];
  const SpanResult& pair = S(2);
  const uint16_t c2 = pair.codes[0];
  if (c2 < kAsciiFirstClass && Card_IsMergeableHanzi(c2) &&
      (pair.score <= kOneCellScore ||
       (pair.score <= kGoodScore && C(1) >= kAsciiFirstClass && pair.score < Sc(1))))
    return Join(2), true;
  hasRead_[2] = wasRead;
  return false;
}

// Decides for a run that already has a symbol mark whether it is that symbol or the left part of a
// hanzi. The groups of marks differ in how well the pair must read before the mark is overruled.
bool Walk::Marked() {
  const int m0 = Mark(i_), m1 = Mark(i_ + 1), mp = Mark(i_ - 1);
  const int g1 = Gap(i_ + 1), g2 = Gap(i_ + 2), w0 = RW(i_), h0 = RH(i_), w1 = RW(i_ + 1),
            h1 = RH(i_ + 1);
  const int d = std::abs(W(2) - L_);
  // The last run has no partner, and the lines below read run i + 1.
  if (i_ == n_ - 1) return AloneAtEmission(), true;
  if (m0 == '(' && ClosingOutnumber()) return AloneAtEmission(), true;
  // A 0 close to an unmarked run but clear of the one after may be the left part of a hanzi one
  // pitch wide.
  if (m0 == '0' && g1 < 4 && g2 > 4 && m1 == 0 && d < 5) {
    if ((Sc(2) < 80 && !Card_IsSymbolCode(C(2))) || (Card_IsSplitProneHanzi(C(2)) && Sc(2) < 95))
      return Join(2), true;
  } else if (m0 == 'j' && m1 == 0 && d < 3) {
    if (Is(C(2), u'北') && Sc(2) < 60) return Join(2), true;
  } else if (MarkIn(m0, "Il1)(") && 2 * h1 < w1 && h1 < 6) {
    return AloneAtEmission(), true;
  } else if (m0 == 'E' && (m1 == '0' || m1 == 0) && 10 * W(2) < 14 * L_) {
    if (Sc(2) < 65 && !Card_IsSymbolCode(C(2))) return Join(2), true;
  } else if (m0 == '|' && (m1 == 0 || m1 == 't') && d < 5) {
    if (Sc(2) < 70 && !Card_IsSymbolCode(C(2))) return Join(2), true;
  } else if (MarkIn(m0, "Il1fJ/jP.HB;)-iF8D,") && 10 * W(2) < 14 * L_ && m1 == 0 && h1 * w1 > 6) {
    const int sn = Sc(0), s2 = Sc(2);
    const uint16_t cn = C(0), c2 = C(2);
    if ((m0 == 'J' || m0 == 'j') && !Card_IsSymbolCode(cn) && 10 * W(2) < 12 * L_)
      return Join(2), true;
    // If the next run reads well as a hanzi of its own and the pair doesn't read better than 61,
    // the mark stands. Otherwise the pair is examined further.
    if (Card_IsSymbolCode(cn) || sn > 49 || Is(cn, u'专') || s2 < 61) {
      // A 1 after a digit and before another 1-like run is part of a number.
      if (i_ > 0 && IsAsciiIn(cn, "1Il") && sn < 80 && MarkDigit(mp) && MarkIn(m0, "Il1"))
        return AloneAtEmission(), true;
      // The pair is considered when the next run alone reads badly, or when the pair is at most 20
      // worse: 50 alone against 70 together passes, 71 does not.
      if (sn > 59 || (s2 < 86 && s2 - sn < 21)) {
        const bool mergeable = Card_IsMergeableHanzi(c2) && !Card_IsSymbolCode(c2);
        if ((Card_IsSplitProneHanzi(c2) && s2 < 96) || (PrevIs(u'股') && Is(c2, u'份')) ||
            (s2 < 80 && mergeable) ||
            (5 * g1 <= W(2) && m1 == 0 && std::abs(W(2) - L_) < 4 && mergeable && s2 < 100) ||
            (w0 < 3 && h1 > h0 + 4 && h1 >= b_.typicalHeight && W(2) < L_ && Is(c2, u'电')))
          return Join(2), true;
        return MarkedRecut();
      }
      return AloneAtEmission(), true;
    }
    return AloneAtEmission(), true;
  }
  return MarkedRecut();
}

// The re-cut of a narrow 1, I or l and the run after it.
bool Walk::MarkedRecut() {
  const int m0 = Mark(i_), g1 = Gap(i_ + 1), w0 = RW(i_);
  if (!(MarkIn(m0, "1Il") && horizontal_ && b_.gapsUnreliable && W(2) > P() + 5 && g1 < 5))
    return AloneAtEmission(), true;
  // The pair is wider than a pitch and its second run reads badly alone, so that run may hold the
  // rest of this hanzi joined to the start of the next.
  if (Sc(0) > 90) {
    int cut = Cut(RS(i_) + L_ - 1);
    SpanResult D{};
    D.score = kScoreUnreadable;
    // The cut must fall inside the second run; otherwise no part of it would be added and D stays
    // unreadable.
    if (cut > RS(i_ + 1)) D = ReadColumns(RS(i_), cut - 1, 2);
    // If the cut at the running pitch reads badly, the band's own pitch is tried, and the better
    // reading is kept with its cut.
    if (D.score > 60 && P() < w0 + g1 && g1 < 20) {
      const int c2 = Cut(RS(i_) + P() - 1);
      if (c2 > RS(i_ + 1)) {
        const SpanResult D2 = ReadColumns(RS(i_), c2 - 1, 2);
        if (D2.score < D.score) {
          D = D2;
          cut = c2;
        }
      }
    }
    if (cut > RS(i_ + 1) && ((D.score < 61 && !Card_IsSymbolCode(D.codes[0])) || Is(D.codes[0], u'门'))) {
      // The record takes the columns before the cut and the second run goes on behind it: a cut at
      // 130 ends the glyph at 129 and restarts at 131. Emission comes first because Top and Bottom
      // depend on i_.
      Card_EmitSpanResult(b_, D, i_, i_ + 1, RS(i_), cut - 1, Top(2), Bottom(2), &L_);
      MoveStart(i_ + 1, cut + 1);
      Advance(1);
      return true;
    }
  }
  return AloneAtEmission(), true;
}

// Looks first for reasons to leave the run alone, from a clear Latin letter to a hanzi of pitch
// width, and turns to pairing only when none holds.
bool Walk::Unmarked() {
  const int w0 = RW(i_), h0 = RH(i_), w1 = RW(i_ + 1), g1 = Gap(i_ + 1), m1 = Mark(i_ + 1);
  const int P2 = b_.pitch2;
  const int s1 = Sc(1);
  const uint16_t c1 = C(1);
  F_ = small_ && wide_ && s1 < 75 && Card_IsSteadyHanzi(c1, b_.direction);
  if (Card_IsDistinctiveLatinCode(c1) && s1 <= 30) return Alone(), true;
  if (Is(c1, '(') && s1 < 80 && ClosingOutnumber()) return Alone(), true;
  if (3 * h0 < w0 && h0 < 5) return Alone(), true;
  // A well-read hanzi within about a fifth of either pitch, 9 columns for a pitch of 40, stands
  // alone unless the pair would fit pitch2 at least as well.
  if (s1 < 60 && !Card_IsSymbolCode(c1) &&
      (5 * std::abs(w0 - P2) <= P2 + 5 || 5 * std::abs(w0 - L_) <= L_ + 5) &&
      (std::abs(W(2) - P2) > std::abs(w0 - P2) || i_ == n_ - 1) && Card_IsSteadyHanzi(c1, b_.direction))
    return Alone(), true;
  if (F_ && Has(2) && std::abs(w0 - P()) < 4 && std::abs(w0 - P()) < std::abs(W(2) - P()) &&
      !Is(c1, u'支'))
    return Alone(), true;
  if (Is(c1, u'邮') && s1 < 120 && 2 * L_ < 3 * w0) return Alone(), true;
  // A gap of at least two thirds of the estimated character gap separates characters, not parts of
  // one.
  if (F_ && Has(2) && 3 * g1 >= 2 * b_.gapEstimate && g1 > 2 &&
      !(b_.typicalHeight >= 65 && Is(c1, u'刊')))
    return Alone(), true;
  if (s1 < 50 && w0 == L_) return Alone(), true;
  if (Has(2) && (Is(c1, '-') || Is(c1, u'一')) && MarkDigit(m1) && 3 * w0 < 2 * L_)
    return Alone(), true;
  if (Has(2)) {
    if (Is(c1, '/') && m1 == '1' && s1 < 75 && h0 >= 19) return Alone(), true;
    // A narrow run well clear of a next run that reads as a hanzi is no part of it. Under 3
    // columns it is dropped as a speck, unless it reads as a colon or semicolon.
    if (w0 <= 7 && g1 >= 6) {
      const int sn = Sc(0);
      const uint16_t cn = C(0);
      if (sn < 50 && !Card_IsSymbolCode(cn) && !Is(cn, u'匕')) {
        if (w0 < 3 && !Is(c1, ':') && !Is(c1, ';')) return Drop(), true;
        return Alone(), true;
      }
      if (Is(c1, ':') && s1 < 100 && sn < 60 && g1 + w0 > w1) return Alone(), true;
    }
  }
  if (Has(2) && (IsDigit(c1) || Is(c1, 'l')) && s1 < 76) {
    const int bh = b_.height;
    // A 1 that is short and starts about halfway down the band is taken for a colon; the stored
    // reading is changed so that Alone emits it.
    if (Is(c1, '1') && 5 * h0 < 3 * bh && b_.RunTop[i_] >= (bh + 1) / 2 - 3) {
      read_[1].codes[0] = AsciiClass(':');
      return Alone(), true;
    }
    if (MarkDigit(m1)) return Alone(), true;
    // Two digits are emitted in one step. Alone has moved i_ to the second run, whose reading is
    // still in read_[0]; the carry is cleared because that run is used up here.
    if (IsDigit(C(0)) && Sc(0) < 51) {
      Alone();
      hasCarried_ = false;
      const SpanResult next = read_[0];
      Card_EmitSpanResult(b_, next, i_, i_, RS(i_), RE(i_), b_.RunTop[i_], b_.RunBottom[i_], &L_);
      ++i_;
      return true;
    }
  }
  return PairTest();
}

bool Walk::PairTest() {
  const int w0 = RW(i_), w1 = RW(i_ + 1), g1 = Gap(i_ + 1), m1 = Mark(i_ + 1);
  if (!Has(2) || !small_ || 2 * g1 >= W(2)) return false;
  const int W2 = W(2), H2 = H(2);
  const uint16_t c1 = C(1);
  // Three ways for a pair to qualify: a general limit on width and gap, a nearly square pair in a
  // short band, or the band's first pair. The general one refuses a run that fits the pitch by
  // itself when the pair does not.
  const bool a = 10 * W2 < 18 * H2 + 50 && g1 < P() &&
                 !(std::abs(w0 - L_) < 2 && std::abs(W2 - P()) >= 2 && !Is(c1, u'支'));
  const bool bb = n_ <= 7 && std::abs(H2 - W2) <= 4;
  const bool c = i_ == 0 && 10 * W2 <= 13 * H2 + 20 && W2 <= 69;
  if (!a && !bb && !c) return false;
  // A run that reads well as a hanzi of its own is no half of a pair far
  // wider than a character cell (a condensed face's 电话 read as one).
  if (c1 < kAsciiFirstClass && !Card_IsSymbolCode(c1) && Sc(1) <= kOneCellScore &&
      3 * W2 > 4 * std::max(P(), L_))
    return false;
  const int s2 = Sc(2);
  const uint16_t c2 = C(2);
  bool stepTwo = false;
  if (Card_IsMergeableHanzi(c2) && !Card_IsSymbolCode(c2) && !Is(c1, ')')) {
    if (horizontal_ && s2 < 61) {
      // The pair and the next run alone read as the same character, so run i adds nothing to the
      // reading and width decides. With pitch 30, a next run of 28 and a pair of 36, 3 * 2 < 2 * 6
      // leaves run i alone.
      if (hasRead_[0] && C(0) == c2) {
        if (3 * std::abs(w1 - P()) < 2 * std::abs(W2 - P())) return Alone(), true;
        return Join(2), true;
      }
      // A good pair joins, except when only the general limit let it in and run i is already a
      // full pitch wide.
      if (!(!bb && !c && L_ <= w0)) return Join(2), true;
      stepTwo = true;
    } else if (horizontal_) {
      stepTwo = true;
    } else {
      if (s2 < 80) return Join(2), true;
      stepTwo = true;
    }
  }
  if (stepTwo) {
    const int sn = Sc(0);
    // For weaker scores the pair must be 0.8 to 1.4 times as wide as high and nearer a pitch than
    // either run is by itself.
    if (s2 < 86 && 5 * W2 < 7 * H2 && 4 * H2 <= 5 * W2) {
      auto closer = [&](int pitch) {
        return std::abs(W2 - pitch) < std::abs(w0 - pitch) && m1 != '8' &&
               std::abs(W2 - pitch) < std::abs(w1 - pitch) &&
               (!Card_IsSymbolCode(c1) || !Card_IsSymbolCode(C(0))) && 2 * W2 < 3 * L_;
      };
      if (closer(L_) || (L_ != P() && closer(P()))) return Join(2), true;
    }
    if (sn < 50 && std::abs(w1 - P()) < std::abs(W2 - P())) return Alone(), true;
  }
  return PairByCharacter();
}

// Pairs accepted by the characters involved. Where the left run already reads as the known left
// part, or the previous record makes a word with the pair, a much worse score is enough.
bool Walk::PairByCharacter() {
  const int w0 = RW(i_), w1 = RW(i_ + 1), h0 = RH(i_), h1 = RH(i_ + 1);
  const int g1 = Gap(i_ + 1), g2 = Gap(i_ + 2), W2 = W(2), H2 = H(2);
  const int d = std::abs(W2 - L_), Y = b_.typicalHeight;
  const SpanResult& pair = S(2);
  const int s2 = pair.score;
  const uint16_t c2 = pair.codes[0], c1 = C(1);
  if (Is(c2, u'外') && Is(c1, u'夕') && d < 5 && s2 < 100) return Join(2), true;
  if (Is(c2, u'邨') || Is(c2, u'邮') || Is(pair.codes[1], u'邮')) {
    if (Is(c1, u'由') || Is(c1, u'出') || Is(S(1).codes[1], u'由')) return Join(2), true;
  }
  if (Is(c2, u'门') && d <= 5 && 2 * h0 > Y && s2 <= 124) return Join(2), true;
  // A split-prone hanzi needs a clear lead here: its second candidate must be more than 20 behind
  // in distance.
  if (Card_IsSplitProneHanzi(c2) && 9 * H2 > 5 * W2 + 5 && 5 * L_ > 4 * W2 + 4 &&
      !MarkDigit(Mark(i_ + 1)) && s2 <= 104 && pair.distances[1] > pair.distances[0] + 20)
    return Join(2), true;
  if ((Is(c2, '/') && s2 < 20 && w0 <= 5) || (Is(c2, u'服') && s2 < 100 && g1 <= 5 && Is(c1, u'月')) ||
      (Is(c2, u'讯') && s2 <= 120 && g1 <= 5 && Is(c1, u'言')) ||
      (Is(c2, u'心') && s2 < 100 && g1 <= 6 && IsAsciiIn(c1, ",Jj")))
    return Join(2), true;
  if (PrevIs(u'中') && (Is(c1, ',') || Is(c1, 'J')) && !Card_IsSymbolCode(c2) && g1 <= 6)
    return Join(2), true;
  if ((Is(c2, u'真') && s2 < 130 && W2 < L_) || (Is(c2, u'股') && s2 < 120 && d <= 2) ||
      (Is(c2, u'电') && h1 > h0 + 4 && w0 <= 2 && d <= 4))
    return Join(2), true;
  if (s2 <= 29) return Join(2), true;
  if (Is(c1, u'月') && Sc(1) >= 41 && w0 < L_ / 2 + 3 && W2 < L_ + 5) return Join(2), true;
  // 中心, 有限 and 开发 are common words, so the previous character replaces the score test.
  if ((PrevIs(u'中') && Is(c2, u'心')) || (PrevIs(u'有') && Is(c2, u'限')) ||
      (PrevIs(u'开') && Is(c2, u'发')))
    return Join(2), true;
  // A J may be the left stroke of a hanzi if nothing follows the pair, or if the gap inside it is
  // at most half the gap behind it.
  if ((Is(c1, 'J') || Is(c1, 'j')) && (i_ == n_ - 2 || (2 * g1 <= g2 && g2 > 4)) &&
      !Card_IsSymbolCode(c2) && (d < 5 || std::abs(W2 - P()) < 5))
    return Join(2), true;
  if (PrevIs(u'电') && 7 * Prev()->width < 5 * W2 && std::abs(w1 - P()) < std::abs(W2 - P()))
    return Alone(), true;
  return false;
}

bool Walk::ReadWellAlone() {
  const int s1 = Sc(1);
  const uint16_t c1 = C(1);
  // 由 is held back even at a good score because it can be the left part of 邮.
  if ((Card_IsSplitProneHanzi(c1) && s1 < 110) || (s1 < 41 && !Is(c1, u'由') && !Is(c1, 'P')))
    return Alone(), true;
  return false;
}

bool Walk::CodePair() {
  const int w0 = RW(i_);
  if (!horizontal_ || !cuttable_ || F_ || w0 < 15 || 2 * w0 > 3 * L_ + 4) return false;
  // Tries two touching code characters, cut first at the middle and then at two thirds for a wide
  // one followed by a narrow one.
  int c = Cut(RS(i_) + w0 / 2);
  int left = Verdict(RS(i_), c - 1), right = Verdict(c + 1, RE(i_));
  if (Card_IsCodeChar(left) && Card_IsCodeChar(right) && !(left == '-' && right == '-') &&
      !(left == 'l' && right == 'l')) {
    Piece(RS(i_), c);
    Piece(c + 1, RE(i_));
    EndSplit();
    return true;
  }
  c = Cut(RS(i_) + 2 * w0 / 3);
  left = Verdict(RS(i_), c - 1);
  right = Verdict(c + 1, RE(i_));
  // The left part of 目 looks like an E and is no sign of a letter.
  if (left == 'E' && Is(C(1), u'目')) left = 0;
  if (Card_IsCodeChar(left) && Card_IsCodeChar(right)) {
    Piece(RS(i_), c);
    Piece(c + 1, RE(i_));
    EndSplit();
    return true;
  }
  return false;
}

bool Walk::TouchingLatin() {
  const int w0 = RW(i_), s1 = Sc(1);
  if (!horizontal_ || !cuttable_) return false;
  auto counts = [](int v) { return v != 0 && v != 'l' && v != 'I'; };
  if (P() - 3 < w0 && w0 < 3 * P() && (s1 > 80 || Is(C(1), u'咖'))) {
    const int k = w0 / 3;
    const int c1 = Cut(RS(i_) + k), c2 = Cut(c1 + k);
    const int v = counts(Verdict(RS(i_), c1)) + counts(Verdict(c1, c2)) + (Verdict(c2, RE(i_)) != 0);
    // Each cut starts from the one before and may drift by up to four columns; a last piece much
    // wider than the others means the equal division didn't fit. For 45 columns it must stay under
    // 19.
    if (v >= 2 && RE(i_) - c2 < k + 4) {
      Piece(RS(i_), c1);
      Piece(c1, c2);
      Piece(c2, RE(i_));
      EndSplit();
      return true;
    }
  }
  // The same with four pieces, of which three must look like symbols.
  if (P() < w0 && w0 < 3 * P() && s1 > 80) {
    const int k = w0 / 4;
    int cuts[4] = {RS(i_), 0, 0, 0};
    for (int m = 1; m < 4; ++m) cuts[m] = Cut(cuts[m - 1] + k);
    int v = Verdict(cuts[3], RE(i_)) != 0;
    for (int m = 0; m < 3; ++m) v += counts(Verdict(cuts[m], cuts[m + 1]));
    if (v >= 3 && RE(i_) - cuts[3] < k + 4) {
      for (int m = 0; m < 3; ++m) Piece(cuts[m], cuts[m + 1]);
      Piece(cuts[3], RE(i_));
      Carry();
      ++i_;
      return true;
    }
  }
  return false;
}

bool Walk::RecutAtPitch() {
  const int w0 = RW(i_), g1 = Gap(i_ + 1);
  if (!horizontal_ || !b_.gapsUnreliable || !small_) return false;
  const int s1 = Sc(1);
  const uint16_t c1 = C(1);
  // Completes a narrow left part with the first columns of run last, which seems to hold the start
  // of the next character too. The reading must be good, or beat both the run alone and the pair
  // by more than 5.
  auto recut = [&](int last, int spanRuns, int secondRuns, bool pitchTwo) -> bool {
    int cut = Cut(RS(i_) + L_ - 1);
    SpanResult D{};
    D.score = kScoreUnreadable;
    if (cut > RS(last)) D = ReadColumns(RS(i_), cut - 1, 2);
    // 土 growing into 地 and 月 into 肥 are trusted combinations; the score of 30 carries them past
    // the tests below.
    if (spanRuns == 2 && ((Is(c1, u'土') && Is(D.codes[0], u'地') && D.score < 100) ||
                          (Is(c1, u'月') && Is(D.codes[0], u'肥') && D.score < 100)))
      D.score = 30;
    if (D.score > 60 && g1 < 20 && (!pitchTwo || P() < w0 + g1)) {
      const int c2 = Cut(RS(i_) + P() - 1);
      if (c2 > RS(last)) {
        const SpanResult D2 = ReadColumns(RS(i_), c2 - 1, secondRuns);
        if (D2.score < D.score) {
          D = D2;
          cut = c2;
        }
      }
    }
    if (cut <= RS(last) || Card_IsSymbolCode(D.codes[0])) return false;
    const bool better = D.score + 5 < s1 && D.score + 5 < Sc(2);
    if (!(D.score < 80 || better || (spanRuns == 2 && Is(D.codes[0], u'门')))) return false;
    Card_EmitSpanResult(b_, D, i_, last, RS(i_), cut - 1, Top(spanRuns), Bottom(spanRuns), &L_);
    MoveStart(last, cut + 1);
    // Lands on run last, which now begins behind the cut.
    Advance(last - i_);
    return true;
  };
  if (Has(2) && w0 < P() - 5 && w0 < 50 && W(2) > P() + 5 &&
      (s1 > 73 || (Card_IsSymbolCode47(c1) && Mark(i_ + 1) == 0) || Card_CodeIn(c1, u"由尸月青")))
    return recut(i_ + 1, 2, 2, true);
  if (Has(3) && w0 < P() - 5 && w0 < 50 && RW(i_ + 1) < 5 && W(3) > P() + 5 &&
      (s1 > 80 || Card_IsSymbolCode47(c1)))
    return recut(i_ + 2, 3, 3, false);
  return false;
}

// Settles a run of ordinary size by comparing readings made earlier in the step. If no rule read
// the pair, there is nothing to compare and the run stands alone.
bool Walk::ByScore() {
  const int w0 = RW(i_), h0 = RH(i_);
  const int s1 = Sc(1);
  if (!(s1 < 90 && w0 > 4 && w0 <= P() + 5 && h0 > 5)) return false;
  const uint16_t c1 = C(1);
  if (!hasRead_[2]) return Alone(), true;
  if (hasRead_[3]) {
    const int s3 = Sc(3);
    const uint16_t c3 = C(3);
    if ((Is(c3, u'邮') && Is(c1, u'由') && s3 < 100) ||
        (s3 - 10 < s1 && !Card_IsSymbolCode(c3) && W(3) <= P() + 5 && 3 * W(3) < 5 * H(3)))
      return Join(3), true;
  }
  const int s2 = Sc(2);
  const uint16_t c2 = C(2);
  // The run alone must beat a hanzi pair by more than 20, or by more than 5 if it is a distinctive
  // Latin letter.
  if (!Card_IsSymbolCode(c2) &&
      (s1 < s2 - 20 || (s1 < s2 - 5 && Card_IsDistinctiveLatinCode(c1))))
    return Alone(), true;
  if (s1 < s2 - 5 && (Card_IsSymbolCode47(c2) || (!Card_IsSymbolCode(c2) && !Card_IsSymbolCode(c1))))
    return Alone(), true;
  // A ')' stands alone, but not a left part that reads worse as one than
  // with the next run as a hanzi (氵 of 湖 read as ')').
  if (s1 < 85 && Is(c1, ')') && !(c2 < kAsciiFirstClass && s2 < s1)) return Alone(), true;
  return false;
}

// Cuts the first character off a run too wide for one. A cut at the middle and one at the pitch
// are read and compared, then a symbol in the first third is looked for. The remainder stays as
// run i for another step.
Walk::Next Walk::WideRun(bool* acted) {
  const int w0 = RW(i_), h0 = RH(i_), s1 = Sc(1);
  const uint16_t c1 = C(1);
  if (!(horizontal_ && wide_ && cuttable_ && (w0 > L_ + 5 || w0 > 50) && 5 * w0 > 6 * h0))
    return Next::Step;
  bool triedM = false, triedP = false;
  int cm = 0, cp = 0;
  SpanResult left{}, right{}, pitchPart{};
  if (w0 < 5 * P()) {
    triedM = true;
    cm = Cut(RS(i_) + w0 / 2 - 1);
    left = ReadPiece(RS(i_), cm);
    right = ReadPiece(cm, RE(i_));
    // The right half of 村 is itself a character, so the halves get a bad score that weighs against
    // cutting it in two.
    if (Is(c1, u'村') && Is(right.codes[0], u'寸')) left.score = right.score = 150;
  }
  if (w0 >= L_ + 7 && L_ != w0 / 2) {
    triedP = true;
    cp = std::max(Cut(RS(i_) + L_ - 1), RS(i_) + 1);
    pitchPart = ReadPiece(RS(i_), cp);
  }
  enum { kNone, kM, kP } choice = kNone;
  if (triedP && !triedM) {
    choice = pitchPart.score <= 74 ? kP : kNone;
  } else if (triedM && !triedP) {
    choice = left.score > 74 && (right.score > 74 || left.score > 89) ? kNone : kM;
  } else if (triedM && triedP) {
    // Equal scores favour the cut at the pitch. If instead both halves read under 50, the left one
    // is emitted at once and the reading of the right is carried into the restart.
    if (pitchPart.score <= left.score) {
      choice = kP;
    } else if (left.score < 50 && right.score < 50) {
      *acted = true;
      Card_EmitSpanResult(b_, left, i_, -1, RS(i_), cm, b_.RunTop[i_], b_.RunBottom[i_], &L_);
      return Restart(cm + 1, &right);
    } else {
      choice = kM;
    }
  }
  if (choice != kNone) {
    const SpanResult& part = choice == kM ? left : pitchPart;
    const int cut = choice == kM ? cm : cp;
    const int S = part.score;
    // The part must read clearly better than the whole run, and what remains must have more than 5
    // columns or more than 5 rows of ink, so that no sliver is left behind.
    if (((S < 85 && s1 > 90) || S < s1 - 20) &&
        (RE(i_) - cut > 5 || Card_ColumnRangeInkHeight(b_, RE(i_), cut + 1) > 5)) {
      *acted = true;
      if (cut <= RS(i_)) {
        Drop();
        return Next::Step;
      }
      Card_EmitSpanResult(b_, part, i_, -1, RS(i_), cut, b_.RunTop[i_], b_.RunBottom[i_], &L_);
      return Restart(cut, choice == kM ? &right : nullptr);
    }
  }
  const int c3 = Cut(RS(i_) + (w0 + 2) / 3);
  const int v = Verdict(RS(i_), c3 - 1);
  // An l or 1 can be a mere stroke of a hanzi, so it is cut off only if the rest reads at 79 or
  // better.
  if (v != 0 && !((v == 'l' || v == '1') && ReadPiece(c3, RE(i_)).score > 79)) {
    *acted = true;
    Piece(RS(i_), c3);
    return Restart(c3 + 1);
  }
  return Next::Step;
}

Walk::Next Walk::EqualSplit(bool* acted) {
  const int w0 = RW(i_), h0 = RH(i_);
  if (!(horizontal_ && w0 >= 2 * L_ - 2 && h0 >= 12 && cuttable_ && L_ > 0)) return Next::Step;
  *acted = true;
  // The width in pitches, rounded: 100 columns at pitch 30 give (15 + 100) / 30 = 3 pieces of 33
  // with 1 left over.
  const int k = (L_ / 2 + w0) / L_;
  if (k > 10) {
    Drop();
    return Next::Step;
  }
  if (k < 2) return Next::Step;
  const int w = w0 / k, r = w0 - k * w;
  L_ = w;
  // Spreads the leftover columns over the cuts. In that example acc goes from 2 to 3, so the first
  // cut is sought 33 columns on and the second 34.
  int acc = k / 2 + r;
  int prev = RS(i_);
  for (int m = 1; m < k; ++m) {
    // The clamp keeps cuts in order and inside the run, wherever the search window reaches.
    const int c = std::clamp(Card_BestCutColumn(b_, prev + w + acc / k - 4, prev + w + acc / k + 4),
                             prev, RE(i_));
    acc += r;
    Piece(prev, c);
    prev = c;
  }
  // A last piece of about the expected width completes the split; otherwise the rest goes back to
  // the walk as a run of its own.
  if (std::abs(RE(i_) - prev + 1 - w) < 5) {
    Piece(prev, RE(i_));
    EndSplit();
    return Next::Step;
  }
  return Restart(prev);
}

// Last look at a run narrower than a character. Except for the capital-letter test, it weighs
// joins only if earlier rules read those spans.
bool Walk::Narrow() {
  const int w0 = RW(i_), h0 = RH(i_), w1 = RW(i_ + 1), h1 = RH(i_ + 1);
  const int g1 = Gap(i_ + 1), g2 = Gap(i_ + 2), m1 = Mark(i_ + 1), m2 = Mark(i_ + 2);
  const int s1 = Sc(1);
  const uint16_t c1 = C(1);
  if (Has(3) && 3 * w0 < 2 * L_ && W(3) < L_ + 5 && hasRead_[3]) {
    const int s3 = Sc(3);
    if (g1 < 3 && g2 < 3 && m1 == 0 && m2 == 0) return JoinAtEmission(3), true;
    if ((!Card_IsCodeChar(m1) && !Card_IsCodeChar(m2) && g1 < 10 && std::abs(W(3) - L_) < 7 &&
         s3 < 120 && s1 > 70) ||
        (std::abs(W(3) - L_) < 4 && !MarkDigit(m1) && !MarkDigit(m2) && s3 < s1 &&
         (!hasRead_[2] || s3 < Sc(2))) ||
        (Has(4) && std::abs(W(4) - L_) < 5 && hasRead_[4] && Sc(4) < s1 + 2 && Sc(4) < s3 + 2 &&
         (!hasRead_[2] || Sc(4) < Sc(2) + 2)))
      return Join(3), true;
  }
  if (Has(2) && c1 >= AsciiClass('A') && c1 <= AsciiClass('[') && !Is(c1, 'I') && !Is(c1, 'J') &&
      m1 != 0 && (!hasRead_[2] || Sc(2) > s1))
    return Alone(), true;
  if (Has(2) && w0 <= L_ - 6 && 10 * W(2) < 14 * L_ && 10 * W(2) < 18 * H(2) && hasRead_[2]) {
    const int sn = Sc(0), s2 = Sc(2);
    const uint16_t cn = C(0), c2 = C(2);
    const int d = std::abs(W(2) - L_);
    if (Is(cn, u'弋') && sn < 50 && Is(c2, u'代')) return Join(2), true;
    // A next run that reads well as a hanzi is left whole, except 羊, which is also the right part
    // of other hanzi.
    if (sn < 50 && !Card_IsSymbolCode(cn) && !Is(cn, u'羊')) return Alone(), true;
    if ((Has(3) && g1 < 3 && g2 >= 5 && m1 == 0) || (g1 < 2 && m1 == 0 && h1 < 4 && w1 < 4) ||
        (i_ == n_ - 2 && g1 < 3 && m1 == 0) ||
        (!MarkDigit(m1) && Card_IsSplitProneHanzi(c2) && s2 <= 129 && !(Is(c2, u'刊') && g1 > 7)) ||
        (d < 5 && g1 < 6 && m1 == 0 && std::abs(h0 - w0) > 2 && Card_IsMergeableHanzi(c2) &&
         !Card_IsSymbolCode(c2) && (s2 < 120 || s2 < s1 - 15)) ||
        (i_ == n_ - 2 && c2 >= 8796 && c2 != kNoCandidate && s2 <= 104 && g1 <= 4 && m1 == 0))
      return Join(2), true;
  }
  return false;
}

// Each way out drops, joins or emits, so the walk moves on from run i in any case.
void Walk::LastResort() {
  const int w0 = RW(i_), h0 = RH(i_), m1 = Mark(i_ + 1);
  const uint16_t c1 = C(1);
  if ((w0 <= 2 || h0 <= 2) && !Is(c1, ':') && !Is(c1, ';')) return Drop();
  if (hasRead_[2] && Sc(2) < 80 && !Is(c1, '(') && !(Sc(1) < 86 && 10 * W(2) >= 14 * P()) &&
      m1 == 0) {
    if (Is(c1, ':') && Card_IsSymbolCode(C(2))) return Alone();
    return Join(2);
  }
  if (Has(3) &&
      !(Card_IsDistinctiveLatinChar(Mark(i_)) && Card_IsDistinctiveLatinChar(m1)) &&
      10 * W(3) < 18 * H(3) && 2 * W(3) <= 3 * b_.pitch2 && Sc(3) < 40)
    return Join(3);
  // Gives an unreadable run class 0 with a poor score in place of the unreadable mark before it is
  // emitted.
  if (read_[1].score == kScoreUnreadable) {
    read_[1].score = 400;
    read_[1].codes[0] = 0;
    read_[1].distances[0] = 400;
  }
  if (h0 >= 21 && h0 <= 39 && w0 > 180) return Drop();
  Alone();
}

}  // namespace

void Card_SegmentBand(ChineseBandState& band) {
  const int n = band.runCount;
  // A single run more than twice as wide as high is not segmented, and the band gets no records
  // here.
  if (n < 1 || (n == 1 && band.RunWidth[0] > 2 * band.RunHeight[0])) return;
  // Zeroed entries, with three to spare behind the last run. If memory fails, the band is left
  // without records.
  std::unique_ptr<SpanCacheEntry[]> cache(new (std::nothrow) SpanCacheEntry[static_cast<size_t>(n) + 3]());
  if (!cache) return;
  band.cache = cache.get();
  // The estimates must precede the walk, whose rules measure runs against the gap, height and
  // pitch held in the band.
  Card_EstimateGap(band, &band.gapEstimate, &band.gapsUnreliable);
  Card_EstimateRunHeights(band);
  Card_EstimatePitch(band, n);
  // Without reliable gaps a pitch of 1.4 text heights or more probably covers two characters: 60
  // against a height of 40 becomes 40.
  if (band.gapsUnreliable && 10 * band.pitch >= 14 * band.textHeight)
    band.pitch = band.textHeight;
  // Two pitch estimates far apart, such as 30 and 52, also mean that the gaps can't be relied on.
  if (10 * band.pitch * 17 < 100 * band.pitch2 && band.pitch2 > 50) band.gapsUnreliable = 1;
  if (!(n >= 250 && band.pitch <= 10)) {
    band.lastPitch = band.pitch;
    Walk(band).Run();
  }
  // The cache is freed on return, so the band must not keep the pointer.
  band.cache = nullptr;
}
