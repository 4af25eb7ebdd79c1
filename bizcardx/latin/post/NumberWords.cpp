#include "post/NumberWords.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AddressWords.h"
#include "BitRect.h"
#include "DigitReading.h"
#include "KnownWord.h"
#include "PassState.h"
#include "post/CharTests.h"

using namespace latinpost;

namespace {

// Letters that are one cell of two figures ("11" with joined serifs).
bool PairShape(uint16_t c) { return c == 'n' || c == 'u' || c == 'U' || c == 'H'; }
// Letters of a bare stem, as a '1' of many faces is.
bool Stem(uint16_t c) { return c == 'l' || c == 'I' || c == 'i' || c == '|' || c == '!'; }

// The digit a letter is the twin of, 0 when none.
uint16_t TwinDigit(uint16_t c) {
  // An old-style '1' of x-height with its serif flag is a 't'.
  if (Stem(c) || c == 't' || c == ',' || c == '.' || c == kApostrophe) return '1';
  switch (c) {
    case 'O': case 'o': case 'Q': case 'D': return '0';
    case 'z': case 'Z': return '2';
    case 's': case 'S': return '5';
    case 'b': case 'G': return '6';
    case 'B': return '8';
    case 'g': case 'q': return '9';
    default: return 0;
  }
}
bool RunChar(uint16_t c) { return IsAsciiAlnum(c) || c == '|' || c == '!'; }
bool DigitLike(const LatinChar* c) { return IsDigit(First(c)) || LooksLikeDigit(First(c)); }
bool StopLike(uint16_t x) { return x == ',' || x == '.' || x == kApostrophe; }

// A comma, stop or apostrophe between figures, or first or last in its word
// beside one, that reaches up to the top of the lower of them and is most
// of its height: a figure of x-height (an old-style '1') read as a mark. A
// comma of "1,000" or "3819," stays far below its figures' tops, an
// apostrophe far above their foot.
bool TallMark(const LatinChar* before, const LatinChar* c) {
  const uint16_t x = First(c);
  const LatinChar* after = c->next.get();
  if (!StopLike(x) || (before == nullptr && after == nullptr)) return false;
  int shorter = INT32_MAX, top = INT32_MIN;
  for (const LatinChar* n : {before, after}) {
    // A stop beside it is passed over ("3819., 12": the comma of the group
    // before, blurred into a stop).
    if (n == nullptr || (StopLike(First(n)) && n->top > c->top)) continue;
    if (!DigitLike(n)) return false;
    shorter = std::min(shorter, Height(n) + 1);
    top = std::max<int>(top, n->top);
  }
  return shorter != INT32_MAX && 5 * (c->top - top) <= Height(c) + 1 && 5 * (Height(c) + 1) >= 3 * shorter;
}

constexpr std::array<std::string_view, 17> kNumberLabels = {
    "tel", "fax", "mobile", "mob", "phone", "ph", "cell", "hp", "room", "rm",
    "office", "suite", "unit", "flat", "floor", "no", "tower"};

constexpr int32_t kNearFigure = 125;

// A run of letters and figures inside one word.
struct Run {
  LatinWordCand* word;
  int wordIndex;
  std::vector<LatinChar*> chars;
  int digits = 0, lookAlikes = 0, others = 0;
  int pitch = 0;      // the line's figure pitch, 0 unknown
  int figureTop = 0;  // the highest top of the run's figures, INT32_MAX when none
  void Count(int linePitch) {
    pitch = linePitch;
    figureTop = INT32_MAX;
    for (const LatinChar* c : chars)
      if (IsDigit(First(c))) figureTop = std::min<int>(figureTop, c->top);
    digits = lookAlikes = others = 0;
    for (const LatinChar* c : chars) {
      const uint16_t x = First(c);
      if (Tail(c)) continue;
      if (IsDigit(x))
        ++digits;
      else if (LooksLikeDigit(x) || !RunChar(x) || FiguresWide(c) > 1)  // a letter, a tall mark, touching figures
        ++lookAlikes;
      else
        ++others;
    }
  }
  bool Figures() const { return !chars.empty() && digits == static_cast<int>(chars.size()); }
  // A letter read from the same cell as the run's letter before it ("rn"
  // of one 'm' split by the word checks): the cell counts once, by its
  // first letter.
  bool Tail(const LatinChar* c) const {
    const auto at = std::find(chars.begin(), chars.end(), c);
    return at != chars.begin() && at != chars.end() && SameBox(*(at - 1), c);
  }
  static bool SameBox(const LatinChar* a, const LatinChar* b) { return a->left == b->left && a->right == b->right; }
  bool HasTail(const LatinChar* c) const { return c->next != nullptr && SameBox(c, c->next.get()); }
  // The figures a letter's cell is as wide as at the line's pitch (touching
  // figures read as one letter, "121" read 'm' or "rn"); 1 when no pitch is
  // known. Only a letter at least 1.7 pitches wide counts: a small one, or a
  // capital whose top lies no higher than the run's figures' (old-style
  // "251" read 'W').
  int FiguresWide(const LatinChar* c) const {
    const bool lowCapital = IsUpper(First(c)) && c->top >= figureTop;
    if (pitch <= 0 || !(IsLower(First(c)) || lowCapital) || 10 * (Width(c) + 2) < 17 * pitch) return 1;
    return (Width(c) + 2 + pitch / 2) / pitch;
  }
  // Figures the run may stand for: a cell of a pair shape counts two, a
  // wide cell the figures it is as wide as.
  int Places() const {
    int n = 0;
    for (const LatinChar* c : chars)
      if (!Tail(c)) n += std::max(PairShape(First(c)) ? 2 : 1, FiguresWide(c));
    return n;
  }
  // A cell read as letters that is as wide as several figures.
  bool WideCellOfLetters() const {
    return std::any_of(chars.begin(), chars.end(), [this](const LatinChar* c) { return HasTail(c) && FiguresWide(c) > 1; });
  }
  bool Stems() const {
    return std::all_of(chars.begin(), chars.end(), [](const LatinChar* c) { return Stem(First(c)); });
  }
  bool Candidate() const { return others == 0 && lookAlikes > 0; }
};

bool NumberLabel(const LatinWordCand* w) {
  std::string letters;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (IsLetter(x) && x < 128)
      letters += static_cast<char>(std::tolower(x));
    else if (x != ':' && x != '.')
      return false;
  }
  return std::find(kNumberLabels.begin(), kNumberLabels.end(), letters) != kNumberLabels.end();
}

