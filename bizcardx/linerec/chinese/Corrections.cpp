/*
 * Repairs recognised characters by rule, first from the shape of one glyph, then from its
 * neighbours. Card_FixByGeometry works on a candidate list, Card_RulesAtEmission compares a new
 * record with the last one or two stored, and Card_FixSymbolContext and Card_FixBandPairs sweep
 * the band's records. They share one convention: slot 0 of codes is the current answer, and
 * rawCodes runs parallel to it. A rule that rewrites slot 0 must also decide what happens to the
 * raw code.
 */
#include "chinese/Corrections.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "chinese/ClassOfText.h"
#include "chinese/ClassTables.h"
#include "chinese/CorrectionTables.h"
#include "chinese/SegmentSearch.h"

namespace {

// Ends a candidate list, marks a raw code dropped by a rewrite, and stands for a neighbour beyond
// the band's ends.
constexpr uint16_t kNone = 0xFFFF;

uint16_t K(char16_t c) { return Card_ClassOfChar(c); }
bool Is(uint16_t code, char16_t c) { return code != kNone && code == K(c); }
bool In(uint16_t code, std::u16string_view s) { return Card_CodeIn(code, s); }
bool Digit(uint16_t c) { return c >= AsciiClass('0') && c <= AsciiClass('9'); }
bool Lower(uint16_t c) { return c >= AsciiClass('a') && c <= AsciiClass('z'); }
bool Upper(uint16_t c) { return c >= AsciiClass('A') && c <= AsciiClass('Z'); }
bool Letter(uint16_t c) { return Lower(c) || Upper(c); }
bool Hanzi(uint16_t c) { return c < kAsciiFirstClass; }
bool Variant(uint16_t c) { return c >= kTraditionalFirstClass && c <= kTraditionalLastClass; }

// The raw code is dropped because it belonged to the character that was replaced; SetWithRaw is
// for results that serve as their own raw code.
void Set(SegCharResult& r, char16_t c) {
  r.codes[0] = K(c);
  r.rawCodes[0] = kNone;
}
void SetWithRaw(SegCharResult& r, char16_t c) { r.codes[0] = r.rawCodes[0] = K(c); }

// p widened to reach c's right edge.
void Cover(SegCharResult& p, const SegCharResult& c) {
  // The left edge stays put: p at 10 with width 8 and c at 20 with width 6 give right edge 26 and
  // width 16.
  const int right = std::max<int>(c.left + c.width, p.left + p.width);
  p.width = static_cast<uint16_t>(right - p.left);
}

// Searches from up to but not including to, and stops early at the end of the list.
int FindCandidate(const uint16_t* codes, int from, int to, uint16_t code) {
  for (int k = from; k < to && codes[k] != kNone; ++k)
    if (codes[k] == code) return k;
  return -1;
}

// Distances aren't swapped, so slot 0 keeps the distance of the former first choice.
void SwapFirst(CandidateSet* cs, int k) {
  std::swap(cs->codes[0], cs->codes[k]);
  std::swap(cs->rawCodes[0], cs->rawCodes[k]);
}

int GlyphStrokes(const ChineseBandState& b) {
  int profile[64];
  Card_RowProfileOfGlyph(b.glyph, profile);
  Card_SmoothRowProfile(profile);
  Card_SmoothRowProfile(profile);
  return Card_CountStrokePeaks(profile);
}

uint16_t AddSat(uint16_t d, int add) { return static_cast<uint16_t>(std::min(d + add, 32767)); }

}  // namespace

bool Card_IsChineseNumeral(uint16_t c) { return In(c, u"零一二三四五六七八九十,O"); }
bool Card_IsEnclosedHanzi(uint16_t c) { return In(c, u"囤固困冒圃圈图围圆圊圉圜园"); }

// The old answer moves to slot k with its raw code, so it remains a candidate. The first distance
// drops by a fifth, 500 becoming 400, to reflect the support from the neighbouring character.
void Card_PromoteCandidate(SegCharResult& r, int k) {
  const uint16_t old = r.codes[0], oldRaw = r.rawCodes[0];
  r.codes[0] = r.codes[k];
  r.codes[k] = old;
  r.rawCodes[k] = oldRaw;
  r.rawCodes[0] = kNone;
  const int16_t d = static_cast<int16_t>(r.distances[0]);
  r.distances[0] = static_cast<uint16_t>(static_cast<int16_t>(d - d / 5));
}

