// The choice among name candidates: words no name holds, title evidence,
// Chinese and Latin names standing together, then position, size, doubtful
// characters and the context score. Removed candidates are marked -100.
#include <algorithm>

#include "bizcardx/Card50.h"
#include "fields/KeywordSearch.h"
#include "fields/Names.h"

namespace {

// The index is not checked, so entries of -1 must be skipped before the call.
FieldLine& LineAt(FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }
const FieldLine& LineAt(const FieldContext* ctx, int k) { return ctx->lines[static_cast<size_t>(k)]; }

int Width(const FieldLine& l) { return l.box.right - l.box.left; }
int Height(const FieldLine& l) { return l.box.bottom - l.box.top; }
// Overlap shares relative to r; 0 without overlap or extent.
double HShare(const FieldLine& a, const FieldLine& b, const FieldLine& r) {
  // Boxes that only touch have nothing in common and give 0. With r 100 wide and 40 in common the
  // share is 0.4.
  const int common = std::min(a.box.right, b.box.right) - std::max(a.box.left, b.box.left);
  return common > 0 && Width(r) > 0 ? static_cast<double>(common) / Width(r) : 0.0;
}
double VShare(const FieldLine& a, const FieldLine& b, const FieldLine& r) {
  const int common = std::min(a.box.bottom, b.box.bottom) - std::max(a.box.top, b.box.top);
  return common > 0 && Height(r) > 0 ? static_cast<double>(common) / Height(r) : 0.0;
}
int VGap(const FieldLine& a, const FieldLine& b) {
  // Positive between separate lines and negative when they overlap: one ending at 40 and one
  // starting at 50 give 10, a start at 30 gives -10.
  return std::max(a.box.top, b.box.top) - std::min(a.box.bottom, b.box.bottom);
}
int HGap(const FieldLine& a, const FieldLine& b) {
  return std::max(a.box.left, b.box.left) - std::min(a.box.right, b.box.right);
}
bool Squarish(const FieldLine& l) {
  if (Height(l) <= 0) return false;
  // A box of 60 by 40 has aspect 1.5 and counts; 120 by 40 does not.
  const double aspect = static_cast<double>(Width(l)) / Height(l);
  return aspect > 0.5 && aspect < 2.0;
}
// Directions handed to Field_FirstNeighbour, whose result is negative when there is no such
// neighbour.
constexpr int kAbove = 2, kBelow = 3;

// Thirds of the card rectangle, with W and H taken from the whole image. A rectangle from 0 to 900
// high gives t3 300 and b3 600.
struct Card {
  int t3, b3, l3, r3, W, H;
  explicit Card(const FieldContext* ctx)
      : t3(ctx->cardRect.top + (ctx->cardRect.bottom - ctx->cardRect.top) / 3),
        b3(ctx->cardRect.bottom - (ctx->cardRect.bottom - ctx->cardRect.top) / 3),
        l3(ctx->cardRect.left + (ctx->cardRect.right - ctx->cardRect.left) / 3),
        r3(ctx->cardRect.right - (ctx->cardRect.right - ctx->cardRect.left) / 3),
        W(ctx->imageWidth), H(ctx->imageHeight) {}
  bool Central(const FieldLine& l) const {
    return t3 < l.box.top && l.box.bottom < b3 && l3 < l.box.left && l.box.right < r3;
  }
  bool MiddleBand(const FieldLine& l) const { return t3 < l.box.top && l.box.bottom < b3; }
  // Not the opposite of MiddleBand: a line that crosses t3 or b3 is in neither.
  bool OutsideBand(const FieldLine& l) const { return l.box.bottom < t3 || l.box.top > b3; }
};

// Works on the caller's context and lists in place. Removal leaves -1 in the list so that loops
// over it keep their indexes, and Compact closes the holes later. Until then the live counts cn
// and ln, not the sizes, tell how many candidates remain.
class Choice {
 public:
  Choice(FieldContext* ctx, NameLists& lists) : ctx_(ctx), lists_(lists), card_(ctx) {}

  int16_t* List(bool chinese) { return chinese ? lists_.chinese : lists_.latin; }
  int Size(bool chinese) const { return chinese ? lists_.chineseSize : lists_.latinSize; }
  int& Live(bool chinese) { return chinese ? lists_.cn : lists_.ln; }