// A word of the word list; a single letter or a run of stems is none (the
// list holds "il" and "ii").
bool KnownWord(const Run& r) {
  if (r.chars.size() < 2 || r.Stems() || r.WideCellOfLetters()) return false;
  std::string s;
  for (const LatinChar* c : r.chars) s += static_cast<char>(std::tolower(First(c)));
  return Latin_IsKnownWord(s.data(), static_cast<int>(s.size())) > 0;
}

// The digit is about as near as the nearest class of any kind, or near
// enough for a figure of a face whose figures the models lack (old-style
// figures of x-height).
bool Acceptable(const LatinDigitReading& r) {
  return r.digit != 0 && (r.distance <= r.nearest + r.nearest / 2 + 20 || r.distance <= kNearFigure);
}

// The code goes first among the alternatives with the score of the cell's
// reading (the shape read as well as before); the others move down.
void PutFirst(LatinChar* c, uint16_t code) {
  const uint16_t score = c->scores[0];
  int from = FindAlternative(c, code);
  if (from < 0) from = std::min<int>(c->count, 9);
  if (from >= c->count) c->count = static_cast<int16_t>(std::min(c->count + 1, 10));
  for (int i = from; i > 0; --i) {
    c->codes[i] = c->codes[i - 1];
    c->scores[i] = c->scores[i - 1];
  }
  c->codes[0] = code;
  c->scores[0] = score;
}

// The letter's twin digit, else the first digit among the cell's own
// candidates, in place of the nearest digit when it is nearly as near: a
// thin old-style '2' is nearest to a '1'.
void PreferOwnDigit(LatinDigitReading& r, const LatinChar* c) {
  uint16_t own[2] = {TwinDigit(First(c)), 0};
  for (int i = 1; i < c->count && i < 10 && own[1] == 0; ++i)
    if (IsDigit(c->codes[i])) own[1] = c->codes[i];
  for (uint16_t d : own) {
    if (d == 0 || r.digit == 0) continue;
    if (d == r.digit) return;
    if (r.byDigit[d - '0'] <= r.distance + r.distance / 4 + 10) {
      r.digit = d;
      r.distance = r.byDigit[d - '0'];
      return;
    }
  }
}

// The word of the line holding c ends before it; c starts a new word after
// it.
void BreakWordBefore(LatinWordSlot* slot, const LatinChar* c) {
  for (LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get()) {
    int kept = 1;
    for (LatinChar* p = w->chars.get(); p != nullptr && p->next != nullptr; p = p->next.get(), ++kept) {
      if (p->next.get() != c) continue;
      auto after = std::make_unique<LatinWordCand>(Latin_WordFields(*w));
      after->chars = std::move(p->next);
      after->charCount = static_cast<int16_t>(w->charCount - kept);
      after->spacesBefore = 1;
      after->flags &= ~kWordInWordList;
      after->left = c->left;
      after->next = std::move(w->next);
      w->charCount = static_cast<int16_t>(kept);
      w->right = p->right;
      w->next = std::move(after);
      ++slot->wordCount;
      return;
    }
  }
}

