#include "post/WordRegroup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "WordGaps.h"
#include "post/CharTests.h"
#include "post/WordFlags.h"

using namespace latinpost;

namespace {

constexpr int kWordSpace = 1;
constexpr int kFixedSpace = 2;

bool IsNarrow(uint16_t c) {
  return c == 'l' || c == 'i' || c == 'I' || c == '1' || c == ':' || c == '.' || c == ',' || c == kApostrophe;
}
bool IsStem(uint16_t c) { return c == 'l' || c == 'I' || c == '1'; }
bool IsSmallPoint(uint16_t c) { return c == '1' || c == '.' || c == ',' || c == kApostrophe; }

// A word of one character that holds the characters linked after it.
std::unique_ptr<LatinWordCand> NewWord(std::unique_ptr<LatinChar> chars) {
  auto w = std::make_unique<LatinWordCand>();
  const LatinChar* first = chars.get();
  w->charCount = 1;
  w->top = first->top;
  w->bottom = first->bottom;
  w->left = first->left;
  w->right = first->right;
  w->chars = std::move(chars);
  return w;
}

// The narrow-glyph correction of one side of a gap: the slack d of the gap
// bounds the shrink when it is smaller.
int NarrowShrink(const LatinChar* c, int d, int& lim) {
  if (d > 1 && d < lim) lim = d;
  const uint16_t x = First(c);
  return (c->flags & kCharAttr4) != 0 && (x == 'l' || x == 'I') ? (lim + 1) / 2 : (lim + 2) / 3;
}

// The median of the values (at least one).
int Median(std::vector<int> v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Figures are set at one pitch and one gap: between two figures a gap wider
// than the line's typical figure gap, or a step from left edge to left edge
// longer than its typical one, by half a figure's width is a word space
// ("9012 1718"), though the narrow-glyph shrinks left it a letter gap. A
// '1' sits anywhere in its cell, so either measure alone may hide the space.
void SpacesBetweenFigureGroups(LatinChar* const* chars, int* kinds, int n, int figure) {
  if (figure <= 0) return;
  std::vector<int> gaps, steps;
  for (int k = 1; k < n; ++k)
    if (IsDigit(First(chars[k - 1])) && IsDigit(First(chars[k]))) {
      gaps.push_back(chars[k]->left - chars[k - 1]->right);
      steps.push_back(chars[k]->left - chars[k - 1]->left);
    }
  if (gaps.size() < 3) return;
  const int gap = Median(gaps), step = Median(steps), wider = std::max(2, (figure + 1) / 2);
  for (int k = 1; k < n; ++k) {
    const LatinChar* p = chars[k - 1];
    const LatinChar* c = chars[k];
    if (kinds[k] != 0 || !IsDigit(First(p)) || !IsDigit(First(c))) continue;
    const int g = c->left - p->right;
    if (g - gap >= wider || (g > gap && c->left - p->left - step >= wider)) kinds[k] = kWordSpace;
  }
}

// Tabular figures: where the steps from left edge to left edge between the
// figures of a group agree to within an eighth of a step, also beside a '1',
// the figures are set at one pitch, and a blank between two figures whose
// step is that pitch is the room of a narrow figure, no word space ("381 9"
// for "3819" of a narrow face whose '1' stands off its next figure).
void TabularFiguresKeepTogether(LatinChar* const* chars, int* kinds, int n) {
  std::vector<int> steps;
  bool one = false;
  auto figures = [&](int k) { return IsDigit(First(chars[k - 1])) && IsDigit(First(chars[k])); };
  for (int k = 1; k < n; ++k)
    if (kinds[k] == 0 && figures(k)) {
      steps.push_back(chars[k]->left - chars[k - 1]->left);
      one = one || First(chars[k - 1]) == '1' || First(chars[k]) == '1';
    }
  if (steps.size() < 2 || !one) return;
  const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
  const int pitch = Median(steps), slack = std::max(1, pitch / 8);
  if (*high - *low > slack) return;
  for (int k = 1; k < n; ++k)
    if (kinds[k] == kWordSpace && figures(k) && std::abs(chars[k]->left - chars[k - 1]->left - pitch) <= slack)
      kinds[k] = 0;
}

}  // namespace

int Latin_AdjustedGap(const LatinChar* p, const LatinChar* k, int g, int lim, int slanted, int count, int digits,
                      int figure) {
  const uint16_t pc = First(p), kc = First(k);
  const bool fewSlanted = count > 3 * slanted;
  const int d = k->left - p->right;
  // Beside a figure or another stem, on a line of figures, a stem is a '1'
  // (or read for one) set in a figure's room: its side room is half of what
  // its ink lacks of a figure's width, none for a footed '1' as wide as the
  // others.
  const bool figures = figure > 0 && (IsDigit(pc) || IsStem(pc)) && (IsDigit(kc) || IsStem(kc));
  // A '1' read as a figure has that room beside a slash or bracket too
  // ("11/F"); beside a comma, stop or colon the raw gap is the blank.
  auto mark = [](uint16_t c) { return c == '/' || c == '-' || c == ')' || c == '('; };
  const bool pStem = (figures && IsStem(pc)) || (figure > 0 && pc == '1' && mark(kc));
  const bool kStem = (figures && IsStem(kc)) || (figure > 0 && kc == '1' && mark(pc));
  if (pStem) g -= std::clamp((figure - Width(p)) / 2, 0, lim);
  if (kStem) g -= std::clamp((figure - Width(k)) / 2, 0, lim);
  // A figure after the gap, or a letter a figure looks like with another
  // such before it ("Fax: z6n" of old-style figures).
  const LatinChar* afterK = k->next.get();
  const bool figureAhead = IsDigit(kc) || (LooksLikeDigit(kc) && afterK != nullptr &&
                                           (IsDigit(First(afterK)) || LooksLikeDigit(First(afterK))));
  // A label's colon before its number: the gap is the space before the value.
  const bool labelColon = pc == ':' && (figureAhead || kc == '+' || kc == '(');
  if (labelColon) return g;
  // A comma or stop before a figure ("3819, 12/F"): its side room is part of
  // the raw gap already, so the narrow-glyph shrinks would take the blank
  // after it away; a thousands comma or decimal stop sits at its figures.
  const bool pointBeforeFigure = (pc == ',' || pc == '.') && figureAhead && d > 1;
  if (pointBeforeFigure) return g;
  // Beside a letter, a glyph of a narrow code drawn at least half a letter
  // wide (a '1' with its flag and foot read 'l') has no narrow glyph's side
  // room; beside a stem, a mark or a figure it keeps the shrink ("11").
  const bool pWide = IsLetter(kc) && !IsNarrow(kc) && Width(p) >= lim;
  const bool kWide = IsLetter(pc) && !IsNarrow(pc) && Width(k) >= lim;
  if (fewSlanted) {
    if (IsNarrow(pc) && !pStem && !pWide) {
      g -= NarrowShrink(p, d, lim);
    } else if (pc == '*' || pc == '+' || pc == '/') {
      lim = std::min(lim, Width(p));
      g -= (lim + 2) / 3;
    }
    if (IsNarrow(kc) && !kStem && !kWide) {
      g -= NarrowShrink(k, d, lim);
    } else if (kc == ')' || kc == '*' || kc == '+' || kc == '/' || kc == ';') {
      lim = std::min(lim, Width(k));
      g -= lim / 3;
    }
  }
  if (count < 2 * digits) {
    if (kc == '1' && !kStem) {
      lim = std::min(lim, Width(k));
      g -= (lim + 2) / 3;
    }
    if (pc == '1' && !pStem) {
      lim = std::min(lim, Width(p));
      g -= (lim + 1) / 2;
    }
  }
  if ((p->flags & kCharSlanted) != 0 && (pc == 'f' || pc == '(')) {
    lim = std::min(lim, Width(p));
    g += (lim + 1) / 2;
  } else if ((p->flags & kCharSlanted) != 0 && pc == 'r' && !fewSlanted) {
    // The arm of a slanted 'r' leans over the blank on a slanted line; on an
    // upright one an 'r' read slanted is an upright 'r' with a wide arm
    // nearest an italic face's ("Gener al").
    lim = std::min(lim, Width(p));
    g += (lim + 2) / 3;
  }
  if ((k->flags & kCharSlanted) != 0 && kc == 'f') {
    lim = std::min(lim, Width(k));
    if (p->bottom + lim / 2 < k->bottom) g += (lim + 2) / 3;
  }
  if (fewSlanted) return g;
  if (pc >= 'a' && pc <= 'z' && kc >= 'A' && kc <= 'Z') {
    lim = std::min(lim, Width(k));
    g += (lim + 2) / 3;
  }
  if (IsSmallPoint(pc)) return d > 1 && d < lim ? g - (d + 2) / 3 : g - (lim + 2) / 3;
  if (IsSmallPoint(kc)) {
    lim = std::min(lim, Width(k));
    return g - (lim + 2) / 3;
  }
  return g;
}

void Latin_BuildWordsFromGaps(LatinWordSlot* line, std::unique_ptr<LatinChar> chain, int regionLeft) {
  line->words = nullptr;
  line->wordCount = 0;
  if (chain == nullptr) return;
  int n = 0;
  for (const LatinChar* c = chain.get(); c != nullptr; c = c->next.get()) ++n;
  const size_t entries = static_cast<size_t>(n) + 1;
  std::vector<int> gapBlock(entries, 0), kindBlock(entries, 0), widths;
  widths.reserve(entries);
  std::vector<LatinChar*> charBlock(entries, nullptr);
  int* gaps = gapBlock.data();
  int* kinds = kindBlock.data();
  LatinChar** chars = charBlock.data();

  // Statistics of the line's characters.
  int slanted = 0, attributed = 0, digits = 0;
  long long sumW = 0, sumH = 0;
  {
    int i = 0;
    for (LatinChar* c = chain.get(); c != nullptr; c = c->next.get()) {
      chars[i++] = c;
      if ((c->flags & kCharSlanted) != 0) ++slanted;
      if ((c->flags & kCharAttr4) != 0) ++attributed;
      if (IsDigit(First(c))) ++digits;
      sumW += c->right - c->left + 1;
      sumH += c->bottom - c->top + 1;
    }
  }
  const int meanH = static_cast<int>(n == 1 ? sumH : sumH / (n - 1));
  const double ratio = sumW > 0 ? static_cast<double>(sumH) / static_cast<double>(sumW) : 0.0;
  const int estW = ratio > 0 ? static_cast<int>(meanH / ratio) : 0;
  const int gapCap = std::max(estW, (line->bottom - line->top + 1) / 2);
  const int shrink = ratio > 0 ? static_cast<int>(meanH / (2 * ratio)) : 0;

  // Median width of the figures other than '1'.
  int figure = 0;
  for (int k = 0; k < n; ++k)
    if (IsDigit(First(chars[k])) && First(chars[k]) != '1') widths.push_back(Width(chars[k]));
  if (widths.size() >= 2) {
    std::nth_element(widths.begin(), widths.begin() + static_cast<long>(widths.size() / 2), widths.end());
    figure = widths[widths.size() / 2];
  }

  int wide = 0;
  double spread = 0;
  for (int k = 1; k < n; ++k) {
    const LatinChar* p = chars[k - 1];
    const LatinChar* c = chars[k];
    int gap = Latin_AdjustedGap(p, c, c->left - p->right, shrink, slanted, n, digits, figure);
    gap = std::max(gap, 0);
    if (gap > gapCap) {
      if (gap > 2 * gapCap) {
        kinds[k] = kFixedSpace;
        ++wide;
      }
      gap = gapCap;
    }
    gaps[k] = gap;
    if (IsLetter(First(c)) || IsDigit(First(c))) {
      const double dev = (c->bottom - c->top + 1) - meanH;
      spread += dev * dev;
    }
  }
  if (wide > 1 && wide >= n / 10)
    for (int k = 1; k < n; ++k) kinds[k] = 0;

  // Uneven heights: gaps scale with the height of the character after them.
  if (n > 5 && meanH > 0 && spread / (n - 1) / meanH / meanH > 0.1)
    for (int k = 1; k < n; ++k) {
      const double r = static_cast<double>(meanH) / (chars[k]->bottom - chars[k]->top + 1);
      if (r > 0.5 && r < 2.0) gaps[k] = static_cast<int>(gaps[k] * r);
    }

  int threshold = (meanH + 4) / 15;
  if (3 * attributed > n) threshold = (meanH + 1) / 14;
  if (3 * slanted > n) threshold = (meanH + 1) / 16;
  if (Latin_ClassifyGaps(gaps, kinds, n, threshold) == 0) return;
  // The gaps are weighed against each other: on a line without a word space
  // the widest letter gaps would stand out. A blank narrower than a third of
  // the characters' height is no word space at any size ("exa m ple"); the
  // boxes of a slanted line lean over its blanks and do not show their width.
  if (3 * slanted <= n)
    for (int k = 1; k < n; ++k)
      if (kinds[k] == kWordSpace && 3 * (chars[k]->left - chars[k - 1]->right) < meanH) kinds[k] = 0;
  int minSpace = -1;
  for (int k = 1; k < n; ++k)
    if (kinds[k] == kWordSpace || kinds[k] == kFixedSpace) minSpace = minSpace < 0 ? gaps[k] : std::min(minSpace, gaps[k]);
  if (minSpace < 0) minSpace = static_cast<int>(std::min<long long>(sumW, INT32_MAX));
  TabularFiguresKeepTogether(chars, kinds, n);
  // After the blank's width is taken: a narrow one among figures counts one blank.
  SpacesBetweenFigureGroups(chars, kinds, n, figure);

  // A word starts at the first character and after each space: the chain is
  // cut there.
  line->words = NewWord(std::move(chain));
  LatinWordCand* word = line->words.get();
  word->spacesBefore = static_cast<int16_t>(
      minSpace > 0 ? std::clamp((chars[0]->left - regionLeft) / minSpace, 0, 100) : 0);
  line->wordCount = 1;
  for (int k = 1; k < n; ++k) {
    LatinChar* c = chars[k];
    if (kinds[k] == 0) {
      ++word->charCount;
      word->top = std::min(word->top, c->top);
      word->bottom = std::max(word->bottom, c->bottom);
      word->right = std::max(word->right, c->right);
      continue;
    }
    word->next = NewWord(std::move(chars[k - 1]->next));
    word->next->spacesBefore = static_cast<int16_t>(std::clamp((c->left - word->right) / (minSpace + 1), 1, 100));
    word = word->next.get();
    ++line->wordCount;
  }
}

void Latin_RegroupLineWords(LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* line = r->lines.get(); line != nullptr; line = line->next.get()) {
      if (line->words == nullptr || line->bottom - line->top >= 501) continue;
      const int16_t firstBlanks = line->words->spacesBefore;
      std::unique_ptr<LatinChar> chain;
      std::unique_ptr<LatinChar>* tail = &chain;
      for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
        *tail = std::move(w->chars);
        while (*tail != nullptr) tail = &(*tail)->next;
      }
      line->words = nullptr;
      line->wordCount = 0;
      Latin_BuildWordsFromGaps(line, std::move(chain), r->left);
      if (line->words != nullptr) line->words->spacesBefore = firstBlanks;
    }
}
