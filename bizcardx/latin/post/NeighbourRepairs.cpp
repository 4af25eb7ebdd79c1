/*
 * Settles look-alikes such as '0' and 'O' or '1', 'l' and 'I' by the characters around them.
 * Latin_RepairByNeighbourClasses loads the word into a Work, Slant rereads leaning strokes,
 * MarkClasses marks the characters whose class is clear, and Decide goes left to right, marking
 * its results for the characters that follow. The Work mirrors the chain, so both must change
 * together. Latin_RepairDigitWord and Latin_RepairDigitRuns work straight on the chain: one turns
 * a whole word into figures or leaves it, the other looks at adjacent pairs.
 */
#include "post/NeighbourRepairs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "AddressWords.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "post/CharTests.h"
#include "post/WordFlags.h"
#include "post/ZoneResolution.h"

using namespace latinpost;

namespace {

constexpr uint8_t kCapital = 1, kSmall = 2, kDigitMark = 3;

bool IsApostrophe(uint16_t c) { return c == kApostrophe; }
bool IsSeparator(uint16_t c) { return c == '/' || c == '-' || c == kApostrophe || c == ',' || c == '.'; }
uint16_t Family(LatinRunContext& run, uint16_t c) { return Latin_FamilyOf(run, c); }

// ---------------------------------------------------------------- digit word

void RepairDigitWordImpl(LatinWordCand* word) {
  // Two reading passes come before the rewriting one, so a refused word is left untouched. With a
  // '1' among the readings of the 'l', "2Ol" at even heights becomes "201".
  std::vector<int> heights;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    // Other characters are passed over here but refused by the second pass, so a stop or hyphen
    // ends the repair.
    if (!IsLetter(x) && !IsDigit(x)) continue;
    if (IsLower(x) && x != 'l' && x != 'o' && Latin_ClassOf(Latin_CapitalOfSmall, x) == 0) return;
    if (IsUpper(x) && x != 'O' && x != 'I') return;
    heights.push_back(Height(c) + 1);
  }
  // Neighbours are compared, not extremes: 30, 32 and 34 rows pass, 30 and 33 do not.
  for (size_t i = 1; i < heights.size(); ++i)
    if (std::abs(heights[i] - heights[i - 1]) > 2) return;
  // At least one real figure is needed; a word of 'O' and 'l' alone stays letters.
  bool digit = false;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    bool accepted = false;
    if (IsDigit(x)) {
      digit = accepted = true;
    } else if (x == 'B') {
      for (int i = 1; i < c->count && !accepted; ++i) accepted = IsDigit(c->codes[i]);
    } else if (x == 'O' || x == 'o') {
      accepted = true;
    } else if (x == 'a') {
      accepted = (c->count > 1 && (IsDigit(c->codes[1]) || c->codes[1] == 'o')) || (c->count > 2 && IsDigit(c->codes[2]));
    } else if (x == 's' || x == 'S') {
      accepted = (c->flags & kCharAttr4) != 0;
      for (int i = 1; i < c->count && !accepted; ++i) accepted = IsDigit(c->codes[i]);
    } else if (x == 'l' || x == 'I') {
      accepted = HasAlternative(c, '1');
    } else if (x == 'c' || x == 'C') {
      // A 'c' counts as a zero if its box touches or overlaps the next one; at the word's end it
      // refuses the word.
      accepted = c->next != nullptr && c->right >= c->next->left;
    }
    if (!accepted) return;
  }
  if (!digit) return;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (x == 'l' || x == 'I') {
      c->codes[0] = '1';
    } else if (x == 'O' || x == 'o' || x == 'c' || x == 'C') {
      c->codes[0] = '0';
    } else if (x == 'a') {
      // A figure in second or third place replaces the 'a'. Failing both it becomes a zero, since
      // the second pass then let it through for an 'o' in second place.
      c->codes[0] = c->count > 1 && IsDigit(c->codes[1])   ? c->codes[1]
                    : c->count > 2 && IsDigit(c->codes[2]) ? c->codes[2]
                                                           : '0';
    } else if (x == 'B') {
      c->codes[0] = '8';
    } else if (x == 's' || x == 'S') {
      uint16_t to = (c->flags & kCharAttr4) != 0 ? '5' : x;
      for (int i = 1; i < c->count; ++i)
        if (IsDigit(c->codes[i])) {
          to = c->codes[i];
          break;
        }
      c->codes[0] = to;
    }
  }
}

// ------------------------------------------------------ neighbour classes

