/*
 * Chooses between the capital and the small form of a letter by comparing the rows of its slot
 * with the lines of the word's guesses. Latin_CaseBySize sends a character with a small twin to
 * Shrink, one with a capital twin to Grow and the others to ARule. These three use the slot's
 * zones when a single hypothesis is set, and otherwise walk the guesses twice, first tied to a
 * line and then with looser tests of position. The first guess that decides ends the walk, so the
 * order of the guesses matters.
 */
#include "post/CaseByZones.h"

#include <algorithm>
#include <cstdlib>

#include "LetterClasses.h"
#include "post/GlyphPixels.h"
#include "post/LineZones.h"
#include "post/WordFlags.h"
#include "post/ZoneTerms.h"

using namespace latinzones;

namespace {

// The tolerance of the shrink rules for one guess.
int TolS(const Lines& g) {
  if (!Known(g.L)) return Known(g.M) && Known(g.D) ? std::max(3, (g.D - g.M) / 8) : 3;
  if (!Known(g.U)) return Known(g.M) ? std::max(3, (g.L - g.M) / 4) : 3;
  int tol = std::max(3, (g.L - g.U) / 8);
  // Half the gap between g.U and g.M is a lower bound, which puts the limit midway between the two
  // letter heights. With g.L - g.U = 40 and g.M - g.U = 12 the tolerance rises from 5 to 6, so r.h
  // must be under 34 to shrink, midway between 28 and 40.
  if (Known(g.M)) tol = std::max(tol, (g.M - g.U) / 2);
  return tol;
}

bool WordHasSmallLetter(const LatinWordCand* w) {
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
    if (First(c) >= 'a' && First(c) <= 'z') return true;
  return false;
}

// The 'i' of a shrunk capital look-alike: 'r' by its shape, else 't' when
// it is taller than the small letters of the guess.
bool TallerThanSmall(const Lines& g, const Rows& r) {
  return Known(g.M) && Known(g.L) && std::abs(g.L - r.B) < 3 && r.h - (g.L - g.M) >= std::max(2, (g.L - g.M) / 5);
}

struct Shrink {
  LatinRunContext& run;
  LatinCharSlot* slot;
  LatinChar* c;
  uint16_t s;
  bool tOption;
  Rows r;

  // Gives 'r' and reports true when the glyph has the shape of one.
  bool AsR() {
    if ((c->flags & kCharJoinedNext) == 0 && Latin_IsRShape(run, c) == 0) return false;
    Replace(c, 'r');
    return true;
  }
  void Small(const Lines& g) {
    Replace(c, s);
    // The alternatives are dropped here, so whether 't' was among them has to be known beforehand,
    // in tOption.
    c->count = 1;
    if (s != 'i' || AsR()) return;
    if ((tOption || (c->flags & kCharSlanted) != 0) && TallerThanSmall(g, r)) Replace(c, 't');
  }
  // zones 2: the small letter, the capital kept as second alternative.
  void SmallKeepingCapital(const LatinZoneGuess* guesses, int count) {
    c->codes[1] = c->codes[0];
    Replace(c, s);
    if (s != 'i' || AsR()) return;
    if (!tOption && (c->flags & kCharSlanted) == 0) return;
    for (int i = 0; i < count; ++i)
      if (TallerThanSmall(Lines(guesses[i]), r)) Replace(c, 't');
  }

