// Address, company and department layouts: titled and edge addresses,
// departments around the name, address blocks grown over lines of the same
// letter size and spacing, company pairs and surplus companies.
#include <algorithm>
#include <vector>

#include "bizcardx/Card50.h"
#include "fields/LineChecks.h"
#include "fields/Scoring.h"
#include "fields/TextCoding.h"

namespace {

// Corrects line types by looking at the nearest neighbours of each line. Each public function is a
// pass of its own over the context's lines, and most changes go through Field_SetType. Types are
// changed in place, so a change made for one line is seen by the lines after it, and the result
// depends on the order of lines and of passes. Growing addresses is the largest step:
// AddressGrowth measures letter size and spacing around an address and adds untyped lines that
// match.
enum Direction { kLeft, kRight, kAbove, kBelow };

FieldLine& LineAt(FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }

// The first line in a direction, or -1.
int First(const FieldLine& l, int d) { return l.neighbourCount[d] > 0 ? l.neighbours[d][0] : -1; }

FieldLine* FirstLine(FieldContext* ctx, const FieldLine& l, int d) {
  const int k = First(l, d);
  return k < 0 ? nullptr : &LineAt(ctx, k);
}

// Lines pair up only within one writing direction and one script.
bool SameFlags(const FieldLine& a, const FieldLine& b) {
  return a.vertical == b.vertical && a.chineseLine == b.chineseLine;
}

bool TitleOrDepartment(const FieldLine* l) {
  return l != nullptr && (l->type == kFieldTitle || l->type == kFieldDepartment);
}

// Share of c's width that x covers horizontally (1 when c lies strictly
// inside x); a line of width 0 has no cover.
double Cover(const FieldLine& c, const FieldLine& x) {
  // The share refers to c, so swapping the arguments changes it: c from 100 to 200 and x from 150
  // to 300 give 50 / 100 = 0.5, which does not pass a test for more than 0.5.
  const int width = c.box.right - c.box.left;
  if (width <= 0) return 0;
  if (x.box.left < c.box.left && c.box.right < x.box.right) return 1;
  const int common = std::min(c.box.right, x.box.right) - std::max(c.box.left, x.box.left);
  return common > 0 ? static_cast<double>(common) / width : 0;
}

void Unassign(FieldContext* ctx, FieldLine& l) { Field_SetType(ctx, l, -1); }

}  // namespace

// Takes the address type from short lines with a weak score that stand next to a title or
// department, or that have nobody above or below. Scores of 512 and more, two or more digits, or a
// longer text keep the type.
int32_t Field_DropTitledAddresses(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    const int h = l.hitScoreSum[kFieldAddress];
    if (l.type != kFieldAddress || h <= 0 || h >= 512 || l.vertical || l.digitCount >= 2) continue;
    if (l.chineseLine ? (l.wideCount < 2 || l.wideCount > 4) : l.charCount >= 23) continue;
    const FieldLine* above = FirstLine(ctx, l, kAbove);
    const FieldLine* below = FirstLine(ctx, l, kBelow);
    const bool belowAddress = below != nullptr && below->type == kFieldAddress;
    // An address below outweighs a title above, since the line may then be the first of its block.
    // A title or department to the right or below decides alone.
    if ((TitleOrDepartment(above) && !belowAddress) || TitleOrDepartment(FirstLine(ctx, l, kRight)) ||
        TitleOrDepartment(below))
      Unassign(ctx, l);
    else if (above == nullptr && below == nullptr)
      l.type = -1;
  }
  return 0;
}

