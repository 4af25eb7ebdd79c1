/*
 * Settles what the doubtful characters of a recognised word are from where they sit in the word,
 * the line and the guessed zone lines. Latin_ResolveByZones first repairs marks by the word's own
 * box, then takes one of two ways: with zone guesses each slot goes through a row of pairwise
 * decisions, without them a letter height and an evenness test stand in. Decisions are written
 * straight into the characters' alternatives, the first of which is the current reading, so a
 * later test sees what an earlier one chose and the order of the calls matters. Slots and the
 * word's character chain refer to the same characters; the joining of two characters into one
 * therefore comes after the last use of the slots.
 */
#include "post/ZoneResolution.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "Dictionaries.h"
#include "LetterClasses.h"
#include "post/CaseByZones.h"
#include "post/GlyphPixels.h"
#include "post/WordFlags.h"
#include "post/ZoneTerms.h"

using namespace latinzones;

namespace {

constexpr uint16_t kApostrophe = 39, kQuote = 34, kBackslash = 92;

// The accented capitals and small letters decided by their height.
constexpr uint16_t kAccentPairs[][2] = {{199, 231}, {204, 236}, {206, 238}, {205, 237}, {207, 239},
                                        {210, 242}, {211, 243}, {212, 244}, {213, 245}, {214, 246},
                                        {219, 251}, {217, 249}, {218, 250}, {220, 252}, {216, 248}};

// Wh is bottom minus top, one less than the number of rows, which is why several tests add 1 to it
// before comparing it with a row count.
struct WordRows {
  int Wt, Wb, Wh;
  explicit WordRows(const LatinWordCand* w) : Wt(w->top), Wb(w->bottom), Wh(w->bottom - w->top) {}
};

// A score of 400 is also what DropPunctuation gives its '~' placeholder, so a character emptied
// there is unreadable to Stage1 right away. A double quote with that score keeps its reading.
bool Unreadable(const LatinChar* c) {
  const uint16_t code = First(c);
  return (c->scores[0] == 400 && code != kQuote) ||
         ((code == 'c' || code == '{' || code == '(') && c->scores[0] > 100);
}

// Drops the alternatives whose codes are punctuation by position.
void DropPunctuation(LatinChar* c) {
  // The survivors are packed to the front in place; kept cannot overtake i, so no entry is
  // overwritten before it is read. At most ten alternatives are looked at, and the rest fall away
  // with the new count.
  int kept = 0;
  for (int i = 0; i < c->count && i < 10; ++i) {
    if (Latin_ClassOf(Latin_PunctPosition, c->codes[i]) != 0) continue;
    c->codes[kept] = c->codes[i];
    c->scores[kept] = c->scores[i];
    ++kept;
  }
  c->count = static_cast<int16_t>(kept);
  // The count must not stay 0: the later steps skip a character without alternatives, and '~' with
  // 400 marks it for the unreadable test instead.
  if (kept == 0) {
    c->codes[0] = '~';
    c->scores[0] = 400;
    c->count = 1;
  }
}

// One pass from left to right that uses the slots' zones as well as the boxes. smallCount and
// smallSum cover only the characters up to the current one, so the mean small height grows more
// reliable along the word and is missing at its start.
void Stage1(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n) {
  const LatinPassState& st = run.pass;
  const WordRows w(word);
  int smallCount = 0, smallSum = 0;
  for (int k = 0; k < n; ++k) {
    LatinCharSlot& s = slots[k];
    LatinChar* c = s.ch;
    if (c->count <= 0) continue;
    const Rows r(s);
    if (s.zones == kZoneSmall && First(c) != 'a') {
      ++smallCount;
      smallSum += r.B - r.T + 1;
    }
    // A glyph taller than two thirds of its line is no punctuation mark: on a line from row 0 to
    // row 30 the limit is 20, so one of 21 rows loses those alternatives and one of 20 keeps them.
    if (st.currentLine != nullptr && r.ch + 1 > 2 * (st.currentLine->bottom - st.currentLine->top) / 3)
      DropPunctuation(c);
    if (Unreadable(c)) {
      // A word of one or two characters has no useful height of its own, so the next word's box is
      // the measure. With that word on rows 10 to 40, a character with ch 12 and its bottom at row
      // 22 passes both tests (24 < 30, 22 < 25) and becomes an apostrophe. The last word of a line
      // has no such measure and is left alone.
      if (word->charCount <= 2) {
        const LatinWordCand* next = word->next.get();
        if (next != nullptr && 2 * r.ch < next->bottom - next->top && r.cb < (next->top + next->bottom) / 2)
          SetCode(c, kApostrophe);
      } else if (2 * r.ch < w.Wh && r.cb < (w.Wt + w.Wb) / 2) {
        SetCode(c, First(c) == 'u' || First(c) == 'n' ? kQuote : kApostrophe);
      }
    }
    // Read again here because the apostrophe repair may just have changed the first code.
    const uint16_t code = First(c);
    if (run.pass.wordCaseStyle == kCaseStyleCapitals && (code == 'l' || code == '1' || code == 'i')) Replace(c, 'I');
    // Looks for a small raised a or o: at most three fifths of the word's height, with the room
    // above it less than a third of the room below, and at most three quarters of the mean small
    // letter where one has been seen.
    if (latinModelCount > 1 && k > 0 && (code == 'o' || code == 'O' || code == 'a') &&
        5 * (r.ch + 1) <= 3 * (w.Wh + 1) && 3 * (r.ct - w.Wt) < w.Wb - r.cb &&
        (smallCount == 0 || 4 * (r.ch + 1) <= 3 * (smallSum / smallCount))) {
      // A punctuation mark says nothing about letter height, so the character before it becomes
      // the reference; k > 1 keeps the index k - 2 inside the slots.
      const bool skipMark = k > 1 && Latin_ClassOf(Latin_Punctuation, First(slots[k - 1].ch)) != 0;
      const LatinCharSlot& ref = slots[skipMark ? k - 2 : k - 1];
      if (ref.zones != 0) {
        // The span runs from the higher of the two tops down to the reference's bottom. With the
        // reference on rows 10 to 39 and the mark on rows 8 to 19, top0 is 8, span 32 and q 8; the
        // mark starts at offset 0 and has 20 rows below it, so it is raised.
        const int top0 = std::min<int>(r.T, ref.top), span = ref.bottom - top0 + 1, q = span / 4;
        const int hs = r.B - r.T + 1;
        const bool raised = (r.T - top0 < q && (3 * (r.T - top0) < ref.bottom - r.B || ref.top - r.T > hs / 3)) ||
                            (4 * (r.B - top0) <= span && ref.top - r.T > hs / 3);
        if (raised) {
          // Clearing the zones also keeps this mark from serving as the reference of the next
          // character, since a reference with zones 0 is passed over.
          s.zones = 0;
          // In Latin-1, 170 is the raised ordinal a and 176 the degree sign.
          Replace(c, code == 'a' ? 170 : 176);
        }
      }
    }
  }
}

// Null and a character without alternatives both count as no apostrophe, so Stage2 may read the
// neighbour's box once this has returned true.
bool IsApostrophe(const LatinChar* c) { return c != nullptr && c->count > 0 && First(c) == kApostrophe; }

// Sorts apostrophes, commas and stops by their height in the word. It walks the chain from left to
// right, and a mark changed here is already the new reading when its right neighbour looks back at
// it.
void Stage2(LatinWordCand* word) {
  const WordRows w(word);
  const LatinChar* p = nullptr;
  for (LatinChar* c = word->chars.get(); c != nullptr; p = c, c = c->next.get()) {
    if (c->count <= 0) continue;
    // The first character stands in for its own predecessor, which spares the box arithmetic a
    // null test; the last branch below excludes that case with prev != c.
    const LatinChar* prev = p != nullptr ? p : c;
    const int ch = c->bottom - c->top;
    // The second half of a pair of quote strokes: unreadable, but within two rows of the height of
    // an apostrophe beside it.
    if (Unreadable(c) && ((IsApostrophe(prev) && std::abs(ch - (prev->bottom - prev->top)) < 3) ||
                          (IsApostrophe(c->next.get()) && std::abs(ch - (c->next->bottom - c->next->top)) < 3)))
      SetCode(c, kApostrophe);
    const uint16_t code = First(c);
    const int height = ch + 1, prevHeight = prev->bottom - prev->top + 1;
    // With Wh 40 and the word's top at row 0, a stop or comma of at most 20 rows that starts above
    // row 10 is an apostrophe.
    if ((code == '.' || code == ',') && 2 * height < w.Wh + 1 && c->top < w.Wt + w.Wh / 4) {
      Replace(c, kApostrophe);
    } else if (code == kApostrophe && 3 * height < 2 * w.Wh + 2 && c->top > w.Wt + w.Wh / 2) {
      Replace(c, ',');
    } else if (code == kApostrophe && prev != c && prev->count > 0 && First(prev) == '.' &&
               std::max(std::abs(prev->bottom - c->top) + 1, std::abs(prev->top - c->bottom) + 1) <
                   2 * std::max(height, prevHeight)) {
      // An apostrophe right after a stop is a comma when the two lie at about the same height. A
      // stop on rows 30 to 33 and a mark on rows 27 to 34 give distances of 7 and 5, below twice
      // the larger height, 16.
      Replace(c, ',');
    }
  }
}

// The fallback when no zone lines are known: first shapes judged against the word's height, then
// letter case against tHeight, and last the repair for words of even height, which works on the
// readings these loops leave.
void Stage3WithoutGuess(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n, int tHeight) {
  const WordRows w(word);
  for (int k = 0; k < n; ++k) {
    LatinChar* c = slots[k].ch;
    if (c->count <= 0) continue;
    const int ch = c->bottom - c->top, width = c->right - c->left;
    const uint16_t code = First(c);
    // A '~' that has other alternatives is an N when it fills more than half the word's height,
    // and a stop when it is tiny and not much wider than tall.
    if (code == '~' && c->count > 1) {
      if (w.Wh < 2 * ch)
        SetCode(c, 'N');
      else if (ch < 8 && 3 * width < 4 * ch)
        SetCode(c, '.');
    } else if (code == '^' && w.Wh < 2 * ch) {
      SetCode(c, 'A');
    } else if (code == 'j' && c->count > 1 && c->codes[1] == 'i' && Latin_HasLeftStem(run, c) != 0) {
      SetCode(c, 'i');
    }
  }
  // A tHeight of -1 means no reference height, and case is then left to the even-height repair
  // alone.
  if (tHeight != -1) {
    for (int k = 0; k < n; ++k) {
      LatinCharSlot& s = slots[k];
      LatinChar* c = s.ch;
      if (c->count <= 0) continue;
      const uint16_t u = Latin_ClassOf(Latin_CapitalOfSmall, First(c)), sm = Latin_ClassOf(Latin_SmallOfCapital, First(c));
      const int H = s.bottom - s.top + 1;
      // A dotted character can only go from capital to small, since its dot adds to its height and
      // would make a small letter look like a capital.
      if (s.dotted != 0) {
        if (sm != 0 && H < tHeight) Replace(c, sm);
      } else if (u != 0 && H > tHeight) {
        // With tHeight 20, an 's' of 24 rows becomes 'S' and an 'S' of 16 rows becomes 's'; at
        // exactly 20 rows the reading stays.
        Replace(c, u);
      } else if (sm != 0 && H < tHeight) {
        // A short 'I' without a dot is an 'r' rather than an 'i' when it is joined to its right
        // neighbour or has the shape of an r.
        SetCode(c, sm == 'i' && ((c->flags & kCharJoinedNext) != 0 || Latin_IsRShape(run, c) != 0) ? 'r' : sm);
      }
    }
  }
  Latin_RepairNoZoneWord(run, word);
}

// i against j, dotted or not.
void IOrJ(LatinCharSlot& s, const LatinChar* pc, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  const Rows r(s);
  const int T = r.T, B = r.B, h = r.h, cb = r.cb, ch = r.ch;
  // A character that starts in the same column as the one before it is not turned from i to j by
  // the guesses; its own zones may still do so.
  const bool otherColumn = pc == nullptr || pc->left != c->left;
  // Known zones decide first, then the guesses in order, and the first guess that fits ends the
  // search, whether it changes the reading or confirms it. With U 10 and L 40, an undotted j
  // ending at row 41 with ch 28 becomes 'i'; one ending at row 50 with ch 40 stays 'j'.
  if (First(c) == 'j' && s.dotted == 0) {
    if (s.zones == kZoneSmall) return SetCode(c, 'i');
    if (s.zones == kZoneDescending) return;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall() && std::abs(g.L - cb) < 3 && ch < (g.L - g.U) + 2) return SetCode(c, 'i');
      if (g.Tall() && g.L + 2 < cb && (g.L - g.U) + 2 < ch) return;
      if (g.Descending() && std::abs(g.M - T) < 3 && B + 2 < g.D) return SetCode(c, 'i');
      if (g.Descending() && std::abs(g.M - T) < 3 && std::abs(g.D - B) < 3) return;
      if (g.Small() && std::abs(g.M - T) < 3 && B - g.L < 3) return SetCode(c, 'i');
    }
  } else if (First(c) == 'j') {
    if (s.zones == kZoneTall) return SetCode(c, 'i');
    if (s.zones == kZoneFull) return;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall() && std::abs(g.L - B) < 3 && h < (g.L - g.U) + 2) return SetCode(c, 'i');
      if (g.Tall() && g.L + 2 < B && (g.L - g.U) + 2 < h) return;
      if (g.Descending() && B + 2 < g.D && std::abs((g.M - T) - (g.D - B)) < 3) return SetCode(c, 'i');
      if (g.Descending() && std::abs(g.D - B) < 3 && (g.D - g.M) + 2 < h) return;
      if (g.Small() && B - g.L < 3 && T + h / 5 <= g.M) return SetCode(c, 'i');
    }
  } else if (First(c) == 'i' && s.dotted == 0) {
    if (s.zones == kZoneDescending) return SetCode(c, 'j');
    if (s.zones == kZoneSmall || !otherColumn) return;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall() && cb - g.L > 3 && (g.L - g.U) + 2 < ch) return SetCode(c, 'j');
      if (g.Descending() && std::abs(g.M - T) < 3 && std::abs(g.D - B) < 3) return SetCode(c, 'j');
    }
  } else if (First(c) == 'i') {
    if (s.zones == kZoneFull) return SetCode(c, 'j');
    if (s.zones == kZoneTall || !otherColumn) return;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall() && B - g.L > 3 && (g.L - g.U) + 2 < h) return SetCode(c, 'j');
    }
  }
}