  // Removes entry i of a list.
  void Remove(bool chinese, int i) {
    int16_t& e = List(chinese)[i];
    // A removed entry is skipped, so neither the live count nor the type count goes down twice.
    if (e < 0) return;
    // Any negative type takes the line out of its type count, and other tests here then see the
    // line as untyped.
    Field_SetType(ctx_, LineAt(ctx_, e), -100);
    e = -1;
    --Live(chinese);
  }
  // Removes line k from whichever list holds it, or marks it alone.
  void RemoveLine(int k) {
    for (bool chinese : {true, false})
      for (int i = 0; i < Size(chinese); ++i)
        if (List(chinese)[i] == k) return Remove(chinese, i);
    // A line in neither list still loses its type, but no live count changes.
    Field_SetType(ctx_, LineAt(ctx_, k), -100);
  }
  void KeepOnly(bool chinese, int k) {
    // k must be in the list; otherwise nothing is left of it.
    for (int i = 0; i < Size(chinese); ++i)
      if (List(chinese)[i] != k) Remove(chinese, i);
  }
  // Turns {4, -1, 7} into {4, 7} and sets both size and live count to 2, whatever they were.
  // Entries shift, so it must not run inside a loop that holds list indexes.
  void Compact() {
    for (bool chinese : {true, false}) {
      int n = 0;
      for (int i = 0; i < Size(chinese); ++i)
        if (List(chinese)[i] >= 0) List(chinese)[n++] = List(chinese)[i];
      (chinese ? lists_.chineseSize : lists_.latinSize) = n;
      Live(chinese) = n;
    }
  }
  template <typename F>
  void RemoveWhere(bool chinese, F&& drop) {
    for (int i = 0; i < Size(chinese); ++i)
      if (List(chinese)[i] >= 0 && drop(LineAt(ctx_, List(chinese)[i]))) Remove(chinese, i);
  }
  // Removes candidates with a doubtful character while more than one is left.
  void DropDoubtful(bool chinese) {
    // Works in list order and stops at one, so of three doubtful candidates the first two go and
    // the last stays.
    for (int i = 0; i < Size(chinese) && Live(chinese) > 1; ++i)
      if (List(chinese)[i] >= 0 && LineAt(ctx_, List(chinese)[i]).doubtfulCount > 0) Remove(chinese, i);
  }
  // The Chinese lines whose first line below says they are no name.
  bool BadLineBelow(const FieldLine& c, int k, int digitLimit) {
    // Below a name, Latin text that is untyped or a company speaks against it unless it holds
    // enough digits. A Chinese company line below counts only when the candidate ends in the top
    // quarter of the image.
    const int b = Field_FirstNeighbour(ctx_, k, kBelow);
    if (b < 0) return false;
    const FieldLine& x = LineAt(ctx_, b);
    if (!x.chineseLine) return x.digitCount < digitLimit && (x.type < 0 || x.type == kFieldCompany);
    return x.type == kFieldCompany && c.box.bottom * 4 < card_.H;
  }
  // Keeps the candidate with the largest name context score.
  void KeepBestContext(bool chinese) {
    int best = -1;
    for (int i = 0; i < Size(chinese); ++i) {
      const int k = List(chinese)[i];
      if (k < 0) continue;
      if (best < 0) {
        best = k;
        continue;
      }
      const FieldLine& a = LineAt(ctx_, best);
      const FieldLine& b = LineAt(ctx_, k);
      const int sa = a.contextScore[kFieldName], sb = b.contextScore[kFieldName];
      // On equal scores the taller Chinese line wins. A longer Latin line wins only while the
      // current best has fewer than 7 characters: 9 beats 5, but 12 does not beat 8. Otherwise the
      // earlier entry stays.
      if (sb > sa || (sb == sa && (chinese ? b.textHeight > a.textHeight : a.charCount < 7 && b.charCount > a.charCount)))
        best = k;
    }
    if (best >= 0) KeepOnly(chinese, best);
  }
  // Candidates far from the anchor are removed; limits on height ratios.
  void DropFarFrom(const FieldLine& anchor, bool chinese, double high, double low) {
    RemoveWhere(chinese, [&](const FieldLine& x) {
      // An anchor without height gives ratio 0, which falls below the low limit and removes the
      // candidate. With an anchor of 40 and limits 1.2 and 0.5, heights from 20 to 48 pass.
      const double h = anchor.textHeight > 0 ? static_cast<double>(x.textHeight) / anchor.textHeight : 0.0;
      if (h > high || h < low) return true;
      if (x.vertical) return false;
      const double hov = HShare(x, anchor, anchor), vov = VShare(x, anchor, anchor);
      // Beside the anchor a candidate must share at least 0.3 of its height; above or below it,
      // the gap may be at most two text heights.
      return (hov <= 0.1 && vov < 0.3) || (hov > 0.1 && VGap(x, anchor) > 2 * anchor.textHeight);
    });
  }
  // Candidates in both scripts: false when the choice stops here.
  bool ChooseAcrossScripts(int P, int Q);
  void ChooseWithoutPicks();
  void KeepChineseBesideLatinPick(int Q);
  void KeepLatinBesideChinesePick(int P);
  bool SettlePickedPair(int P, int Q);