// The largest distance of the parts' digits; INT32_MAX when there are no
// parts or one of them is no acceptable digit.
int WorstOf(const std::vector<LatinDigitReading>& parts) {
  int worst = parts.empty() ? INT32_MAX : 0;
  for (const LatinDigitReading& d : parts) worst = Acceptable(d) ? std::max(worst, d.distance) : INT32_MAX;
  return worst;
}

// The character before c in its word; null when c is the first.
const LatinChar* Before(const LatinWordCand* w, const LatinChar* c) {
  for (const LatinChar* p = w->chars.get(); p != nullptr; p = p->next.get())
    if (p->next.get() == c) return p;
  return nullptr;
}

struct Line {
  LatinRunContext& run;
  LatinWordSlot* slot;
  std::vector<Run> runs;
  int oneWidth = 0;  // the median width of the line's '1's, 0 when it has none

  void Collect() {
    runs.clear();
    int index = 0;
    for (LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get(), ++index) {
      Run r{w, index, {}};
      const LatinChar* before = nullptr;
      for (LatinChar* c = w->chars.get(); c != nullptr; before = c, c = c->next.get()) {
        if (RunChar(First(c)) || TallMark(before, c)) {
          r.chars.push_back(c);
          continue;
        }
        if (!r.chars.empty()) runs.push_back(r);
        r.chars.clear();
      }
      if (!r.chars.empty()) runs.push_back(r);
    }
    const int linePitch = FigurePitch();
    for (Run& r : runs) r.Count(linePitch);
    oneWidth = OneWidth();
  }

  int OneWidth() const {
    std::vector<int> widths;
    for (const LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get())
      for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
        if (First(c) == '1') widths.push_back(Width(c) + 1);
    if (widths.empty()) return 0;
    const auto middle = widths.begin() + static_cast<long>((widths.size() - 1) / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    return *middle;
  }

  // A part read '1' though half as wide again as the line's '1's is the
  // next nearest digit when that is near enough: an old-style '2' of
  // x-height lies nearest to a '1' of the models.
  LatinDigitReading NoWideOne(LatinDigitReading r, int width) const {
    if (r.digit != '1' || oneWidth <= 0 || 2 * width < 3 * oneWidth) return r;
    LatinDigitReading other = r;
    other.digit = 0;
    for (int d = 0; d < 10; ++d)
      if (d != 1 && r.byDigit[d] != INT32_MAX && (other.digit == 0 || r.byDigit[d] < other.distance)) {
        other.digit = static_cast<uint16_t>('0' + d);
        other.distance = r.byDigit[d];
      }
    return Acceptable(other) ? other : r;
  }

  // The median step from a figure's left edge to the next one's within a
  // word, once the line has two such steps, and no less than the median
  // width of its figures other than '1' and a gap (a narrow '1' shortens
  // the steps beside it); 0 when the line has fewer steps.
  int FigurePitch() const {
    std::vector<int> steps, widths;
    for (const LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get())
      for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
        if (!IsDigit(First(c))) continue;
        if (First(c) != '1') widths.push_back(Width(c) + 3);
        const LatinChar* n = c->next.get();
        if (n != nullptr && IsDigit(First(n)) && n->left > c->left) steps.push_back(n->left - c->left);
      }
    if (steps.size() < 2) return 0;
    auto median = [](std::vector<int>& v) {  // the lower of two middles
      const auto middle = v.begin() + static_cast<long>((v.size() - 1) / 2);
      std::nth_element(v.begin(), middle, v.end());
      return *middle;
    };
    return std::max(median(steps), widths.empty() ? 0 : median(widths));
  }

  // The line is a number opened by '+' ("+1 917 555 0110"): every run of
  // its other words is figures.
  bool PhoneLineBut(const Run& r) const {
    const LatinWordCand* first = slot->words.get();
    if (first == nullptr || first->chars == nullptr || First(first->chars.get()) != '+') return false;
    int groups = 0;
    for (const Run& o : runs) {
      if (o.word == r.word) continue;
      if (!o.Figures()) return false;
      ++groups;
    }
    return groups >= 2;
  }