// The word's characters with their text, heights and class marks, kept side
// by side when characters are merged or split.
struct Work {
  // The four vectors have one length and share one index per character; ch points into the chain
  // and owns nothing. text keeps the low byte of the first code.
  std::vector<LatinChar*> ch;
  std::vector<uint8_t> text;
  std::vector<int> height;  // box rows + 1
  std::vector<uint8_t> mark;
  LatinWordCand* word = nullptr;
  int wordHeight = 0;  // Wb - Wt + 1
  // Index of the first letter or digit, -1 if none; Split and Remove move it along with its
  // character.
  int lead = -1;
  bool leadCapital = false;
  bool hasCapital = false, hasSmall = false, hasDigit = false;
  // Mean rows and columns of the tall figures '2' to '9'. They are 0 when there are none, which
  // turns the size tests off.
  int dh = 0, dw = 0;
  int slanted = 0;

  int n() const { return static_cast<int>(ch.size()); }
  // Gives 0 outside the word, as MarkAt does, so tests on k - 1, k - 2 or k + 1 need no bounds
  // check. H does not check.
  uint8_t At(int j) const { return j >= 0 && j < n() ? text[static_cast<size_t>(j)] : 0; }
  uint8_t MarkAt(int j) const { return j >= 0 && j < n() ? mark[static_cast<size_t>(j)] : 0; }
  int H(int j) const { return height[static_cast<size_t>(j)]; }
  // Overwrites the first reading, while the other readings stay. text has to follow, since the
  // neighbour tests read it and not the chain.
  void Set(int k, uint16_t code) {
    ch[static_cast<size_t>(k)]->codes[0] = code;
    text[static_cast<size_t>(k)] = static_cast<uint8_t>(code);
  }
  void Take(int k, uint16_t code) {
    Become(ch[static_cast<size_t>(k)], code);
    text[static_cast<size_t>(k)] = static_cast<uint8_t>(code);
  }
  // Small or raised figures do not count as the word's digits: in a word of 30 rows a figure needs
  // at least 16.
  bool TallDigit(int k) const { return 2 * H(k) > wordHeight; }

  void MarkCapital(int k) {
    mark[static_cast<size_t>(k)] = kCapital;
    hasCapital = true;
    // leadCapital means an initial capital standing alone. Marking the next character as a capital
    // clears it, so "Ab" sets it and "AB" does not; the marking must run left to right for this.
    if (k == lead) leadCapital = true;
    if (k == lead + 1 && lead >= 0) leadCapital = false;
  }

  // Character k is duplicated (two characters of the same box).
  void Split(int k) {
    LatinChar* c = ch[static_cast<size_t>(k)];
    auto owned = std::make_unique<LatinChar>(*c);
    LatinChar* copy = owned.get();
    // The rest of the chain moves to the copy first; assigning c->next before that would free it.
    copy->next = std::move(c->next);
    c->next = std::move(owned);
    const size_t at = static_cast<size_t>(k) + 1;
    ch.insert(ch.begin() + static_cast<long>(at), copy);
    text.insert(text.begin() + static_cast<long>(at), text[at - 1]);
    height.insert(height.begin() + static_cast<long>(at), height[at - 1]);
    mark.insert(mark.begin() + static_cast<long>(at), mark[at - 1]);
    ++word->charCount;
    if (lead > k) ++lead;
  }

  // Character k + 1 is unlinked and freed.
  void Remove(int k) {
    // Character k + 1 must exist, and whatever is still needed from it has to be taken before the
    // call.
    const size_t at = static_cast<size_t>(k) + 1;
    ch[at - 1]->next = std::move(ch[at]->next);  // frees character k + 1
    ch.erase(ch.begin() + static_cast<long>(at));
    text.erase(text.begin() + static_cast<long>(at));
    height.erase(height.begin() + static_cast<long>(at));
    mark.erase(mark.begin() + static_cast<long>(at));
    --word->charCount;
    if (lead > k) --lead;
  }
};