  FieldContext* ctx_;
  NameLists& lists_;
  Card card_;
};

bool Choice::ChooseAcrossScripts(int P, int Q) {
  // P and Q are line indexes, or -1 without a pick. The caller has already reduced a script with a
  // pick to that one line.
  if (P < 0 && Q < 0) {
    ChooseWithoutPicks();
    return true;
  }
  if (Q >= 0 && P < 0) {
    KeepChineseBesideLatinPick(Q);
    return true;
  }
  if (P >= 0 && Q < 0) {
    KeepLatinBesideChinesePick(P);
    return true;
  }
  return SettlePickedPair(P, Q);
}

// No pick in either script: a Chinese and a Latin candidate on one row or
// stacked close are the names; without such a pair, candidates that look
// like no name are dropped, and the rest must stand near a central anchor.
void Choice::ChooseWithoutPicks() {
  for (int i = 0; i < Size(true); ++i) {
    const int ck = List(true)[i];
    if (ck < 0) continue;
    const FieldLine& c = LineAt(ctx_, ck);
    for (int j = 0; j < Size(false); ++j) {
      const int lk = List(false)[j];
      if (lk < 0) continue;
      const FieldLine& l = LineAt(ctx_, lk);
      if (l.vertical != c.vertical) continue;
      const double hov = HShare(c, l, c), vov = VShare(c, l, c);
      // Shares are measured against the Chinese line. Either both stand on one row, or they
      // overlap in width with less than one text height between them. The first pair found in list
      // order settles both scripts.
      if ((hov < 0.1 && vov > 0.5) || (hov > 0.5 && VGap(c, l) < c.textHeight)) {
        KeepOnly(true, ck);
        KeepOnly(false, lk);
        return;
      }
    }
  }
  // This runs before the Latin loop on purpose of its effect there: a Chinese line removed here
  // has a negative type, so a Latin candidate directly above it is then removed too.
  for (int i = 0; i < Size(true); ++i) {
    const int k = List(true)[i];
    if (k >= 0 && (Squarish(LineAt(ctx_, k)) || BadLineBelow(LineAt(ctx_, k), k, 7))) Remove(true, i);
  }
  for (int i = 0; i < Size(false); ++i) {
    const int k = List(false)[i];
    if (k < 0) continue;
    const int b = Field_FirstNeighbour(ctx_, k, kBelow);
    if (b >= 0 && ((LineAt(ctx_, b).chineseLine && LineAt(ctx_, b).type < 0) || LineAt(ctx_, b).type == kFieldCompany))
      Remove(false, i);
  }
  // Doubtful candidates go first, so a clean reading wins over a better context score. After the
  // score at most one candidate is left in each script.
  for (bool chinese : {true, false}) DropDoubtful(chinese);
  for (bool chinese : {true, false})
    if (Live(chinese) > 1) KeepBestContext(chinese);
  if (lists_.cn > 0 && lists_.ln > 0) {
    // A central Chinese line is preferred as anchor and tests the Latin one; only without it does
    // a central Latin line test the Chinese one. Latin text may be up to 1.2 times the Chinese
    // height, Chinese up to 1.5 times the Latin. A vertical anchor tests nothing but still ends
    // the search.
    for (bool chinese : {true, false}) {
      int anchor = -1;
      for (int i = 0; i < Size(chinese) && anchor < 0; ++i)
        if (List(chinese)[i] >= 0 && card_.Central(LineAt(ctx_, List(chinese)[i]))) anchor = List(chinese)[i];
      if (anchor < 0) continue;
      const FieldLine& a = LineAt(ctx_, anchor);
      if (!a.vertical) DropFarFrom(a, !chinese, chinese ? 1.2 : 1.5, 0.5);
      break;
    }
  }
}

// A Latin pick Q only: Chinese candidates far from Q go; the nearest one
// beside it, or one stacked close, becomes the Chinese name.
void Choice::KeepChineseBesideLatinPick(int Q) {
  const FieldLine& q = LineAt(ctx_, Q);
  int found = -1, nearest = 9999;
  for (int i = 0; i < Size(true); ++i) {
    const int k = List(true)[i];
    if (k < 0) continue;
    const FieldLine& c = LineAt(ctx_, k);
    // Distance is judged between horizontal lines only; other candidates stay in the list without
    // being preferred.
    if (c.vertical != q.vertical || q.vertical) continue;
    const double hov = HShare(c, q, q), vov = VShare(c, q, q);
    // With q 30 high, a candidate below it goes at a gap of 70, stays at 45, and becomes the
    // choice at 20 if it overlaps more than half of q's width.
    if ((hov <= 0.1 && vov < 0.3) || (hov > 0.1 && VGap(c, q) > 2 * q.textHeight)) {
      Remove(true, i);
    } else if (hov <= 0.1 && vov > 0.7 && HGap(c, q) < nearest) {
      nearest = HGap(c, q);
      found = k;
    } else if (hov > 0.5 && VGap(c, q) < q.textHeight) {
      // A stacked line replaces whatever was found before, even a near one on the same row.
      found = k;
    }
  }
  // A single survivor is kept although it was never found to be near; the choice matters only
  // among several.
  if (lists_.cn > 1) {
    if (found >= 0) KeepOnly(true, found);
    else DropDoubtful(true);
  }
}

// A Chinese pick P only: Latin candidates over a Chinese line, of another
// size or far from P go; the nearest one beside it, or one stacked close,
// becomes the Latin name.
void Choice::KeepLatinBesideChinesePick(int P) {
  const FieldLine& p = LineAt(ctx_, P);
  int found = -1, nearest = 9999;
  for (int i = 0; i < Size(false); ++i) {
    const int k = List(false)[i];
    if (k < 0) continue;
    const FieldLine& l = LineAt(ctx_, k);
    const int b = Field_FirstNeighbour(ctx_, k, kBelow);
    const bool chineseBelow = b >= 0 && LineAt(ctx_, b).chineseLine && LineAt(ctx_, b).type < 0;
    // Size is tested before direction, so it also removes vertical lines. With p 70 high, a Latin
    // line of 28 goes but one of 32 stays, because heights above 29 are legible enough to pass the
    // lower limit.
    if (chineseBelow || l.textHeight > 1.2 * p.textHeight || (l.textHeight < 0.5 * p.textHeight && l.textHeight <= 29)) {
      Remove(false, i);
      continue;
    }
    if (l.vertical || p.vertical) continue;
    const double hov = HShare(l, p, p), vov = VShare(l, p, p);
    if ((hov <= 0.1 && vov < 0.3) || (hov > 0.1 && VGap(l, p) > 2 * p.textHeight)) {
      Remove(false, i);
    } else if (hov <= 0.1 && vov > 0.7 && HGap(l, p) < nearest) {
      nearest = HGap(l, p);
      found = k;
    } else if (hov > 0.5 && VGap(l, p) < p.textHeight) {
      found = k;
    }
  }
  // Without a near line several Latin candidates may remain; Field_ChooseNames then decides by
  // context score.
  if (lists_.ln > 1 && found >= 0) KeepOnly(false, found);
}

// A pick in each script: when they stand apart, the weaker one goes (by
// title evidence, doubtful characters, single-byte characters or the
// middle band); a Latin pick of another size than the Chinese one goes.
bool Choice::SettlePickedPair(int P, int Q) {
  FieldLine& p = LineAt(ctx_, P);
  FieldLine& q = LineAt(ctx_, Q);
  // The size test is for pairs that stand together or that the evidence below cannot separate;
  // once a pick is removed for another reason it is skipped.
  bool sizeCheck = true;
  if (p.vertical == q.vertical && HShare(p, q, q) <= 0.1 && VShare(p, q, q) <= 0.3) {
    sizeCheck = false;
    // Field_PickLatinName ranks 999 below every other link. Returning false makes the caller skip
    // the title distance check.
    if (q.linkedLine == 999) {
      RemoveLine(Q);
      return false;
    }
    if (p.doubtfulCount == q.doubtfulCount) {
      if (p.vertical) {
        sizeCheck = true;
      } else if (p.wideCount < p.charCount) {
        RemoveLine(P);
        return false;
      } else if (card_.MiddleBand(p) && card_.OutsideBand(q)) {
        RemoveLine(Q);
      } else if (card_.MiddleBand(q) && card_.OutsideBand(p)) {
        RemoveLine(P);
      } else {
        sizeCheck = true;
      }
    } else {
      RemoveLine(p.doubtfulCount > q.doubtfulCount ? P : Q);
    }
  }
  // With p 50 high, Latin heights from 20 to 75 are kept.
  if (sizeCheck && (q.textHeight > 1.5 * p.textHeight || q.textHeight < 0.4 * p.textHeight)) RemoveLine(Q);
  return true;
}

}  // namespace

