/*
 * Works out where the text lines of a word run from the boxes of its characters.
 * Latin_FillCharSlots gives each character its zone bits, Latin_SettleSlotZones narrows them by
 * comparing neighbours, and Latin_EstimateWordZones fits the slots left with one bit into guesses
 * and decides the case style. The three share the slot array, so they build on each other in that
 * order. Results for the whole word also go to run.pass and the word's flags. Rows grow downward,
 * and a line of -2 in a guess is unknown.
 */
#include "post/LineZones.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <memory>

#include "Dictionaries.h"
#include "LetterClasses.h"
#include "post/CharTests.h"
#include "post/WordFlags.h"
#include "post/ZoneTerms.h"

using latinzones::First;

namespace {

constexpr int kFrench = 103, kGerman = 104, kPortuguese = 111;

// Number of hypotheses still open in a slot: 1 is settled, 0x11 gives 2, and 0 means the slot
// takes no part.
int Bits(uint8_t zones) { return std::popcount(static_cast<unsigned>(zones)); }
bool Has(const LatinChar* ch, uint16_t code) { return latinpost::FindAlternative(ch, code) >= 0; }
bool IsAsciiLetter(uint16_t c) { return latinpost::IsUpper(c) || latinpost::IsLower(c); }

// The tolerances of one pair test; h is a's height less one.
struct PairTol {
  // T fields are the largest row difference that still counts as equal, G fields the smallest that
  // counts as a real step. Ha and Hb are row counts, one more than bottom minus top.
  int aT, aB, bT, bB, Ha, Hb, h, t0, T10, T8, G6, G5, G5b, G4;
};

// a and b hold one zone bit each, and their order matters: {1, 2} asks for a tall first slot
// beside a small second one, {2, 1} for the reverse with other tolerances.
struct PairRule {
  uint8_t a, b;
  bool (*fits)(const PairTol&);
};

// Each rule fits when both slots allow its hypothesis and its rows hold.
constexpr PairRule kPairRules[] = {
    {1, 1, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && std::abs(t.aT - t.bT) <= t.T10; }},
    {1, 2, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && t.bT - t.aT >= t.G6; }},
    {1, 0x10, [](const PairTol& t) { return std::abs(t.aT - t.bT) <= t.T10 && t.bB - t.aB >= t.G6; }},
    {1, 4,
     [](const PairTol& t) { return std::abs(t.Ha - t.Hb) <= t.T10 && t.bT - t.aT >= t.G6 && t.bB - t.aB >= t.G6; }},
    {1, 0x20, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && t.bT - t.aT >= t.G6; }},
    {2, 2, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T8 && std::abs(t.aT - t.bT) <= t.T8; }},
    {2, 1, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T8 && t.aT - t.bT >= t.G5; }},
    {2, 4,
     [](const PairTol& t) { return 3 * t.Hb < 5 * t.Ha && std::abs(t.aT - t.bT) <= t.T8 && t.bB - t.aB >= t.G4; }},
    {2, 0x10, [](const PairTol& t) { return t.aT - t.bT >= t.G4 && t.bB - t.aB >= t.G4; }},
    {2, 0x20, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T8 && t.aT - t.bT >= t.G5b; }},
    {4, 4, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && std::abs(t.aT - t.bT) <= t.T10; }},
    {4, 0x10, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && t.aT - t.bT >= t.G5b; }},
    {4, 2,
     [](const PairTol& t) { return 3 * t.Ha < 5 * t.Hb && std::abs(t.aT - t.bT) <= t.T10 && t.aB - t.bB >= t.G6; }},
    {4, 1,
     [](const PairTol& t) { return std::abs(t.Ha - t.Hb) <= t.T10 && t.aT - t.bT >= t.G6 && t.aB - t.bB >= t.G6; }},
    {4, 0x20,
     [](const PairTol& t) { return std::abs(t.Ha - t.Hb) <= t.T10 && t.aT - t.bT >= t.G6 && t.aB - t.bB >= t.G6; }},
    {0x10, 0x10, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && std::abs(t.aT - t.bT) <= t.T10; }},
    {0x10, 4,
     [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && t.bT - t.aT >= std::max(3, (t.h + 4) / 6); }},
    {0x10, 1, [](const PairTol& t) { return std::abs(t.aT - t.bT) <= t.T10 && t.aB - t.bB >= t.G6; }},
    {0x10, 2, [](const PairTol& t) { return t.aB - t.bB >= t.G6 && t.bT - t.aT >= t.G6; }},
    {0x10, 0x20, [](const PairTol& t) { return t.aB - t.bB >= t.G6 && t.bT - t.aT >= t.G6; }},
    {0x20, 0x20, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && std::abs(t.aT - t.bT) <= t.T10; }},
    {0x20, 1,
     [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T8 && (t.aT - t.bT >= t.G5b || t.Hb - t.Ha >= t.t0); }},
    {0x20, 2, [](const PairTol& t) { return std::abs(t.aB - t.bB) <= t.T10 && t.bT - t.aT >= t.G6; }},
    {0x20, 4,
     [](const PairTol& t) { return std::abs(t.Ha - t.Hb) <= t.T10 && t.bT - t.aT >= t.G6 && t.bB - t.aB >= t.G6; }},
    {0x20, 0x10, [](const PairTol& t) { return t.aT - t.bT >= t.G5b && t.bB - t.aB >= t.G4; }},
};

