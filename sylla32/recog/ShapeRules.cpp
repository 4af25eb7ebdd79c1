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

using namespace syllables;

constexpr int kHangulEnd = 2350;
constexpr int kPromotedDistance = 40;
constexpr int kLastPromotePlace = 8;

// Classes of symbols, digits, letters, jamo and hanja that the symbol
// rules name, each after its character; several classes share one shape.
constexpr int kDigit0 = 7238;             // 0
constexpr int kDigit1 = 7239;             // 1
constexpr int kDigit7 = 7245;             // 7
constexpr int kDigit8 = 7246;             // 8
constexpr int kDigit9 = 7247;             // 9
constexpr int kLetterB = 7249;            // B
constexpr int kLetterI = 7256;            // I
constexpr int kLetterJ = 7257;            // J
constexpr int kSmallF = 7279;             // f
constexpr int kSmallI = 7282;             // i
constexpr int kSmallJ = 7283;             // j
constexpr int kSmallL = 7285;             // l
constexpr int kSmallO = 7288;             // o
constexpr int kSmallR = 7291;             // r
constexpr int kSmallS = 7292;             // s
constexpr int kSmallT = 7293;             // t
constexpr int kIdeographicComma = 7300;   // 、
constexpr int kIdeographicStop = 7301;    // 。
constexpr int kComma = 7302;              // ，
constexpr int kFullStop = 7303;           // ．
constexpr int kMiddleDot = 7304;          // ㆍ
constexpr int kColon = 7305;              // ：
constexpr int kQuestion = 7307;           // ？
constexpr int kExclamation = 7308;        // ！
constexpr int kDegree = 7310;             // °
constexpr int kPrime = 7311;              // ′
constexpr int kGrave = 7312;              // ｀
constexpr int kMacron = 7315;             // ￣
constexpr int kLowLine = 7316;            // ＿
constexpr int kGrave2 = 7317;             // ｀
constexpr int kGrave3 = 7318;             // ｀
constexpr int kDoublePrime = 7321;        // ″
constexpr int kOmicron = 7325;            // Ο
constexpr int kDash = 7326;               // －
constexpr int kDash2 = 7327;              // －
constexpr int kDash3 = 7328;              // －
constexpr int kSlash = 7329;              // ／
constexpr int kParallel = 7332;           // ∥
constexpr int kVerticalBar = 7333;        // ｜
constexpr int kEllipsis = 7334;           // …
constexpr int kLeftQuote = 7336;          // ‘
constexpr int kRightQuote = 7337;         // ’
constexpr int kLeftDoubleQuote = 7338;    // “
constexpr int kRightDoubleQuote = 7339;   // ”
constexpr int kLeftParen = 7340;          // （
constexpr int kRightParen = 7341;         // ）
constexpr int kLeftShell = 7342;          // 〔
constexpr int kRightShell = 7343;         // 〕
constexpr int kRightSquare = 7345;        // ］
constexpr int kLeftAngle = 7348;          // 〈
constexpr int kRightAngle = 7349;         // 〉
constexpr int kLeftDoubleAngle = 7350;    // 《
constexpr int kRightDoubleAngle = 7351;   // 》
constexpr int kLeftCorner = 7352;         // 「
constexpr int kRightCorner = 7353;        // 」
constexpr int kLeftWhiteCorner = 7354;    // 『
constexpr int kRightWhiteCorner = 7355;   // 』
constexpr int kRightLenticular = 7357;    // 】
constexpr int kDash4 = 7359;              // －
constexpr int kEquals = 7363;             // ＝
constexpr int kLess = 7365;               // ＜
constexpr int kGreater = 7366;            // ＞
constexpr int kFemale = 7372;             // ♀
constexpr int kDegree2 = 7373;            // °
constexpr int kPrime2 = 7374;             // ′
constexpr int kBlackCircle = 7390;        // ●
constexpr int kBlackDiamond = 7393;       // ◆
constexpr int kBlackSquare = 7395;        // ■
constexpr int kBlackDownTriangle = 7399;  // ▼
constexpr int kGeta = 7406;               // 〓
constexpr int kSecondSetFirst = 7407;     // first of the second set of dashes, ellipses and brackets
constexpr int kLeftParen2 = 7410;         // （
constexpr int kRightParen2 = 7411;        // ）
constexpr int kLeftAngle2 = 7418;         // 〈
constexpr int kRightAngle2 = 7419;        // 〉
constexpr int kLeftDoubleAngle2 = 7420;   // 《
constexpr int kRightDoubleAngle2 = 7421;  // 》
constexpr int kSecondSetLast = 7427;      // last of the second set
constexpr int kJamoMieum = 7444;          // ㅁ
constexpr int kJamoIeung = 7450;          // ㅇ
constexpr int kJamoYo = 7470;             // ㅛ
constexpr int kJamoEu = 7476;             // ㅡ
constexpr int kJamoI = 7478;              // ㅣ
constexpr int kHanjaYe = 4975;            // 予
constexpr int kHanjaIl = 5618;            // 一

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
  // The glyph's profiles by the short names the syllable rules use.
  const int32_t (&RC)[64] = R.RowCount;
  const int32_t (&CC)[64] = R.ColCount;
  const int32_t (&CRC)[64] = R.ColRunCount;
  const int32_t (&RRC)[64] = R.RowRunCount;
  const int32_t (&CT)[64] = R.ColTop;
  const int32_t (&RL)[64] = R.RowLeft;
  const int32_t (&RH)[16] = R.RowRunHistogram;
  const int32_t (&CH)[16] = R.ColRunHistogram;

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

  // Stages of the symbol rules; a rule may skip the stages after it.
  enum Step { kMarksAndDigits, kJAtHead, kDiamondOrF, kDashes, kThinVertical, kLetterSizes, kRunsAndMass };

  // Rules on symbols, digits and letters. Returns true when the candidate stopped.
  bool Symbols() {
    const auto& RRH = R.RowRunHistogram;
    const auto& CRH = R.ColRunHistogram;
    Step step = kMarksAndDigits;
    if (step == kMarksAndDigits) {
      if (c == kDigit1 && w >= h) Dist() += 14;
      if (IsSmallMarkClass(c) && h >= Tc) Dist() += 14;
      if (c == kSmallJ && R.CornerSum >= 2) c = kSmallI;
      if ((c == kSmallI || c == kSmallJ) && RRH[0] >= 20) Dist() += 100;
      if (c == kColon && RRH[0] == 0) Dist() += 10;
      if (c == kExclamation) {
        if (w >= h / 2) Dist() += 10;
        if (w >= 4 * h / 5) Dist() += 10;
        if (w >= h) Dist() += 20;
      }
      if (!vertical && c >= kSecondSetFirst && c <= kSecondSetLast) Dist() += 40;
      if ((h > Hc || w > Ha) && IsSmallPunctClass(c)) Dist() += 65;
      if (OneOf(c, {kMacron, kDash4, kDash, kDash2, kDash3, kJamoEu, kHanjaIl}) && w < Ha) Dist() += 30;
      if (vertical && c == kDigit0) {
        if (h < Tc + 3) Dist() += 10;
      } else {
        if ((c == kBlackSquare || c == kLowLine) && w < Hc && h < Hc) c = kFullStop;
        if (OneOf(c, {kFullStop, kMiddleDot, kDash2, kVerticalBar}) && w > Rc / 3 && h > Rc / 3) c = kBlackSquare;
      }
      if (i <= 2 && OneOf(c, {kMiddleDot, kFullStop, kBlackDiamond, kBlackCircle}) && RRH[2] > 2 && CRH[2] > 2)
        c = kIdeographicStop;
      else if (c == kBlackSquare && Count(0, 63, [&](int r) { return RC[r] > 50; }) < 50)
        Dist() += 30;
      step = kJAtHead;
      if (i == 0 && (c == kRightLenticular || c == kRightSquare) &&
          Count(0, 4, [&](int r) { return RC[r] > 50; }) <= 1) {
        c = kRightCorner;
      } else {
        if (i == 0) {
          if ((c == kDigit8 || c == kLetterB) && Count(20, 43, [&](int r) { return R.RowRunCount[r] == 1; }) > 15)
            Dist() += 20;
          if ((c == kRightQuote || c == kComma) && h > Hc && D[0] < 170) Promote({kRightParen}, 0);
        }
        if (c == kParallel && h < Hc) {
          c = kLeftDoubleQuote;
        } else {
          const int empty = Count(30, 59, [&](int r) { return RC[r] == 0; });
          if ((c == kDigit7 || c == kDigit9) && empty > 2 && empty < 10)
            c = kQuestion;
          else if (c == kDigit7 && Count(0, 19, [&](int r) { return RC[r] > 20; }) < 5)
            c = kRightAngle;
        }
      }
    }
    if (step == kJAtHead) {
      step = kDiamondOrF;
      if (i == 0 && c == kSmallJ && Count(0, 19, [&](int r) { return RC[r] == 0; }) < 3) {
        std::initializer_list<int> withTall = {kRightAngle, kRightParen, kComma, kBlackDiamond};
        std::initializer_list<int> shortOnly = {kComma, kBlackDiamond};
        if (!Promote(h > Hc ? withTall : shortOnly)) step = kRunsAndMass;
      }
    }
    if (step == kDiamondOrF) {
      if (c == kBlackDiamond && Count(20, 39, [&](int r) { return RC[r] > 30; }) < 5) {
        c = kRightAngle;
        C[i] = c;
      }
      step = kDashes;
      if (i == 0 && c == kSmallF) {
        int changes = 0;
        for (int r = 0; r <= 18; ++r) changes += std::abs(RC[r] - RC[r + 1]) > 10 ? 1 : 0;
        if (changes >= 2 || !Promote({kLeftAngle, kLeftParen})) step = kThinVertical;
      }
    }
    if (step == kDashes) {
      if (c == kGeta) Dist() += 10;
      if (c == kEllipsis && 3 * h < w && Count(1, 62, [&](int x) { return R.ColCount[x] == 0; }) < 5) c = kDash2;
      if (i == 0 && OneOf(c, {kDash2, kDash, kDash3}) && 2 * h < w && CRH[2] > 40) {
        c = kEquals;
        D[0] = kPromotedDistance;
        step = kRunsAndMass;
      } else if (c == kEllipsis) {
        if (w < 2 * h) Dist() += 50;
        step = kRunsAndMass;
      } else {
        step = OneOf(c, {kSmallF, kSmallT, kSmallI}) ? kThinVertical : kLetterSizes;
      }
    }
    if (step == kThinVertical) {
      if (vertical && 3 * w < h) Dist() += 30;
      step = kLetterSizes;
    }
    if (step == kLetterSizes) {
      if ((c == kLeftDoubleQuote || c == kRightDoubleQuote) && (h > Tc || w > Tc)) Dist() += 30;
      if ((c == kLetterI || c == kSmallL) && 2 * h < 3 * w) Dist() += 30;
      if (c == kSmallT && std::abs(h - w) < 5 && 3 * Rc < 4 * h) Dist() += 50;
      if (c == kDoublePrime && ((2 * h <= Rc && 2 * w <= Ra) || h + 5 < w)) Dist() += 30;
      if (c == kSmallR && 2 * Rc < 3 * h && 2 * Ra < 3 * w) Dist() += 20;
    }
    return ByRunsAndMass();
  }

  // Letters and marks by their rows of two runs, dots and quotes by the ink
  // above and below the middle, brackets at the head, and 히 against 하.
  // Returns true when the candidate stopped.
  bool ByRunsAndMass() {
    const auto& RRH = R.RowRunHistogram;
    const auto& CRH = R.ColRunHistogram;
    if (!vertical) {
      if (OneOf(c, {kSmallS, kLetterJ, kSmallF, kDigit1, kSmallJ, kSmallL}) && RRH[2] > 50) Dist() += 30;
      if (c == kLeftCorner && RRH[2] > 50) c = kLeftWhiteCorner;
    } else if ((c == kPrime2 || c == kPrime) && w > Ha) {
      c = kSlash;
    }
    if (i <= 2 && c == kIdeographicStop && h < Hc && w < Ha && RRH[2] < 10)
      c = kComma;
    else if (OneOf(c, {kIdeographicStop, kDegree, kDegree2}) && w > Ha)
      Dist() += 20;
    if (i <= 1) {
      const bool dot = OneOf(c, {kFullStop, kMiddleDot, kDegree, kIdeographicStop, kIdeographicComma, kGrave, kGrave2, kGrave3}) ||
                       ((c == kDash2 || c == kDash) && w < Ha) || (c == kDash3 && (C[1] == kComma || w < Ha));
      const int mass = RowSum(9, 31) - RowSum(32, 54);
      if (dot) {
        if (mass >= 351 || mass <= -351) {
          c = mass >= 351 ? kComma : kLeftQuote;
          if (Dist() > 30) Dist() -= 30;
        }
      } else if (i == 0 && (c == kComma || c == kRightQuote) && mass <= 99 && CRH[2] <= 4) {
        c = kFullStop;
        if (D[0] > 20) D[0] -= 20;
        return true;
      }
    }
    if (i <= 2 && OneOf(c, {kGrave, kGrave2, kGrave3}) && RowSum(32, 59) - RowSum(5, 31) > 350) Dist() += 20;
    if (i == 0 && c == kLeftShell) {
      if (Count(1, 5, [&](int r) { return RC[r] > 50; }) > 2) Dist() += 50;
      return true;
    }
    if (OneOf(c, {kBlackDownTriangle, kBlackSquare, kBlackCircle, kOmicron, kJamoI, kBlackDiamond, kJamoIeung, kJamoMieum, kHanjaYe, kFemale})) Dist() += 20;
    if (OneOf(c, {kDegree2, kIdeographicStop, kDegree}) && h > Rc / 2)
      c = kSmallO;
    else if (c == kJamoYo)
      Dist() += 30;
    if (i == 0 && BracketsAtHead()) return true;
    if (c == kHi && i == 0) {
      if (C[1] != -1) C[1] = kHa;
      return true;
    }
    if (c == kHi && i == 1) {
      if (D[1] < D[0]) C[0] = kHa;
      return true;
    }
    return false;
  }

  // Brackets and corners at the head. Returns true when the candidate stopped.
  bool BracketsAtHead() {
    const auto& RRH = R.RowRunHistogram;
    if (c == kRightShell) {
      if (RowSum(1, 9) - RowSum(54, 62) < -100) {
        c = kRightCorner;
        if (RRH[2] > 30) Dist() += 35;
      }
      return true;
    }
    const int k = vertical ? R.ColRunHistogram[2] : RRH[2];
    if (OneOf(c, {kRightAngle2, kGreater, kRightAngle, kRightParen2, kRightParen}) && k > 5 && AheadHolds({kRightDoubleAngle2, kRightDoubleAngle})) {
      c = kRightDoubleAngle2;
      return true;
    }
    if (OneOf(c, {kLeftAngle2, kLess, kLeftAngle, kLeftParen2, kLeftParen}) && k > 1 && AheadHolds({kLeftDoubleAngle2, kLeftDoubleAngle})) {
      c = kLeftDoubleAngle2;
      return true;
    }
    if (c == kRightWhiteCorner) {
      if (RRH[2] < 5) Dist() += 20;
      return true;
    }
    if (c == kRightCorner) {
      if (RRH[2] > 30) Dist() += 35;
      return true;
    }
    if (OneOf(c, {kGrave, kGrave2, kGrave3, kDoublePrime})) Dist() += 20;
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
    int x = WalkOn(0, [&](int k) { return CRC[k] != 6; });
    x = WalkOn(x, [&](int k) { return CRC[k] == 6; });
    return WalkOn(x, [&](int k) { return CRC[k] == 5; });
  }
  // Rows y..x-1 of the lowest stroke band (rows summed above 30) of 읕 and 갈.
  int RightLeaningRows() const {
    int x = WalkBack(63, [&](int r) { return RC[r] < 30; });
    x = WalkBack(x, [&](int r) { return RC[r] > 30; });
    const int y = WalkBack(x, [&](int r) { return RC[r] > 1; });
    return Count(y, x - 1, [&](int r) { return R.RowLeft[r] > 35; });
  }
  // 말, 만, 반: i from row 25 up to a two-run row under a three-run row.
  int TwoUnderThreeSpan() const {
    int r = 25;
    while (r > 1 && !(RRC[r] == 2 && RRC[r - 1] == 3)) --r;
    const int j = WalkBack(r, [&](int k) { return RRC[k] > 1; });
    return r - j;
  }
  // Bottom stroke of 밭 and 갇: x - y of the lowest band of rows above 32.
  int LowBandGap() const {
    int x = WalkBack(63, [&](int r) { return RC[r] < 32; });
    x = WalkBack(x, [&](int r) { return RC[r] > 32; });
    const int y = WalkBack(x, [&](int r) { return RC[r] < 32; });
    return x - y;
  }
  // Row r below the top strokes of 자, 젓, 청: past rows of fewer than 2
  // runs, then those of 2 or more.
  int BelowTopStrokes() const {
    const int r = WalkOn(0, [&](int k) { return RRC[k] < 2; });
    return WalkOn(r, [&](int k) { return RRC[k] >= 2; });
  }
  // 완 and 만: from column 62 left past the final's columns; whether the
  // column reached carries more than 20 ink pixels.
  bool TallRightColumn() const {
    const int x = WalkBack(62, [&](int k) { return R.ColRunCount[k] != 2 && R.ColTop[k] > 35; });
    return R.ColCount[x] > 20;
  }

  // Rules on Hangul syllables and hanja, in table order, each for the
  // classes it names; a rule sees the class as the rules before it left it.
  void Table() {
    SyllablesWithBarredVowels();
    SyllablesWithLowParts();
    SyllablesWithRightStrokes();
    SyllablesWithTopStrokesOrRings();
    HanjaAndStackedSyllables();
    SyllablesWithLeftStrokes();
    SyllablesNearTheHead();
  }

  // Whether the candidate, at place lastPlace or before, is of a class of set.
  bool Is(std::initializer_list<int> set, int lastPlace) const { return i <= lastPlace && OneOf(c, set); }
  static constexpr int kAll = 9;

  // 세, 시, 사 and their kin, 졔, 게, 제, 졍, 젓, 겅: the bars of their vowels.
  void SyllablesWithBarredVowels() {
    if (Is({kSe, kSi, kSeon, kSa, kSae, kSye, kSyeon}, kAll) && Count(0, 14, [&](int x) { return CRC[x] == 2; }) > 5)
      Dist() += 20;
    if (Is({kJye}, kAll)) {
      const int x = WalkBack(63, [&](int k) { return CT[k] < 10; });
      const int y = WalkOn(std::min(x + 1, 63), [&](int k) { return CT[k] < 10 && CC[k] < 30; });
      if (y - x > 3 && Count(x + 1, y, [&](int k) { return CRC[k] > 2; }) < y - x - 1) c = kJe;
    }
    if (Is({kGe}, kAll) && RH[4] > 5) Dist() += 20;
    if (Is({kJe}, 1) && Count(33, 60, [&](int r) { return RRC[r] > 3; }) < 5) Dist() += 20;
    const int threeRunRows = Count(23, 35, [&](int r) { return RRC[r] == 3; });
    if (Is({kJyeong, kJeos}, 2) && threeRunRows < 5) Dist() += 20;
    if (Is({kGeong}, 2) && threeRunRows > 5) Dist() += 20;
  }

  // 안, 희, 븍, 듸, 글, 귿, 듣, 콴, 콰, 코: their finals and low vowels.
  void SyllablesWithLowParts() {
    if (Is({kAn}, 2)) {
      int x = 63;
      while (x > 0 && CC[x] == 0) --x;
      if (CT[x] > 45) {
        c = kIn;
        Dist() = 20;
      }
    }
    if (Is({kHui}, 2)) {
      int x = WalkOn(0, [&](int k) { return CRC[k] != 5; });
      x = WalkOn(x, [&](int k) { return CRC[k] == 5; });
      x = WalkOn(x, [&](int k) { return CRC[k] == 3; });
      if (x < 50 && CRC[x] == 5) Dist() += 20;
    }
    if (Is({kBeuk}, 2) && Count(33, 49, [&](int r) { return RC[r] == 0; }) < 2) Dist() += 20;
    if (Is({kDui}, 1)) {
      const int r = WalkBack(60, [&](int k) { return RRC[k] != 2; });
      if (r > 15 && Count(15, r - 1, [&](int k) { return RRC[k] == 1; }) <= 5) Dist() += 20;
    }
    if (Is({kGeul}, 2) && Count(15, 39, [&](int r) { return RC[r] == 0; }) < 3) Dist() += 30;
    if (Is({kGeut}, 2) && CH[5] > 8) Dist() += 20;
    if (Is({kDeut}, 2) && CH[6] > 5) c = kDeul;
    if (Is({kKwan}, 2) && CH[4] < 5) Dist() += 20;
    if (Is({kKwa, kKo}, 1) && CH[3] < 10) Dist() += 20;
  }

  // 러, 저, 나, 귄, 산, 내, 를, 읕, 갈, 윈, 워, 묻, 믈: the vowel strokes on
  // the right and the finals under them.
  void SyllablesWithRightStrokes() {
    if (Is({kReo, kJeo}, 2)) {
      int x = WalkBack(63, [&](int k) { return CC[k] < 40; });
      if (x > 0) x = WalkBack(x, [&](int k) { return !(CT[k] < 10 && CC[k] < 40 && CRC[k] > 1); });
      const int y = StretchStart(x, [&](int k) { return CT[k] < 10; });
      if (Count(y, x, [&](int k) { return CRC[k] > 2; }) >= x - y) Dist() += 20;
    }
    if (Is({kNa}, 1) && CH[2] > 15) Dist() += 20;
    if (Is({kGwin}, 2) && CH[4] + CH[5] > 10) Dist() += 20;
    if (Is({kSan}, 2)) {
      const int x = WalkBack(63, [&](int k) { return R.ColFirstRunEnd[k] <= 0; });
      if (CT[x] > 40)
        for (int p = 0; p < 9 && C[p] != -1; ++p)
          if (C[p] != kSan) {
            c = C[p];
            D[p] = 20;
            break;
          }
    }
    if (Is({kNae}, 2)) {
      int x = WalkOn(5, [&](int k) { return CC[k] <= 15; });
      x = WalkOn(x, [&](int k) { return CC[k] > 15; });
      if (x < 32 && Count(x, x + 24, [&](int k) { return CRC[k] >= 2; }) > 10) c = kDae;
    }
    if (Is({kDeut, kMeul, kReum}, 2) && CH[7] > 5) {
      c = kReul;
      Dist() -= 20;
    }
    if (Is({kEuth, kReuth}, 4) && RightLeaningRows() >= 1) Dist() += 20;
    if (Is({kGal}, 1) && RightLeaningRows() <= 1) Dist() += 20;
    if (Is({kWin, kGwin, kWil, kUin}, 2)) {
      const bool wil = c == kWil;
      int x = WalkBack(63, [&](int k) { return CC[k] < 15; });
      if (x > 0) x = WalkBack(x, [&](int k) { return CT[k] <= 15; });
      const int y = WalkBack(x, [&](int k) { return CC[k] < (wil ? 30 : 20); }) + 1;
      if (Count(y, x - 1, [&](int k) { return CRC[k] > (wil ? 4 : 2); }) > x - y - 2) Dist() += 20;
    }
    if (Is({kWo, kHwo, kChwo}, 1)) {
      const auto [x, y] = RightStroke(63, 30, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n < 3; }) > std::max(x - y - 2, 2)) Dist() += 25;
    }
    if (Is({kMut}, 2) && CH[6] > 2) Dist() += 20;
    if (Is({kMeul}, 2)) {
      int empty = 0;
      for (int r = 40; r >= 1 && RC[r] <= 50; --r) empty += RC[r] == 0 ? 1 : 0;
      if (empty < 2) Dist() += 20;
    }
  }

  // 젓, 자, 청, 젼, 셜, 버, 동, 욜, 을, 올, 울, 완, 만, 희, 외, 의, 둥: the
  // strokes at the top and the rings and finals below.
  void SyllablesWithTopStrokesOrRings() {
    const int belowTop = BelowTopStrokes();
    if (Is({kJeos, kJa}, 2) && belowTop < 15 && RRC[belowTop + 1] == 1) Dist() += 20;
    if (Is({kCheong, kCheon, kCheom, kChi, kCheok}, 3) && belowTop > 25) Dist() += 20;
    if (Is({kJyeon, kChyeon}, 1)) {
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
    if (Is({kSyeol}, 2)) {
      const auto [x, y] = RightStroke(60, 40, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n > 5; }) < std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (Is({kBeo}, 2)) {
      const int r = WalkBack(63, [&](int k) { return RRC[k] <= 1; });
      if (Count(r - 6, r, [&](int k) { return RC[k] > 30; }) < 3) Dist() += 20;
    }
    if (Is({kDong}, 2) && CH[6] > 3) Dist() += 20;
    if (Is({kYol}, 3)) {
      int r = WalkOn(0, [&](int k) { return RRC[k] != 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] == 2; });
      if (Count(r, r + 4, [&](int k) { return RRC[k] == 2; }) <= 2) Dist() += 20;
    }
    if (Is({kEul}, 2)) {
      const int x = SixRunColumn();
      if (x > 0 && CRC[x] == 6 && CC[x] <= CC[x - 1]) Dist() += 20;
    }
    if (Is({kOl}, 1)) {
      const int x = SixRunColumn();
      int r = WalkOn(0, [&](int k) { return RRC[k] != 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] == 2; });
      r = WalkOn(r, [&](int k) { return RRC[k] < 2 && RC[k] < 25; });
      const bool spared = CRC[x] > 5 && r < 33 && r >= 2 && RC[r - 2] > 5;
      if (!spared) Dist() += 20;
    }
    if (Is({kUl}, 4) && Count(34, 39, [&](int r) { return RC[r] == 0; }) > 0) Dist() += 20;
    if (Is({kWan}, 2) && TallRightColumn()) c = kWon;
    if (Is({kMan}, 2) && TallRightColumn()) c = kMin;
    if (Is({kHui, kUi}, 2)) {
      int r = WalkBack(63, [&](int k) { return RRC[k] != 2; });
      r = WalkBack(r, [&](int k) { return RL[k] < 20; });
      int s = r - 1;
      while (s > 0 && std::abs(RL[s] - RL[r]) < 2) --s;
      if (s >= 0 && RL[s] < RL[s + 1] + 4 && r - s > 1) Dist() += 20;
    }
    if (Is({kOe, kUi}, 2)) {
      int r = 15, farRight = 0;
      while (r < 63 && !(r > 20 && RL[r] < 6)) {
        if (r > 22 && RL[r] > 40) ++farRight;
        ++r;
      }
      if (r > 34 && c == kOe && farRight >= 2) Dist() += 35;
      if (r > 34 && c == kUi && farRight < 2) Dist() += 45;
    }
    if (Is({kDung}, 2)) {
      const int r = WalkBack(62, [&](int k) { return RL[k] > 10; });
      if (Count(r, r + 9, [&](int k) { return RC[k] < 10; }) <= 4) Dist() += 20;
    }
  }

  // 仝, 고, 교, 익, 션, 퇴, 댜, 범, 법, 삽 and their kin, 디: stacked vowels,
  // the finals ㅁ and ㅂ, and a hanja.
  void HanjaAndStackedSyllables() {
    if (Is({kHanjaDong}, 2) && CH[3] < 15) Dist() += 30;
    if (Is({kGo}, 2) && RH[3] > 12) Dist() += 20;
    if (Is({kGyo}, 2) && RH[3] < 13) Dist() += 20;
    if (Is({kIk}, 2) && Count(20, 43, [&](int r) { return RRC[r] == 0; }) < 2) Dist() += 20;
    if (Is({kSyeon}, 2)) {
      const auto [x, y] = RightStroke(60, 40, 10);
      if (ColsWithRuns(y, x - 1, [](int n) { return n > 3; }) < std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (Is({kToe}, 2) && CH[4] < 10) Dist() += 30;
    if (Is({kDya, kSya, kMya, kYa}, 1)) {
      int x = WalkOn(32, [&](int k) { return CC[k] < 40; });
      x = WalkOn(x, [&](int k) { return CC[k] > 40; });
      const int y = WalkOn(x, [&](int k) { return CRC[k] > 1; });
      if (y - x < 5) Dist() += 20;
    }
    if (Is({kBeom, kGeum}, 2)) {
      const int r = OneUnderTwo(false);
      if (r > 30 && r - LeftEdgeUp(r, false) > 5) Dist() += 20;
    }
    if (Is({kBeop, kGeup}, 2)) {
      const int r = OneUnderTwo(true);
      if (RRC[r] == 0) Dist() += 20;
      if (r > 20 && r - LeftEdgeUp(r, false) < 5) Dist() += 20;
    }
    if (Is({kSap, kNap, kGip, kRap, kRip}, 2)) {
      const int r = OneUnderTwo(false);
      if (r - LeftEdgeUp(r, true) < 5) Dist() += 20;
    }
    if (Is({kDi}, 4) && CH[3] > 10) Dist() += 20;
  }

  // 롱, 말, 만, 반, 바, 마, 무, 따, 테, 밭, 갇, 음, 서, 키: the initials on
  // the left and the low bands.
  void SyllablesWithLeftStrokes() {
    if (Is({kRong}, 2) && RL[6] - RL[5] < 20) {
      int r = 5;
      while (r < 62 && RL[r + 1] - RL[r] < 20) ++r;
      if (r > 30) Dist() += 20;
    }
    if (Is({kMal, kMan}, 2) && TwoUnderThreeSpan() > 5) Dist() += 20;
    if (Is({kBan}, 2) && TwoUnderThreeSpan() < 5) Dist() += 20;
    if (Is({kBa}, 1)) {
      int r = WalkBack(32, [&](int k) { return RRC[k] > 2 && RC[k] < 30; });
      r = WalkBack(r, [&](int k) { return RRC[k] == 2; });
      const int j = WalkBack(r, [&](int k) { return RRC[k] > 2; });
      if (r - j < 3) Dist() += 20;
    }
    if (Is({kMa, kMae}, 1)) {
      int c0 = 0;
      while (c0 <= 31 && CC[c0] <= 20) ++c0;
      bool drop = false;
      for (int x = c0 + 1; x <= 31 && !drop; ++x) drop = CC[x] < 20 && CT[x] > CT[c0] + 4;
      if (c0 <= 31 && drop) Dist() += 20;
    }
    if (Is({kMu}, 2)) {
      int split = 0;
      for (int r = 0; r <= 63 && RC[r] <= 35; ++r) split += RRC[r] >= 2 ? 1 : 0;
      if (split > 3) Dist() += 20;
    }
    if (Is({kTta}, 1) && Count(24, 49, [&](int x) { return CC[x] == 0; }) > 3) Dist() += 20;
    if (Is({kTye, kTe}, 1)) {
      int x = WalkOn(1, [&](int k) { return CC[k] < 32; });
      x = WalkOn(x, [&](int k) { return CC[k] > 32; });
      if (Count(x, x + 4, [&](int k) { return CRC[k] > 2; }) <= 2) Dist() += 20;
    }
    if (Is({kBath}, 1) && LowBandGap() > 10) Dist() += 20;
    if (Is({kGat}, 1) && LowBandGap() < 10) Dist() += 20;
    if (Is({kEum}, 1) && CH[6] > 3) Dist() += 20;
    if (Is({kSeo}, 2)) {
      const auto [x, y] = RightStroke(63, 40, 15);
      if (x - y > 2 && ColsWithRuns(y, x - 1, [](int n) { return n < 2; }) > std::max(x - y - 2, 2)) Dist() += 20;
    }
    if (Is({kKi}, 2) && CH[3] < 5) Dist() += 20;
  }

  // 뗘 and 떼 at the head, then 쾅 and 학 in the first two places only.
  void SyllablesNearTheHead() {
    if (Is({kTtyeo, kTte}, 0)) {
      if (CH[4] < 3) Dist() += 20;
      return;
    }
    if (i >= 2) return;
    if (Is({kKwang}, 1) && CH[5] < 10) Dist() += 20;
    if (Is({kHak}, 1) && CH[5] < 5) Dist() += 20;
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