bool Field_FindVetoWord(const FieldContext* ctx, const KeywordTable* table, int k) {
  if (ctx == nullptr || table == nullptr) return false;
  const FieldLine& l = LineAt(ctx, k);
  // Chinese lines use the first list, Latin lines the one after the field types.
  const KeywordList& list = table->lists[l.chineseLine ? 0 : kFieldTypes];
  const int len = std::min(Field_SpacedLength(l), kSpacedTextCodes - 1);
  int start = -1, end = -1;
  const KeywordEntry* e = list.count > 0 ? Field_Entry(list.first) : nullptr;
  for (int i = 0; i < list.count && e != nullptr; ++i, e = Field_NextEntry(e)) {
    const int n = e->length;
    for (int s = 0; n > 0 && s + n <= len; ++s) {
      bool same = true;
      for (int j = 0; j < n && same; ++j) same = l.spacedText[s + j] == Field_EntryCode(*e, j);
      // Later hits overwrite earlier ones, so the last matching entry at its last position is the
      // one judged.
      if (same) {
        start = s;
        end = s + n - 1;
      }
    }
  }
  if (start < 0) return false;
  if (l.chineseLine) return true;
  const WordSpan w = Field_WordAt(l, start);
  // In Latin text a hit must be a word of its own, not part of a longer one. For an entry "road",
  // "roads" counts because one letter may follow, while "broadway" does not since the hit starts
  // inside the word. A start at the second character passes only if the word ends there.
  if (start >= w.first + 2 || (start == w.first + 1 && start != w.last)) return false;
  return Field_WordAt(l, end).last - end <= 1;
}