// Step 1: slanted l-shapes in an upright word are '/' or '7'; in a slanted
// word a narrow '/' is an italic 'l'.
void Slant(LatinRunContext& run, Work& wk) {
  int m = 0, sl = 0, sl2 = 0;
  for (const LatinChar* c : wk.ch) {
    const uint16_t x = First(c);
    if (IsLetter(x) || IsDigit(x)) ++m;
    if ((c->flags & kCharSlanted) == 0) continue;
    ++sl;
    // A stroke of the 'l' family may lean because it is really a '/' or '7', so sl2 counts the
    // other leaning characters, which are better proof of italics.
    if ((Family(run, x) != 'l' || x == 'L') && c->scores[0] < 110) ++sl2;
  }
  wk.slanted = sl;
  // With 6 letters of which 3 lean, 9 < 12 holds. The word is upright if all three are l-shapes,
  // but one other well-scored leaning letter makes it slanted, as 9 < 6 fails.
  const bool upright = m < 2 || (3 * sl < 2 * m && (sl2 < 1 || 3 * sl < m) && wk.n() != 2);
  for (int k = 0; k < wk.n(); ++k) {
    LatinChar* c = wk.ch[static_cast<size_t>(k)];
    const uint16_t x = First(c);
    if (upright) {
      if ((c->flags & kCharSlanted) == 0 || Family(run, x) != 'l' || x == 'L') continue;
      int i = -1;
      for (int a = 0; a < c->count && i < 0; ++a)
        if (c->codes[a] == '7' || c->codes[a] == '/') i = a;
      if (i < 0) continue;
      SwapToFirst(c, i);
      c->flags &= ~kCharSlanted;
    } else if (x == '/' && Width(c) < 8 && k > 0 && !IsDigit(First(wk.ch[static_cast<size_t>(k) - 1]))) {
      // After a figure the stroke is left a '/', as in "1/2".
      c->flags |= kCharSlanted;
      c->codes[0] = 'l';
    } else if (x == 'L' && (c->flags & kCharSlanted) != 0 && 2 * (Width(c) + 1) < Height(c) + 1 && HasAlternative(c, 'l')) {
      Become(c, 'l');
    } else if (x == '7' && (c->flags & kCharSlanted) == 0 && HasAlternative(c, '1')) {
      // In a leaning word a true '7' would lean too, so an upright one with a '1' among its
      // readings is taken as that '1'.
      Become(c, '1');
    }
    wk.text[static_cast<size_t>(k)] = static_cast<uint8_t>(First(c));
  }
}

// Step 2's marks of capitals, single '1's and code 148; all marks when full.
void MarkClasses(Work& wk, bool full) {
  int digits = 0, sumH = 0, sumW = 0;
  for (int k = 0; k < wk.n(); ++k) {
    LatinChar* c = wk.ch[static_cast<size_t>(k)];
    const uint8_t x = wk.text[static_cast<size_t>(k)];
    // 'I', 'O' and 'Z' get no mark here, nor do 'l', 'o' and 'z' below: they resemble 1, 0 and 2
    // and are left for Decide to settle.
    if ((IsUpper(x) && x != 'I' && x != 'O' && x != 'Z') || (x >= 192 && x <= 223)) {
      wk.MarkCapital(k);
    } else if (full && x >= '2' && x <= '9' && wk.TallDigit(k)) {
      wk.mark[static_cast<size_t>(k)] = kDigitMark;
      ++digits;
      sumH += wk.H(k);
      sumW += Width(c) + 1;
      wk.hasDigit = true;
    } else if (full && ((IsLower(x) && x != 'l' && x != 'o' && x != 'z' && !(x == 'i' && c->count == 1)) ||
                        x >= 224 || x < 20 || (x >= 26 && x <= 30))) {
      wk.mark[static_cast<size_t>(k)] = kSmall;
      wk.hasSmall = true;
    } else if (x == '1' && c->count == 1) {
      // A lone '1' is marked as a digit but enters neither hasDigit nor the mean size, for which
      // its narrow box would be a poor measure.
      wk.mark[static_cast<size_t>(k)] = kDigitMark;
    } else if (x == 148 && c->scores[0] > 90) {
      wk.Set(k, 'i');
    } else if (full && x == 'o') {
      wk.hasSmall = true;
    }
  }
  if (full && digits > 0) {
    wk.dh = sumH / digits;
    wk.dw = sumW / digits;
  }
}

// True when j is not clearly taller than k: for 20 rows in k, j may have up to 22 (198 < 200).
bool Comparable(const Work& wk, int j, int k) { return j >= 0 && j < wk.n() && 9 * wk.H(j) < 10 * wk.H(k); }
// True when j has a small-letter body and k is about that size or less: k of 20 rows passes
// against j of 19 (180 < 190), but not against 18.
bool SmallBody(const Work& wk, int j, int k) {
  return Latin_XHeightBody[wk.At(j)] != 0 && 9 * wk.H(k) < 10 * wk.H(j);
}