// A single fit of one of these pairs says too little to fix the lines.
bool Decisive(uint8_t a, uint8_t b) {
  // A weak pair still narrows the slots; it just keeps Latin_PairZoneTest from returning 1.
  // Same-zone pairs such as {1, 1} or {2, 2} remain decisive.
  constexpr uint8_t kWeak[][2] = {{0x10, 0x10}, {0x10, 2}, {2, 0x10}, {4, 1}, {1, 4}, {0x20, 0x20}};
  for (const auto& w : kWeak)
    if (w[0] == a && w[1] == b) return false;
  return true;
}

void ClearGuess(LatinZoneGuess& g) {
  Latin_ResetLineMetrics(&g);
  g.seen = 0;
}

// Moves the known lines of a guess by d.
void Shift(LatinZoneGuess& g, int d) {
  // An unknown line must stay at -2; moved by d it would pass for a real row.
  for (int32_t* line : {&g.upperLine, &g.meanLine, &g.baseLine, &g.descLine})
    if (*line != -2) *line += d;
}

LatinZoneGuess* NewGuess(LatinZoneGuess* guesses, int& count) {
  if (count >= kMaxZoneGuesses) return nullptr;
  LatinZoneGuess& g = guesses[count++];
  ClearGuess(g);
  return &g;
}

// A small letter (zones 2) joins or makes a guess.
void FitSmall(const LatinCharSlot& s, LatinZoneGuess* guesses, int& count) {
  const int top = s.top, bottom = s.bottom, h = bottom - top;
  // Newest guess first, unlike the other three fits, which start from the oldest. Where several
  // guesses would take the letter, this order decides which one gets it.
  for (int i = count - 1; i >= 0; --i) {
    LatinZoneGuess& g = guesses[i];
    // A guess that holds a small letter either matches within one row and stays as it is, or is
    // passed over, so small letters of two sizes go to separate guesses.
    if ((g.seen & kSeenSmall) != 0) {
      if (std::abs(top - g.meanLine) <= 1 && std::abs((g.baseLine - g.meanLine) - h) <= 1) return;
      continue;
    }
    // The base lines must agree within one row and the guess be more than two rows taller. A tall
    // guess of 10 to 40 meets a small letter of 20 to 41: 30 > 23, so it shifts by 1 to 11 to 41
    // and gains a mean line at 20.
    if ((g.seen & kSeenTall) != 0 && std::abs(bottom - g.baseLine) <= 1 && g.baseLine - g.upperLine > h + 2) {
      Shift(g, bottom - g.baseLine);
    } else if ((g.seen & kSeenDescending) != 0 && std::abs(top - g.meanLine) < 2 && h + 2 < g.descLine - g.meanLine) {
      Shift(g, top - g.meanLine);
    } else {
      continue;
    }
    g.meanLine = top;
    g.baseLine = bottom;
    // Adding works as OR, since guesses that have this bit were passed over above.
    g.seen = static_cast<uint8_t>(g.seen + kSeenSmall);
    return;
  }
  if (LatinZoneGuess* g = NewGuess(guesses, count)) {
    g->seen = kSeenSmall;
    g->meanLine = top;
    g->baseLine = bottom;
  }
}