int32_t Field_VetoNames(FieldContext* ctx, NameLists* lists, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx) || lists == nullptr || table == nullptr) return kCardBadArgument;
  Choice c(ctx, *lists);
  for (int i = 0; i < lists->chineseSize; ++i) {
    const int k = lists->chinese[i];
    if (k < 0 || !Field_FindVetoWord(ctx, table, k)) continue;
    c.Remove(true, i);
    // A Latin name directly below a vetoed Chinese line is taken as its counterpart and goes with
    // it. The type test passes over lines that are already removed.
    const int b = Field_FirstNeighbour(ctx, k, kBelow);
    if (!LineAt(ctx, k).vertical && b >= 0 && LineAt(ctx, b).type == kFieldName && !LineAt(ctx, b).chineseLine)
      c.RemoveLine(b);
  }
  for (int i = 0; i < lists->latinSize; ++i) {
    const int k = lists->latin[i];
    if (k < 0 || !Field_FindVetoWord(ctx, table, k)) continue;
    c.Remove(false, i);
    // The same in the other direction: the Chinese name above a vetoed Latin line goes too.
    const int a = Field_FirstNeighbour(ctx, k, kAbove);
    if (a >= 0 && LineAt(ctx, a).type == kFieldName && LineAt(ctx, a).chineseLine) c.RemoveLine(a);
  }
  // Two doubtful characters in a line that also holds characters that are not wide are too much
  // for a Chinese name.
  c.RemoveWhere(true, [](const FieldLine& l) { return l.doubtfulCount > 1 && l.wideCount < l.charCount; });
  c.Compact();
  return 0;
}