int32_t Field_TypeNameNeighbours(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const auto qualifies = [](const FieldLine* x) {
    // Open lines with fewer than three digits qualify on either score, so a weak company line
    // beside a name becomes a department too.
    return x != nullptr && x->type < 0 && x->digitCount < 3 &&
           (x->hitScoreSum[kFieldCompany] > 63 || x->hitScoreSum[kFieldDepartment] > 41);
  };
  // The overlap is measured against the upper line: upper from 100 to 200 and below from 140 to
  // 260 share 60 of 100, which is more than half.
  const auto overlapsHalf = [](const FieldLine& below, const FieldLine& upper) {
    const int width = upper.box.right - upper.box.left;
    const int common = std::min(below.box.right, upper.box.right) - std::max(below.box.left, upper.box.left);
    return width > 0 && 2 * common > width;
  };
  const auto nameLike = [](const FieldLine* x, bool degree) {
    return x != nullptr && (x->type == kFieldDepartment || x->type == kFieldName || x->type == kFieldTitle ||
                            (degree && x->type == kFieldDegree));
  };
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& n = LineAt(ctx, k);
    if (n.type != kFieldName || n.vertical) continue;
    FieldLine* a1 = FirstLine(ctx, n, kAbove);
    if (qualifies(a1)) Field_SetType(ctx, *a1, kFieldDepartment);
    // This reads the type set just before, so a line newly made a department lets the search go
    // one line higher.
    if (nameLike(a1, false)) {
      FieldLine* a2 = FirstLine(ctx, *a1, kAbove);
      if (qualifies(a2)) Field_SetType(ctx, *a2, kFieldDepartment);
    }
    FieldLine* upper = &n;
    // Goes down at most three lines, each compared with the one directly above it. A degree may
    // stand in between here, though not on the way up.
    for (int depth = 0; depth < 3; ++depth) {
      FieldLine* b = FirstLine(ctx, *upper, kBelow);
      if (b == nullptr || !overlapsHalf(*b, *upper)) break;
      if (qualifies(b)) Field_SetType(ctx, *b, kFieldDepartment);
      if (!nameLike(b, true)) break;
      upper = b;
    }
  }
  const int T = ctx->typicalHeight;
  // A second pass, after all names are done, so lines typed as departments around a name are no
  // longer open here. An open line left of a title needs no score, just few digits and a gap under
  // four typical heights.
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& t = LineAt(ctx, k);
    if (t.type != kFieldTitle || t.vertical) continue;
    FieldLine* l = FirstLine(ctx, t, kLeft);
    if (l != nullptr && l->type < 0 && l->digitCount < 3 && t.box.left - l->box.right < 4 * T)
      Field_SetType(ctx, *l, kFieldDepartment);
  }
  return 0;
}

namespace {

// Letter sizes and baselines of the address step.
class AddressGrowth {
 public:
  // A size of -1 means not measured yet; Size fills it at first use.
  explicit AddressGrowth(FieldContext* ctx) : ctx_(ctx), size_(static_cast<size_t>(ctx->lineCount), -1) {}

  void Grow(int a) {
    FieldLine& l = LineAt(ctx_, a);
    if (l.vertical) {
      FieldLine* left = FirstLine(ctx_, l, kLeft);
      // Vertical text grows by one column to the left. The new line does not get the -2 mark, so
      // Field_GrowAddresses may go on from it if its index comes later.
      if (left != nullptr && left->type < 0 && SameFlags(*left, l)) Join(First(l, kLeft), a, kLeft, ctx_->imageWidth);
      return;
    }
    const int below = First(l, kBelow), above = First(l, kAbove);
    // Both sides are measured before anything is joined, because the limit for either side depends
    // on the wider of the two gaps.
    const int gapBelow = Probe(a, below, kBelow);
    const int gapAbove = Probe(a, above, kAbove);
    if (gapBelow < 0 && gapAbove < 0) return;
    const int G = std::max(gapBelow, gapAbove);
    // Gaps of 6 and 12 give G = 12 and a limit of 24; a gap of 30 gives 45. Closely set lines get
    // a larger factor, as a pixel more or less matters more there.
    const int D = G < 5 ? 3 * G : G < 10 ? 2 * G + G / 2 : G < 25 ? 2 * G : G + G / 2;
    for (int d : {kBelow, kAbove}) {
      int end = a;
      for (int joined = 0; joined < 4; ++joined) {
        const int x = First(LineAt(ctx_, end), d);
        if (x < 0 || LineAt(ctx_, x).type >= 0 || !SameFlags(LineAt(ctx_, x), LineAt(ctx_, end))) break;
        // Each line is compared with the one joined before it and not with the first, so size may
        // drift a little along the block.
        if (!Join(x, end, d, D)) break;
        // The mark -2 keeps Field_GrowAddresses from growing again from a line that was itself
        // joined.
        LineAt(ctx_, x).linkedLine = -2;
        end = x;
      }
    }
    // A lone line far above a block that goes on below is undone.
    if (gapAbove >= 0 && gapBelow < 0 && below > 0 && above >= 0) {
      FieldLine& u = LineAt(ctx_, above);
      const FieldLine* u2 = FirstLine(ctx_, u, kAbove);
      const FieldLine& b = LineAt(ctx_, below);
      // The upper line is undone when its gap exceeds both the text height and 30, it carries the
      // mark 5 that Join sets, no address stands above it, and the line below is closer than one
      // text height. At a text height of 20, a gap of 35 is wide enough.
      if (gapAbove > std::max<int>(l.textHeight, 30) && u.lineMark == 5 &&
          (u2 == nullptr || u2->type != kFieldAddress) && b.box.top - l.box.bottom < l.textHeight)
        Unassign(ctx_, u);
    }
  }