// A tall letter (zones 1) joins or makes a guess.
void FitTall(const LatinCharSlot& s, LatinZoneGuess* guesses, int& count) {
  const int top = s.top, bottom = s.bottom, h = bottom - top;
  for (int i = 0; i < count; ++i) {
    LatinZoneGuess& g = guesses[i];
    if ((g.seen & kSeenTall) != 0) {
      if (std::abs(top - g.upperLine) < 2 && std::abs((g.baseLine - g.upperLine) - h) < 2) return;
      continue;
    }
    // A full-height guess shares the upper line and must reach more than two rows lower. One of 10
    // to 50 takes a tall letter of 11 to 40: 40 > 31, so its lines move to 11 and 51 and the base
    // line becomes 40.
    if ((g.seen & kSeenFull) != 0 && std::abs(top - g.upperLine) <= 1 && g.descLine - g.upperLine > h + 2) {
      Shift(g, top - g.upperLine);
    } else if ((g.seen & kSeenSmall) != 0 && std::abs(bottom - g.baseLine) < 2 && g.baseLine - g.meanLine < h - 2) {
      Shift(g, bottom - g.baseLine);
    } else {
      continue;
    }
    g.upperLine = top;
    g.baseLine = bottom;
    g.seen = static_cast<uint8_t>(g.seen + kSeenTall);
    return;
  }
  if (LatinZoneGuess* g = NewGuess(guesses, count)) {
    g->seen = kSeenTall;
    g->upperLine = top;
    g->baseLine = bottom;
  }
}

// A descending letter (zones 4) joins or makes a guess.
void FitDescending(const LatinCharSlot& s, LatinZoneGuess* guesses, int& count) {
  const int top = s.top, bottom = s.bottom, h = bottom - top;
  // h starts at the slot's top, which lies below a mark that was cut off, while charH is the whole
  // box.
  const int charH = s.ch->bottom - s.ch->top;
  for (int i = 0; i < count; ++i) {
    LatinZoneGuess& g = guesses[i];
    if ((g.seen & kSeenDescending) != 0) {
      if (std::abs(top - g.meanLine) < 2 && std::abs((g.descLine - g.meanLine) - charH) < 2) return;
      continue;
    }
    if ((g.seen & kSeenFull) != 0 && std::abs(bottom - g.descLine) <= 1 && g.descLine - g.upperLine > h + 2) {
      Shift(g, bottom - g.descLine);
    } else if ((g.seen & kSeenSmall) != 0 && std::abs(top - g.meanLine) < 2 && g.baseLine - g.meanLine < h - 2) {
      Shift(g, top - g.meanLine);
    } else {
      continue;
    }
    g.meanLine = top;
    g.descLine = bottom;
    g.seen = static_cast<uint8_t>(g.seen + kSeenDescending);
    return;
  }
  if (LatinZoneGuess* g = NewGuess(guesses, count)) {
    g->seen = kSeenDescending;
    g->meanLine = top;
    g->descLine = bottom;
  }
}

// A full-height character (zones 0x10) joins or makes a guess.
void FitFull(const LatinCharSlot& s, LatinZoneGuess* guesses, int& count) {
  const int top = s.top, bottom = s.bottom, h = bottom - top;
  const int charH = s.ch->bottom - s.ch->top;
  for (int i = 0; i < count; ++i) {
    LatinZoneGuess& g = guesses[i];
    if ((g.seen & kSeenFull) != 0) {
      if (std::abs(top - g.upperLine) < 2 && std::abs((g.descLine - g.upperLine) - charH) < 2) return;
      continue;
    }
    if ((g.seen & kSeenTall) != 0 && std::abs(top - g.upperLine) <= 1 && h - 2 > g.baseLine - g.upperLine) {
      Shift(g, top - g.upperLine);
    } else if ((g.seen & kSeenDescending) != 0 && std::abs(bottom - g.descLine) < 2 &&
               g.descLine - g.meanLine < h - 2) {
      Shift(g, bottom - g.descLine);
    } else {
      continue;
    }
    g.upperLine = top;
    g.descLine = bottom;
    g.seen = static_cast<uint8_t>(g.seen + kSeenFull);
    return;
  }
  if (LatinZoneGuess* g = NewGuess(guesses, count)) {
    g->seen = kSeenFull;
    g->upperLine = top;
    g->descLine = bottom;
  }
}

