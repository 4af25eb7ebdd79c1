// Per-line Latin fixes: case from reference bands (ascender top, x-height
// top, baseline, descender bottom) and digit/letter choice by neighbours.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "class_codes.h"
#include "model_layout.h"
#include "post_passes.h"

namespace idscanx {
namespace {

// Walks a linked line of recognised characters and rewrites the best code of look-alike Latin
// glyphs in place. FixLatinCase first gathers bands from glyphs whose case is certain, then
// measures the doubtful ones against them, so a glyph can be judged by a reference standing later
// in the line. FixDigitLetterPairs ignores size and settles 0/O and 1/I/l from the nearest
// unambiguous characters. Both store their choices through SetLiteral, as codes from kLiteral up.
struct RefBand {
  // Zero means the row is not known yet. Rows are inclusive, so a full tall height is B - A + 1.
  int A = 0, X = 0, B = 0, D = 0;
  // Which glyph kinds have set the band. One founded by a descender has X filled while xh is still
  // false.
  bool tall = false, xh = false, desc = false;
};
// Once nine bands exist, a glyph matching none of them is dropped, though the existing bands can
// still be completed.
constexpr size_t kMaxBands = 9;

// The zero test is needed because strchr would find the terminator of the set.
bool In(char c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// C, O, S, U, V, W, X and Z are left out, since their small forms look alike and give no certain
// height.
constexpr char kTall[] = "123456789ABDEFGHIKLMNPRTYbdhikl";
constexpr char kXHeight[] = "aemnr";
constexpr char kDescender[] = "gpqy";
// Paired with kLowerTo by position, so both strings must keep equal length and order: '(' gives c,
// D gives o, l gives i.
constexpr char kLowerFrom[] = "(01CDIOSUVWXZ[l";
constexpr char kLowerTo[] = "coicoiosuvwxzci";
constexpr char kUpperFrom[] = "acosuvwxz";
constexpr char kUpperTo[] = "0COSUVWXZ";

// The character must occur in `from`, or strchr returns null; callers test with In first.
char Mapped(char c, const char* from, const char* to) { return to[std::strchr(from, c) - from]; }

struct Glyph {
  int top, bottom, h;
};

// Completes the first band that shares the baseline of a shorter x-height, or already has this
// tall size; otherwise founds a new one.
void AddTall(std::vector<RefBand>& bands, const Glyph& g) {
  for (RefBand& b : bands) {
    const bool match = (b.xh && std::abs(g.bottom - b.B) <= 2 && b.B - b.X < g.h - 1) ||
                       (b.tall && std::abs(g.top - b.A) < 2 && std::abs(b.B - b.A - g.h + 1) < 2);
    if (!match) continue;
    if (!b.tall) {
      // Known rows move with the newer baseline, as the line may slope: with X=20, B=39, a glyph
      // on rows 11 to 40 gives shift 1, so X=21, A=11, B=40.
      const int shift = g.bottom - b.B;
      if (b.X) b.X += shift;
      if (b.D) b.D += shift;
      b.A = g.top, b.B = g.bottom, b.tall = true;
    }
    return;
  }
  if (bands.size() < kMaxBands) bands.push_back({g.top, 0, g.bottom, 0, true, false, false});
}

void AddXHeight(std::vector<RefBand>& bands, const Glyph& g) {
  // Searches the newest band first, unlike the other two Add functions.
  for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
    RefBand& b = *it;
    const bool match = (b.tall && std::abs(g.bottom - b.B) <= 2 && b.B - b.A > g.h + 1) ||
                       (b.desc && std::abs(g.top - b.X) < 2 && g.bottom + 2 < b.D) ||
                       (b.xh && std::abs(g.top - b.X) < 2 && std::abs(b.B - b.X - g.h + 1) < 2);
    if (!match) continue;
    if (!b.xh) {
      // A band without a baseline yet is aligned on its x-height top.
      const int shift = b.B ? g.bottom - b.B : g.top - b.X;
      if (b.A) b.A += shift;
      if (b.D) b.D += shift;
      b.B = g.bottom, b.X = g.top, b.xh = true;
    }
    return;
  }
  if (bands.size() < kMaxBands) bands.push_back({0, g.top, g.bottom, 0, false, true, false});
}

void AddDescender(std::vector<RefBand>& bands, const Glyph& g) {
  for (RefBand& b : bands) {
    const bool match = (b.xh && std::abs(g.top - b.X) <= 2 && b.B - b.X < g.h - 1) ||
                       (b.desc && std::abs(g.top - b.X) < 2 && std::abs(b.D - b.X - g.h + 1) < 2);
    if (!match) continue;
    if (!b.desc) {
      const int shift = g.top - b.X;
      if (b.A) b.A += shift;
      if (b.B) b.B += shift;
      b.X = g.top, b.D = g.bottom, b.desc = true;
    }
    return;
  }
  // B stays 0 here, which makes AddXHeight align such a band by its x-height top instead.
  if (bands.size() < kMaxBands) bands.push_back({0, g.top, 0, g.bottom, false, false, true});
}

enum class Verdict { Undecided, Keep, Change };

// The first loop trusts only bands the glyph is aligned with; the second drops that demand and
// compares heights. The first band that decides wins.
Verdict LowerCaseVerdict(const std::vector<RefBand>& bands, const Glyph& g) {
  for (const RefBand& b : bands) {
    if (b.tall && std::abs(b.B - g.bottom) <= 2) {
      // With A=10 and B=41 the margin is 3: a height up to 27 changes, 31 or more keeps, and 28 to
      // 30 is left to later tests.
      if (std::max(3, (b.B - b.A) / 8) + g.h < b.B - b.A) return Verdict::Change;
      if (b.B - b.A < g.h + 1) return Verdict::Keep;
    }
    if (b.xh && std::abs(b.B - g.bottom) <= 2 && std::abs(b.B - b.X - g.h + 1) < 3) return Verdict::Change;
    if (b.desc && std::abs(b.X - g.top) <= 2 && g.h < b.D - b.X - 2) return Verdict::Change;
  }
  for (const RefBand& b : bands) {
    if (b.tall && std::max(3, (b.B - b.A) / 8) + g.h < b.B - b.A) {
      // A glyph ending at or above the band's middle is raised off the line, so its small height
      // proves nothing and the whole band is skipped.
      if ((b.B + b.A) / 2 >= g.bottom) continue;
      return Verdict::Change;
    }
    if (b.tall && b.B - b.A < g.h + 2) return Verdict::Keep;
    if (b.xh && std::abs(b.B - b.X - g.h) < 2) {
      if ((b.B + b.X) / 2 >= g.bottom) continue;
      return Verdict::Change;
    }
    if (b.desc && g.bottom - g.top + 1 < b.D - b.X - 2 && (b.X + (b.D - b.X) / 2) / 2 < g.bottom)
      return Verdict::Change;
  }
  return Verdict::Undecided;
}

// Mirrors LowerCaseVerdict, in the same two stages, for glyphs read as small.
Verdict UpperCaseVerdict(const std::vector<RefBand>& bands, const Glyph& g) {
  for (const RefBand& b : bands) {
    if (b.xh && std::abs(b.B - g.bottom) <= 2) {
      // The glyph must be at least 3 rows taller than the x-height: for X=20, B=39 a height of 23
      // changes, 19 to 21 keeps, and 22 stays open.
      if (b.X + g.h - b.B - 1 > 2) return Verdict::Change;
      if (std::abs((b.B - b.X) - (g.bottom - g.top)) < 2) return Verdict::Keep;
    }
    if (b.tall && std::abs(b.B - g.bottom) <= 2 && b.B - b.A - 2 < g.h) return Verdict::Change;
    if (b.desc && std::abs(b.X - g.top) > 2 && b.D - b.X < g.bottom - g.top) return Verdict::Change;
  }
  for (const RefBand& b : bands) {
    if (b.xh && b.X + g.bottom - b.B - g.top > 2) return Verdict::Change;
    if (b.xh && std::abs(b.B - b.X - g.h) < 2) return Verdict::Keep;
    if ((b.tall && b.B - b.A - 2 < g.h) || (b.desc && b.D - b.X < g.bottom - g.top))
      return Verdict::Change;
  }
  return Verdict::Undecided;
}

// The ASCII character of a node, or 0.
char Ascii(const CharNode* n) {
  const uint16_t v = CharValue(n->rec.codes[0]);
  return v > 0 && v < 128 ? char(v) : 0;
}

void SetLiteral(CharNode* n, char c) { n->rec.codes[0] = uint16_t(kLiteral + uint8_t(c)); }

}  // namespace

void FixLatinCase(CharNode* first) {
  std::vector<RefBand> bands;
  for (CharNode* n = first; n; n = n->next) {
    const CharRecord& r = n->rec;
    const uint16_t v = CharValue(r.codes[0]);
    // Poor readings must not found a band, as every later verdict would inherit the error.
    if (v > 128 || r.distances[0] >= 80) continue;
    const char c = char(v);
    const Glyph g{r.top, r.top + r.height - 1, r.height};
    // These two never shape a band, although the tables list them.
    if (c == 'a' || c == '9') continue;
    // These thin shapes are easily confused, so they count as tall only at distance 0. Otherwise
    // they are dropped here and do not fall through to kTall.
    if (In(c, "1Ilf")) {
      if (r.distances[0] == 0) AddTall(bands, g);
    } else if (In(c, kTall)) {
      AddTall(bands, g);
    } else if (In(c, kXHeight)) {
      AddXHeight(bands, g);
    } else if (In(c, kDescender)) {
      AddDescender(bands, g);
    }
  }

  // prevLatin follows the preceding record, while latinSeen stays set for the rest of the line
  // once true.
  bool prevLatin = false, latinSeen = false;
  for (CharNode* n = first; n; n = n->next) {
    CharRecord& r = n->rec;
    const uint16_t code = r.codes[0];
    const uint16_t v = CharValue(code);
    if (n->next && (n->next->rec.codes[0] >= kLiteral ||
                    (code < kClassCount && ClassCodeTable()[code] < 128)))
      latinSeen = true;
    if (v > 128 || code >= kLiteral) {
      if (prevLatin && latinSeen) {
        if (code == kHanziOne) {
          SetLiteral(n, '-');
        } else if (code == kFullComma || code == kIdeoFullStop || code == kFullComma2) {
          // Wider than one and a half times its height makes a dash: 7 by 4 gives '-', 6 by 4
          // gives '.'.
          SetLiteral(n, 3 * r.height < 2 * r.width ? '-' : '.');
        } else if (code == kLeftSingleQuote || code == kRightSingleQuote) {
          SetLiteral(n, '\'');
        }
      }
      // Reads the code again, not the saved copy, so a mark just made literal counts as Latin for
      // the next record.
      prevLatin = r.codes[0] >= kLiteral;
      continue;
    }
    const char c = char(v);
    const Glyph g{r.top, r.top + r.height - 1, r.height};
    if (c == 'j') {
      Verdict verdict = Verdict::Undecided;
      for (const RefBand& b : bands) {
        if (b.tall) {
          // Ending on the baseline at no more than ascender height means there is no tail, hence
          // an i.
          if (std::abs(b.B - g.bottom) <= 2 && g.h < b.B - b.A + 2) verdict = Verdict::Change;
          else if (b.B + 2 < g.bottom && b.B - b.A + 2 < g.h) verdict = Verdict::Keep;
        }
        if (verdict == Verdict::Undecided && b.desc) {
          if (g.bottom + 2 < b.D && std::abs((g.bottom - g.top) - (b.D - b.X)) < 3) verdict = Verdict::Change;
          else if (std::abs(b.D - g.bottom) <= 2 && b.D - b.X + 2 < g.bottom - g.top) verdict = Verdict::Keep;
        }
        if (verdict == Verdict::Undecided && b.xh && std::abs(b.B - g.bottom) <= 2 &&
            b.X >= g.top + g.h / 4)
          verdict = Verdict::Change;
        if (verdict != Verdict::Undecided) break;
      }
      // With no verdict from the bands, width alone decides.
      if (verdict == Verdict::Change || (verdict == Verdict::Undecided && r.width < 5))
        SetLiteral(n, 'i');
    } else if (In(c, kLowerFrom)) {
      if (LowerCaseVerdict(bands, g) == Verdict::Change) SetLiteral(n, Mapped(c, kLowerFrom, kLowerTo));
    } else if (In(c, kUpperFrom)) {
      if (UpperCaseVerdict(bands, g) == Verdict::Change) SetLiteral(n, Mapped(c, kUpperFrom, kUpperTo));
    }
    prevLatin = true;
  }
}

// Works left to right, so each choice becomes evidence for the characters after it.
void FixDigitLetterPairs(CharNode* first) {
  std::vector<CharNode*> nodes;
  for (CharNode* n = first; n; n = n->next) nodes.push_back(n);
  const int count = int(nodes.size());
  enum Mark : uint8_t { None, Digit, Upper, Lower };
  std::vector<char> value(static_cast<size_t>(count));
  std::vector<int> gap(size_t(count), 0);
  std::vector<Mark> mark(size_t(count), None);
  for (int i = 0; i < count; ++i) {
    const CharRecord& r = nodes[size_t(i)]->rec;
    const char c = Ascii(nodes[size_t(i)]);
    value[size_t(i)] = c;
    // Negative when boxes overlap; the last entry stays 0.
    if (i + 1 < count) gap[size_t(i)] = nodes[size_t(i) + 1]->rec.left - r.left - r.width;
    // 0, 1, I, O, Z, l, o and z stay unmarked, so the neighbour search looks through them instead
    // of trusting them.
    if (c >= '2' && c <= '9') mark[size_t(i)] = Digit;
    else if (c >= 'A' && c <= 'Z' && !In(c, "IOZ")) mark[size_t(i)] = Upper;
    else if (c >= 'a' && c <= 'z' && !In(c, "loz")) mark[size_t(i)] = Lower;
  }
  // The first marked ASCII neighbour in direction dir within gaps of `h`.
  auto neighbour = [&](int i, int dir) {
    const int h = nodes[size_t(i)]->rec.height;
    for (int j = i + dir; j >= 0 && j < count; j += dir) {
      // gap[k] lies between k and k + 1, so the index depends on the direction walked.
      const int between = dir > 0 ? gap[size_t(j - 1)] : gap[size_t(j)];
      // A wide space or a non-ASCII character ends the search, since what lies beyond belongs to
      // another word.
      if (between > h || value[size_t(j)] == 0) break;
      if (mark[size_t(j)] != None) return mark[size_t(j)];
    }
    return None;
  };
  auto set = [&](int i, char c, Mark m) {
    SetLiteral(nodes[size_t(i)], c);
    value[size_t(i)] = c;
    mark[size_t(i)] = m;
  };
  // The right side is asked first, the left only if it gives nothing. In "B105" the 1 looks past 0
  // to 5 and stays a digit; in "B10" it finds only B, becomes I, and the 0 then becomes O.
  for (int i = 0; i < count; ++i) {
    const char c = value[size_t(i)];
    if (c == '0' || c == 'O') {
      const Mark right = neighbour(i, +1);
      if (right == Digit) set(i, '0', Digit);
      else if (right == Upper) set(i, 'O', Upper);
      else if (right == Lower) set(i, 'O', mark[size_t(i)]);
      else {
        const Mark left = neighbour(i, -1);
        if (left == Digit || left == Lower) set(i, '0', Digit);
        else if (left == Upper) set(i, 'O', Upper);
      }
    } else if (c == '1' || c == 'I' || c == 'l') {
      const Mark right = neighbour(i, +1);
      if (right == Digit) set(i, '1', Digit);
      else if (right == Upper) set(i, 'I', Upper);
      else if (right == Lower) set(i, 'l', Lower);
      else {
        const Mark left = neighbour(i, -1);
        if (left == Digit) set(i, '1', Digit);
        else if (left == Upper) {
          if (c == 'l' && i == 1) set(i, 'l', Lower);
          else set(i, 'I', Upper);
        } else if (left == Lower) set(i, 'l', Lower);
      }
    }
  }
}

}  // namespace idscanx