  void Run(LatinWordCand* word, const LatinZoneGuess* guesses, int count) {
    const uint8_t zones = slot->zones;
    // An equality, not a bit test: a slot with several hypotheses goes on to the guesses. In a
    // numeric word the round and upright shapes become digits instead of small letters.
    if (zones == kZoneSmall) {
      const uint16_t family = Latin_FamilyOf(run, First(c));
      if (run.pass.numericWord != 0 && family == 'o') {
        Replace(c, '0');
      } else if (run.pass.numericWord != 0 && family == 'l') {
        Replace(c, '1');
      } else {
        SmallKeepingCapital(guesses, count);
      }
      return;
    }
    if (zones == kZoneTall) return;
    const int h = r.h, T = r.T, B = r.B;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      const int tol = TolS(g);
      if (g.Tall() && std::abs(g.L - B) < 3 && h + tol < g.L - g.U) {
        bool capitalGuess = false;
        // Another guess on the same line may fit the height as a capital. With r.h = 30 and a
        // tolerance of 5, a guess with g.L - g.U = 40 asks for the small letter, but one with 31
        // fits a capital; the capital then stands unless the word has a small letter. The walk
        // ends in either case.
        for (int k = 0; k < count && !capitalGuess; ++k) {
          const Lines g2(guesses[k]);
          capitalGuess = g2.Tall() && std::abs(g2.L - B) < 3 &&
                         std::abs(h - (g2.L - g2.U)) <= std::max(3, (g2.L - g2.U) / 8);
        }
        if (!(capitalGuess && !WordHasSmallLetter(word))) Small(g);
        return;
      }
      if (g.Tall() && std::abs(g.L - B) < 3 && std::abs(g.U - T) < 3) return;
      if (g.Small() && std::abs(g.L - B) < 3 && h - (g.L - g.M) < std::max(2, (g.L - g.M) / 5)) {
        Small(g);
        return;
      }
      if (g.Descending() && std::abs(g.M - T) < 3 && h < (g.D - g.M) - std::max(3, (g.D - g.M) / 8)) {
        Small(g);
        return;
      }
    }
    // Second walk, reached when the first settled nothing: height leads, and r.B no longer has to
    // match a line. It must still lie in the lower half of the span, so with g.U = 10 and g.L = 50
    // it has to be over 30; otherwise the next guess is asked.
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      const int tol = TolS(g);
      if (g.Tall() && g.L - g.U > h + tol) {
        if (B > (g.U + g.L) / 2) {
          Small(g);
          return;
        }
        continue;
      }
      if (g.Tall() && g.L - g.U < h + std::max(3, (g.L - g.U) / 8)) return;
      if (g.Small() && std::abs(h - (g.L - g.M)) < std::max(2, (g.L - g.M) / 5)) {
        if (B <= (g.M + g.L) / 2) continue;
        Small(g);
        return;
      }
      if (g.Descending() && h + 1 < (g.D - g.M) - std::max(3, (g.D - g.M) / 8) && B > ((g.D - g.M) / 2 + g.M) / 2) {
        Small(g);
        return;
      }
    }
  }
};

// The grow rules' walks; true when they decided.
bool GrowWalks(LatinChar* c, uint16_t u, const Rows& r, const LatinZoneGuess* guesses, int count) {
  const int h = r.h, T = r.T, B = r.B;
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    // With r.B within 2 of g.L the heights part into bands. For g.L - g.M = 20, r.h of 25 or more
    // gives the capital and 18 to 22 keeps the small letter; anything else is left to the tests
    // below and the next guesses.
    if (g.Small() && std::abs(g.L - B) <= 2) {
      if (h - (g.L - g.M) >= std::max(3, (g.L - g.M) / 4)) return Latin_CapitalKeepDigit(c), true;
      if (std::abs(h - (g.L - g.M)) < std::max(2, (g.L - g.M) / 6)) return true;
    }
    if (g.Tall() && std::abs(g.L - B) < 3 && (g.L - g.U) - std::max(2, (g.L - g.U) / 8) <= h)
      return Latin_CapitalKeepDigit(c), true;
    if (g.Descending() && std::abs(g.M - T) > 2 && g.D - g.M < h + std::max(3, (g.D - g.M) / 8))
      return Latin_CapitalKeepDigit(c), true;
  }
  // Second walk by height alone, with no gap between growing and staying: for g.L - g.M = 20, 25
  // or more grows and 16 to 24 stays small.
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    if (g.Small() && h - (g.L - g.M) >= std::max(3, (g.L - g.M) / 4)) return Replace(c, u), true;
    if (g.Small() && std::abs(h - (g.L - g.M)) < std::max(3, (g.L - g.M) / 4)) return true;
    if (g.Tall() && h > (g.L - g.U) - std::max(3, (g.L - g.U) / 8)) return Latin_CapitalKeepDigit(c), true;
    if (g.Descending() && g.D - g.M < h + std::max(3, (g.D - g.M) / 8)) return Latin_CapitalKeepDigit(c), true;
  }
  return false;
}

void Grow(LatinRunContext& run, LatinCharSlot* slot, uint16_t u, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = slot->ch;
  if (run.pass.wordCaseStyle == kCaseStyleCapitals) return Replace(c, u);
  if (slot->zones == kZoneSmall) {
    if (run.pass.numericWord != 0 && First(c) == 'o') Replace(c, '0');
    return;
  }
  if (slot->zones == kZoneTall) return Latin_CapitalKeepDigit(c);
  GrowWalks(c, u, Rows(*slot), guesses, count);
  // Latin_CapitalKeepDigit leaves no more than the capital and one digit, so 'Y' can be found here
  // only when the walk set 'V' through Replace.
  if (First(c) == 'V' && FindAlternative(c, 'Y', 1) > 0) Replace(c, 'Y');
}