// The case style from the first two characters and the heights of the
// letters after them.
uint8_t CaseStyle(LatinWordCand* word, const LatinCharSlot* slots, int n, int capitalOnly) {
  if (n < 2) return kCaseStyleLower;
  const LatinCharSlot &c0 = slots[0], &c1 = slots[1];
  // Capitals with a larger initial stand on one base line, the second starting clearly lower. For
  // 10 to 40 and 18 to 40 the limit is max(2, 22 / 8) = 2 and the step 8, so the test goes on.
  const int d1 = std::max(2, (c1.bottom - c1.top) / 8);
  if (std::abs(c0.bottom - c1.bottom) > d1 || c1.top - c0.top <= d1) return kCaseStyleLower;
  if (Latin_ClassOf(Latin_CaseEvidence, First(c1.ch), 64) == 32) return kCaseStyleCapitals;
  const LatinCharSlot* before = &c1;
  for (int i = 2; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    if (!IsAsciiLetter(First(s.ch))) continue;
    const int d = std::max(2, (s.bottom - s.top) / 8);
    // Each letter is held against the one before it, so a slow drift of the rows is tolerated,
    // while an ascender or descender breaks the row and means small letters.
    if (std::abs(s.bottom - before->bottom) > d || std::abs(s.top - before->top) > d) {
      word->flags |= kWordStyleLower;
      return kCaseStyleLower;
    }
    before = &s;
  }
  // The initial style holds while nothing but the first character is proof of a capital. The count
  // does not say where that proof was seen, so with 1 the first character is looked up again.
  if (capitalOnly == 0 || (capitalOnly == 1 && Latin_ClassOf(Latin_CaseEvidence, First(c0.ch), 64) == 32))
    return kCaseStyleInitial;
  return kCaseStyleCapitals;
}

}  // namespace

int Latin_UmlautLanguageLoaded() {
  return latinLangLoaded[kGerman] != 0 || latinLangLoaded[kFrench] != 0 || latinLangLoaded[kPortuguese] != 0;
}

int Latin_FillCharSlots(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots) {
  // slots must have room for the whole chain, as its length is not checked here. Some zone rules
  // below add bits and others overwrite them, so their order counts.
  int n = 0;
  const LatinChar* p = nullptr;
  const bool umlauts = Latin_UmlautLanguageLoaded() != 0;
  for (LatinChar* c = word->chars.get(); c != nullptr; p = c, c = c->next.get()) {
    LatinCharSlot& s = slots[n++];
    s.ch = c;
    s.top = c->top;
    s.bottom = c->bottom;
    s.dotted = 0;
    s.zones = 0;
    if (c->count <= 0) continue;
    const uint16_t code = c->codes[0];
    uint8_t zones = Latin_ClassOf(Latin_HeightClass, code);
    // An italic 'f' often runs below the base line, so full height is added to its usual zones.
    if (code == 'f' && (c->flags & kCharSlanted) != 0) zones |= kZoneFull;
    if (code == '8' && (Has(c, 's') || Has(c, 'a'))) zones |= kZoneSmall;
    if (code == 'a') {
      for (int i = 1; i < c->count; ++i)
        if (Latin_FamilyOf(run, c->codes[i]) == 'o' || c->codes[i] == '8') {
          zones |= kZoneTall;
          break;
        }
    }
    // Replaces instead of adding: a leaning stroke with a '7' among its readings is judged by the
    // zones of a '7'.
    if (code == 'l' && (c->flags & kCharSlanted) != 0 && Has(c, '7')) zones = Latin_HeightClass[static_cast<uint8_t>('7')];
    // An 'i' or 'l' with the very box of the character before is the second half of one shape read
    // as two letters, as a 'U' split into "ll", so its box tells nothing new.
    if ((code == 'i' || code == 'l') && p != nullptr && c->top == p->top && c->bottom == p->bottom &&
        c->left == p->left && c->right == p->right)
      zones = 0;
    if (umlauts && Latin_FamilyOf(run, code) == 'u') zones = 0;
    if (zones != 0 && Latin_ClassOf(Latin_HasMark, code) != 0) {
      // With a known mark height the body starts below the mark: top 10 and mark 8 give a slot top
      // of 18, while the character's own box stays. With 0, 'i' and 'j' stay open as tall or full
      // (0x11) and other marked letters give no evidence.
      const int mark = Latin_MarkHeight(c);
      if (mark == 0) {
        s.dotted = 1;
        zones = (code == 'i' || code == 'j') ? static_cast<uint8_t>(0x11) : 0;
      } else {
        s.top = static_cast<int16_t>(s.top + mark);
      }
    }
    s.zones = zones;
  }
  return n;
}