// A '/' after a figure stays the slash of a number ("12/F").
void SlashOrL(LatinCharSlot& s, const LatinChar* pc, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  if (First(c) != '/' || (c->count > 1 && c->codes[1] == '/')) return;
  if (pc != nullptr && First(pc) >= '0' && First(pc) <= '9') return;
  const Rows r(s);
  // The slash survives as second alternative only where there was a second one to overwrite; the
  // count does not change.
  auto becomeL = [c] {
    c->codes[0] = 'l';
    if (c->count > 1) c->codes[1] = '/';
    c->flags |= kCharSlanted;
  };
  // With U 10 and L 40, a stroke ending at row 41 with h 30 stands on the line and becomes 'l',
  // while one ending at row 48 with h 38 reaches below it and stays a slash.
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    if (g.Tall() && std::abs(g.L - r.B) <= 2 && (g.L - g.U) + 2 > r.h) return becomeL();
    if (g.Tall() && g.L + 2 < r.B && (g.L - g.U) + 2 < r.h) return;
    if (g.Descending() && r.B + 2 < g.D) return becomeL();
    if (g.Descending() && std::abs(g.D - r.B) < 3 && (g.D - g.M) + 2 < r.h) return;
    if (g.Small() && std::abs(g.L - r.B) < 3) return becomeL();
  }
}