 private:
  // The gap to the first line in d once it is (or was made) an address of
  // the same flags, at least 4; -1 when not measured.
  int Probe(int a, int x, int d) {
    if (x < 0) return -1;
    FieldLine& l = LineAt(ctx_, a);
    FieldLine& b = LineAt(ctx_, x);
    if (!SameFlags(b, l)) return -1;
    bool probed = false;
    // A trial join with the image height as limit: distance hardly matters, but number form, text
    // and letter size must still fit.
    if (b.type < 0) probed = Join(x, a, d, ctx_->imageHeight);
    if (b.type != kFieldAddress) return -1;
    const int gap = d == kBelow ? b.box.top - Baseline(l) : l.box.top - Baseline(b);
    // The trial is taken back once the gap is known, so that Grow can decide again with the real
    // limit.
    if (probed) Unassign(ctx_, b);
    // Overlapping boxes can give a negative gap; raising it to 4 keeps it apart from -1, which
    // means not measured.
    return std::max(gap, 4);
  }

  // Makes the open line x an address next to e if it lies within limit in direction d and matches
  // in text and letter size. Nothing is changed until every test has passed, so false leaves x as
  // it was.
  bool Join(int x, int e, int d, int limit) {
    FieldLine& lx = LineAt(ctx_, x);
    const FieldLine& le = LineAt(ctx_, e);
    if (lx.type >= 0 || !SameFlags(lx, le)) return false;
    const int distance = d == kBelow ? lx.box.top - Baseline(le)
                         : d == kAbove ? le.box.top - Baseline(lx)
                                       : le.box.left - lx.box.right;
    if (distance > limit || Field_NumberForm(lx)) return false;
    // Eight digits or more suggest a number line, so such a line needs enough letters or wide
    // characters as well. Below or to the left, an address score above 63 will also do.
    const bool addressText =
        d == kAbove ? lx.digitCount < 8 || (!lx.chineseLine && lx.letterCount > 6) || (lx.chineseLine && lx.wideCount > 3)
                    : lx.digitCount < 8 || lx.wideCount > 4 || lx.letterCount > 6 || lx.hitScoreSum[kFieldAddress] > 63;
    if (!addressText) return false;
    const int sx = Size(x), se = Size(e);
    // A Chinese line without wide characters measures 0 and cannot be compared.
    if (sx <= 0 || se <= 0) return false;
    // Sizes must differ by less than a fifth, limits excluded: next to a size of 20, 17 to 23 pass
    // while 16 and 24 fail.
    if (10 * sx <= 8 * se || 10 * sx >= 12 * se) return false;
    Field_SetType(ctx_, lx, kFieldAddress);
    lx.lineMark = 5;
    return true;
  }

  int Size(int k) {
    int& s = size_[static_cast<size_t>(k)];
    if (s < 0) s = LetterSize(LineAt(ctx_, k));
    return s;
  }

  const CharBox& Box(const FieldLine& l, int i) const { return ctx_->charBoxes[l.firstChar + i]; }
  const uint8_t* Code(const FieldLine& l, int i) const { return ctx_->codes + 2 * (l.firstChar + i); }