// A return of 0 does not mean unchanged slots: several fits, or a single weak one, narrow both as
// well.
int Latin_PairZoneTest(LatinRunContext& run, LatinCharSlot* a, LatinCharSlot* b) {
  if (a->zones == 0 || b->zones == 0) return 0;
  // Outside re-segmentation both characters need a second reading. A character without readings
  // has zones 0 and was turned away above, before its scores are read.
  if (run.pass.resegmenting == 0 && (a->ch->count <= 1 || b->ch->count <= 1)) return 0;
  if (a->ch->scores[0] >= 101 || b->ch->scores[0] >= 101) return 0;
  PairTol t{};
  t.aT = a->top;
  t.aB = a->bottom;
  t.bT = b->top;
  t.bB = b->bottom;
  t.h = t.aB - t.aT;
  t.Ha = t.h + 1;
  t.Hb = t.bB - t.bT + 1;
  // For a of 10 to 40 and b of 20 to 40 this gives t0 2, T10 3, T8 4, G6 5, G5 and G5b 6, G4 8.
  // The tolerances scale with a's height, so swapping the slots can change the answer.
  t.t0 = std::max(t.Ha, t.Hb) > 15 ? 2 : 1;
  t.T10 = std::max(t.t0, (t.h + 6) / 10);
  t.T8 = std::max(t.t0, (t.h + 5) / 8);
  t.G6 = std::max(t.t0 + 1, (t.h + 4) / 6);
  t.G5 = std::max(t.t0 + 1, (t.h + 4) / 5);
  t.G5b = std::max(t.t0 + 1, (t.h + 3) / 5);
  t.G4 = std::max(t.t0 + 1, (t.h + 3) / 4);
  uint8_t newA = 0, newB = 0;
  int fits = 0;
  const PairRule* last = nullptr;
  for (const PairRule& r : kPairRules) {
    // The new zones collect the bits of every rule that fits. With those boxes, a at 0x11 and b at
    // 2, {1, 2} fits (same bottom, 10 >= 5) and {0x10, 2} does not (0 < 5), so a becomes 1 and the
    // test returns 1.
    if ((a->zones & r.a) == 0 || (b->zones & r.b) == 0 || !r.fits(t)) continue;
    newA |= r.a;
    newB |= r.b;
    ++fits;
    last = &r;
  }
  if (fits == 0) return 0;
  a->zones = newA;
  b->zones = newB;
  return fits == 1 && Decisive(last->a, last->b) ? 1 : 0;
}

int Latin_OldStyleNumberTest(LatinCharSlot* slots, int n) {
  // d counts characters taken as figures, m those whose old-style form is small or descending, and
  // s those of m seen that way. The word passes when d is above 0 and s equals m, so one tall '3'
  // fails it.
  int d = 0, m = 0, s = 0;
  bool refused = false;
  // The bit alone is no proof; tall must have been ruled out, which is why the slots should be
  // narrowed first.
  auto small = [](const LatinCharSlot& x, uint8_t bit) { return (x.zones & bit) != 0 && (x.zones & kZoneTall) == 0; };
  for (int i = 0; i < n && !refused; ++i) {
    const LatinCharSlot& x = slots[i];
    const uint16_t c = First(x.ch);
    switch (c) {
      case '1':
      case '2': {
        // A '1' that has other readings may be an 'l' or 'I', so it does not count in d, but its
        // zone is checked either way.
        bool allOnes = true;
        for (int k = 0; k < x.ch->count; ++k) allOnes = allOnes && x.ch->codes[k] == '1';
        if (c == '2' || allOnes) ++d;
        ++m;
        if (small(x, kZoneSmall)) ++s;
        break;
      }
      case '3':
      case '4':
      case '5':
      case '7':
      case '9':
        if (c != '9') ++d;
        ++m;
        if (small(x, kZoneDescending)) ++s;
        break;
      // '6' and '8' are tall in old-style figures too, so they back the number without a zone
      // check.
      case '6':
      case '8':
        ++d;
        break;
      case 'o':
      case 'z': {
        // 'o' and 'z' may be an old-style 0 and 2. An 'l' or 'I' beside them at least a quarter
        // taller refuses the word: 20 rows against 25 gives 100 <= 100. So does another letter,
        // except 'o', 'z', 'i' and 'g'.
        const int hx = x.ch->bottom - x.ch->top;
        for (int k : {i - 1, i + 1}) {
          if (k < 0 || k >= n) continue;
          const uint16_t nc = First(slots[k].ch);
          if (nc == 'l' || nc == 'I') {
            const int hn = slots[k].ch->bottom - slots[k].ch->top;
            if (5 * (hx + 1) <= 4 * (hn + 1)) refused = true;
          } else if (latinpost::IsLetter(nc) && nc != 'o' && nc != 'z' && nc != 'i' && nc != 'g') {
            refused = true;
          }
          if (refused) break;
        }
        if (!refused && small(x, kZoneSmall)) {
          ++m;
          ++s;
        }
        break;
      }
      default:
        break;
    }
  }
  if (!refused && d > 0 && m > 0 && m == s) return 1;
  // After a failed test these figures lose their old-style zone; a slot left with no bit drops out
  // of the fits. '1' and '9' keep theirs.
  for (int i = 0; i < n; ++i) {
    const uint16_t c = First(slots[i].ch);
    if (c == '2') slots[i].zones &= static_cast<uint8_t>(~kZoneSmall);
    if (c == '3' || c == '4' || c == '5' || c == '7') slots[i].zones &= static_cast<uint8_t>(~kZoneDescending);
  }
  return 0;
}