void Card_RowProfileOfGlyph(const uint8_t* glyph, int* profile) {
  for (int r = 0; r < 64; ++r) {
    profile[r] = 0;
    for (int x = 0; x < 64; ++x) profile[r] += glyph[r * 64 + x] != 0;
  }
}

void Card_SmoothRowProfile(int* p) {
  // Smoothing runs in place, so p[r - 1] is already the smoothed value. From 0, 10, 20, 40 in rows
  // 1 to 4, row 2 becomes 10 and row 3 becomes (10 + 40) / 2 = 25.
  for (int r = 2; r <= 49; ++r) p[r] = (p[r - 1] + p[r + 1]) / 2;
}

// Walks from valley to peak to valley, passing over level stretches. A peak above row 50 counts if
// it stands at least 5 over both valleys; a valley at the start or from row 49 on is excused.
// Valley 4, peak 12, valley 8 falls by just 4 and isn't counted.
int Card_CountStrokePeaks(const int* p) {
  int r = 2, minRow = 2, strokes = 0;
  while (r < 63) {
    while (r < 63 && p[r + 1] >= p[r]) ++r;
    const int maxRow = r;
    while (r < 63 && p[r + 1] <= p[r]) ++r;
    const int nextMin = r;
    if (maxRow < 50 && (p[maxRow] - p[minRow] >= 5 || minRow <= 2) &&
        (p[maxRow] - p[nextMin] >= 5 || nextMin >= 49))
      ++strokes;
    minRow = nextMin;
    if (maxRow == nextMin) break;
  }
  return strokes;
}