  int LetterSize(const FieldLine& l) const {
    int best = 0;
    bool capitals = false;
    for (int i = 0; i < l.charCount; ++i) {
      const CharBox& b = Box(l, i);
      if (l.chineseLine) {
        if (Field_IsWide(Code(l, i))) best = std::max<int>(best, b.height);
        continue;
      }
      const uint8_t c = Field_Byte(Code(l, i));
      if (c < 'A' || c > 'Z') continue;
      capitals = true;
      int size = b.height;
      if (i + 1 < l.charCount) {
        const CharBox& n = Box(l, i + 1);
        // A capital whose box reaches more than 2 pixels below the next character is measured down
        // to that character's bottom. With a top of 100 and a bottom of 130 beside a bottom of
        // 120, the size is 20 and not 30.
        if (n.top + n.height < b.top + b.height - 2) size = n.top + n.height - b.top;
      }
      best = std::max(best, size);
    }
    return l.chineseLine || capitals ? best : l.textHeight;
  }

  int Baseline(const FieldLine& l) const {
    int sum = 0, count = 0;
    for (int i = 0; i < l.charCount; ++i) {
      const uint8_t* c = Code(l, i);
      if (l.chineseLine ? !Field_IsWide(c) : !Field_IsLetter(Field_Byte(c))) continue;
      sum += Box(l, i).top + Box(l, i).height;
      ++count;
    }
    // Letters with tails are included but shift the mean little: eight bottoms at 120 and two at
    // 126 give 121. A line without letters falls back to its box.
    return count == 0 ? l.box.bottom : (2 * sum + count) / (2 * count);
  }

  FieldContext* ctx_;
  std::vector<int> size_;
};

}  // namespace

int32_t Field_GrowAddresses(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    // A company without any key score counts as open too, so it can be turned into an address
    // between two addresses.
    const bool open = l.type < 0 || (l.type == kFieldCompany && l.keyScore[kFieldCompany] < 1);
    if (!open || l.vertical) continue;
    const FieldLine* a = FirstLine(ctx, l, kAbove);
    const FieldLine* b = FirstLine(ctx, l, kBelow);
    if (a == nullptr || b == nullptr || a->type != kFieldAddress || b->type != kFieldAddress ||
        a->chineseLine != l.chineseLine || b->chineseLine != l.chineseLine)
      continue;
    if (l.digitCount < (l.chineseLine ? 7 : 8)) Field_SetType(ctx, l, kFieldAddress);
  }
  // Old links are cleared before growth begins, or a leftover -2 would keep an address from
  // growing.
  for (int k = 0; k < ctx->lineCount; ++k) LineAt(ctx, k).linkedLine = -1;
  AddressGrowth growth(ctx);
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& l = LineAt(ctx, k);
    if (l.type == kFieldAddress && l.linkedLine != -2) growth.Grow(k);
  }
  return 0;
}

int32_t Field_DropEdgeAddresses(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const int top = ctx->cardRect.top;
  const int H = ctx->cardRect.bottom - ctx->cardRect.top + 1;
  // For a card from row 0 to 499 the upper zone ends at 200 and the lower one starts at 400;
  // addresses between them are not touched.
  const int upperEnd = top + static_cast<int>(0.4 * H);
  const int lowerStart = top + static_cast<int>(0.8 * H);
  const auto supports = [](const FieldLine* x) {
    return x != nullptr && (x->type == kFieldAddress || x->hitScoreSum[kFieldAddress] > 0);
  };
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& l = LineAt(ctx, k);
    const int h = l.hitScoreSum[kFieldAddress];
    if (l.type != kFieldAddress || l.vertical || h <= 0 || h >= 400) continue;
    const FieldLine* above = FirstLine(ctx, l, kAbove);
    const FieldLine* below = FirstLine(ctx, l, kBelow);
    bool drop = false;
    // Near the top, support from either side saves the line. Near the bottom, a line with any
    // neighbour below is kept, and the last one needs support from above.
    if (l.box.bottom <= upperEnd) drop = !supports(above) && !supports(below);
    else if (l.box.top >= lowerStart && below == nullptr) drop = !supports(above);
    if (!drop) continue;
    Unassign(ctx, l);
    // The address score is cleared before the new decision, which would otherwise still find it in
    // place.
    l.contextScore[kFieldAddress] = 0;
    Field_DecideByContext(ctx, k);
  }
  return 0;
}