void Latin_SettleSlotZones(LatinRunContext& run, LatinCharSlot* slots, int n) {
  if (n <= 1) return;
  const auto work = std::make_unique_for_overwrite<LatinCharSlot[]>(static_cast<size_t>(n));
  const auto from = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(n));
  int k = 0;
  // Packing the usable slots makes characters neighbours across skipped ones; from remembers where
  // each result goes back.
  for (int i = 0; i < n; ++i)
    if (slots[i].zones != 0 && slots[i].ch->scores[0] < 101) {
      from[k] = i;
      work[k++] = slots[i];
    }
  if (k <= 1) return;
  // Right to left, each slot against its left neighbour; a pair that is settled on both sides has
  // nothing to gain.
  for (int i = k - 1; i >= 1; --i) {
    const uint8_t before = work[i].zones;
    if (work[i].zones != 0 && work[i - 1].zones != 0 && !(Bits(work[i].zones) == 1 && Bits(work[i - 1].zones) == 1))
      Latin_PairZoneTest(run, &work[i], &work[i - 1]);
    // The slot on the right was tested against the wider hypotheses of slot i, so it is tested
    // again if it is still open.
    if (i < k - 1 && work[i].zones != before && Bits(work[i + 1].zones) >= 2) {
      // Carry the narrowing rightwards while it keeps changing the next slot.
      for (int j = i; j + 1 < k; ++j) {
        const uint8_t next = work[j + 1].zones;
        Latin_PairZoneTest(run, &work[j], &work[j + 1]);
        if (work[j + 1].zones == next || j + 2 >= k || Bits(work[j + 2].zones) < 2) break;
      }
    }
  }
  // Runs on the packed copy before it is written back, so zones cleared by a failed number test
  // reach the caller's slots.
  run.pass.numericWord = Latin_OldStyleNumberTest(work.get(), k);
  for (int i = 0; i < k; ++i) slots[from[i]] = work[i];
}