  bool InNumberContext(size_t k) const {
    const Run& r = runs[k];
    if (!r.Candidate() || Latin_IsAddressWord(r.word) != 0) return false;
    if (r.digits > 0 && 2 * r.digits >= r.lookAlikes) return true;
    // A group of old-style figures of x-height in a phone number ("ono" for
    // "0110"), lower than the figures beside it that reach below the line,
    // even where it spells a listed word.
    if (r.Places() >= 2 && PhoneLineBut(r)) return true;
    if (r.Places() < 2 || KnownWord(r)) return false;
    const bool firstOfWord = k == 0 || runs[k - 1].word != r.word;
    if (firstOfWord && r.wordIndex > 0) {
      const LatinWordCand* before = slot->words.get();
      for (int i = 1; i < r.wordIndex; ++i) before = before->next.get();
      if (NumberLabel(before)) return true;
    }
    // Beside a group of figures of the same word or the next word, and no
    // lower than its lowest figure: an "Oslo" or "Illinois" before a
    // postcode keeps its small letters.
    auto besideFigures = [&](size_t j) {
      const Run& f = runs[j];
      if (!f.Figures() || (f.word != r.word && f.wordIndex + 1 != r.wordIndex && r.wordIndex + 1 != f.wordIndex))
        return false;
      int lowest = INT32_MAX;
      for (const LatinChar* c : f.chars) lowest = std::min(lowest, Height(c) + 1);
      return std::all_of(r.chars.begin(), r.chars.end(),
                         [lowest](const LatinChar* c) { return 5 * (Height(c) + 1) >= 4 * lowest; });
    };
    if ((k > 0 && besideFigures(k - 1)) || (k + 1 < runs.size() && besideFigures(k + 1))) return true;
    // A house number opening an address line: a word of its own (a stray
    // mark beside it aside), of stems or pairs of them, before a capitalised
    // word.
    const LatinWordCand* next = r.word->next.get();
    int wordRunChars = 0;
    for (const LatinChar* c = r.word->chars.get(); c != nullptr; c = c->next.get()) wordRunChars += RunChar(First(c));
    return k == 0 && static_cast<int>(r.chars.size()) == wordRunChars && next != nullptr &&
           next->chars != nullptr && IsUpper(First(next->chars.get())) &&
           std::all_of(r.chars.begin(), r.chars.end(),
                       [](const LatinChar* c) { return Stem(First(c)) || PairShape(First(c)); });
  }

  // Reads the run's letters as digits; false when one of them is no digit.
  bool ReadAsDigits(Run& r) {
    struct Plan {
      LatinChar* c;
      LatinDigitReading whole;
      std::vector<LatinDigitReading> parts;  // two or more when the cell is cut
      std::vector<int> cuts;                 // the cut columns between the parts
      std::vector<int> blanks;               // the blank columns through each cut
    };
    std::vector<Plan> plans;
    for (LatinChar* c : r.chars) {
      if (IsDigit(First(c)) || r.Tail(c)) continue;
      Plan p{c, Latin_ReadAsDigit(run, c->left, c->top, c->right, c->bottom), {}, {}, {}};
      PreferOwnDigit(p.whole, c);
      const int wide = r.FiguresWide(c);
      bool apart = false;  // every cut runs through a blank column
      if (wide > 1) {
        apart = TrySplit(p.c, wide, p.parts, p.cuts, p.blanks);
        // A cell that holds a narrow '1' is wider than its figures' pitches
        // by less than half of one: one part more, when its parts read
        // nearer ("251" of two pitches and a fifth).
        if (10 * (Width(c) + 2) >= (10 * wide + 1) * r.pitch) {
          std::vector<LatinDigitReading> parts;
          std::vector<int> cuts, blanks;
          const bool moreApart = TrySplit(p.c, wide + 1, parts, cuts, blanks);
          if (WorstOf(parts) < WorstOf(p.parts)) {
            p.parts = std::move(parts);
            p.cuts = std::move(cuts);
            p.blanks = std::move(blanks);
            apart = moreApart;
          }
        }
      } else if (PairShape(First(c)))
        apart = TrySplit(p.c, 2, p.parts, p.cuts, p.blanks);
      const bool whole = Acceptable(p.whole) && wide == 1 && !apart;
      int worst = 0;
      bool split = !p.parts.empty();
      for (const LatinDigitReading& d : p.parts) {
        split = split && Acceptable(d);
        worst = std::max(worst, d.distance);
      }
      if (split && (!whole || worst < p.whole.distance)) {
        plans.push_back(std::move(p));
      } else if (whole) {
        p.parts.clear();
        plans.push_back(std::move(p));
      } else {
        return false;
      }
    }
    std::vector<const LatinChar*> wordStarts;
    for (Plan& p : plans) {
      // The cell's further letters go; its digits take their place.
      while (p.c->next != nullptr && Run::SameBox(p.c, p.c->next.get())) {
        p.c->next = std::move(p.c->next->next);
        --r.word->charCount;
      }
      if (p.parts.empty()) {
        PutFirst(p.c, p.whole.digit);
        continue;
      }
      // The cell keeps the first part; each further part follows it.
      // A part as far from the one before as half the figure pitch is the
      // first of a word ("11 1" read as one 'm' across the space), so is
      // the first part so far from a figure before the cell ("852 251"
      // read "852W" while the cell was a letter).
      if (const LatinChar* before = Before(r.word, p.c);
          before != nullptr && IsDigit(First(before)) && r.pitch > 0 && 2 * (p.c->left - before->right - 1) >= r.pitch)
        wordStarts.push_back(p.c);
      LatinChar* at = p.c;
      for (size_t i = 1; i < p.parts.size(); ++i) {
        at = SplitOff(r.word, at, p.cuts[i - 1] - 1, p.cuts[i - 1] + 1, p.parts[i].digit);
        if (r.pitch > 0 && 2 * p.blanks[i - 1] >= r.pitch) wordStarts.push_back(at);
      }
      p.c->count = 1;
      p.c->codes[0] = p.parts[0].digit;
    }
    for (const LatinChar* c : wordStarts) BreakWordBefore(slot, c);
    return true;
  }