// In a numeric word a 9 must not turn into a g, so that pair is left out. The j pair is tried only
// for a reading of 'J', because IOrJ has already dealt with 'j'.
void CasePairs(LatinRunContext& run, LatinCharSlot& s, const LatinChar* pc, const LatinZoneGuess* guesses, int count) {
  if (run.pass.numericWord == 0) Latin_CasePairByZones(&s, '9', 'g', guesses, count, pc);
  Latin_CasePairByZones(&s, 'P', 'p', guesses, count, pc);
  Latin_CasePairByZones(&s, 'Y', 'y', guesses, count, pc);
  if (First(s.ch) == 'J') Latin_CasePairByZones(&s, 'J', 'j', guesses, count, pc);
}

void VOrY(LatinCharSlot& s, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  // A v that covers fewer than two zones gives no sign of a tail, so it is not questioned.
  if (First(c) != 'v' || std::popcount(static_cast<unsigned>(s.zones)) < 2) return;
  const Rows r(s);
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    // The v is confirmed: cutting the list to one alternative keeps later steps from finding
    // another reading in it.
    if (g.Tall() && std::abs(g.L - r.B) < 3 && r.h < (g.L - g.U) - 2) return void(c->count = 1);
    if (g.Tall() && r.B > g.L + 2 && r.h > (g.L - g.U) - 2) return SetCode(c, 'y');
    if (g.Descending() && r.B + 2 < g.D) return;
    if (g.Descending() && std::abs(g.D - r.B) < 3 && (g.D - g.M) - 2 < r.h) return SetCode(c, 'y');
    // The tail must be at least a third of the part above the line: with L 40 and the top at 22, a
    // bottom at 46 gives 18 <= 18 and a 'y', a bottom at 45 gives 18 <= 15 and no change.
    if (g.Small() && g.L - r.T <= 3 * (r.B - g.L)) return SetCode(c, 'y');
  }
}