// The '0'/'O' choice by the digits' size and the marks around (also for an
// 'o' the size of the digits).
void ZeroOrO(Work& wk, int k) {
  const LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const int w1 = Width(c) + 1, h1 = wk.H(k);
  // Size comes before marks. With mean figures 12 wide and 20 high, a shape 20 high beside a
  // letter is 'O' from 16 columns on (48 >= 48), one beside a digit is '0' up to 14 (72 > 70), and
  // 15 columns leave it to the marks.
  if (wk.dw > 0) {
    const uint8_t prev = wk.At(k - 1), next = wk.At(k + 1);
    // A following 'O' is no proof, as it has not been decided yet; the one before has.
    if (3 * w1 >= 4 * wk.dw && wk.dh > 0 && 10 * h1 > 9 * wk.dh &&
        (IsLetter(prev) || (IsLetter(next) && next != 'O'))) {
      wk.Set(k, 'O');
      return;
    }
    if (6 * wk.dw > 5 * w1 && wk.dh > 0 && 10 * h1 > 9 * wk.dh && (IsDigit(prev) || IsDigit(next))) {
      wk.Set(k, '0');
      return;
    }
  }
  // A digit just before, or before a stop or comma, outranks what follows. For the last character
  // this loop does not run, and the tests after it take over.
  for (int j = k + 1; j < wk.n(); ++j) {
    if (wk.MarkAt(k - 1) == kDigitMark || (wk.MarkAt(k - 2) == kDigitMark && (wk.At(k - 1) == '.' || wk.At(k - 1) == ',')) ||
        wk.MarkAt(j) == kDigitMark) {
      wk.Set(k, '0');
      return;
    }
    if (wk.MarkAt(j) == kCapital) {
      wk.Set(k, 'O');
      return;
    }
    if (wk.MarkAt(j) == kSmall) {
      // Before small letters a '0' becomes 'O', while an 'o' sent here for its size stays as it
      // is.
      if (wk.At(k) == '0') wk.Set(k, 'O');
      return;
    }
  }
  if (wk.MarkAt(k - 2) == kDigitMark && IsSeparator(wk.At(k - 1))) {
    wk.Set(k, '0');
    return;
  }
  // Reached when no marked character follows: the nearest mark before then decides.
  for (int j = k - 1; j >= 0; --j) {
    const uint8_t m = wk.MarkAt(j);
    if (m == kDigitMark || m == kSmall) {
      wk.Set(k, '0');
      return;
    }
    if (m == kCapital) {
      wk.Set(k, 'O');
      return;
    }
  }
}

void SmallO(Work& wk, int k) {
  const LatinChar* c = wk.ch[static_cast<size_t>(k)];
  // An 'o' of figure size is judged like a capital: against a mean of 20 rows, 19 qualify (180 <
  // 190) and 18 do not.
  if (wk.dh > 0 && 9 * wk.dh < 10 * (Height(c) + 1)) {
    ZeroOrO(wk, k);
    return;
  }
  auto digitAt = [&](int j) { return wk.MarkAt(j) == kDigitMark && Comparable(wk, j, k); };
  for (int j = k + 1; j < wk.n(); ++j) {
    // A small-letter neighbour of like size keeps the 'o', even with digits further on.
    if (SmallBody(wk, j, k)) return;
    if (digitAt(k - 1) || (digitAt(k - 2) && (wk.At(k - 1) == '.' || wk.At(k - 1) == ',')) || digitAt(j)) {
      wk.Set(k, '0');
      return;
    }
    if (wk.MarkAt(j) == kCapital && Comparable(wk, j, k)) {
      wk.Set(k, 'O');
      return;
    }
  }
  if (digitAt(k - 2) && IsSeparator(wk.At(k - 1))) {
    wk.Set(k, '0');
    return;
  }
  for (int j = k - 1; j >= 0; --j) {
    if (SmallBody(wk, j, k)) return;
    if (digitAt(j)) {
      wk.Set(k, '0');
      return;
    }
    if (wk.MarkAt(j) == kCapital && Comparable(wk, j, k)) {
      wk.Set(k, 'O');
      return;
    }
  }
}

// The first 'l' alternative, or '1' when the word holds no digit, makes the
// character an 'l'. Returns the code found (0 none).
uint16_t SmallLAlternative(const Work& wk, int k) {
  const LatinChar* c = wk.ch[static_cast<size_t>(k)];
  for (int i = 0; i < c->count; ++i)
    if (c->codes[i] == 'l' || (c->codes[i] == '1' && !wk.hasDigit)) return c->codes[i];
  return 0;
}
void MakeL(Work& wk, int k) {
  LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const int i = FindAlternative(c, 'l');
  if (i >= 0) {
    SwapToFirst(c, i);
  } else {
    // The caller must have found a code with SmallLAlternative, or the index here would be -1. The
    // '1' brought forward is overwritten, so that reading is lost.
    const int one = FindAlternative(c, '1');
    SwapToFirst(c, one);
    c->codes[0] = 'l';
  }
  wk.text[static_cast<size_t>(k)] = 'l';
}