// 'a' against a '0' or '8' among its alternatives.
void ARule(LatinRunContext& run, LatinCharSlot* slot, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = slot->ch;
  if (First(c) != 'a') return;
  uint16_t v = 0;
  for (int i = 1; i < c->count && v == 0; ++i)
    if (c->codes[i] == '0' || c->codes[i] == '8') v = c->codes[i];
  if (v == 0 || slot->zones == kZoneSmall) return;
  if (run.pass.wordCaseStyle == kCaseStyleCapitals || slot->zones == kZoneTall) return Replace(c, v);
  const Rows r(*slot);
  const int h = r.h, T = r.T, B = r.B;
  // The tests come in the same order as in GrowWalks, but the band that keeps 'a' is a quarter
  // wide instead of a sixth: for g.L - g.M = 20, 16 to 24 keeps 'a' and 25 or more takes the
  // digit.
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    if (g.Small() && std::abs(g.L - B) <= 2) {
      if (h - (g.L - g.M) >= std::max(3, (g.L - g.M) / 4)) return Replace(c, v);
      if (std::abs(h - (g.L - g.M)) < std::max(2, (g.L - g.M) / 4)) return;
    }
    if (g.Tall() && std::abs(g.L - B) < 3 && (g.L - g.U) - std::max(2, (g.L - g.U) / 8) <= h) return Replace(c, v);
    if (g.Descending() && std::abs(g.M - T) > 2 && g.D - g.M < h + std::max(3, (g.D - g.M) / 8)) return Replace(c, v);
  }
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    if (g.Small() && h - (g.L - g.M) >= std::max(3, (g.L - g.M) / 4)) return Replace(c, v);
    if (g.Small() && std::abs(h - (g.L - g.M)) < std::max(3, (g.L - g.M) / 4)) return;
    if (g.Tall() && h > (g.L - g.U) - std::max(3, (g.L - g.U) / 8)) return Replace(c, v);
    if (g.Descending() && g.D - g.M < h + std::max(3, (g.D - g.M) / 8)) return Replace(c, v);
  }
}

}  // namespace

void Latin_CapitalKeepDigit(LatinChar* ch) {
  const uint16_t u = Latin_ClassOf(Latin_CapitalOfSmall, First(ch));
  if (u == 0) return;
  // The digit and its score are read first because the writes below reuse the first two places.
  // The list 'o', 'O', '0' becomes 'O', '0' with count 2, and 'O' takes over the score of 'o'.
  uint16_t digit = 0;
  uint16_t digitScore = 0;
  for (int i = 0; i < ch->count && digit == 0; ++i)
    if (IsDigit(ch->codes[i])) digit = ch->codes[i], digitScore = ch->scores[i];
  ch->codes[0] = u;
  ch->count = 1;
  if (digit != 0) {
    ch->codes[1] = digit;
    ch->scores[1] = digitScore;
    ch->count = 2;
  }
}

int Latin_CaseBySize(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slot, const LatinZoneGuess* guesses,
                     int guessCount) {
  LatinChar* c = slot->ch;
  const uint16_t code = First(c);
  const uint16_t s = Latin_ClassOf(Latin_SmallOfCapital, code), u = Latin_ClassOf(Latin_CapitalOfSmall, code);
  if (s != 0 && run.pass.wordCaseStyle != kCaseStyleCapitals && slot->dotted == 0) {
    Shrink shrink{run, slot, c, s, s == 'i' && FindAlternative(c, 't') >= 0, Rows(*slot)};
    shrink.Run(word, guesses, guessCount);
    return 1;
  }
  if (u != 0 && slot->dotted == 0) {
    Grow(run, slot, u, guesses, guessCount);
    return 1;
  }
  ARule(run, slot, guesses, guessCount);
  return 0;
}