  // The cell cut into n parts, each at the emptiest column of the middle
  // third of an n-th of the cell around its place, and every part read;
  // nothing when the cell is too narrow for the parts. Each cut's run of
  // blank columns goes to blanks (0 through ink). True when every cut column
  // is blank: the parts are glyphs apart.
  bool TrySplit(const LatinChar* c, int n, std::vector<LatinDigitReading>& parts, std::vector<int>& cuts,
                std::vector<int>& blanks) const {
    const LatinPassState& st = run.pass;
    const int l = std::max<int>(c->left, 0), r = std::min<int>(c->right, st.currentWidth - 1);
    const int top = std::max<int>(c->top, 0), bottom = std::min<int>(c->bottom, st.currentHeight - 1);
    const int w = r - l + 1;
    if (w < 3 * n || bottom < top) return false;
    std::vector<uint16_t> ink(static_cast<size_t>(w));
    if (Latin_ColumnCounts(st.currentImage, st.currentWidth, Latin_PackPair(l, r), Latin_PackPair(top, bottom),
                           ink.data()) == 0)
      return false;
    const int share = w / n;
    bool apart = true;
    for (int k = 1; k < n; ++k) {
      const int middle = k * w / n;
      const int from = std::max(middle - share / 3, cuts.empty() ? 1 : cuts.back() - l + 2);
      const int to = std::min(middle + share / 3, w - 2);
      if (from > to) {
        cuts.clear();
        blanks.clear();
        return false;
      }
      int best = from;
      for (int x = from; x <= to; ++x)
        if (ink[static_cast<size_t>(x)] < ink[static_cast<size_t>(best)] ||
            (ink[static_cast<size_t>(x)] == ink[static_cast<size_t>(best)] && std::abs(x - middle) < std::abs(best - middle)))
          best = x;
      cuts.push_back(l + best);
      auto blank = [&ink](int x) { return ink[static_cast<size_t>(x)] == 0; };
      apart = apart && blank(best);
      int first = best, last = best;
      while (blank(best) && first > 0 && blank(first - 1)) --first;
      while (blank(best) && last + 1 < w && blank(last + 1)) ++last;
      blanks.push_back(blank(best) ? last - first + 1 : 0);
    }
    int left = l;
    for (int k = 0; k < n; ++k) {
      const int right = k + 1 < n ? cuts[static_cast<size_t>(k)] - 1 : r;
      parts.push_back(NoWideOne(Latin_ReadAsDigit(run, left, top, right, bottom), right - left + 1));
      if (k + 1 < n) left = cuts[static_cast<size_t>(k)] + 1;
    }
    return apart;
  }

  // Run by run until none changes: a run read as figures may give its
  // neighbour the context. A run refused (by its first cell) is not read
  // again.
  void Read() {
    std::vector<const LatinChar*> refused;
    for (bool changed = true; changed;) {
      changed = false;
      Collect();
      for (size_t k = 0; k < runs.size() && !changed; ++k) {
        const LatinChar* first = runs[k].chars.front();
        if (std::find(refused.begin(), refused.end(), first) != refused.end() || !InNumberContext(k)) continue;
        changed = ReadAsDigits(runs[k]);
        if (!changed) refused.push_back(first);
      }
    }
  }
};