int Field_PickChineseName(const FieldContext* ctx, const NameLists& lists) {
  int P = -1;
  for (int i = 0; i < lists.chineseSize; ++i) {
    const int k = lists.chinese[i];
    if (k < 0) continue;
    const FieldLine& c = LineAt(ctx, k);
    // A negative linkedLine means no title evidence, so such a line is never picked, and -1 comes
    // back if no other exists.
    if (c.linkedLine < 0) continue;
    if (P < 0) {
      P = k;
      continue;
    }
    const FieldLine& p = LineAt(ctx, P);
    // A link of 1 beats a link of 0. With equal links fewer doubtful characters win, then greater
    // height; on a full tie the earlier entry stays.
    if ((p.linkedLine == 0 && c.linkedLine == 1) ||
        (c.linkedLine == p.linkedLine && (c.doubtfulCount < p.doubtfulCount ||
                                          (c.doubtfulCount == p.doubtfulCount && c.textHeight > p.textHeight))))
      P = k;
  }
  return P;
}

int Field_PickLatinName(const FieldContext* ctx, const NameLists& lists) {
  int Q = -1;
  for (int i = 0; i < lists.latinSize; ++i) {
    const int k = lists.latin[i];
    if (k < 0) continue;
    const FieldLine& c = LineAt(ctx, k);
    if (c.linkedLine < 0) continue;
    if (Q < 0) {
      Q = k;
      continue;
    }
    const FieldLine& q = LineAt(ctx, Q);
    // Links matter only as weak (999) or not; two lines of the same strength are compared by
    // doubtful characters, then height.
    const bool weakC = c.linkedLine == 999, weakQ = q.linkedLine == 999;
    if ((!weakC && weakQ) ||
        (weakC == weakQ && (c.doubtfulCount < q.doubtfulCount ||
                            (c.doubtfulCount == q.doubtfulCount && c.textHeight > q.textHeight))))
      Q = k;
  }
  return Q;
}

int32_t Field_DropNamesWithoutTitles(NameLists* lists, FieldContext* ctx, int P, int Q) {
  if (!Field_ContextUsable(ctx) || lists == nullptr) return kCardBadArgument;
  if (ctx->typeCountChinese[kFieldTitle] + ctx->typeCountLatin[kFieldTitle] <= 0) return 0;
  // A script with a pick already has its title evidence and is left alone.
  const bool dropC = lists->cn > 0 && P < 0, dropL = lists->ln > 0 && Q < 0;
  if (!dropC && !dropL) return 0;
  int16_t titles[kNameListSize];
  int count = 0;
  for (int k = 0; k < ctx->lineCount && count < kNameListSize; ++k) {
    const FieldLine& t = LineAt(ctx, k);
    if (t.type != kFieldTitle) continue;
    const int a = Field_FirstNeighbour(ctx, k, kAbove), b = Field_FirstNeighbour(ctx, k, kBelow);
    // A title next to a company line is no anchor for a name. For vertical titles only the line
    // below is tested.
    if (!t.vertical && a >= 0 && LineAt(ctx, a).type == kFieldCompany) continue;
    if (b >= 0 && LineAt(ctx, b).type == kFieldCompany) continue;
    titles[count++] = static_cast<int16_t>(k);
  }
  // With no usable title there is nothing to measure from, so all names stay.
  if (count == 0) return 0;
  const int T = ctx->typicalHeight;
  Choice c(ctx, *lists);
  for (bool chinese : {true, false}) {
    if (!(chinese ? dropC : dropL)) continue;
    c.RemoveWhere(chinese, [&](const FieldLine& x) {
      for (int i = 0; i < count; ++i) {
        const FieldLine& t = LineAt(ctx, titles[i]);
        // Far means no overlap along the line and more than one typical height across it. With T
        // 30, a title 50 below and off to the side is far, but one 50 below that overlaps in width
        // is not. Lines of different direction never count as far.
        const bool far = t.vertical == x.vertical &&
                         (x.vertical ? VGap(x, t) > 0 && HGap(x, t) > T : HGap(x, t) > 0 && VGap(x, t) > T);
        // One title that is not far is enough to keep the name.
        if (!far) return false;
      }
      return true;
    });
  }
  c.Compact();
  return 0;
}