// The number of rows by which a 't' may be expected to stay below the tall letters, at least 2.
// Unknown lines are sorted out first so that no difference is taken with them. With U 10, M 22 and
// L 40 a tenth of the height is 3 and a third of M - U is 4, so the result is 4.
int TTolerance(const Lines& g) {
  if (!Known(g.L)) return Known(g.M) && Known(g.D) ? std::max(2, (g.D - g.M) / 10) : 2;
  if (!Known(g.U)) return Known(g.M) ? std::max(2, (g.L - g.M) / 6) : 2;
  int tol = std::max(2, (g.L - g.U) / 10);
  if (Known(g.M)) tol = std::max(tol, (g.M - g.U) / 3);
  return tol;
}

// A 't' read as L, c or C.
void HiddenT(LatinRunContext& run, LatinCharSlot& s, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  const uint16_t code = First(c);
  const int width = c->right - c->left;
  // Only a glyph narrower than two thirds of its height that already has 't' among its
  // alternatives is considered, and not in a word of capitals.
  if ((code != 'L' && code != 'c' && code != 'C') || !(3 * (width + 1) < 2 * (c->bottom - c->top + 1)) ||
      run.pass.wordCaseStyle == kCaseStyleCapitals || FindAlternative(c, 't') < 0)
    return;
  const Rows r(s);
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    const int tol = TTolerance(g);
    // With U 10, M 22 and L 40 the tolerance is 4, so a glyph standing on the line with h up to 26
    // is a 't'.
    if (g.Tall() && std::abs(g.L - r.B) < 3 && r.h + tol <= g.L - g.U) return Replace(c, 't');
    if (g.Tall() && g.L + 2 < r.B && g.L - g.U < r.h + tol) return;
    if (g.Small() && std::abs(g.L - r.B) < 3 && (r.h - (g.L - g.M) < tol || width + 1 < 2 * tol))
      return Replace(c, 't');
  }
  // A second round for very thin glyphs, which no longer asks that the bottom meets the line; the
  // first round has to finish without a decision over all guesses before this looser test applies.
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    const int tol2 = TTolerance(g);
    if (width + 1 > 3 * tol2) continue;
    if (g.Tall() && g.L - g.U > r.h + tol2) {
      if (r.B > (g.U + g.L) / 2) return SetCode(c, 't');
      continue;
    }
    if (g.Tall() && g.L - g.U < r.h + std::max(3, (g.L - g.U) / 8)) return;
    if (g.Descending() && r.h + 1 < (g.D - g.M) - std::max(3, (g.D - g.M) / 8) && r.B > ((g.D - g.M) / 2 + g.M) / 2)
      return SetCode(c, 't');
  }
}