bool Dot(uint16_t x) { return StopLike(x) || x == ':' || x == ';' || x == '`'; }

// The ink of the column `x` and of the column after it touch (in one row
// or diagonally) between rows top and bottom.
bool InkAcross(const LatinPassState& st, int x, int top, int bottom) {
  if (x < 0 || x + 1 >= st.currentWidth) return false;
  const int stride = Latin_BytesPerRow(st.currentWidth);
  auto at = [&](int cx, int y) {
    return y >= 0 && y < st.currentHeight &&
           Latin_BitAt(st.currentImage + static_cast<size_t>(y) * static_cast<size_t>(stride), cx);
  };
  for (int y = std::max(top, 0); y <= std::min(bottom, st.currentHeight - 1); ++y)
    if (at(x, y) && (at(x + 1, y - 1) || at(x + 1, y) || at(x + 1, y + 1))) return true;
  return false;
}

// A figure cut through its ink into a dot and what is left ("2" read ":,"
// or "2." on an old-style face, its foot's end cut off): in a word holding
// a figure, a stop, colon or comma whose ink touches the cell before it,
// itself a figure, a letter drawn like one or another dot, and lies on its
// lower half, joins that cell when the cell alone or the two together read
// as a digit; the nearer reading is the figure.
void JoinFigurePieces(LatinRunContext& run, LatinWordCand* w) {
  const LatinPassState& st = run.pass;
  bool figure = false;
  for (const LatinChar* c = w->chars.get(); c != nullptr && !figure; c = c->next.get()) figure = IsDigit(First(c));
  if (!figure) return;
  for (LatinChar* p = w->chars.get(); p != nullptr && p->next != nullptr;) {
    LatinChar* c = p->next.get();
    const bool piece = DigitLike(p) || Dot(First(p));
    // The dot is the end of a stroke on the cell's lower half, no wider than it.
    const bool foot = 2 * (c->top - p->top) >= Height(p) && Width(c) <= Width(p);
    if (!piece || !Dot(First(c)) || !foot || c->left != p->right + 1 ||
        !InkAcross(st, p->right, std::max(p->top, c->top) - 1, std::min(p->bottom, c->bottom) + 1)) {
      p = c;
      continue;
    }
    const int top = std::min(p->top, c->top), bottom = std::max(p->bottom, c->bottom);
    const LatinDigitReading both = Latin_ReadAsDigit(run, p->left, top, c->right, bottom);
    LatinDigitReading alone = Latin_ReadAsDigit(run, p->left, p->top, p->right, p->bottom);
    PreferOwnDigit(alone, p);
    const LatinDigitReading& best = Acceptable(alone) && alone.distance <= both.distance ? alone : both;
    if (!Acceptable(best) || (IsDigit(First(p)) && &best == &both && both.distance >= alone.distance)) {
      p = c;
      continue;
    }
    p->right = c->right;
    p->top = static_cast<int16_t>(top);
    p->bottom = static_cast<int16_t>(bottom);
    p->next = std::move(c->next);  // frees c
    --w->charCount;
    PutFirst(p, best.digit);
  }
}

// A stop or comma after a figure in a word, reaching below the foot of the
// figures before it, with a figure after it beyond a blank half as wide as
// the figure before: a comma and the word space after it ("3819.12/F" for
// "3819, 12/F" when the space closed); a comma of "1,000" sits close to the
// figure after it. The foot is the highest bottom of those figures, as an
// old-style '9' reaches below the line.
void SpacesAfterLowStops(LatinWordSlot* slot) {
  for (LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get()) {
    int foot = INT32_MAX;
    for (LatinChar* p = w->chars.get(); p != nullptr && p->next != nullptr; p = p->next.get()) {
      if (IsDigit(First(p))) foot = std::min<int>(foot, p->bottom);
      LatinChar* stop = p->next.get();
      const LatinChar* after = stop->next.get();
      if (!IsDigit(First(p)) || (First(stop) != '.' && First(stop) != ',') || after == nullptr ||
          !IsDigit(First(after)) || stop->bottom <= foot || 2 * (after->left - stop->right - 1) < Width(p) + 1)
        continue;
      PutFirst(stop, ',');
      BreakWordBefore(slot, after);
      break;
    }
  }
}