// Judges slot 0 by its box of W by H, measured against the band, text and typical heights, and
// returns the resulting code. The branches exclude one another, so a code produced by one isn't
// examined by the next.
uint16_t Card_FixByGeometry(const ChineseBandState& b, CandidateSet* cs, int W, int top, int bottom, int H) {
  const int Bh = b.height, t = b.textHeight, y = b.typicalHeight;
  const bool horizontal = b.direction != 'V';
  uint16_t* c = cs->codes;
  uint16_t* raw = cs->rawCodes;
  auto setBoth = [&](char ch) { c[0] = raw[0] = AsciiClass(ch); };
  // In a band 40 rows high, a t whose top is at row 18 or lower is too low for a letter.
  if (c[0] == AsciiClass('t') && top >= (Bh + 1) / 2 - 2) {
    c[0] = AsciiClass(':');
  } else if (c[0] == AsciiClass('|')) {
    if (2 * H < W) setBoth('-');
    else if (2 * W < H && 2 * H > y + 2) setBoth('l');
    else if (H < 8) setBoth('.');
    else setBoth(':');
  } else if (c[0] == AsciiClass('.')) {
    // A box this large can't be a full stop, so the first candidate that isn't a symbol takes its
    // place.
    if (4 * H > 3 * t && 2 * W > t) {
      for (int k = 1; k < 9 && c[k] != kNone; ++k)
        if (!Card_IsSymbolCode(c[k])) {
          SwapFirst(cs, k);
          break;
        }
    } else {
      if (2 * H < W) c[0] = AsciiClass('-');
      else if (2 * W < H && 2 * H > t) c[0] = AsciiClass('l');
      else if (3 * W < 2 * H) c[0] = AsciiClass(':');
      raw[0] = c[0];
    }
  } else {
    if (c[0] == AsciiClass('*') && 4 * H > 3 * t) SwapFirst(cs, 1);
    if (Is(c[0], u'褛')) {
      c[0] = K(u'楼');
      raw[0] = Variant(raw[0]) ? Card_SecondShape(K(u'楼')) : K(u'楼');
    }
    // Swaps solely when the wanted character is already a near candidate. The chain below stops at
    // the first success, so a swapped-in character isn't swapped again.
    auto swapWith = [&](char16_t first, char16_t want, int from, int to) {
      if (!Is(c[0], first)) return false;
      const int k = FindCandidate(c, from, to, K(want));
      if (k < 0) return false;
      SwapFirst(cs, k);
      return true;
    };
    swapWith(u'巾', u'中', 1, 3) || swapWith(u'壬', u'王', 1, 2) || swapWith(u'专', u'传', 1, 3) ||
        swapWith(u'页', u'真', 1, 2) || swapWith(u'鄣', u'郭', 1, 2);
    if (Is(c[0], u'诂') || Is(c[0], u'诘')) {
      const int k = FindCandidate(c, 1, 4, K(u'话'));
      if (k > 0) {
        const uint16_t r = raw[k];
        SwapFirst(cs, k);
        raw[0] = Variant(r) ? Card_SecondShape(K(u'话')) : r;
      }
    }
    if (Is(c[0], u'款') && FindCandidate(c, 1, 3, K(u'教')) > 0) c[0] = K(u'教');
    const uint16_t c0 = c[0];
    if (Is(c0, u'二') || c0 == AsciiClass('=')) {
      // Two stacked marks in a narrow box are a colon. In vertical text the colon lies on its
      // side, so width and height trade places.
      if ((horizontal && W < H && W < 10) || (!horizontal && H < W && H < 10)) c[0] = AsciiClass(':');
      raw[0] = Variant(raw[0]) && c[0] < kMainClassCount ? TraditionalClassMap[c[0]] : c[0];
    } else if (c0 == AsciiClass(':')) {
      if (W > 9 && H > 9 && H < W) c[0] = K(u'二');
    } else if (c0 == AsciiClass('\'')) {
      // In a band 40 rows high, a top below row 20 makes a comma, and a height over 24 a closing
      // bracket.
      if (top > (Bh + 1) / 2) c[0] = AsciiClass(',');
      else if (5 * H > 3 * Bh) c[0] = AsciiClass(')');
    } else if (c0 == AsciiClass('_') || c0 == AsciiClass('-') || Is(c0, u'一')) {
      // Too tall for a dash: the code is kept but the distance is raised to 1000, marking a poor
      // match.
      if (H > 25) cs->distances[0] = 1000;
      else if (H > 10 && 3 * W < 2 * H) c[0] = AsciiClass(':');
      else if (W < 5 || W < 2 * H) c[0] = AsciiClass('.');
      else if (3 * bottom < 2 * Bh) c[0] = AsciiClass('-');
    } else if (c0 == AsciiClass('^')) {
      c[0] = AsciiClass(horizontal ? 'A' : '(');
    } else if (horizontal && (c0 == AsciiClass('1') || c0 == AsciiClass('I') || c0 == AsciiClass('l'))) {
      if (2 * H < W) c[0] = AsciiClass('-');
      else if (H < W) c[0] = AsciiClass('.');
      else if (W < H && 2 * H <= y + 3 && cs->distances[0] >= 160) c[0] = AsciiClass(':');
      raw[0] = c[0];
    } else if (c0 == AsciiClass('+')) {
      if (W > 15 && H > 15) c[0] = K(u'十');
    } else if (c0 == AsciiClass('~')) {
      if (H > 10) c[0] = AsciiClass('N');
    } else if (Is(c0, u'柬')) {
      c[0] = K(u'东');
      raw[0] = Card_SecondShape(K(u'东'));
    } else if (Is(c0, u'间')) {
      // Three or fewer horizontal stroke peaks are weak evidence for 间, so it is kept with a
      // larger distance.
      if (GlyphStrokes(b) <= 3) cs->distances[0] = AddSat(cs->distances[0], 56);
    }
  }
  return c[0];
}

void Card_FixLetterCase(const ChineseBandState& b, uint16_t* codes, int W, int H) {
  const int s = b.smallHeight;
  // With smallHeight 18, a glyph up to 15 rows high counts as small. These letters have the same
  // shape in both cases, so size has to decide; O must also be no wider than 12.
  const bool small = H <= 2 * s / 3 + 3 || 2 * H < b.textHeight;
  for (char up : {'C', 'S', 'U', 'V', 'W', 'X', 'Z', 'O'}) {
    const char low = static_cast<char>(up - 'A' + 'a');
    if (codes[0] != AsciiClass(up) && codes[0] != AsciiClass(low)) continue;
    const bool lower = small && (up != 'O' || 3 * W <= 2 * s);
    codes[0] = AsciiClass(lower ? low : up);
    return;
  }
}