bool TakenAsCapitalI(const Work& wk, int k) {
  const int n = wk.n();
  const uint8_t prev = wk.At(k - 1);
  if (n == 1) return true;
  if (k == 1 && wk.At(0) == kDoubleQuote) return true;
  if (prev == '-' && wk.lead >= 0 && (IsUpper(wk.At(wk.lead)) || (wk.At(wk.lead) >= 192 && wk.At(wk.lead) <= 223)))
    return true;
  // The exception is the first 'l' of a final "'ll", as in "we'll".
  if (IsApostrophe(prev) && !(k == n - 2 && wk.At(n - 1) == 'l')) return true;
  // "A.l" qualifies for a capital, while "3.l" stays open for the figure.
  if (k == n - 1 && (prev == '.' || prev == ',') && (k == 1 || !IsDigit(wk.At(k - 2)))) return true;
  if (k == 0 && n == 3 && IsApostrophe(wk.At(1)) && (wk.At(2) == 'm' || wk.At(2) == 'd')) return true;
  return k == 0 && n == 2 && IsApostrophe(wk.At(1));
}

void LOneI(Work& wk, int k) {
  LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const int n = wk.n();
  const int h1 = Height(c) + 1;
  // a. Places where only a capital I fits.
  if (TakenAsCapitalI(wk, k) && HasAlternative(c, 'I', 0)) {
    wk.Take(k, 'I');
    wk.MarkCapital(k);
    return;
  }
  if (k > 0 && k < n - 1 && wk.MarkAt(k - 1) == kCapital && wk.MarkAt(k + 1) == kCapital) {
    // No 'I' among the readings is asked for here; the last step of Decide adds the capital mark.
    wk.Set(k, 'I');
    return;
  }
  bool decided = false;
  // b. Forward.
  const bool address = Latin_IsAddressWord(wk.word) != 0;
  if (wk.MarkAt(k) != kCapital) {
    int firstLetter = -1;
    for (int j = 0; j < n && firstLetter < 0; ++j)
      if (IsLetter(wk.At(j))) firstLetter = j;
    for (int j = k + 1; j < n && !decided; ++j) {
      const uint8_t tj = wk.At(j);
      // The last case is a stem right before 'O' or '0' in a word that has small letters and no
      // capitals, where the two may be figures together.
      if (wk.MarkAt(k - 1) == kDigitMark || wk.MarkAt(j) == kDigitMark ||
          (j == k + 1 && (tj == 'O' || tj == '0') && wk.hasSmall && !wk.hasCapital)) {
        // A stem at least a ninth taller than the figures, or than an earlier initial capital, is
        // an ascender: 18 rows against 20 gives 180 <= 180. Its '1' readings are turned into 'l',
        // so the test for '1' below fails and the search goes on.
        const bool tallForDigits = wk.dh > 0 && wk.MarkAt(k - 1) != kDigitMark && 10 * wk.dh <= 9 * h1;
        const bool tallForCapital = firstLetter >= 0 && firstLetter < k && IsUpper(wk.At(firstLetter)) &&
                                    10 * wk.H(firstLetter) <= 9 * h1;
        if ((tallForDigits || tallForCapital) && HasAlternative(c, 'l', 0))
          for (int i = 0; i < c->count; ++i)
            if (c->codes[i] == '1') c->codes[i] = 'l';
        if (HasAlternative(c, '1', 0)) {
          wk.Take(k, '1');
          wk.mark[static_cast<size_t>(k)] = kDigitMark;
          decided = true;
        }
        wk.text[static_cast<size_t>(k)] = static_cast<uint8_t>(First(c));
        continue;
      }
      // After a stop or comma a stem may be a figure ("No.1st"), but not
      // after the stop that parts an address ("www.lanhai56.com").
      const bool afterStop = wk.At(k - 1) == '.' || wk.At(k - 1) == ',';
      if (wk.MarkAt(j) == kSmall && (!afterStop || address)) {
        // An opening stem before small letters may be a capital 'I' or an 'l', so it is left as
        // read; decided also keeps the backward search away from it.
        if ((k == 1 && wk.At(0) == kDoubleQuote) || (k == wk.lead && wk.At(k) != '1')) {
          decided = true;
          continue;
        }
        const uint16_t found = SmallLAlternative(wk, k);
        // In a word of fewer than 4 characters an opening '1' is changed when 'l' is the code
        // found, not on the strength of the '1' itself.
        if (found != 0 && !(k == wk.lead && n < 4 && found != 'l')) {
          MakeL(wk, k);
          wk.mark[static_cast<size_t>(k)] = kSmall;
          decided = true;
        }
        continue;
      }
      if (wk.MarkAt(j) == kCapital) {
        if (HasAlternative(c, 'I', 0)) {
          wk.Take(k, 'I');
          wk.MarkCapital(k);
          decided = true;
        }
        continue;
      }
      // What follows a separator is a part of its own and says nothing about this stem.
      if (tj == '/' || tj == '-' || IsApostrophe(tj)) break;
    }
  }
  // c. Backward.
  if (!decided) {
    if (wk.MarkAt(k - 2) == kDigitMark && IsSeparator(wk.At(k - 1)) && HasAlternative(c, '1', 0)) {
      wk.Take(k, '1');
      wk.mark[static_cast<size_t>(k)] = kDigitMark;
    }
    if (wk.mark[static_cast<size_t>(k)] != kDigitMark)
      for (int j = k - 1; j >= 0; --j) {
        const uint8_t m = wk.MarkAt(j);
        if (m == kDigitMark) {
          if (HasAlternative(c, '1', 0)) {
            wk.Take(k, '1');
            wk.mark[static_cast<size_t>(k)] = kDigitMark;
            break;
          }
        } else if (m == kCapital && j >= 1) {
          // A capital at index 0 may be just an initial and does not count; in "ABl" the 'B' at
          // index 1 does, and the stem becomes 'I' if it has that reading.
          if ((wk.At(k) == '1' || wk.At(k) == 'l') && HasAlternative(c, 'I', 0)) {
            wk.Take(k, 'I');
            wk.MarkCapital(k);
          }
          break;
        } else if (m == kSmall) {
          if (SmallLAlternative(wk, k) != 0) {
            MakeL(wk, k);
            wk.mark[static_cast<size_t>(k)] = kSmall;
            break;
          }
        } else if (m == 0 && IsSeparator(wk.At(j))) {
          break;
        }
      }
  }
  // d. An 'l' among capitals and digits only is a '1'.
  if (wk.At(k) == 'l' && !wk.hasSmall && !wk.leadCapital && HasAlternative(c, '1') && !HasAlternative(c, 'I', 0)) {
    // The two readings change places, so 'l' stays available as an alternative.
    const int one = FindAlternative(c, '1', 1);
    c->codes[0] = '1';
    c->codes[one] = 'l';
    wk.text[static_cast<size_t>(k)] = '1';
    wk.mark[static_cast<size_t>(k)] = kDigitMark;
  }
}