void Latin_ZonesFromPair(LatinRunContext& run, LatinCharSlot* slots, int n, LatinZoneGuess* guesses, int* count) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      LatinCharSlot &a = slots[i], &b = slots[j];
      // Pairs that do not return 1 may still have narrowed both slots for later pairs. A return of
      // 1 leaves one bit in each, which the switch relies on.
      if (Latin_PairZoneTest(run, &a, &b) != 1) continue;
      LatinZoneGuess& g = guesses[0];
      ClearGuess(g);
      // The lines are anchored on a, and b lends just its height: a tall a of 10 to 40 with a
      // small b of 22 to 43 gives a mean line of 40 - 21 = 19, not 22.
      const int hb = b.bottom - b.top;
      switch (a.zones) {
        case kZoneTall:
          g.seen = 1, g.upperLine = a.top, g.baseLine = a.bottom;
          if (b.zones == kZoneSmall) g.meanLine = a.bottom - hb, g.seen = 3;
          if (b.zones == kZoneFull) g.descLine = a.top + hb, g.seen = 5;
          break;
        case kZoneSmall:
          g.seen = 2, g.meanLine = a.top, g.baseLine = a.bottom;
          if (b.zones == kZoneTall) g.upperLine = a.bottom - hb, g.seen = 3;
          if (b.zones == kZoneDescending) g.descLine = a.top + hb, g.seen = 6;
          break;
        case kZoneDescending:
          g.seen = 4, g.meanLine = a.top, g.descLine = a.bottom;
          if (b.zones == kZoneFull) g.upperLine = a.bottom - hb, g.seen = 12;
          if (b.zones == kZoneSmall) g.baseLine = a.top + hb, g.seen = 6;
          break;
        case kZoneFull:
          g.seen = 8, g.upperLine = a.top, g.descLine = a.bottom;
          if (b.zones == kZoneDescending) g.meanLine = a.bottom - hb, g.seen = 12;
          if (b.zones == kZoneTall) g.baseLine = a.top + hb, g.seen = 9;
          break;
        // Here a fixes none of the lines, so the guess comes from b alone. With another zone in b,
        // seen stays 0 and the search goes on.
        case kZoneTHeight:
          if (b.zones == kZoneTall) g.seen = 1, g.upperLine = b.top, g.baseLine = b.bottom;
          if (b.zones == kZoneSmall) g.seen = 2, g.meanLine = b.top, g.baseLine = b.bottom;
          if (b.zones == kZoneDescending) g.seen = 4, g.meanLine = b.top, g.descLine = b.bottom;
          break;
        default:
          break;
      }
      if (g.seen != 0) {
        *count = 1;
        return;
      }
    }
}

void Latin_EstimateWordZones(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int n,
                             LatinZoneGuess* guesses, int* count, int* tHeight) {
  int lowerOnly = 0, caseless = 0, capitalOnly = 0, used = 0;
  const bool umlauts = Latin_UmlautLanguageLoaded() != 0;
  *count = 0;
  *tHeight = -1;
  for (int i = 0; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    if (Bits(s.zones) != 1 || s.ch->scores[0] == 400) continue;
    const uint16_t c = First(s.ch);
    // The last settled 't' wins. Its height is taken here because the test below leaves 't' out of
    // the fits.
    if (c == 't') *tHeight = s.ch->bottom - s.ch->top + 1;
    const uint8_t evidence = Latin_ClassOf(Latin_CaseEvidence, c, 64);
    if (s.zones == kZoneSmall) {
      (evidence == 16 ? lowerOnly : caseless) += 1;
      FitSmall(s, guesses, *count);
      ++used;
    } else if (s.zones == kZoneTall) {
      // The tops of these letters are a poor upper line, so they shape no guess and do not count
      // as case evidence.
      if ((umlauts && Latin_FamilyOf(run, c) == 'u') || (c == 'L' && Has(s.ch, 't')) || c == 't' || c == 'i') continue;
      (evidence == 16 ? lowerOnly : caseless) += 1;
      if (evidence == 32) ++capitalOnly;
      FitTall(s, guesses, *count);
      ++used;
    }
  }
  // A second pass, so that descending and full characters can join guesses already laid out by
  // small and tall letters.
  for (int i = 0; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    if (s.zones == kZoneDescending) FitDescending(s, guesses, *count);
    if (s.zones == kZoneFull) FitFull(s, guesses, *count);
  }
  // A guess made of full characters alone gives neither mean nor base line, so it is dropped. The
  // rest move up, and if none is left the pair fallback is tried.
  int kept = 0;
  for (int i = 0; i < *count; ++i)
    if (guesses[i].seen != kSeenFull) guesses[kept++] = guesses[i];
  for (int i = kept; i < *count; ++i) ClearGuess(guesses[i]);
  *count = kept;
  if (kept == 0) Latin_ZonesFromPair(run, slots, n, guesses, count);
  if (*count > 0) word->flags |= kWordHasGuesses;

  uint8_t style = kCaseStyleLower;
  bool descending = false;
  for (int i = 0; i < *count; ++i) descending = descending || (guesses[i].seen & kSeenDescending) != 0;
  // Capitals are considered when no fitted letter proves a small one and no guess holds a
  // descender; otherwise the style stays lower.
  if (*count > 0 && lowerOnly == 0 && caseless > 0 && caseless == used && !descending)
    style = CaseStyle(word, slots, n, capitalOnly);
  run.pass.wordCaseStyle = style;
  word->flags |= style;
}
