/*
 * Settles the leading class of the middle one of three neighbouring pieces, mostly marks, bars,
 * digits and easily confused syllables, from its box, its place in the line and the classes beside
 * it. A call wraps three ring slots and runs numbered rules in order, rewriting class and distance
 * in the ring itself, so a call with the next k meets this result as its left neighbour. A rule
 * may end the run or hand a new tested class to the rules below it, so their order matters.
 */
#include "recog/SymbolContext.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "recog/ClassCodes.h"
#include "recog/ClassSets.h"

namespace sylla32 {
namespace {

bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// A ring slot seen by the rules: its first decided code and its box.
struct View {
  // A reference, so a class or distance written through a View lands in the ring.
  RingSlot& slot;
  int c() const { return slot.codes[0]; }
  int S() const { return slot.record.acrossStart; }
  int A() const { return slot.record.acrossExtent; }
  int G() const { return slot.record.alongExtent; }
  int B() const { return slot.record.alongStart; }
  int S0() const { return slot.record.lineAcrossStart; }
  int T() const { return slot.record.lineAcrossExtent; }
  int lead() const { return LeadByte(c()); }
  bool twoByte() const { return lead() >= 128; }
  bool alpha() const { return lead() < 128 && std::isalpha(lead()); }
  bool upper() const { return lead() < 128 && std::isupper(lead()); }
  bool lower() const { return lead() < 128 && std::islower(lead()); }
  bool letter() const { return c() >= kFirstUpper && c() < kFirstSymbol; }
  bool digit() const { return c() >= kFirstDigit && c() < kFirstUpper; }
  bool hangul() const { return c() >= 0 && c() < kFirstHanja; }
  bool smallMark() const { return IsSmallPunctClass(c()) != 0; }
};

// One run over one piece: P is the piece being settled, L the one before it, R the one after. P's
// box is copied once, while classes are read afresh from the slots, so rules asking c() see
// earlier relabels and rules asking t see them only when Set was told to pass them on.
class Rules {
 public:
  // Modulo 3, k + 2 is k - 1 and k + 1 is k - 2, so R is the newest slot: k = 5 gives R = ring[2],
  // P = ring[1], L = ring[0].
  Rules(int k, WorkContext* ctx)
      : P{ctx->ring[(k + 2) % 3]}, L{ctx->ring[(k + 1) % 3]}, R{ctx->ring[k % 3]}, ctx_(ctx) {
    t = P.c();
    V = ctx->vertical != 0;
    E = ctx->sizes.acrossEnd;
    // The index of R, not of P. Most rules drop R as a neighbour when it is 0 and drop L when it
    // is 1.
    pos = R.slot.record.index;
    S = P.S(), A = P.A(), G = P.G(), B = P.B(), S0 = P.S0(), T = P.T();
  }

  void Run();

 private:
  View P, L, R;
  WorkContext* ctx_;
  int t;  // the tested class
  bool V;
  int E, pos;
  int S, A, G, B, S0, T;