// A stop after a figure that has a word space and a figure after it is a
// comma when it reaches below the figure ("3819, 12/F" blurred): no decimal
// point stands before a space, and a full stop sits on the line.
void CommasBetweenFigureGroups(LatinWordSlot* slot) {
  for (LatinWordCand* w = slot->words.get(); w != nullptr && w->next != nullptr; w = w->next.get()) {
    const LatinChar* next = w->next->chars.get();
    if (next == nullptr || !IsDigit(First(next))) continue;
    LatinChar* figure = nullptr;
    LatinChar* stop = w->chars.get();
    for (; stop != nullptr && stop->next != nullptr; stop = stop->next.get()) figure = stop;
    if (figure == nullptr || First(stop) != '.' || !IsDigit(First(figure))) continue;
    if (stop->bottom > figure->bottom) PutFirst(stop, ',');
  }
}

// The ink rows of the image's columns left..right between top and bottom,
// as runs of rows with ink: (first, last) pairs.
std::vector<std::pair<int, int>> InkRowRuns(const LatinPassState& st, int left, int right, int top, int bottom) {
  std::vector<std::pair<int, int>> runs;
  const int stride = Latin_BytesPerRow(st.currentWidth);
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* row = st.currentImage + static_cast<size_t>(y) * static_cast<size_t>(stride);
    bool ink = false;
    for (int x = left; x <= right && !ink; ++x) ink = Latin_BitAt(row, x);
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == y - 1)
      runs.back().second = y;
    else
      runs.emplace_back(y, y);
  }
  return runs;
}