void HyphenOrUnderscore(LatinCharSlot& s, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  const Rows r(s);
  const int width = c->right - c->left;
  if (First(c) == '-') {
    // A compact blot is a stop, a long one an underscore: 6 columns by 4 rows gives 12 <= 12 and
    // '.', 7 by 4 gives 14 and '_'.
    const uint16_t decided = 2 * (width + 1) <= 3 * (r.ch + 1) ? '.' : '_';
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall() && g.L - r.B <= 2) return SetCode(c, decided);
      if (g.Descending() && r.B < (g.D + g.M) / 2) return;
      if (g.Small() && g.L - r.B < 3) return SetCode(c, decided);
    }
  } else if (First(c) == '_') {
    // The limit of more than 3 rows above the line leaves a gap to the 2 rows that turn '-' into a
    // low mark, so a stroke exactly 3 rows above it keeps whichever reading it has under a tall or
    // small guess.
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (((g.Tall() || g.Small()) && g.L - r.B > 3) || (g.Descending() && r.B < (g.M + g.D) / 2))
        return SetCode(c, '-');
    }
  }
}

void ApostropheOrComma(LatinCharSlot& s, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  const int T = s.top, B = s.bottom;
  // A low mark is a comma unless the recogniser's second choice was a stop.
  auto low = [c] { SetCode(c, c->count >= 2 && c->codes[1] == '.' ? '.' : ','); };
  if (First(c) == kApostrophe) {
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall()) {
        // Compares the room above the mark with the room below it. With U 10 and L 40, a mark on
        // rows 34 to 41 has 24 rows above and none below and is low; one on rows 11 to 18 has 1
        // above and 22 below and stays an apostrophe.
        if (2 * (g.L - B) < T - g.U && (g.L - g.U) / 3 <= T - g.U) return low();
        if (g.L - B > 2 * (T - g.U) && g.L - B >= (g.L - g.U) / 3) return;
      }
      if (g.Small()) {
        if (2 * (g.L - B) < T - g.M && (g.L - g.M) / 3 <= T - g.M) return low();
        if (T <= g.M && (g.L - g.M) / 3 <= g.L - B) return;
      }
      if (g.Descending()) {
        if ((g.D - g.M) / 4 <= T - g.M) return low();
        if (T <= g.M && (g.L - g.M) / 2 <= g.L - B) return;
      }
    }
  } else if (First(c) == ',') {
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      if (g.Tall()) {
        if (T - g.U <= 2 * (g.L - B) || T - g.U < (g.L - g.U) / 3) {
          // The mark must be clearly high to become an apostrophe; an unclear one falls through to
          // the next tests and guesses, while a clearly low one has returned as a comma.
          if (!(g.L - B <= 2 * (T - g.U) || g.L - B < (g.L - g.U) / 3)) return SetCode(c, kApostrophe);
        } else {
          return;
        }
      }
      if (g.Small()) {
        if (2 * (g.L - B) < T - g.M && (g.L - g.M) / 3 <= T - g.M) return;
        if (T <= g.M && (g.L - g.M) / 3 <= g.L - B) return SetCode(c, kApostrophe);
      }
      if (g.Descending()) {
        if ((g.D - g.M) / 4 <= T - g.M) return;
        if (T <= g.M && (g.L - g.M) / 2 <= g.L - B) return SetCode(c, kApostrophe);
      }
    }
  }
}

