#include "recog/ShapeRules.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "recog/ClassSets.h"
#include "recog/JamoStructure.h"
#include "recog/SyllableClasses.h"

namespace sylla32 {
namespace {

constexpr int kHangulEnd = 2350;
constexpr int kPromotedDistance = 40;
constexpr int kLastPromotePlace = 8;

bool OneOf(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// One candidate's pass through the rules: the list, the piece's sizes and
// profiles, and the candidate's place and current class.
class CandidateRules {
 public:
  CandidateRules(int32_t* codes, int32_t* dists, const LineSizes& s, const GlyphFeatureRecord& r, int w, int h,
                 bool vertical)
      : C(codes), D(dists), R(r), w(w), h(h), vertical(vertical), Ra(s.refAlong), Rc(s.refAcross),
        Hc(s.halfAcross), Tc(s.twoThirdsAcross), Ha(s.halfAlong) {}

  void Run(int place) {
    i = place;
    c = C[i];
    if (!Symbols()) Table();
    C[i] = c;
  }

 private:
  int32_t* C;
  int32_t* D;
  const GlyphFeatureRecord& R;
  const int w, h;
  const bool vertical;
  const int Ra, Rc, Hc, Tc, Ha;
  int i = 0, c = 0;

  // Rows or columns lo..hi (clamped to 0..63) where pred holds.
  template <typename P>
  static int Count(int lo, int hi, P pred) {
    int n = 0;
    for (int k = std::max(lo, 0); k <= std::min(hi, 63); ++k) n += pred(k) ? 1 : 0;
    return n;
  }
  template <typename P>
  static int WalkOn(int k, P pred) {  // toward 63: down a column, right along a row
    while (k < 63 && pred(k)) ++k;
    return k;
  }
  template <typename P>
  static int WalkBack(int k, P pred) {  // toward 0: up, or left
    while (k > 0 && pred(k)) --k;
    return k;
  }
  // Leftmost column of the stretch ending at x where pred holds.
  template <typename P>
  static int StretchStart(int x, P pred) {
    while (x > 0 && pred(x - 1)) --x;
    return x;
  }
  int RowSum(int lo, int hi) const {
    int s = 0;
    for (int r = lo; r <= hi; ++r) s += R.RowCount[r];
    return s;
  }
  int& Dist() { return D[i]; }
  // Exchanges the head with the first candidate of places from..8 in the set.
  bool Promote(std::initializer_list<int> set, int from = 1) {
    C[i] = c;
    for (int p = from; p <= kLastPromotePlace && C[p] != -1; ++p) {
      if (!OneOf(C[p], set)) continue;
      std::swap(C[0], C[p]);
      c = C[0];
      if (D[0] > kPromotedDistance && D[0] < 1000) D[0] = kPromotedDistance;
      return true;
    }
    return false;
  }
  // Whether one of places 1..4 holds a class of the set.
  bool AheadHolds(std::initializer_list<int> set) const {
    for (int p = 1; p <= 4 && C[p] != -1; ++p)
      if (OneOf(C[p], set)) return true;
    return false;
  }

  enum Step { k1, k13, k14, k16, k17, k17b, k18, kDone };

  // Rules on symbols, digits and letters. Returns true when the candidate stopped.
  bool Symbols() {
    const auto& RC = R.RowCount;
    const auto& RRH = R.RowRunHistogram;
    const auto& CRH = R.ColRunHistogram;
    Step step = k1;
    if (step == k1) {
      if (c == 7239 && w >= h) Dist() += 14;
      if (IsSmallMarkClass(c) && h >= Tc) Dist() += 14;
      if (c == 7283 && R.CornerSum >= 2) c = 7282;
      if ((c == 7282 || c == 7283) && RRH[0] >= 20) Dist() += 100;
      if (c == 7305 && RRH[0] == 0) Dist() += 10;
      if (c == 7308) {
        if (w >= h / 2) Dist() += 10;
        if (w >= 4 * h / 5) Dist() += 10;
        if (w >= h) Dist() += 20;
      }
      if (!vertical && c >= 7407 && c <= 7427) Dist() += 40;
      if ((h > Hc || w > Ha) && IsSmallPunctClass(c)) Dist() += 65;
      if (OneOf(c, {7315, 7359, 7326, 7327, 7328, 7476, 5618}) && w < Ha) Dist() += 30;
      if (vertical && c == 7238) {
        if (h < Tc + 3) Dist() += 10;
      } else {
        if ((c == 7395 || c == 7316) && w < Hc && h < Hc) c = 7303;
        if (OneOf(c, {7303, 7304, 7327, 7333}) && w > Rc / 3 && h > Rc / 3) c = 7395;
      }
      if (i <= 2 && OneOf(c, {7304, 7303, 7393, 7390}) && RRH[2] > 2 && CRH[2] > 2)
        c = 7301;
      else if (c == 7395 && Count(0, 63, [&](int r) { return RC[r] > 50; }) < 50)
        Dist() += 30;
      step = k13;
      if (i == 0 && (c == 7357 || c == 7345) && Count(0, 4, [&](int r) { return RC[r] > 50; }) <= 1) {
        c = 7353;
      } else {
        if (i == 0) {
          if ((c == 7246 || c == 7249) && Count(20, 43, [&](int r) { return R.RowRunCount[r] == 1; }) > 15)
            Dist() += 20;
          if ((c == 7337 || c == 7302) && h > Hc && D[0] < 170) Promote({7341}, 0);
        }
        if (c == 7332 && h < Hc) {
          c = 7338;
        } else {
          const int empty = Count(30, 59, [&](int r) { return RC[r] == 0; });
          if ((c == 7245 || c == 7247) && empty > 2 && empty < 10)
            c = 7307;
          else if (c == 7245 && Count(0, 19, [&](int r) { return RC[r] > 20; }) < 5)
            c = 7349;
        }
      }
    }
    if (step == k13) {
      step = k14;
      if (i == 0 && c == 7283 && Count(0, 19, [&](int r) { return RC[r] == 0; }) < 3) {
        std::initializer_list<int> withTall = {7349, 7341, 7302, 7393};
        std::initializer_list<int> shortOnly = {7302, 7393};
        if (!Promote(h > Hc ? withTall : shortOnly)) step = k18;
      }
    }
    if (step == k14) {
      if (c == 7393 && Count(20, 39, [&](int r) { return RC[r] > 30; }) < 5) {
        c = 7349;
        C[i] = c;
      }
      step = k16;
      if (i == 0 && c == 7279) {
        int changes = 0;
        for (int r = 0; r <= 18; ++r) changes += std::abs(RC[r] - RC[r + 1]) > 10 ? 1 : 0;
        if (changes >= 2 || !Promote({7348, 7340})) step = k17;
      }
    }
    if (step == k16) {
      if (c == 7406) Dist() += 10;
      if (c == 7334 && 3 * h < w && Count(1, 62, [&](int x) { return R.ColCount[x] == 0; }) < 5) c = 7327;
      if (i == 0 && OneOf(c, {7327, 7326, 7328}) && 2 * h < w && CRH[2] > 40) {
        c = 7363;
        D[0] = kPromotedDistance;
        step = k18;
      } else if (c == 7334) {
        if (w < 2 * h) Dist() += 50;
        step = k18;
      } else {
        step = OneOf(c, {7279, 7293, 7282}) ? k17 : k17b;
      }
    }
    if (step == k17) {
      if (vertical && 3 * w < h) Dist() += 30;
      step = k17b;
    }
    if (step == k17b) {
      if ((c == 7338 || c == 7339) && (h > Tc || w > Tc)) Dist() += 30;
      if ((c == 7256 || c == 7285) && 2 * h < 3 * w) Dist() += 30;
      if (c == 7293 && std::abs(h - w) < 5 && 3 * Rc < 4 * h) Dist() += 50;
      if (c == 7321 && ((2 * h <= Rc && 2 * w <= Ra) || h + 5 < w)) Dist() += 30;
      if (c == 7291 && 2 * Rc < 3 * h && 2 * Ra < 3 * w) Dist() += 20;
    }
    return RulesFrom18();
  }

  bool RulesFrom18() {
    const auto& RC = R.RowCount;
    const auto& RRH = R.RowRunHistogram;
    const auto& CRH = R.ColRunHistogram;
    if (!vertical) {
      if (OneOf(c, {7292, 7257, 7279, 7239, 7283, 7285}) && RRH[2] > 50) Dist() += 30;
      if (c == 7352 && RRH[2] > 50) c = 7354;
    } else if ((c == 7374 || c == 7311) && w > Ha) {
      c = 7329;
    }
    if (i <= 2 && c == 7301 && h < Hc && w < Ha && RRH[2] < 10)
      c = 7302;
    else if (OneOf(c, {7301, 7310, 7373}) && w > Ha)
      Dist() += 20;
    if (i <= 1) {
      const bool dot = OneOf(c, {7303, 7304, 7310, 7301, 7300, 7312, 7317, 7318}) ||
                       ((c == 7327 || c == 7326) && w < Ha) || (c == 7328 && (C[1] == 7302 || w < Ha));
      const int mass = RowSum(9, 31) - RowSum(32, 54);
      if (dot) {
        if (mass >= 351 || mass <= -351) {
          c = mass >= 351 ? 7302 : 7336;
          if (Dist() > 30) Dist() -= 30;
        }
      } else if (i == 0 && (c == 7302 || c == 7337) && mass <= 99 && CRH[2] <= 4) {
        c = 7303;
        if (D[0] > 20) D[0] -= 20;
        return true;
      }
    }
    if (i <= 2 && OneOf(c, {7312, 7317, 7318}) && RowSum(32, 59) - RowSum(5, 31) > 350) Dist() += 20;
    if (i == 0 && c == 7342) {
      if (Count(1, 5, [&](int r) { return RC[r] > 50; }) > 2) Dist() += 50;
      return true;
    }
    if (OneOf(c, {7399, 7395, 7390, 7325, 7478, 7393, 7450, 7444, 4975, 7372})) Dist() += 20;
    if (OneOf(c, {7373, 7301, 7310}) && h > Rc / 2)
      c = 7288;
    else if (c == 7470)
      Dist() += 30;
    if (i == 0 && Rule25()) return true;
    if (c == 2342 && i == 0) {
      if (C[1] != -1) C[1] = 2208;
      return true;
    }
    if (c == 2342 && i == 1) {
      if (D[1] < D[0]) C[0] = 2208;
      return true;
    }
    return false;
  }

  // Brackets and corners at the head. Returns true when the candidate stopped.
  bool Rule25() {
    const auto& RRH = R.RowRunHistogram;
    if (c == 7343) {
      if (RowSum(1, 9) - RowSum(54, 62) < -100) {
        c = 7353;
        if (RRH[2] > 30) Dist() += 35;
      }
      return true;
    }
    const int k = vertical ? R.ColRunHistogram[2] : RRH[2];
    if (OneOf(c, {7419, 7366, 7349, 7411, 7341}) && k > 5 && AheadHolds({7421, 7351})) {
      c = 7421;
      return true;
    }
    if (OneOf(c, {7418, 7365, 7348, 7410, 7340}) && k > 1 && AheadHolds({7420, 7350})) {
      c = 7420;
      return true;
    }
    if (c == 7355) {
      if (RRH[2] < 5) Dist() += 20;
      return true;
    }
    if (c == 7353) {
      if (RRH[2] > 30) Dist() += 35;
      return true;
    }
    if (OneOf(c, {7312, 7317, 7318, 7321})) Dist() += 20;
    return false;
  }

  // Walk left from 63 (or start) while colCount < limit, then on while > limit;
  // then y = walk left from x while ColTop < top.
  std::pair<int, int> RightStroke(int start, int limit, int top) const {
    int x = WalkBack(start, [&](int k) { return R.ColCount[k] < limit; });
    x = WalkBack(x, [&](int k) { return R.ColCount[k] > limit; });
    const int y = WalkBack(x, [&](int k) { return R.ColTop[k] < top; });
    return {x, y};
  }
  int ColsWithRuns(int lo, int hi, bool (*test)(int)) const {
    return Count(lo, hi, [&](int x) { return test(R.ColRunCount[x]); });
  }
  // From row 53 up (stopping at row 1) to the first row with one run under
  // a row with two; with stopAtEmpty also at a row without runs.
  int OneUnderTwo(bool stopAtEmpty) const {
    int r = 53;
    while (r > 1 && !(R.RowRunCount[r] == 1 && R.RowRunCount[r - 1] == 2) && !(stopAtEmpty && R.RowRunCount[r] == 0))
      --r;
    return r;
  }
  // Walk up from i while RowLeft steps by less than 6 (signed, or either way).
  int LeftEdgeUp(int r, bool eitherWay) const {
    while (r > 1) {
      const int step = R.RowLeft[r] - R.RowLeft[r - 1];
      if (!(eitherWay ? std::abs(step) < 6 : step < 6)) break;
      --r;
    }
    return r;
  }
  // The column walk of 을 and 올: past columns without 6 runs, then 6, then 5.
  int SixRunColumn() const {
    const auto& CRC = R.ColRunCount;
    int x = WalkOn(0, [&](int k) { return CRC[k] != 6; });
    x = WalkOn(x, [&](int k) { return CRC[k] == 6; });
    return WalkOn(x, [&](int k) { return CRC[k] == 5; });
  }
  // Rows y..x-1 of the lowest stroke band (rows summed above 30) of 읕 and 갈.
  int RightLeaningRows() const {
    const auto& RC = R.RowCount;
    int x = WalkBack(63, [&](int r) { return RC[r] < 30; });
    x = WalkBack(x, [&](int r) { return RC[r] > 30; });
    const int y = WalkBack(x, [&](int r) { return RC[r] > 1; });
    return Count(y, x - 1, [&](int r) { return R.RowLeft[r] > 35; });
  }
  // 말, 만, 반: i from row 25 up to a two-run row under a three-run row.
  int TwoUnderThreeSpan() const {
    const auto& RRC = R.RowRunCount;
    int r = 25;
    while (r > 1 && !(RRC[r] == 2 && RRC[r - 1] == 3)) --r;
    const int j = WalkBack(r, [&](int k) { return RRC[k] > 1; });
    return r - j;
  }
  // Bottom stroke of 밭 and 갇: x - y of the lowest band of rows above 32.
  int LowBandGap() const {
    const auto& RC = R.RowCount;
    int x = WalkBack(63, [&](int r) { return RC[r] < 32; });
    x = WalkBack(x, [&](int r) { return RC[r] > 32; });
    const int y = WalkBack(x, [&](int r) { return RC[r] < 32; });
    return x - y;
  }
  // Row r below the top strokes of 자, 젓, 청: past rows of fewer than 2
  // runs, then those of 2 or more.
  int BelowTopStrokes() const {
    const auto& RRC = R.RowRunCount;
    const int r = WalkOn(0, [&](int k) { return RRC[k] < 2; });
    return WalkOn(r, [&](int k) { return RRC[k] >= 2; });
  }
  // 완 and 만: from column 62 left past the final's columns; whether the
  // column reached carries more than 20 ink pixels.
  bool TallRightColumn() const {
    const int x = WalkBack(62, [&](int k) { return R.ColRunCount[k] != 2 && R.ColTop[k] > 35; });
    return R.ColCount[x] > 20;
  }

  // Rules on Hangul syllables and hanja, each for the classes it names.
  void Table() {
    using namespace syllables;
    const auto& RC = R.RowCount;
    const auto& CC = R.ColCount;
    const auto& CRC = R.ColRunCount;
    const auto& RRC = R.RowRunCount;
    const auto& CT = R.ColTop;
    const auto& RL = R.RowLeft;
    const auto& RH = R.RowRunHistogram;
    const auto& CH = R.ColRunHistogram;
    auto at = [&](std::initializer_list<int> set, int lastPlace) { return i <= lastPlace && OneOf(c, set); };
    constexpr int kAll = 9;

    if (at({kSe, kSi, kSeon, kSa, kSae, kSye, kSyeon}, kAll) && Count(0, 14, [&](int x) { return CRC[x] == 2; }) > 5)
      Dist() += 20;
    if (at({kJye}, kAll)) {
      const int x = WalkBack(63, [&](int k) { return CT[k] < 10; });
      const int y = WalkOn(std::min(x + 1, 63), [&](int k) { return CT[k] < 10 && CC[k] < 30; });
      if (y - x > 3 && Count(x + 1, y, [&](int k) { return CRC[k] > 2; }) < y - x - 1) c = kJe;
    }
    if (at({kGe}, kAll) && RH[4] > 5) Dist() += 20;
    if (at({kJe}, 1) && Count(33, 60, [&](int r) { return RRC[r] > 3; }) < 5) Dist() += 20;
    const int threeRunRows = Count(23, 35, [&](int r) { return RRC[r] == 3; });
    if (at({kJyeong, kJeos}, 2) && threeRunRows < 5) Dist() += 20;
    if (at({kGeong}, 2) && threeRunRows > 5) Dist() += 20;
    if (at({kAn}, 2)) {
      int x = 63;
      while (x > 0 && CC[x] == 0) --x;
      if (CT[x] > 45) {
        c = kIn;
        Dist() = 20;
      }
    }
    if (at({kHui}, 2)) {
      int x = WalkOn(0, [&](int k) { return CRC[k] != 5; });
      x = WalkOn(x, [&](int k) { return CRC[k] == 5; });
      x = WalkOn(x, [&](int k) { return CRC[k] == 3; });
      if (x < 50 && CRC[x] == 5) Dist() += 20;
    }
    if (at({kBeuk}, 2) && Count(33, 49, [&](int r) { return RC[r] == 0; }) < 2) Dist() += 20;
    if (at({kDui}, 1)) {
      const int r = WalkBack(60, [&](int k) { return RRC[k] != 2; });
      if (r > 15 && Count(15, r - 1, [&](int k) { return RRC[k] == 1; }) <= 5) Dist() += 20;
    }
    if (at({kGeul}, 2) && Count(15, 39, [&](int r) { return RC[r] == 0; }) < 3) Dist() += 30;
    if (at({kGeut}, 2) && CH[5] > 8) Dist() += 20;
    if (at({kDeut}, 2) && CH[6] > 5) c = kDeul;
    if (at({kKwan}, 2) && CH[4] < 5) Dist() += 20;
    if (at({kKwa, kKo}, 1) && CH[3] < 10) Dist() += 20;
    if (at({kReo, kJeo}, 2)) {
      int x = WalkBack(63, [&](int k) { return CC[k] < 40; });
      if (x > 0) x = WalkBack(x, [&](int k) { return !(CT[k] < 10 && CC[k] < 40 && CRC[k] > 1); });
      const int y = StretchStart(x, [&](int k) { return CT[k] < 10; });
      if (Count(y, x, [&](int k) { return CRC[k] > 2; }) >= x - y) Dist() += 20;
    }
    if (at({kNa}, 1) && CH[2] > 15) Dist() += 20;
    if (at({kGwin}, 2) && CH[4] + CH[5] > 10) Dist() += 20;
    if (at({kSan}, 2)) {
      const int x = WalkBack(63, [&](int k) { return R.ColFirstRunEnd[k] <= 0; });
      if (CT[x] > 40)
        for (int p = 0; p < 9 && C[p] != -1; ++p)
          if (C[p] != kSan) {
            c = C[p];
            D[p] = 20;
            break;
          }
    }
    if (at({kNae}, 2)) {
      int x = WalkOn(5, [&](int k) { return CC[k] <= 15; });
      x = WalkOn(x, [&](int k) { return CC[k] > 15; });
      if (x < 32 && Count(x, x + 24, [&](int k) { return CRC[k] >= 2; }) > 10) c = kDae;
    }
    if (at({kDeut, kMeul, kReum}, 2) && CH[7] > 5) {
      c = kReul;
      Dist() -= 20;
    }
    if (at({kEuth, kReuth}, 4) && RightLeaningRows() >= 1) Dist() += 20;
    if (at({kGal}, 1) && RightLeaningRows() <= 1) Dist() += 20;
    if (at({kWin, kGwin, kWil, kUin}, 2)) {
      const bool wil = c == kWil;
      int x = WalkBack(63, [&](int k) { return CC[k] < 15; });
      if (x > 0) x = WalkBack(x, [&](int k) { return CT[k] <= 15; });
      const int y = WalkBack(x, [&](int k) { return CC[k] < (wil ? 30 : 20); }) + 1;
      if (Count(y, x - 1, [&](int k) { return CRC[k] > (wil ? 4 : 2); }) > x - y - 2) Dist() += 20;
    }
    if (at({kWo, kHwo, kChwo}, 1)) {
      const auto [x, y] = RightStroke(63, 30, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n < 3; }) > std::max(x - y - 2, 2)) Dist() += 25;
    }
    if (at({kMut}, 2) && CH[6] > 2) Dist() += 20;
    if (at({kMeul}, 2)) {
      int empty = 0;
      for (int r = 40; r >= 1 && RC[r] <= 50; --r) empty += RC[r] == 0 ? 1 : 0;
      if (empty < 2) Dist() += 20;
    }
    const int belowTop = BelowTopStrokes();
    if (at({kJeos, kJa}, 2) && belowTop < 15 && RRC[belowTop + 1] == 1) Dist() += 20;
    if (at({kCheong, kCheon, kCheom, kChi, kCheok}, 3) && belowTop > 25) Dist() += 20;
    if (at({kJyeon, kChyeon}, 1)) {
      int x = WalkBack(63, [&](int k) { return !(CC[k] >= 15 && CT[k] <= 15); });
      if (x > 0) x = WalkBack(x, [&](int k) { return CT[k] <= 14 && CC[k] >= 40; });
      int y = 0, k = 0;
      if (CT[x] < 15) {
        y = StretchStart(x, [&](int q) { return CT[q] < 15; });
        k = Count(y, x - 1, [&](int q) { return CRC[q] > 3; });
      } else {
        y = StretchStart(x, [&](int q) { return CT[q] >= 15; });
        k = Count(y, x - 1, [&](int q) { return CRC[q] > 2; });
      }
      if (k < x - y - 2) Dist() += 25;
    }
    if (at({kSyeol}, 2)) {
      const auto [x, y] = RightStroke(60, 40, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n > 5; }) < std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (at({kBeo}, 2)) {
      const int r = WalkBack(63, [&](int k) { return RRC[k] <= 1; });
      if (Count(r - 6, r, [&](int k) { return RC[k] > 30; }) < 3) Dist() += 20;
    }
    if (at({kDong}, 2) && CH[6] > 3) Dist() += 20;
    if (at({kYol}, 3)) {
      int r = WalkOn(0, [&](int k) { return RRC[k] != 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] == 2; });
      if (Count(r, r + 4, [&](int k) { return RRC[k] == 2; }) <= 2) Dist() += 20;
    }
    if (at({kEul}, 2)) {
      const int x = SixRunColumn();
      if (x > 0 && CRC[x] == 6 && CC[x] <= CC[x - 1]) Dist() += 20;
    }
    if (at({kOl}, 1)) {
      const int x = SixRunColumn();
      int r = WalkOn(0, [&](int k) { return RRC[k] != 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] == 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] < 2 && RC[k] < 25; });
      const bool spared = CRC[x] > 5 && r < 33 && r >= 2 && RC[r - 2] > 5;
      if (!spared) Dist() += 20;
    }
    if (at({kUl}, 4) && Count(34, 39, [&](int r) { return RC[r] == 0; }) > 0) Dist() += 20;
    if (at({kWan}, 2) && TallRightColumn()) c = kWon;
    if (at({kMan}, 2) && TallRightColumn()) c = kMin;
    if (at({kHui, kUi}, 2)) {
      int r = WalkBack(63, [&](int k) { return RRC[k] != 2; });
      r = WalkBack(r, [&](int k) { return RL[k] < 20; });
      int s = r - 1;
      while (s > 0 && std::abs(RL[s] - RL[r]) < 2) --s;
      if (s >= 0 && RL[s] < RL[s + 1] + 4 && r - s > 1) Dist() += 20;
    }
    if (at({kOe, kUi}, 2)) {
      int r = 15, farRight = 0;
      while (r < 63 && !(r > 20 && RL[r] < 6)) {
        if (r > 22 && RL[r] > 40) ++farRight;
        ++r;
      }
      if (r > 34 && c == kOe && farRight >= 2) Dist() += 35;
      if (r > 34 && c == kUi && farRight < 2) Dist() += 45;
    }
    if (at({kDung}, 2)) {
      const int r = WalkBack(62, [&](int k) { return RL[k] > 10; });
      if (Count(r, r + 9, [&](int k) { return RC[k] < 10; }) <= 4) Dist() += 20;
    }
    if (at({kHanjaDong}, 2) && CH[3] < 15) Dist() += 30;
    if (at({kGo}, 2) && RH[3] > 12) Dist() += 20;
    if (at({kGyo}, 2) && RH[3] < 13) Dist() += 20;
    if (at({kIk}, 2) && Count(20, 43, [&](int r) { return RRC[r] == 0; }) < 2) Dist() += 20;
    if (at({kSyeon}, 2)) {
      const auto [x, y] = RightStroke(60, 40, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n > 3; }) < std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (at({kToe}, 2) && CH[4] < 10) Dist() += 30;
    if (at({kDya, kSya, kMya, kYa}, 1)) {
      int x = WalkOn(32, [&](int k) { return CC[k] < 40; });
      x = WalkOn(x, [&](int k) { return CC[k] > 40; });
      const int y = WalkOn(x, [&](int k) { return CRC[k] > 1; });
      if (y - x < 5) Dist() += 20;
    }
    if (at({kBeom, kGeum}, 2)) {
      const int r = OneUnderTwo(false);
      if (r > 30 && r - LeftEdgeUp(r, false) > 5) Dist() += 20;
    }
    if (at({kBeop, kGeup}, 2)) {
      const int r = OneUnderTwo(true);
      if (RRC[r] == 0) Dist() += 20;
      if (r > 20 && r - LeftEdgeUp(r, false) < 5) Dist() += 20;
    }
    if (at({kSap, kNap, kGip, kRap, kRip}, 2)) {
      const int r = OneUnderTwo(false);
      if (r - LeftEdgeUp(r, true) < 5) Dist() += 20;
    }
    if (at({kDi}, 4) && CH[3] > 10) Dist() += 20;
    if (at({kRong}, 2) && RL[6] - RL[5] < 20) {
      int r = 5;
      while (r < 62 && RL[r + 1] - RL[r] < 20) ++r;
      if (r > 30) Dist() += 20;
    }
    if (at({kMal, kMan}, 2) && TwoUnderThreeSpan() > 5) Dist() += 20;
    if (at({kBan}, 2) && TwoUnderThreeSpan() < 5) Dist() += 20;
    if (at({kBa}, 1)) {
      int r = WalkBack(32, [&](int k) { return RRC[k] > 2 && RC[k] < 30; });
      r = WalkBack(r, [&](int k) { return RRC[k] == 2; });
      const int j = WalkBack(r, [&](int k) { return RRC[k] > 2; });
      if (r - j < 3) Dist() += 20;
    }
    if (at({kMa, kMae}, 1)) {
      int c0 = 0;
      while (c0 <= 31 && CC[c0] <= 20) ++c0;
      bool drop = false;
      for (int x = c0 + 1; x <= 31 && !drop; ++x) drop = CC[x] < 20 && CT[x] > CT[c0] + 4;
      if (c0 <= 31 && drop) Dist() += 20;
    }
    if (at({kMu}, 2)) {
      int split = 0;
      for (int r = 0; r <= 63 && RC[r] <= 35; ++r) split += RRC[r] >= 2 ? 1 : 0;
      if (split > 3) Dist() += 20;
    }
    if (at({kTta}, 1) && Count(24, 49, [&](int x) { return CC[x] == 0; }) > 3) Dist() += 20;
    if (at({kTye, kTe}, 1)) {
      int x = WalkOn(1, [&](int k) { return CC[k] < 32; });
      x = WalkOn(x, [&](int k) { return CC[k] > 32; });
      if (Count(x, x + 4, [&](int k) { return CRC[k] > 2; }) <= 2) Dist() += 20;
    }
    if (at({kBath}, 1) && LowBandGap() > 10) Dist() += 20;
    if (at({kGat}, 1) && LowBandGap() < 10) Dist() += 20;
    if (at({kEum}, 1) && CH[6] > 3) Dist() += 20;
    if (at({kSeo}, 2)) {
      const auto [x, y] = RightStroke(63, 40, 15);
      if (x - y > 2 && ColsWithRuns(y, x - 1, [](int n) { return n < 2; }) > std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (at({kKi}, 2) && CH[3] < 5) Dist() += 20;
    if (at({kTtyeo, kTte}, 0)) {
      if (CH[4] < 3) Dist() += 20;
      return;
    }
    if (i >= 2) return;
    if (at({kKwang}, 1) && CH[5] < 10) Dist() += 20;
    if (at({kHak}, 1) && CH[5] < 5) Dist() += 20;
  }
};

}  // namespace