// Returns true once a rule has settled the pair, which keeps Card_FixTriple from running. The
// order is symbol rules, then rewrites, then promotions.
bool Card_FixPairTable(SegCharResult& p, SegCharResult& c) {
  const uint16_t pc = p.codes[0], cc = c.codes[0];
  if (cc == AsciiClass('I') || cc == AsciiClass('l')) {
    // After a digit, or a character that commonly stands beside a number, the stroke is read as 1.
    // True is returned even when nothing changes, so the word tables are skipped.
    if (In(pc, u"第次个人分秒斤吨名种月日年只支") || Digit(pc)) c.codes[0] = AsciiClass('1');
    c.rawCodes[0] = c.codes[0];
    return true;
  }
  if (Card_IsSymbolCode(cc) && cc != AsciiClass('-') && Is(pc, u'十')) return SetWithRaw(p, u'+'), true;
  if (Card_IsSymbolCode(cc) && Is(pc, u'了')) return SetWithRaw(p, u'7'), true;
  // A hyphen 20 wide becomes 一 when the character before it is narrower than 30, that is, of
  // similar size.
  if (cc == AsciiClass('-') && !Card_IsSymbolCode(pc) && pc != kNone && 2 * p.width < 3 * c.width)
    return Set(c, u'一'), true;
  if (Digit(pc) && (cc == AsciiClass('V') || cc == AsciiClass('v'))) return SetWithRaw(p, u')'), true;
  for (const PairRewrite& e : Card_EmissionPairs())
    if (Is(pc, e.from[0]) && Is(cc, e.from[1])) {
      if (e.to[0] != e.from[0]) Set(p, e.to[0]);
      if (e.to[1] != e.from[1]) Set(c, e.to[1]);
      return true;
    }
  for (const char16_t* w : Card_PromoteFirstPairs())
    if (Is(cc, w[1]) && !Is(pc, w[0])) {
      // The partner alone isn't enough: the expected character must be among candidates 1 to 9,
      // otherwise the search moves on.
      const int k = FindCandidate(p.codes, 1, 10, K(w[0]));
      if (k > 0) return Card_PromoteCandidate(p, k), true;
    }
  for (const char16_t* w : Card_PromoteSecondPairs())
    if (Is(pc, w[0]) && !Is(cc, w[1])) {
      const int k = FindCandidate(c.codes, 1, 10, K(w[1]));
      if (k > 0) return Card_PromoteCandidate(c, k), true;
    }
  return false;
}

void Card_FixTriple(SegCharResult& pp, SegCharResult& p, SegCharResult& c) {
  const uint16_t a = pp.codes[0], m = p.codes[0], z = c.codes[0];
  // The previous record gets a second look now that its right neighbour is known; a hyphen or
  // bracket beside the stroke suggests a number.
  if (m == AsciiClass('I') || m == AsciiClass('l')) {
    if (a == AsciiClass('-') || a == AsciiClass('(') || a == AsciiClass('[') || z == AsciiClass('-') ||
        z == AsciiClass(')') || z == AsciiClass(']'))
      p.codes[0] = AsciiClass('1');
    return;
  }
  if (Is(m, u'敦') && Is(z, u'道')) {
    if (Is(a, u'士')) {
      const int16_t d = static_cast<int16_t>(pp.distances[0]);
      // 士敦道 is plausible as read, so the first distance falls by a quarter, 400 becoming 300.
      // Other first characters are overwritten to give 弥敦道.
      pp.distances[0] = static_cast<uint16_t>(static_cast<int16_t>(d - d / 4));
    } else {
      Set(pp, u'弥');
    }
  } else if (Is(a, u'中') && Is(z, u'村')) {
    Set(p, u'关');
  } else if (Is(a, u'电') && Is(z, u'邮')) {
    Set(p, u'子');
  } else if (Is(a, u'港') && Is(z, u'仔')) {
    Set(p, u'湾');
  } else if (Is(a, u'哈') && Is(m, u'尔') && !Is(z, u'滨')) {
    // Unlike the place names above, 滨 isn't forced; it has to be among the candidates.
    const int k = FindCandidate(c.codes, 1, 10, K(u'滨'));
    if (k > 0) Card_PromoteCandidate(c, k);
  }
}