// '~' and '^' that are letters.
void TildeOrCaret(LatinCharSlot& s, const LatinZoneGuess* guesses, int count) {
  LatinChar* c = s.ch;
  const uint16_t code = First(c);
  const int ch = c->bottom - c->top, width = c->right - c->left;
  if (code == '~' && c->count > 1 && ch < 8 && 3 * width < 4 * ch) return SetCode(c, '.');
  if (code != '^' && !(code == '~' && c->count > 1)) return;
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    // The glyph must be about two thirds of the letter height: with U 10 and L 40, ch 20 gives 30
    // < 31 and a letter, ch 19 gives 30 < 30 and no change.
    if ((g.Small() && g.L - g.M < ch - 2) || (g.Tall() && std::abs(g.L - g.U) < (3 * ch + 3) / 2) ||
        (g.Descending() && std::abs(g.D - g.M) < (3 * ch + 3) / 2))
      return SetCode(c, code == '^' ? 'A' : 'N');
  }
}

void Stage3WithGuesses(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n,
                       const LatinZoneGuess* guesses, int count) {
  for (int k = 0; k < n; ++k) {
    LatinCharSlot& s = slots[k];
    LatinChar* c = s.ch;
    if (c->count <= 0) continue;
    const LatinChar* pc = k > 0 ? slots[k - 1].ch : nullptr;
    // An 'a' is open to doubt only if one of its other alternatives belongs to the round family
    // 'o'; otherwise it skips all the decisions below.
    if (First(c) == 'a') {
      bool roundAlternative = false;
      for (int i = 1; i < c->count; ++i) roundAlternative = roundAlternative || Latin_FamilyOf(run, c->codes[i]) == 'o';
      if (!roundAlternative) continue;
    }
    IOrJ(s, pc, guesses, count);
    SlashOrL(s, pc, guesses, count);
    CasePairs(run, s, pc, guesses, count);
    VOrY(s, guesses, count);
    HiddenT(run, s, guesses, count);
    HyphenOrUnderscore(s, guesses, count);
    ApostropheOrComma(s, guesses, count);
    // The tilde and caret test runs only if the size decision returned 0.
    if (Latin_CaseBySize(run, word, &s, guesses, count) == 0) TildeOrCaret(s, guesses, count);
    if (Latin_FamilyOf(run, First(c)) == 'u') Latin_UmlautByZones(run, c, guesses, count);
    for (const auto& pair : kAccentPairs) Latin_AccentCaseByZones(c, guesses, pair[0], pair[1], count);
  }
}