int32_t Field_PairCompanyLines(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const int Hc = ctx->imageHeight;
  const auto company = [](const FieldLine* x, bool chinese) {
    return x != nullptr && x->type == kFieldCompany && (x->chineseLine != 0) == chinese;
  };
  const auto openChinese = [](const FieldLine* x) { return x != nullptr && x->type < 0 && x->chineseLine; };
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& c = LineAt(ctx, k);
    if (c.type != kFieldCompany || c.vertical) continue;
    FieldLine* above = FirstLine(ctx, c, kAbove);
    FieldLine* below = FirstLine(ctx, c, kBelow);
    if (c.chineseLine) {
      const auto pairs = [&](const FieldLine* x) {
        // An English counterpart may replace an address or department type, but just in the upper
        // half of the image; an open line may lie anywhere.
        return x != nullptr && x->digitCount < 3 && !x->chineseLine &&
               (x->type < 0 || ((x->type == kFieldAddress || x->type == kFieldDepartment) && x->box.top < Hc / 2)) &&
               Cover(c, *x) > 0.5;
      };
      // The line below is tried first. Each side is tried only if the other does not already hold
      // a company in the other script.
      if (!company(above, false) && pairs(below)) Field_SetType(ctx, *below, kFieldCompany);
      else if (!company(below, false) && pairs(above)) Field_SetType(ctx, *above, kFieldCompany);
      continue;
    }
    if (above != nullptr && !company(below, true)) {
      // One to four characters, all wide, are too short for a company name; if that line is still
      // open, the Latin line under it loses its company type instead of gaining a partner.
      if (above->wideCount == above->charCount && above->wideCount < 5) {
        if (openChinese(above)) {
          Unassign(ctx, c);
          continue;
        }
      } else if (openChinese(above) && Cover(c, *above) > 0.5) {
        Field_SetType(ctx, *above, kFieldCompany);
        continue;
      }
    }
    if (below != nullptr && !company(above, true)) {
      // The same doubt applies below, but a Latin line of 31 letters or more keeps its type and
      // goes on to the cover test.
      if (below->wideCount < 5 && c.letterCount < 31) {
        if (openChinese(below)) Unassign(ctx, c);
      } else if (openChinese(below) && Cover(c, *below) > 0.5) {
        Field_SetType(ctx, *below, kFieldCompany);
      }
    }
  }
  return 0;
}

int32_t Field_DropExtraCompanies(FieldContext* ctx) {
  if (!Field_ContextUsable(ctx)) return kCardBadArgument;
  const int Hc = ctx->imageHeight;
  // The type set here is negative, so tests for type < 0 see the line as open again.
  const auto reject = [ctx](FieldLine& l) { Field_SetType(ctx, l, -104); };
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& c = LineAt(ctx, k);
    if (c.type != kFieldCompany) continue;
    const int companies = ctx->typeCountChinese[kFieldCompany] + ctx->typeCountLatin[kFieldCompany];
    // A company is safe from the first rule if it is the sole one, has a strong key, or starts
    // above the lowest sixth: past row 500 in an image of 600.
    if (companies < 2 || c.box.top <= 5 * Hc / 6 || Field_NormalisedKeyScore(c, kFieldCompany) >= 64) {
      const FieldLine* above = FirstLine(ctx, c, kAbove);
      const int w = c.box.right - c.box.left;
      // Even then a short Latin line goes if it is more than 80 percent as wide as the open line
      // above it: 170 against 200 is rejected, 160 is not.
      if (!c.chineseLine && c.charCount < 15 && above != nullptr && above->type < 0 &&
          10 * w > 8 * (above->box.right - above->box.left))
        reject(c);
      continue;
    }
    reject(c);
  }
  // The size comparison needs a company in both scripts.
  if (ctx->typeCountChinese[kFieldCompany] <= 0 || ctx->typeCountLatin[kFieldCompany] <= 0) return 0;
  int tallest = 0;
  for (int k = 0; k < ctx->lineCount; ++k) {
    const FieldLine& c = LineAt(ctx, k);
    if (c.type == kFieldCompany && c.chineseLine) tallest = std::max<int>(tallest, c.textHeight);
  }
  for (int k = 0; k < ctx->lineCount; ++k) {
    FieldLine& c = LineAt(ctx, k);
    // A short Latin company more than one and a half times as tall as the tallest Chinese one is
    // rejected: against 20, a height of 31 goes and 30 stays.
    if (c.type == kFieldCompany && !c.chineseLine && c.charCount < 20 && 2 * c.textHeight > 3 * tallest) reject(c);
  }
  return 0;
}