// Columns left..right between top and bottom hold one thin stroke that
// leans right: each inked row's ink spans under half the width, and the
// ink's middle climbs from the lower left to the upper right across at
// least half the width (a 'V' or 'U' keeps its middle).
bool SlashShaped(const LatinPassState& st, int left, int right, int top, int bottom) {
  const int w = right - left + 1, h = bottom - top + 1;
  if (w < 4 || h < 8) return false;
  const int stride = Latin_BytesPerRow(st.currentWidth);
  std::vector<int> middles;  // twice the ink's middle column, bottom row first
  for (int y = bottom; y >= top; --y) {
    const uint8_t* row = st.currentImage + static_cast<size_t>(y) * static_cast<size_t>(stride);
    int first = -1, last = -1;
    for (int x = left; x <= right; ++x)
      if (Latin_BitAt(row, x)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    if (2 * (last - first + 1) > w) return false;
    middles.push_back(first + last);
  }
  if (2 * static_cast<int>(middles.size()) < h) return false;
  const size_t q = middles.size() / 4;
  auto mean = [&](size_t from, size_t to) {
    long sum = 0;
    for (size_t i = from; i < to; ++i) sum += middles[i];
    return sum / static_cast<long>(to - from);
  };
  const long low = mean(0, q + 1), mid = mean(q, middles.size() - q), high = mean(middles.size() - q - 1, middles.size());
  return low < mid && mid < high && high - low >= w;
}

// A slash after a figure read as a letter ("12/F" read "12VF"): the letter
// after a figure, before a letter or last, whose ink right of the figure is
// one leaning stroke becomes the '/'; a cell of the figure and the slash
// ("11/F" read "1UF") whose left part reads as a figure and right part is
// the stroke becomes both.
void SlashesAfterFigures(LatinRunContext& run, LatinWordCand* w) {
  const LatinPassState& st = run.pass;
  if (w->chars == nullptr || !IsDigit(First(w->chars.get()))) return;
  for (LatinChar *p = w->chars.get(), *c = p->next.get(); c != nullptr; p = c, c = c->next.get()) {
    if (!IsDigit(First(p)) || !IsLetter(First(c)) || IsDigit(TwinDigit(First(c)))) continue;
    const LatinChar* after = c->next.get();
    if (after != nullptr && !IsLetter(First(after))) continue;
    const int l = std::max({static_cast<int>(c->left), p->right + 1, 0});
    const int r = std::min<int>(c->right, st.currentWidth - 1);
    const int top = std::max<int>(c->top, 0), bottom = std::min<int>(c->bottom, st.currentHeight - 1);
    if (SlashShaped(st, l, r, top, bottom)) {
      PutFirst(c, '/');
      continue;
    }
    // Figure and slash: cut at the emptiest column of the middle third.
    const int wide = r - l + 1;
    if (wide < 8) continue;
    std::vector<uint16_t> ink(static_cast<size_t>(wide));
    if (Latin_ColumnCounts(st.currentImage, st.currentWidth, Latin_PackPair(l, r), Latin_PackPair(top, bottom),
                           ink.data()) == 0)
      continue;
    int cut = wide / 3;
    for (int x = wide / 3; x <= 2 * wide / 3; ++x)
      if (ink[static_cast<size_t>(x)] < ink[static_cast<size_t>(cut)]) cut = x;
    const LatinDigitReading figure = Latin_ReadAsDigit(run, l, top, l + cut - 1, bottom);
    if (!Acceptable(figure) || !SlashShaped(st, l + cut + 1, r, top, bottom)) continue;
    c->count = 1;
    c->codes[0] = figure.digit;
    c = SplitOff(w, c, l + cut - 1, l + cut + 1, '/');
  }
}

// A label's last letter read with its colon as one cell ("Tel:" read
// "TeL" or "Teh"), last in its word before a number or with the number
// joined after it ("Teh+852"): the cell's ink right of its last empty column
// is two dots one above the other, the lower on the letter's foot and the
// upper well below its top, and the ink left of them is a stem. The cell
// becomes the stem letter among its alternatives ('l' after a small letter,
// 'I' otherwise, when it has none) and a colon after it; a number joined
// after it starts a word of its own.
void SplitLabelColon(LatinRunContext& run, LatinWordSlot* slot, LatinWordCand* w) {
  const LatinPassState& st = run.pass;
  auto isValue = [](const LatinChar* v) {
    return v != nullptr && (IsDigit(First(v)) || First(v) == '+' || First(v) == '(');
  };
  LatinChar* before = nullptr;
  LatinChar* c = w->chars.get();
  if (c == nullptr) return;
  while (c->next != nullptr && !isValue(c->next.get())) before = c, c = c->next.get();
  LatinChar* joined = c->next.get();
  if (joined == nullptr && !isValue(w->next != nullptr ? w->next->chars.get() : nullptr)) return;
  if (!IsLetter(First(c)) || before == nullptr || !IsLetter(First(before))) return;
  int stem = -1;
  for (uint16_t code : {'l', 'I'}) {
    const int i = FindAlternative(c, code, 1);
    if (i > 0 && (stem < 0 || i < stem)) stem = i;
  }
  const int l = std::max<int>(c->left, 0), r = std::min<int>(c->right, st.currentWidth - 1);
  const int top = std::max<int>(c->top, 0), bottom = std::min<int>(c->bottom, st.currentHeight - 1);
  const int w0 = r - l + 1, h = bottom - top + 1;
  if (w0 < 4 || h < 8) return;
  std::vector<uint16_t> ink(static_cast<size_t>(w0));
  if (Latin_ColumnCounts(st.currentImage, st.currentWidth, Latin_PackPair(l, r), Latin_PackPair(top, bottom),
                         ink.data()) == 0)
    return;
  int gap = w0 - 1;
  while (gap > 0 && ink[static_cast<size_t>(gap)] != 0) --gap;
  int stemEnd = gap;
  while (stemEnd > 0 && ink[static_cast<size_t>(stemEnd)] == 0) --stemEnd;
  // The letter left of the dots is a stem, not an 'L' with its foot.
  if (gap <= 0 || stemEnd <= 0 || ink[static_cast<size_t>(stemEnd)] == 0 || 2 * (stemEnd + 1) > h) return;
  const int dotsLeft = l + gap + 1;
  const std::vector<std::pair<int, int>> dots = InkRowRuns(st, dotsLeft, r, top, bottom);
  if (dots.size() != 2) return;
  const int dotWidth = r - dotsLeft + 1;
  const int upper = dots[0].second - dots[0].first + 1, lower = dots[1].second - dots[1].first + 1;
  const bool dotShaped = upper <= 2 * dotWidth && lower <= 2 * dotWidth && 2 * dotWidth <= 3 * std::max(upper, lower);
  const bool placed = bottom - dots[1].second <= h / 8 && dots[0].first - top >= h / 4;
  if (!dotShaped || !placed) return;
  LatinChar* colon = SplitOff(w, c, l + stemEnd, dotsLeft, ':');
  colon->top = static_cast<int16_t>(dots[0].first);
  colon->bottom = static_cast<int16_t>(dots[1].second);
  if (stem > 0)
    SwapToFirst(c, stem);
  else
    PutFirst(c, First(before) >= 'a' && First(before) <= 'z' ? 'l' : 'I');
  if (joined != nullptr) BreakWordBefore(slot, joined);
}

}  // namespace

void Latin_ReadNumberWords(LatinRunContext& run, LatinLineResult* regions) {
  if (run.pass.currentImage == nullptr) return;
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* slot = r->lines.get(); slot != nullptr; slot = slot->next.get()) {
      for (LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get()) {
        SplitLabelColon(run, slot, w);
        JoinFigurePieces(run, w);
      }
      Line line{run, slot, {}};
      line.Read();
      for (LatinWordCand* w = slot->words.get(); w != nullptr; w = w->next.get()) SlashesAfterFigures(run, w);
      SpacesAfterLowStops(slot);
      CommasBetweenFigureGroups(slot);
    }
}