// The small-letter and capital conditions of a character's rows.
bool SmallRows(const LatinChar* c, const LatinZoneGuess* guesses, int count) {
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    // With a tall guess of U 10 and L 40 and the bottom at row 40, a top from row 13 down is small
    // and a top at row 11 or higher is capital in CapitalRows; row 12 satisfies neither.
    if ((g.Tall() && std::abs(g.L - c->bottom) < 3 && g.U + 2 < c->top) ||
        (g.Small() && std::abs(g.L - c->bottom) < 3 && g.M - 2 < c->top) ||
        (g.Descending() && g.M - 2 < c->top && c->bottom < g.D - 2))
      return true;
  }
  return false;
}
bool CapitalRows(const LatinChar* c, const LatinZoneGuess* guesses, int count) {
  for (int i = 0; i < count; ++i) {
    const Lines g(guesses[i]);
    if ((g.Tall() && std::abs(g.L - c->bottom) < 3 && c->top < g.U + 2) ||
        (g.Small() && std::abs(g.L - c->bottom) < 3 && c->top < g.M - 2) ||
        (g.Descending() && c->top < g.M + 2 && c->bottom < g.D - 2))
      return true;
  }
  return false;
}

// A backslash and a v, or a v and a trailing stroke, drawn as one w.
void JoinW(LatinRunContext& run, LatinWordCand* word, const LatinZoneGuess* guesses, int count) {
  // The walk ends at the first character without alternatives, so nothing behind it is joined.
  for (LatinChar* c = word->chars.get(); c != nullptr && c->count > 0; c = c->next.get()) {
    LatinChar* next = c->next.get();
    if (next == nullptr || next->count <= 0) break;
    const uint16_t code = First(c), nc = First(next);
    uint16_t w = 0;
    if (code == kBackslash && nc == 'v' && SmallRows(c, guesses, count)) {
      w = run.pass.wordCaseStyle == kCaseStyleCapitals ? 'W' : 'w';
    } else if (code == kBackslash && nc == 'V' && CapitalRows(c, guesses, count)) {
      w = 'W';
    } else if (Latin_FamilyOf(run, code) == 'v' && (nc == '-' || Latin_FamilyOf(run, nc) == '.') &&
               std::abs(c->top - next->top) < 2) {
      // Small rows are asked first because a descending guess can satisfy both tests: with M 20, a
      // top on rows 19 to 21 passes either, and the small w wins.
      w = SmallRows(c, guesses, count) ? 'w' : CapitalRows(c, guesses, count) ? 'W' : 0;
    }
    if (w == 0) continue;
    c->codes[0] = w;
    c->right = next->right;
    // The rest of the chain is moved out of next before next is destroyed. Afterwards neither next
    // nor a slot that pointed to it may be used, and the slot count no longer matches the word.
    c->next = std::move(next->next);  // frees next
    --word->charCount;
  }
}

// Brackets standing for letters of the line's small or tall height.
void BracketLetters(LatinWordCand* word, const LatinZoneGuess* guesses, int count) {
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t code = First(c);
    if (c->count <= 0 || (code != '{' && code != '}' && code != ']' && code != '[' && code != kBackslash)) continue;
    const int ch = c->bottom - c->top;
    for (int i = 0; i < count; ++i) {
      const Lines g(guesses[i]);
      // A box can pass both tests: with U 10 and L 40, one on rows 22 to 40 is small and also
      // within the tall height. Small then takes precedence in the choice of the letter class.
      const bool small = (g.Tall() && std::abs(g.L - c->bottom) < 3 && g.U + 2 < c->top) ||
                         (g.Small() && std::abs(g.L - c->bottom) < 3 && g.M - 2 < c->top) ||
                         (g.Descending() && g.M - 2 < c->top && c->bottom < g.D - 2);
      const bool tall = (g.Tall() && std::abs(g.L - c->bottom) < 3 && (g.L - g.U) + 2 > ch) ||
                        (g.Small() && std::abs(g.L - c->bottom) < 3);
      if (!small && !tall) continue;
      for (int k = 1; k < c->count; ++k) {
        const uint16_t a = c->codes[k];
        const bool fits = a == 't' || Latin_ClassOf(small ? Latin_XHeightBody : Latin_TallNoDescender, a) != 0;
        if (fits) {
          SwapToFirst(c, k);
          break;
        }
      }
      // The first guess that fits the box decides, even if none of the alternatives suited it; the
      // bracket then stays.
      break;
    }
  }
}

}  // namespace