// Returns true if c should still be added as a record of its own, and false if it has already been
// absorbed into a stored one. It may alter the last two records as well as c.
bool Card_RulesAtEmission(ChineseBandState& b, SegCharResult& c, int y0, int y1) {
  if (b.recordCount < 1) return true;
  SegCharResult& p = b.records[b.recordCount - 1];
  const uint16_t pc = p.codes[0], cc = c.codes[0];
  auto merge = [&](char16_t into, bool widen = true) {
    Set(p, into);
    if (widen) Cover(p, c);
    return false;
  };
  if (pc == AsciiClass('(') && cc == AsciiClass(')')) {
    merge(u'0');
    // merge dropped the raw code, so the digit's own code is put back.
    p.rawCodes[0] = AsciiClass('0');
    return false;
  }
  if (pc == AsciiClass('/') && cc == AsciiClass('\\')) return merge(u'八');
  if (Is(pc, u'弓') && (cc == AsciiClass('1') || cc == AsciiClass('l') || cc == AsciiClass('I')) &&
      (c.left - p.left) + p.width + 1 < 6)
    return merge(u'引');
  if (pc == AsciiClass('.') && cc == AsciiClass('.')) {
    SetWithRaw(p, u':');
    return false;
  }
  if (pc == AsciiClass('0') && Is(cc, u'乎')) return merge(u'呼');
  // For a glyph box of 30 rows the 0 must be under 24 high, small enough to be the 口 of 叫.
  if (pc == AsciiClass('0') && (cc == AsciiClass('u') || cc == AsciiClass('U')) &&
      10 * p.height < 8 * (y1 - y0 + 1))
    return merge(u'叫');
  if (pc == AsciiClass('P') && Is(cc, u'艮')) return merge(u'限');
  if (pc == AsciiClass('i') && (Is(cc, u'己') || Is(cc, u'已'))) return merge(u'记');
  if (b.recordCount >= 2) {
    SegCharResult& pp = b.records[b.recordCount - 2];
    const uint16_t a = pp.codes[0];
    // A narrow record between the two halves of a known word is taken for a stray fragment. The
    // new character overwrites it and inherits its index.
    if ((Is(a, u'邮') && p.width < 15 && Is(cc, u'编')) || (Is(a, u'电') && p.width < 12 && Is(cc, u'话'))) {
      c.indexInBand = p.indexInBand;
      p = c;
      return false;
    }
    // Turns three pieces into two characters: E, D, 刷 become 印, 刷. The new character moves into
    // the slot of p, so recordCount stays the same and its index is recordCount - 1.
    auto fold = [&](char16_t into) {
      Set(pp, into);
      Cover(pp, p);
      p = c;
      p.indexInBand = static_cast<uint8_t>(b.recordCount - 1);
      return false;
    };
    if (a == AsciiClass('E') && pc == AsciiClass('D') && Is(cc, u'刷')) return fold(u'印');
    if (Is(a, u'由') && pc == AsciiClass('B') && Is(cc, u'编')) return fold(u'邮');
    if (Is(a, u'日') && Is(pc, u'殳') && Is(cc, u'份')) return fold(u'股');
    if (Is(a, u'寻') && pc == AsciiClass('n') && Is(cc, u'乎')) return merge(u'呼');
    if (!Card_FixPairTable(p, c)) Card_FixTriple(pp, p, c);
  } else {
    Card_FixPairTable(p, c);
  }
  if (Card_IsSymbolCode(c.codes[0])) {
    Card_FixLetterCase(b, c.codes, c.width, c.height);
    c.rawCodes[0] = c.codes[0];
  }
  // With textHeight 30, a dot whose top is above row 18 sits too high for a full stop.
  if (c.codes[0] == AsciiClass('.') && c.top < b.textHeight / 2 + 3) c.codes[0] = c.rawCodes[0] = AsciiClass('-');
  // Tested last because the pair rules may just have turned a hyphen into 一. After 统, a second 一
  // is taken as more of the same stroke.
  if (b.recordCount >= 2 && Is(b.records[b.recordCount - 2].codes[0], u'统') && Is(p.codes[0], u'一') &&
      Is(c.codes[0], u'一')) {
    Cover(p, c);
    return false;
  }
  return true;
}