// The nearest mark among `wanted` after k, else before k; 0 when none.
uint8_t NearestMark(const Work& wk, int k, uint8_t a, uint8_t b) {
  // What follows takes precedence over what precedes, however much nearer that is.
  for (int j = k + 1; j < wk.n(); ++j)
    if (wk.MarkAt(j) == a || wk.MarkAt(j) == b) return wk.MarkAt(j);
  for (int j = k - 1; j >= 0; --j)
    if (wk.MarkAt(j) == a || wk.MarkAt(j) == b) return wk.MarkAt(j);
  return 0;
}

// "()" the size of the word's digits is a '0'.
void BracketPair(Work& wk, int k) {
  if (wk.At(k + 1) != ')' || k + 1 >= wk.n()) return;
  LatinChar* a = wk.ch[static_cast<size_t>(k)];
  const LatinChar* b = wk.ch[static_cast<size_t>(k) + 1];
  const int m = std::max(std::abs(a->bottom - b->top), std::abs(a->top - b->bottom)) + 1;
  // With mean figures 12 wide and 20 high, the pair may span up to 14 columns (70 < 72) and 17 to
  // 23 rows (85 > 80, 115 < 120). Without figures both means are 0 and nothing is merged.
  if (!(5 * (b->right - a->left + 1) < 6 * wk.dw && 5 * (Height(a) + 1) < 6 * wk.dh &&
        5 * (Height(b) + 1) < 6 * wk.dh && 5 * m < 6 * wk.dh && 4 * wk.dh < 5 * m))
    return;
  a->codes[0] = '0';
  a->count = 1;
  a->top = std::min(a->top, b->top);
  a->bottom = std::max(a->bottom, b->bottom);
  a->right = std::max(a->right, b->right);
  wk.text[static_cast<size_t>(k)] = '0';
  wk.height[static_cast<size_t>(k)] = a->bottom - a->top + 1;
  wk.Remove(k);
}