// slots must hold the word's characters in order, n of them, and a null word or n of 0 changes
// nothing. tHeight matters only when guessCount is 0.
void Latin_ResolveByZones(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n,
                          const LatinZoneGuess* guesses, int guessCount, int tHeight) {
  if (word == nullptr || n <= 0) return;
  Stage1(run, word, slots, n);
  Stage2(word);
  if (guessCount == 0) return Stage3WithoutGuess(run, word, slots, n, tHeight);
  Stage3WithGuesses(run, word, slots, n, guesses, guessCount);
  // JoinW shortens the chain, so it is left out while the word is being resegmented.
  if (run.pass.resegmenting == 0) JoinW(run, word, guesses, guessCount);
  BracketLetters(word, guesses, guessCount);
}

// Brings a word whose letters and figures are of even height to one case, since without zones such
// a word shows no sign of mixed case. It first checks all codes and returns before changing
// anything if one lies in the excluded ranges.
void Latin_RepairNoZoneWord(LatinRunContext& run, LatinWordCand* word) {
  int n = 0;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t code = First(c);
    if ((code >= 224 && code <= 255) || code < 20 || (code >= 26 && code <= 30)) return;
    ++n;
  }
  if (n == 0) return;
  // The array starts uninitialised; only the first m entries are written and read, and m cannot
  // exceed n.
  const auto heights = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(n));
  int m = 0, lCount = 0, oCount = 0;
  bool capitals = false, smalls = false, lShape = false;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t code = First(c);
    if (Latin_FamilyOf(run, code) == 'l') {
      UniqueAlternatives(c);
      ++lCount;
      lShape = lShape || code != '/';
    }
    if (Latin_FamilyOf(run, code) == 'o') ++oCount;
    const bool upper = code >= 'A' && code <= 'Z', lower = code >= 'a' && code <= 'z';
    if (upper || lower || IsDigit(code) || (code >= 192 && code <= 255)) {
      // The clamp fits the height into a byte, so glyphs taller than 255 rows compare as equal.
      heights[m++] = static_cast<uint8_t>(std::clamp(c->bottom - c->top + 1, 0, 255));
      capitals = capitals || upper;
      smalls = smalls || lower;
    }
  }
  // Only neighbours are compared: heights 20, 22, 24 pass although the ends differ by 4, while 20
  // and 23 end the repair.
  for (int i = 1; i < m; ++i)
    if (std::abs(heights[i] - heights[i - 1]) > 2) return;
  const uint16_t first = First(word->chars.get());
  // Words that give no evidence of case are left alone: fewer than two measured characters, only
  // round and l-like shapes, or a capital followed by nothing but l-like shapes, as in "All".
  if (m <= 1 || (m == oCount + lCount && oCount > 0) || (m == lCount + 1 && first >= 'A' && first <= 'Z')) return;
  // Among letters of even height an l-like stroke points to capitals: "TAXl" becomes "TAXI" if the
  // last character has 'I' as an alternative. Without that alternative the 'l' or '1' stays.
  if (lShape) {
    for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
      const uint16_t code = First(c);
      const int capitalI = FindAlternative(c, 'I', 1);
      if ((code == 'l' || code == '1') && capitalI > 0) {
        SwapToFirst(c, capitalI);
      } else if (code != 'l' && code != '1') {
        const uint16_t u = Latin_ClassOf(Latin_CapitalOfSmall, code);
        if (u != 0) Replace(c, u);
      }
    }
  } else if (capitals && smalls) {
    // Mixed case at one height and no l-like stroke means small letters, the initial included:
    // "cOmE" becomes "come".
    for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
      const uint16_t code = First(c), s = Latin_ClassOf(Latin_SmallOfCapital, code);
      if (code >= 'A' && code <= 'Z' && s != 0) Replace(c, s);
    }
  }
}