  int& d() { return P.slot.dists[0]; }
  // Without tested, t keeps the old class and later rules go on testing that one.
  void Set(int cls, bool tested = false) {
    P.slot.codes[0] = cls;
    if (tested) t = cls;
  }
  // Lowers the distance only. One of 1000 or more stays, so the 1000 penalty added by other rules
  // cannot be undone here.
  void Cap(int n) {
    if (n < d() && d() < 1000) d() = n;
  }
  // Writes the second committed candidate, not codes[1]. If the list ended there, the -1 moves one
  // place on to keep it terminated; a negative dist leaves the stored distance alone.
  void SetAlt(int cls, int dist = -1) {
    int* codes = P.slot.committedCodes;
    if (codes[1] == -1) codes[2] = -1;
    codes[1] = cls;
    if (dist >= 0) P.slot.committedDists[1] = dist;
  }
  // The mark line of a slot: its across start (vertical: start minus extent).
  int Mark(const View& x) const { return V ? x.S() - x.A() : x.S(); }
  // preferR wins when both are set. With neither, the two middles are averaged: marks 10 and 14
  // with extents of 20 give (10 + 10 + 10 + 14) / 2 = 22.
  int MiddleOfNeighbours(bool preferR, bool preferL) const {
    if (preferR) return Mark(R) + R.A() / 2;
    if (preferL) return Mark(L) + L.A() / 2;
    return (R.A() / 2 + L.A() / 2 + Mark(L) + Mark(R)) / 2;
  }
  // The far edge of the neighbours, for the quote and comma tests.
  int NeighbourEdge(bool verticalUsesStartOnly) const {
    if (!V) return pos == 0 ? L.S() + L.A() : std::max(L.S() + L.A(), R.S() + R.A());
    return verticalUsesStartOnly ? R.S() : R.S() - R.A();
  }
  bool Small3() const { return A < T / 3 && G < T / 3; }