void UpperU(Work& wk, int k) {
  const LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const int w1 = Width(c) + 1, h1 = Height(c) + 1;
  if (c->count != 1 || 5 * h1 <= 6 * w1) return;
  int before = 0;
  // The nearest mark before decides. If there is none, the first one after may, but then the shape
  // must also be narrower than two thirds of its height. Beside small letters the 'U' is read as
  // "ll".
  for (int j = k - 1; j >= 0 && before == 0; --j) before = wk.MarkAt(j);
  bool small = before == kSmall;
  if (before == 0 && 3 * w1 < 2 * h1)
    for (int j = k + 1; j < wk.n(); ++j)
      if (wk.MarkAt(j) != 0) {
        small = wk.MarkAt(j) == kSmall;
        break;
      }
  if (!small) return;
  wk.Set(k, 'l');
  wk.Split(k);
  // Split copied the capital mark the 'U' had, so the second half needs its own; Decide marks both
  // halves again at its end.
  wk.mark[static_cast<size_t>(k) + 1] = kSmall;
}

void UpperH(Work& wk, int k) {
  const LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const int n = wk.n();
  if ((c->flags & kCharSlanted) == 0 || k >= n - 2 || k == 0 || wk.MarkAt(k - 1) == kCapital || wk.MarkAt(k + 1) != kSmall)
    return;
  uint16_t to = 0;
  // Where few characters lean, the shape is two '/', as after "http:". In a leaning word it is
  // "ll": "smaHer" with six leaning characters gives 18 > 6 and becomes "smaller".
  if (3 * wk.slanted <= n)
    to = '/';
  else if (n >= 5)
    to = 'l';
  if (to == 0) return;
  wk.Set(k, to);
  wk.mark[static_cast<size_t>(k)] = to == 'l' ? kSmall : 0;
  wk.Split(k);
  wk.mark[static_cast<size_t>(k) + 1] = wk.mark[static_cast<size_t>(k)];
}

// Step 4 for character k. Returns the number of characters the step took
// (2 after a split, so that the second half is not read again).
int Decide(Work& wk, int k) {
  LatinChar* c = wk.ch[static_cast<size_t>(k)];
  const uint8_t x = wk.At(k);
  const int n = wk.n();
  const int before = n;
  switch (x) {
    case 'o':
      SmallO(wk, k);
      break;
    case '0':
    case 'O':
      ZeroOrO(wk, k);
      break;
    case 'l':
    case '1':
    case 'I':
      LOneI(wk, k);
      break;
    case 'Z': {
      const uint8_t m = NearestMark(wk, k, kDigitMark, kCapital);
      if (m == kDigitMark) wk.Set(k, '2');
      break;
    }
    case 'i':
      if (c->scores[0] > 40 && NearestMark(wk, k, kDigitMark, kSmall) == kDigitMark) wk.Set(k, '1');
      break;
    case '(':
      BracketPair(wk, k);
      break;
    case 'U':
      UpperU(wk, k);
      break;
    case '=':
      if (Width(c) + 1 < 11 || 2 * (Width(c) + 1) < Height(c) + 1) wk.Set(k, ':');
      break;
    case 'H':
      UpperH(wk, k);
      break;
    case '6':
      if (k > 0 && k < n - 1 && c->count > 1 && (c->codes[1] == 243 || c->codes[1] == 211) &&
          wk.MarkAt(k - 1) != kDigitMark && wk.MarkAt(k + 1) != kDigitMark) {
        SwapToFirst(c, 1);
        c->codes[0] = 243;
        wk.text[static_cast<size_t>(k)] = 243;
      }
      break;
    case 243:
      if (k > 0 && k < n - 2 && c->count > 1 && c->codes[1] == '6' &&
          (wk.MarkAt(k - 1) == kDigitMark || wk.MarkAt(k + 1) == kDigitMark)) {
        SwapToFirst(c, 1);
        wk.text[static_cast<size_t>(k)] = '6';
      }
      break;
    default:
      // The small form lies 32 codes above the capital, so after a small letter 214 becomes 246.
      if (x >= 204 && x <= 220 && wk.MarkAt(k - 1) == kSmall) wk.Set(k, static_cast<uint16_t>(x + 32));
      break;
  }
  // The marks are brought up to date from the decided text, for both halves after a split, because
  // the characters that follow are judged by them. A merge counts as one character.
  const int took = wk.n() > before ? 2 : 1;
  for (int j = k; j < k + took; ++j) {
    const uint8_t y = wk.At(j);
    if (IsDigit(y) && wk.TallDigit(j))
      wk.mark[static_cast<size_t>(j)] = kDigitMark;
    else if (IsLower(y))
      wk.mark[static_cast<size_t>(j)] = kSmall;
    else if (IsUpper(y))
      wk.MarkCapital(j);
  }
  return took;
}

}  // namespace

void Latin_RepairDigitWord(LatinWordCand* word) {
  if (word == nullptr || word->chars == nullptr) return;
  RepairDigitWordImpl(word);
}