void Latin_CasePairByZones(LatinCharSlot* slot, uint16_t capital, uint16_t small, const LatinZoneGuess* guesses,
                           int guessCount, const LatinChar* previous) {
  LatinChar* c = slot->ch;
  const uint16_t code = First(c);
  if (code != capital && code != small) return;
  const bool isCapital = code == capital;
  const int T = slot->top, B = slot->bottom, H = B - T + 1;
  if (isCapital ? slot->zones == kZoneDescending : slot->zones == kZoneTall) return SetCode(c, isCapital ? small : capital);
  if (isCapital ? slot->zones == kZoneTall : slot->zones == kZoneDescending) return;
  const uint16_t other = isCapital ? small : capital;
  int t = 0, hx = 0;  // the tolerance and line distance met last
  for (int i = 0; i < guessCount; ++i) {
    const Lines g(guesses[i]);
    if (g.Tall()) {
      // Spans and H count both end rows here. For a span of 48 the tolerance is 4: a glyph filling
      // the span is the capital, and one whose bottom lies 12 or more rows below g.L is the small
      // form, since 12 + 4 reaches a third of 48.
      const int t1 = std::max(2, (g.L - g.U + 1) / 12);
      t = t1, hx = g.L - g.U + 1;
      const bool fitsTall = std::abs(g.L - B) <= t1 && std::abs(g.U - T) <= t1 && H < t1 + hx;
      if (fitsTall) return isCapital ? void() : SetCode(c, capital);
      if (isCapital ? H <= t1 + hx && (B - g.L) + t1 >= hx / 3 : (B - g.L) + t1 >= hx / 3)
        return isCapital ? SetCode(c, small) : void();
    }
    if (g.Descending()) {
      const int t4 = std::max(2, (g.D - g.M + 1) / 12);
      t = t4, hx = g.D - g.M + 1;
      const bool fitsDesc = std::abs(g.D - B) <= t4 && std::abs(g.M - T) <= t4 && H < t4 + hx;
      if (fitsDesc) return isCapital ? SetCode(c, small) : void();
      if (hx / 3 <= (g.M - T) + t4) return isCapital ? void() : SetCode(c, capital);
    }
    if (g.Small()) {
      const int t2 = std::max(2, (g.L - g.M + 1) / 8);
      t = t2, hx = g.L - g.M + 1;
      // The part sticking out of the small span decides. A box of rows 20 to 56 with g.M = 20 and
      // g.L = 44 has over a quarter of its height below g.L (44 < 47) and is the small form; a
      // quarter above g.M makes it the capital.
      if (std::abs(g.M - T) <= t2 && g.L < B - (B - T) / 4) return isCapital ? SetCode(c, small) : void();
      if (std::abs(g.L - B) <= t2 && T + (B - T) / 4 < g.M) return isCapital ? void() : SetCode(c, capital);
    }
  }
  for (int i = 0; i < guessCount; ++i) {
    const Lines g(guesses[i]);
    if (!g.Tall() || c->scores[0] <= 90 || H > t + hx) continue;
    if (isCapital) {
      if (B > g.L + t && (g.L - g.U) - 2 < B - T) return SetCode(c, other);
    } else if (T < g.U - t && (g.L - g.U) - 2 < B - T) {
      const bool nextDigit = c->next != nullptr && IsDigit(First(c->next.get()));
      // The pair with '9' needs a digit as neighbour, so a 'g' among letters stays.
      if (capital == '9' && !(nextDigit || (previous != nullptr && IsDigit(First(previous))))) return;
      return SetCode(c, other);
    }
  }
}

void Latin_AccentCaseByZones(LatinChar* ch, const LatinZoneGuess* guesses, uint16_t capital, uint16_t small,
                             int guessCount) {
  const uint16_t code = First(ch);
  if ((code != capital && code != small) || Latin_MarkHeight(ch) != 0 || ch->count == 1) return;
  const int h = ch->bottom - ch->top;
  const bool slashedO = capital == 216;
  for (int i = 0; i < guessCount; ++i) {
    const Lines g(guesses[i]);
    const int w2 = std::abs(g.L - g.M + 1);
    // The code is read anew for each guess, because the small-span rules change it without
    // returning and a later guess may turn it back.
    if (First(ch) == small) {
      if (g.Tall()) {
        if (h > (g.L - g.U) + 2) return SetCode(ch, capital);
        if (h < (g.L - g.U) - 1) return SetCode(ch, small);
      }
      if (g.Small()) {
        // A small letter with its mark is taken to reach about one and a half times w2. With w2 =
        // 20 it stays small below 28 and becomes the capital above 30; 28 to 30 leaves it open.
        if (3 * w2 / 2 > h + 2)
          ch->count = 1;
        else if (h > 3 * w2 / 2)
          SetCode(ch, capital);
      }
    } else {
      if (g.Tall()) {
        if (h > (g.L - g.U) + 2) return SetCode(ch, capital);
        // Code 216 carries no mark above the letter, so its small form is expected lower: under 32
        // for a span of 40, where the other pairs take anything under 42.
        if (slashedO ? h < 4 * (g.L - g.U) / 5 : h < (g.L - g.U) + 2) return SetCode(ch, small);
      }
      if (g.Small()) {
        if (slashedO ? h + 1 < 5 * w2 / 4 : h + 2 < 3 * w2 / 2)
          SetCode(ch, small);
        else if (h > 3 * w2 / 2)
          ch->count = 1;
      }
    }
  }
}

void Latin_UmlautByZones(LatinRunContext& run, LatinChar* ch, const LatinZoneGuess* guesses, int guessCount) {
  if (Latin_UmlautLanguageLoaded() == 0 || Latin_FamilyOf(run, First(ch)) != 'u') return;
  const int h = ch->bottom - ch->top;
  for (int i = 0; i < guessCount; ++i) {
    const Lines g(guesses[i]);
    // The height must fall clearly between the two letter heights: with g.L - g.M = 20 and g.L -
    // g.U = 32, h from 23 to 29 gives 252.
    if (g.Tall() && g.Small() && std::abs(g.L - ch->bottom) < 3 && h - (g.L - g.M) > 2 && h < (g.L - g.U) - 2)
      return SetCode(ch, 252);
  }
}