  bool Rule1to8();  // false: stop
  enum class Next { Rule10, Rule11 };
  Next Rule9();
  void Rule10();
  bool Rule11to15();  // false: stop
  void Rule16to19(bool& stop);
  void Rule20();
};

bool Rules::Rule1to8() {
  // 1. Bars and ones.
  if (OneOf(t, {7239, 7256, 7285, 7333})) {
    const bool noAlpha = !L.alpha() && !R.alpha();
    if (V && 4 * A < G &&
        ((4 * R.A() < R.G() && L.c() < kFirstDigit) || (4 * L.A() < L.G() && R.c() < kFirstDigit)) && noAlpha)
      Set(7327);
    if (noAlpha && P.c() == 7285 && !V) Set(7239);
  }
  // 2. Digits.
  if (t >= kFirstDigit && t < kFirstUpper) d() = std::max(d() - 20, 20);
  // 3. Ellipses.
  if ((t == 7334 && OneOf(R.c(), {7335, 7304, 7303})) || (t == 7335 && R.c() == 7334)) {
    if (L.c() != 7334) {
      Set(7334);
      // R is relabelled too, so when it becomes the tested piece its left neighbour is already
      // 7334 and the run ends without a change.
      R.slot.codes[0] = 7334;
    }
    return false;
  }
  // 4. The full-width bar between letters; the diaeresis high in the line.
  if (t == 7333) {
    if (L.upper() && R.upper()) return Set(7256), false;
    if (L.lower() && R.lower()) return Set(7285), false;
    if (V) return Set(7327), false;
  }
  if (t == 7309 && S < T / 3 + S0) Set(7313, true);
  // 5. A bar after a hyphen in a vertical line.
  if (V && (t == 7256 || t == 7285) && L.c() == 7327) return Set(7327), false;
  // 6. Short tall marks by their height in the line.
  const bool tall = OneOf(t, {7333, 7256, 7239, 7282, 7356, 7357, 7285, 7478, 7458});
  // With T = 60, a mark under 30 across that starts less than 20 into the line becomes 7312.
  if (!V && tall && A < T / 2 && S - S0 < T / 3) Set(7312, true);
  // t is tested again because the line above may have changed it; a mark just made 7312 must not
  // be taken for a low one.
  const bool rule6b = !V && OneOf(t, {7333, 7256, 7239, 7282, 7356, 7357, 7285, 7478, 7458}) && A < T / 3 &&
                      S - S0 > 2 * (T / 3);
  if (rule6b) {
    Set(7302, true);
  } else {
    if (t == 7304 && S0 > 0 && A > G + G / 2) Set(7312, true);
    if (t == 7285 && !L.letter() && !R.letter()) Set(7239);
  }
  // 7. A small round mark between syllables is the ideographic full stop.
  if (OneOf(t, {7288, 7238, 7262})) {
    // The size limit follows the left neighbour: for L of 30 by 36 and T = 40, m is 12 + 3 = 15,
    // which beats T / 4 = 10, so a box up to 15 by 15 passes.
    const int m = std::max(L.A() / 3, L.G() / 3) + 3;
    const int q = std::max(T / 4, m);
    if (G <= q && A <= q && ((L.twoByte() && R.twoByte()) || (pos == 0 && L.twoByte())))
      return Set(7301), false;
  }
  // 8. Thin strokes: a small mark among the candidates stands.
  if (OneOf(t, {7239, 7356, 7357, 7285, 7256, 7333, 7257, 7282})) {
    const int thickness = V ? G : A;
    if (thickness < std::min(T / 3, 10)) {
      // The first small mark in list order wins, within the eight places after the head or up to
      // the -1.
      for (int i = 1; i <= 8 && P.slot.codes[i] != -1; ++i)
        if (IsSmallPunctClass(P.slot.codes[i])) {
          Set(P.slot.codes[i], true);
          Cap(40);
          break;
        }
    }
  }
  return true;
}

// Tells Run whether Rule10 comes before rule 11. Relabels here update t, so a case further down
// may act on the new class.
Rules::Next Rules::Rule9() {
  if (t == 7302) {  // a.
    if (T / 3 < G && d() < 85) d() = 85;
    return Next::Rule10;
  }
  if (t == 7307) {  // b.
    if (Small3() && d() < 85) d() = 85;
    return Next::Rule11;
  }
  if (t == 7336 && S - S0 > T / 2) {  // c.
    Set(7303, true);
    return Next::Rule11;
  }
  if (OneOf(t, {7336, 7338, 7312, 7317, 7318}) && Small3()) Cap(20);  // d.
  if (OneOf(t, {7337, 7311, 7374, 7312}) && A < T / 2 && G < T / 3) {  // e.
    const int y = V ? S - A : S + A;
    const int r = NeighbourEdge(false);
    // D is how far the mark's far edge lies from its neighbours' far edge. With A = 12, a D of 6
    // is too close and the mark drops to 7302; with T = 60, a D over 40 confirms it as a raised
    // mark.
    const int D = std::abs(y - r), u = std::max(A, 8);
    if (D >= A && std::abs(y - E) >= u && (pos != 0 || std::abs(y - L.S0() - L.T()) >= u)) {
      if (D > 2 * T / 3) Cap(20);
    } else {
      Set(7302, true);
      Cap(20);
      return Next::Rule10;
    }
  }
  if (OneOf(t, {7317, 7318, 7312}) && Small3()) {  // f.
    // Same test as in e, but a vertical line measures from the start without taking off the
    // extent, and a low mark becomes 7300.
    const int y = V ? S : S + A;
    const int r = NeighbourEdge(true);
    const int D = std::abs(y - r), u = std::max(A, 8);
    if (D >= A && std::abs(y - E) >= u && (pos != 0 || std::abs(y - S0 - T) >= u)) {
      if (D > 2 * T / 3) Cap(20);
    } else {
      Set(7300, true);
      Cap(20);
      return Next::Rule10;
    }
  }
  return t == 7300 ? Next::Rule10 : Next::Rule11;  // g.
}

void Rules::Rule10() {
  if (!Small3()) return;
  const bool smallL = L.smallMark(), smallR = R.smallMark();
  if (!(smallL && smallR) || pos == 0 || pos == 1) {
    const int m = MiddleOfNeighbours(pos == 1 || smallL, pos == 0 || smallR);
    // Three outcomes. For m = 50 and A = 10, a mark at 40 has its centre at 45 and becomes 7337;
    // one at 55 lies wholly past the middle and keeps its class with a capped distance; one at 47
    // is left as it is.
    if (m >= 1 && m > Mark(P) + A / 2) {
      Set(7337, true);
      Cap(20);
    } else if (Mark(P) > m) {
      Cap(20);
    }
  } else if (L.c() == 7337 && std::abs(L.S() - S) < std::min(A, 8)) {
    Set(7337);
  }
}

bool Rules::Rule11to15() {
  // 11. Repeated quotes.
  if (pos >= 2 && ((P.c() == 7336 && L.c() == 7336) ||
                   (OneOf(P.c(), {7337, 7312, 7317, 7318}) && OneOf(L.c(), {7337, 7312, 7317, 7318})))) {
    d() += 1000;
    return false;
  }
  bool toRule15 = false;
  // 12. A middle dot on the line's foot is a full stop.
  if (t == 7304) {
    toRule15 = true;
    if (Small3()) {
      const int y = V ? S - A : S + A;
      const int r = NeighbourEdge(false);
      const int D = std::abs(y - r), tt = std::max(A, 6), u = std::max(A, 8);
      // The dot stays only if clear of the neighbours' edge and the line's end, and not between
      // two letters. For A = 4, D must exceed 6 and the end be at least 8 away.
      const bool keep = D > tt && std::abs(y - E) >= u && (pos != 0 || std::abs(y - S0 - T) >= u) &&
                        !(L.letter() && R.letter());
      if (!keep) {
        Set(7303);
        Cap(20);
        return false;
      }
    }
  }
  if (!toRule15) {
    // 13. A full stop at its neighbours' middle height is a middle dot.
    if ((t == 7303 || t == 7316) && A < T / 2) {
      const bool smallL = L.smallMark(), smallR = R.smallMark();
      int m = 0;
      bool apply = false;
      if (!(smallL && smallR)) {
        m = MiddleOfNeighbours(pos == 1 || smallL, pos == 0 || smallR);
        apply = m >= 1;
      } else if (pos == 1 && !(R.twoByte() && R.c() >= kFirstDigit)) {
        m = Mark(R) + R.A() / 2;
        apply = m >= 1;
      }
      // Compares the dot's centre with m: A = 6 at 47 has its centre at 50, and for m = 52 the gap
      // of 2 is under 6, so it becomes a middle dot.
      if (apply && std::abs(A / 2 - m + Mark(P)) < std::min(A, 8)) {
        Set(t == 7303 ? 7304 : 7326);
        Cap(20);
        return false;
      }
    }
    // 14. Degree signs, overlines and the corner bracket.
    if (t == 7373 || t == 7310) {
      if ((V && S0 - S <= T / 2) || (!V && (S + A) - (L.S() + L.A()) <= T / 3) || (V && pos == 0)) Set(7301);
    }
    if (t == 7315 && std::abs((S + A) - (R.S() + R.A())) <= T / 2) return Set(7326), false;
    if (t == 7291 && L.twoByte() && std::abs(S - S0) < T / 4 &&
        (P.slot.codes[1] == 7352 || (P.slot.codes[1] != -1 && P.slot.codes[2] == 7352)))
      return Set(7352), false;
  }
  // 15. A full stop below its neighbours' middle after a syllable is a comma.
  if (!V && t == 7303 && L.twoByte()) {
    const int pL = L.S(), pR = R.S();
    const int m = pos == 1 ? pR + R.A() / 2 : pos == 0 ? pL + L.A() / 2 : (R.A() / 2 + L.A() / 2 + pL + pR) / 2;
    // Starting low is not enough: for m = 50 and A = 8 the mark must start past 54, and also have
    // 7302 as second candidate or be at least 2 longer across than along.
    if (m > 0 && A / 2 + m < S && (P.slot.codes[1] == 7302 || A >= G + 2)) return Set(7302), false;
  }
  return true;
}

void Rules::Rule16to19(bool& stop) {
  // 16. Two jamo-like pieces in a row are doubtful.
  if (IsJamoLikeClass(t) && IsJamoLikeClass(R.c()) && (P.slot.record.flags & 0x60) == 0) d() += 1000;
  // 17. 처 before a bar.
  if (t == 1804 && R.c() == 7333) d() += 1000;
  // 18. Bars beside digits are ones.
  if (t == 7478 || t == 7333) {
    // L counts only when pos is not 1 and R only when it is not 0, so a digit on the far side of a
    // break does not turn a bar into a one.
    if ((pos != 1 && L.digit()) || (pos != 0 && R.digit())) Set(7239);
  }
  // 19. 구 misread as a symbol or a hanja.
  if ((t == 7377 || t == 7401) && L.hangul() && R.hangul()) {
    Set(117);
    // Assigned rather than capped, so even a distance of 1000 or more is replaced.
    d() = 20;
  } else if (t == 6319) {
    if (!L.hangul()) {
      stop = true;
      return;
    }
    Set(117);
    d() = 20;
  }
}

void Rules::Rule20() {
  // Taken before any case changes the distance; alternatives are filed 25 behind it, so 60 gives
  // 85.
  const int dp = d();
  switch (t) {
    case 1513:
      if (IsNumeralClass(L.c())) Set(1498), d() = 20;
      return;
    case 294:
      if (IsNumeralClass(L.c()) && dp > 105) Set(347), d() = 20;
      return;
    case 154:
      if (IsNumeralClass(L.c())) Set(155), SetAlt(154);
      // No distance is passed, so the one already stored for the second place stays.
      return;
    case 7285:
      if (IsNumeralClass(L.c()) || IsNumeralClass(R.c())) Set(7239);
      return;
    case 2344:
      SetAlt(2210, dp + 25);
      if (OneOf(R.c(), {118, 7331, 7326, 7327, 7328})) Set(2210);
      return;
    case 1174:
      if (R.c() == 2018) Set(1157), SetAlt(1174);
      return;
    case 1563: SetAlt(1685, dp + 25); return;
    case 2342: SetAlt(2208, dp + 25); return;
    case 2279: SetAlt(2268, dp + 25); return;
    case 1543:
    case 1471: SetAlt(1497, dp + 25); return;
    case 4:
      if (ctx_->lastAux0 == 4) {
        if (R.c() == 432)
          Set(15);
        else
          SetAlt(15, dp + 25);
      }
      return;
    case 1469:
      if (OneOf(L.c(), {765, 1140, 1879, 1247})) Set(1542);
      return;
    default: break;
  }
  if (OneOf(t, {1444, 1541, 1488, 1480, 1539, 1521, 1532}) && pos != 1) {
    // g is the gap from L's end to P's start. At pos 0 it must be under a quarter of G; from pos 2
    // on, twice g must be less than the gap to R, so gaps of 4 and 10 pass (8 < 10) and 5 and 10
    // do not.
    const int g = B - L.G() - L.B();
    if ((pos == 0 && g < G / 4) || (pos >= 2 && 2 * g < R.B() - G - B)) {
      // Outside these four left neighbours 1444 is replaced outright; otherwise 1530 is only
      // offered as second candidate.
      if (t == 1444 && !OneOf(L.c(), {1205, 1937, 963, 1353})) return Set(1530);
      if (!(t == 1532 && OneOf(L.c(), {1405, 1616}))) SetAlt(1530);
    }
  }
}

void Rules::Run() {
  if (P.c() == -1) return;  // nothing to settle
  if (!Rule1to8()) return;
  // Rule10 is an extra step, not a branch: rules 11 to 15 follow either way.
  if (Rule9() == Next::Rule10) Rule10();
  if (!Rule11to15()) return;
  bool stop = false;
  Rule16to19(stop);
  if (stop) return;
  Rule20();
}

}  // namespace

// Works on slot k - 1, so the slots for k - 2, k - 1 and k must be filled first. Nothing is
// returned; the result stays in the ring.
void DecideSymbolByContext(int k, WorkContext* ctx) {
  Rules rules(k, ctx);
  rules.Run();
}

}  // namespace sylla32