// Sweeps left to right in place, so the left neighbours are already corrected and the right ones
// aren't. In 2OO5 the first O becomes 0 beside the 2, and the second then has a digit on its left
// too. The first matching branch wins.
void Card_FixSymbolContext(ChineseBandState& b) {
  SegCharResult* r = b.records.get();
  const int n = b.recordCount;
  auto code = [&](int k) { return k >= 0 && k < n ? r[k].codes[0] : kNone; };
  for (int k = 0; k < n; ++k) {
    const uint16_t c = r[k].codes[0];
    if (c < kAsciiFirstClass || c == kNone) continue;
    const uint16_t p = code(k - 1), pp = code(k - 2), nx = code(k + 1), nn = code(k + 2);
    auto to = [&](char ch) { r[k].codes[0] = AsciiClass(ch); };
    const auto A = [](char ch) { return AsciiClass(ch); };
    if ((c == A('1') || c == A('l')) && pp == A('D') && p == A('P')) {
      to('I');
    } else if ((c == A('l') || c == A('I')) && Digit(nx)) {
      to('1');
    } else if (c == A('0') && ((Is(nx, u'鴂') && nn == A('R')) || Is(p, u'鴂'))) {
      to('O');
    } else if (c == A('0') && Lower(p) && Lower(nx)) {
      to('o');
    } else if (c == A('0') && Upper(p) && Upper(nx)) {
      to('O');
    } else if (c == A('O') && Upper(p) && Lower(nx)) {
      to('o');
    } else if ((c == A('I') || c == A('[')) && k >= 3 && pp == A('T') && p == A('e')) {
      to('l');
    } else if (c == A('B') && Digit(p) && Digit(nx)) {
      to('8');
    } else if (c == A('g') && (Digit(p) || Digit(nx))) {
      to('9');
    } else if ((c == A('z') || c == A('Z')) && Digit(p) && Digit(nx)) {
      to('2');
    } else if (c == A('1') && ((Lower(p) && Lower(nx)) || (Upper(p) && Upper(nx)) ||
                               (Letter(p) && Letter(pp)))) {
      to('l');
    } else if ((c == A('o') || c == A('O')) && (Digit(p) || Digit(nx))) {
      to('0');
    }
    r[k].rawCodes[0] = r[k].codes[0];
  }
}

// One trusted neighbour plus a list of lookalikes decides the other character. The first matching
// rule returns.
bool Card_FixListPairs(SegCharResult& p, SegCharResult& c) {
  const uint16_t a = p.codes[0], z = c.codes[0];
  static constexpr std::u16string_view kBian = u"缠橱枫辐缉量棉龋誓桶蝎赃榻樯褊鳙缡缓构柜嫡栏绣糯缩蠕椿塌编";
  if (Is(a, u'五') && Is(z, u'缝')) return Set(c, u'线'), true;
  if (Digit(a) && Is(z, u'兢')) return Set(c, u'号'), true;
  // A pair that already reads 邮编 is let through, so its raw code isn't dropped.
  if (Is(a, u'邮') && In(z, kBian) && !Is(z, u'编')) return Set(c, u'编'), true;
  if (In(a, kBian) && !Is(a, u'编') && In(z, u"码辑号")) return Set(p, u'编'), true;
  if (In(a, u"邦部峨邨氮都膏秒啮娶虱郏") && In(z, u"编件")) return Set(p, u'邮'), true;
  if (In(a, u"骗镶鳙") && Is(z, u'码')) return Set(p, u'编'), true;
  if (In(a, u"传傅") && In(z, u"页鼻兵丑凳羹蛊亢烂蔓曼乓嚏淹彝置遵其县厦翼量囊算")) {
    Set(p, u'传');
    Set(c, u'真');
    return true;
  }
  if (Is(a, u'直') && In(z, u"拔缝栋槔")) return Set(c, u'线'), true;
  if (In(a, u"蛋蹲傅辱弹患幂倩鲎") && Is(z, u'真')) return Set(p, u'传'), true;
  if (Is(a, u'电') && In(z, u"括订衙结活舌髓嚏捂聒蛞龉")) return Set(c, u'话'), true;
  if (In(a, u"置唇甫窟霉奢兽紊霄嚣雪鼂t露") && Is(z, u'话')) return Set(p, u'电'), true;
  // These characters share the enclosing frame and are easily confused, so the neighbour picks the
  // content: 中 gives 国, 集 gives 团, 公 gives 园.
  if (Card_IsEnclosedHanzi(z)) {
    if (In(a, u"中建和")) return Set(c, u'国'), true;
    if (In(a, u"集财")) return Set(c, u'团'), true;
    if (In(a, u"花苏微公桃")) return Set(c, u'园'), true;
  }
  if (Card_IsEnclosedHanzi(a)) {
    if (In(z, u"际家贸信航内企")) return Set(p, u'国'), true;
    if (Is(z, u'区')) return Set(p, u'园'), true;
    if (Is(z, u'结')) return Set(p, u'团'), true;
  }
  return false;
}