int ChooseLetterCase(int code, LineSizes sizes, int, int h) {
  static constexpr std::pair<int, int> kPairs[] = {{7250, 7276}, {7262, 7288}, {7266, 7292}, {7269, 7295},
                                                   {7270, 7296}, {7271, 7297}, {7273, 7299}};
  for (const auto& [upper, lower] : kPairs)
    if (code == upper || code == lower) return h < sizes.twoThirdsAcross + 3 ? lower : upper;
  return code;
}

void RescoreByShape(int32_t* codes, int32_t* distances, LineSizes sizes, const GlyphFeatureRecord& record, int w,
                    int h, WorkContext* ctx) {
  if (codes[0] >= 0 && codes[0] < kHangulEnd) RescoreByJamoStructure(codes, distances, record, ctx);
  if (ctx->vertical != 0) std::swap(w, h);
  if (codes[0] > kHangulEnd && codes[1] >= 0 && codes[1] < kHangulEnd) distances[1] -= 20;
  CandidateRules rules(codes, distances, sizes, record, w, h, ctx->vertical != 0);
  for (int i = 0; i < kMaxCandidates - 1 && codes[i] != -1; ++i) rules.Run(i);
  codes[0] = ChooseLetterCase(codes[0], sizes, w, h);
}

}  // namespace sylla32