void Latin_RepairByNeighbourClasses(LatinRunContext& run, LatinWordCand* word) {
  if (word == nullptr || word->chars == nullptr) return;
  Work wk;
  wk.word = word;
  size_t n = 0;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) ++n;
  // Room for every character to split once.
  wk.ch.reserve(2 * n);
  wk.text.reserve(2 * n);
  wk.height.reserve(2 * n);
  wk.mark.reserve(2 * n);
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    wk.ch.push_back(c);
    wk.text.push_back(static_cast<uint8_t>(First(c)));
    wk.height.push_back(Height(c) + 1);
    wk.mark.push_back(0);
  }
  wk.wordHeight = word->bottom - word->top + 1;
  Slant(run, wk);
  // Has to follow Slant, which can turn strokes into letters or figures, and precede MarkClasses,
  // which compares positions with lead.
  for (int k = 0; k < wk.n() && wk.lead < 0; ++k)
    if (IsLetter(wk.At(k)) || IsDigit(wk.At(k))) wk.lead = k;
  MarkClasses(wk, true);
  if (!wk.hasSmall && !wk.hasDigit) {
    // This repair may change first codes, so text and marks are built again afterwards. The
    // pointers and heights are kept, so it has to leave the characters and their boxes in place.
    Latin_RepairNoZoneWord(run, word);
    for (int k = 0; k < wk.n(); ++k) {
      wk.text[static_cast<size_t>(k)] = static_cast<uint8_t>(First(wk.ch[static_cast<size_t>(k)]));
      wk.mark[static_cast<size_t>(k)] = 0;
    }
    wk.hasCapital = wk.leadCapital = false;
    MarkClasses(wk, false);
  }
  // 3. A leading '5' before letters is an 'S'.
  if (wk.n() > 1 && wk.At(0) == '5' && (wk.MarkAt(1) == kSmall || wk.MarkAt(1) == kCapital) &&
      (HasAlternative(wk.ch[0], 's') || HasAlternative(wk.ch[0], 'S')))
    wk.Take(0, 'S');
  for (int k = 0; k < wk.n();) k += Decide(wk, k);
  // 5. A 'z' next to digits of an old-style number.
  if (run.pass.numericWord != 0)
    for (int k = 0; k < wk.n(); ++k) {
      if (wk.At(k) != 'z') continue;
      // Other marks are skipped on the left, so a 'z' after "1." still becomes '2'; on the right
      // the very next character must be a digit.
      int j = k - 1;
      while (j >= 0 && !IsLetter(wk.At(j)) && !IsDigit(wk.At(j))) --j;
      if ((j >= 0 && IsDigit(wk.At(j))) || IsDigit(wk.At(k + 1))) wk.Set(k, '2');
    }
}

void Latin_RepairDigitRuns(LatinWordCand* word) {
  if (word == nullptr) return;
  auto sameRows = [](const LatinChar* a, const LatinChar* b) {
    // Small letters without ascenders are lower than full-size figures, so rows equal within 1
    // show that the letter is figure-sized.
    return std::abs(a->top - b->top) < 2 && std::abs(a->bottom - b->bottom) < 2 && std::abs(Height(a) - Height(b)) < 2;
  };
  auto promote = [](LatinChar* c) {
    const uint16_t x = First(c);
    // 'S' and 'D' need a figure among their readings, whereas 'e', 'a' and 's' fall back to '8'.
    if (Latin_PromoteDigitAlternative(c) == 0 && (x == 'e' || x == 'a' || x == 's')) c->codes[0] = '8';
  };
  LatinChar* p = nullptr;
  for (LatinChar* c = word->chars.get(); c != nullptr; p = c, c = c->next.get()) {
    const uint16_t x = First(c);
    if (x != 'e' && x != 'a' && x != 's' && x != 'S' && x != 'D') continue;
    // p may itself have been changed in the step before, so a run carries on: "3es" in equal rows,
    // without figures among the readings, becomes "388".
    if (p != nullptr && (IsDigit(First(p)) || First(p) == 'l') && sameRows(c, p)) {
      promote(c);
      if (First(p) == 'l') p->codes[0] = '1';
    } else if (x != 'S' && x != 'D' && c->next != nullptr && IsDigit(First(c->next.get())) && sameRows(c, c->next.get())) {
      promote(c);
    }
  }
}

int Latin_PromoteDigitAlternative(LatinChar* ch) {
  for (int i = 0; i < ch->count && i < 10; ++i)
    if (IsDigit(ch->codes[i])) {
      SwapToFirst(ch, i);
      return 1;
    }
  return 0;
}