void Card_FixBandPairs(ChineseBandState& b) {
  SegCharResult* r = b.records.get();
  const int n = b.recordCount;
  // Runs before the pair rules, so the fixed distances 100 and 101 remain even if a rule then
  // replaces the character.
  for (int k = 0; k < n; ++k)
    if (In(r[k].codes[0], u"幻旧啊诽咖哪嚣")) {
      r[k].distances[0] = 100;
      r[k].distances[1] = 101;
    }
  const bool vertical = b.direction == 'V';
  for (int k = 1; k < n; ++k) {
    SegCharResult& p = r[k - 1];
    SegCharResult& c = r[k];
    const uint16_t nx = k + 1 < n ? r[k + 1].codes[0] : kNone;
    if (vertical) {
      const uint16_t cc = c.codes[0];
      if (cc == AsciiClass('|') || cc == AsciiClass('I') || cc == AsciiClass('l') ||
          cc == AsciiClass('f') || cc == AsciiClass('1')) {
        // Next to a digit the stroke may well be a 1, so it is left alone.
        if (Digit(p.codes[0])) continue;
        if ((Hanzi(p.codes[0]) && Hanzi(nx)) || Card_IsChineseNumeral(p.codes[0]) ||
            Card_IsChineseNumeral(nx)) {
          Set(c, u'一');
          // The new character takes over its neighbour's turned state, since the reading as an
          // upright stroke came from the other orientation.
          c.turnedFlag = p.turnedFlag;
          continue;
        }
      }
      // 工 turned by a quarter looks like H. Differing turned flags beside a Chinese character
      // reveal it.
      if (cc == AsciiClass('H') && Hanzi(p.codes[0]) && p.turnedFlag != c.turnedFlag) {
        Set(c, u'工');
        c.turnedFlag = p.turnedFlag;
        continue;
      }
      if (p.codes[0] == AsciiClass('H') && Hanzi(cc) && p.turnedFlag != c.turnedFlag) {
        Set(p, u'工');
        p.turnedFlag = c.turnedFlag;
        continue;
      }
    }
    // The lists come before the table, and a hit ends work on this pair. The corrected c is the p
    // of the next round, so a repair can enable another one.
    if (Card_FixListPairs(p, c)) continue;
    if (Is(p.codes[0], u'自') && Is(c.codes[0], u'勤') && Is(nx, u'化')) {
      Set(c, u'动');
      continue;
    }
    if (Is(p.codes[0], u'鸟') && Is(c.codes[0], u'鲁') && Is(nx, u'木')) {
      Set(p, u'乌');
      continue;
    }
    for (const PairRewrite& e : Card_BandPairs())
      if (Is(p.codes[0], e.from[0]) && Is(c.codes[0], e.from[1])) {
        if (e.to[0] != e.from[0]) Set(p, e.to[0]);
        if (e.to[1] != e.from[1]) Set(c, e.to[1]);
        break;
      }
  }
}