int32_t Field_ChooseNames(FieldContext* ctx, NameLists* lists, const KeywordTable* table) {
  if (!Field_ContextUsable(ctx) || lists == nullptr) return kCardBadArgument;
  // Words no name holds.
  if (table != nullptr)
    if (const int32_t code = Field_VetoNames(ctx, lists, table); code < 0) return code;
  Choice c(ctx, *lists);
  // Sets cn and ln from the entries, since every case below relies on them, also when no table was
  // given.
  c.Compact();
  // The picks backed by title evidence.
  const int P = lists->cn > 0 ? Field_PickChineseName(ctx, *lists) : -1;
  const int Q = lists->ln > 0 ? Field_PickLatinName(ctx, *lists) : -1;
  if (P >= 0) c.KeepOnly(true, P);
  if (Q >= 0) c.KeepOnly(false, Q);
  // By the candidates left in each script.
  int32_t code = 0;
  const int H = ctx->imageHeight, W = ctx->imageWidth;
  // A pick leaves only one candidate in its script, so two or more here mean there was none.
  if (lists->cn >= 2 && lists->ln == 0) {
    code = Field_DropNamesWithoutTitles(lists, ctx, P, Q);
    for (int i = 0; i < lists->chineseSize && lists->cn > 1 && code >= 0; ++i) {
      const int k = lists->chinese[i];
      if (k < 0) continue;
      const FieldLine& x = LineAt(ctx, k);
      const bool side = x.box.right * 3 < W || x.box.left * 3 > 2 * W;
      // The limit of 1 << 30 switches off the digit test, so any untyped or company Latin line
      // below a candidate in an outer third removes it.
      if (Squarish(x) || (side && c.BadLineBelow(x, k, 1 << 30))) c.Remove(true, i);
    }
    c.DropDoubtful(true);
  } else if (lists->cn == 0 && lists->ln >= 2) {
    code = Field_DropNamesWithoutTitles(lists, ctx, P, Q);
    if (lists->ln > 1) {
      // The least doubtful candidate is kept even if it has doubts; of the others, those without
      // doubts stay as well.
      int fewest = -1;
      for (int i = 0; i < lists->latinSize; ++i) {
        const int k = lists->latin[i];
        if (k >= 0 && (fewest < 0 || LineAt(ctx, k).doubtfulCount < LineAt(ctx, fewest).doubtfulCount)) fewest = k;
      }
      for (int i = 0; i < lists->latinSize; ++i) {
        const int k = lists->latin[i];
        if (k >= 0 && k != fewest && LineAt(ctx, k).doubtfulCount > 0) c.Remove(false, i);
      }
    }
  } else if (lists->cn >= 1 && lists->ln >= 1) {
    if (c.ChooseAcrossScripts(P, Q)) code = Field_DropNamesWithoutTitles(lists, ctx, P, Q);
  } else {
    // Only zero or one candidate can reach this branch. Without a pick it may have at most one
    // doubtful Chinese character.
    if (lists->cn > 0 && P < 0) c.RemoveWhere(true, [](const FieldLine& l) { return l.doubtfulCount > 1; });
    if (lists->cn + lists->ln == 1) {
      // Moves the sole candidate to entry 0, where the next line reads it.
      c.Compact();
      const FieldLine& x = LineAt(ctx, lists->cn == 1 ? lists->chinese[0] : lists->latin[0]);
      // A lone name must stand near a title only if it reaches into the top or bottom third of the
      // image: with H 600, a top below 200 or a bottom above 400.
      if (x.box.top * 3 < H || x.box.bottom * 3 > 2 * H) code = Field_DropNamesWithoutTitles(lists, ctx, P, Q);
    }
  }
  if (code < 0) return code;
  // The best context score in each script.
  for (bool chinese : {true, false})
    if (c.Live(chinese) > 1) c.KeepBestContext(chinese);
  c.Compact();
  // The name counts are set to the final list sizes, so they agree with the lists whatever was
  // counted before.
  ctx->typeCountChinese[kFieldName] = static_cast<int16_t>(lists->cn);
  ctx->typeCountLatin[kFieldName] = static_cast<int16_t>(lists->ln);
  return 0;
}
