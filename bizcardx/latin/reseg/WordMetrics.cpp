/*
 * Estimates a word's guide lines from the boxes of its own characters. Each character becomes a
 * slot with a top, a bottom and the zones its code may fill; slots with one clear zone then vote,
 * joining a candidate line set that fits or opening a new one. Small and tall letters vote first,
 * descending and full-height ones second, so the later ones can extend sets already found. The set
 * with the most votes goes to run.lineMetrics, where missing lines are derived, and the candidates
 * also help decide the word's case style.
 */
#include "reseg/WordMetrics.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "LetterClasses.h"
#include "post/CharTests.h"
#include "post/LineZones.h"
#include "post/WordFlags.h"

namespace {

constexpr int32_t kUnset = -2;

bool Near(int a, int b) { return std::abs(a - b) <= 1; }
// Row 0 is a valid line here; only -2 means unset.
bool Known(int32_t line) { return line != kUnset; }
bool OneBit(uint8_t zones) { return std::popcount(static_cast<unsigned>(zones)) == 1; }
bool IsAsciiLetter(uint16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
uint16_t FirstCode(const LatinChar* c) { return c->count > 0 ? c->codes[0] : 0; }

// Shifting an unset line would turn the marker into a believable row: -2 moved by 3 would read as
// row 1.
void MoveIfKnown(int32_t& line, int d) {
  if (Known(line)) line += d;
}

// Zones add up when a code's shape is ambiguous: '0' gets tall and small, 'f' tall and full. Such
// a slot casts no vote unless its zones are narrowed to one before voting.
uint8_t CodeZones(uint16_t c) {
  uint8_t z = 0;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) z = kZoneTall;
  // The bounds matter to strchr, which would find code 0 at the string's terminator and cut a wide
  // code down to a char, so that 0x161 would pass for 'a'.
  if (c < 128 && c != 0) {
    if (std::strchr("012acemnorsuvwxz", c) != nullptr) z |= kZoneSmall;
    if (std::strchr("34579gpqy", c) != nullptr) z |= kZoneDescending;
    if (std::strchr("bdfhikl", c) != nullptr) z |= kZoneTall;
    if (c == 'j' || c == 'f' || c == 'J') z |= kZoneFull;
  }
  if (c == 't') z = Latin_ClassOf(Latin_HeightClass, c);
  if (Latin_ClassOf(Latin_HasMark, c) != 0) {
    if (c >= 192 && c <= 223) z |= kZoneTall;
    if ((c >= 224 && c <= 255) || c <= 19 || (c >= 26 && c <= 30))
      z |= (c == 253 || c == 255) ? kZoneDescending : kZoneSmall;
  }
  return z;
}

// The candidate work set and its votes.
struct Candidates {
  LatinZoneGuess* sets;
  int votes[kZoneGuessSlots];
  int count;

  // The member pointers choose which two lines the new set starts with; the others stay unset.
  // When the table is full the character's vote is dropped.
  void Add(uint8_t kind, int32_t LatinZoneGuess::*a, int ta, int32_t LatinZoneGuess::*b, int tb) {
    if (count >= kMaxZoneGuesses) return;
    LatinZoneGuess& g = sets[count];
    Latin_ResetLineMetrics(&g);
    g.seen = kind;
    g.*a = ta;
    g.*b = tb;
    votes[count++] = 1;
  }
};

// x-height letter: tried from the last candidate.
void VoteSmall(Candidates& c, int t, int b) {
  for (int i = c.count - 1; i >= 0; --i) {
    LatinZoneGuess& g = c.sets[i];
    if ((g.seen & kSeenSmall) != 0) {
      if (!Near(t, g.meanLine) || !Near(b - t, g.baseLine - g.meanLine)) continue;
    } else if ((g.seen & kSeenTall) != 0 && Near(b, g.baseLine) && g.baseLine - g.upperLine > b - t + 2) {
      const int d = b - g.baseLine;
      MoveIfKnown(g.upperLine, d);
      MoveIfKnown(g.descLine, d);
      g.meanLine = t, g.baseLine = b, g.seen |= kSeenSmall;
    } else if ((g.seen & kSeenDescending) != 0 && Near(t, g.meanLine) && g.descLine - g.meanLine > b - t + 2) {
      const int d = t - g.meanLine;
      MoveIfKnown(g.upperLine, d);
      MoveIfKnown(g.descLine, d);
      g.meanLine = t, g.baseLine = b, g.seen |= kSeenSmall;
    } else {
      continue;
    }
    ++c.votes[i];
    return;
  }
  c.Add(kSeenSmall, &LatinZoneGuess::meanLine, t, &LatinZoneGuess::baseLine, b);
}

// Capital-height letter: tried from the first candidate.
void VoteTall(Candidates& c, int t, int b) {
  for (int i = 0; i < c.count; ++i) {
    LatinZoneGuess& g = c.sets[i];
    if ((g.seen & kSeenTall) != 0) {
      if (!Near(t, g.upperLine) || !Near(b - t, g.baseLine - g.upperLine)) continue;
    } else {
      int d;
      if ((g.seen & kSeenFull) != 0 && Near(t, g.upperLine) && g.descLine - g.upperLine > b - t + 2)
        d = t - g.upperLine;
      else if ((g.seen & kSeenSmall) != 0 && Near(b, g.baseLine) && b - t - 2 > g.baseLine - g.meanLine)
        d = b - g.baseLine;
      else
        continue;
      MoveIfKnown(g.meanLine, d);
      MoveIfKnown(g.descLine, d);
      g.upperLine = t, g.baseLine = b, g.seen |= kSeenTall;
    }
    ++c.votes[i];
    return;
  }
  c.Add(kSeenTall, &LatinZoneGuess::upperLine, t, &LatinZoneGuess::baseLine, b);
}

// Descending letter; h is the character's own box height.
void VoteDescending(Candidates& c, int t, int b, int h) {
  for (int i = 0; i < c.count; ++i) {
    LatinZoneGuess& g = c.sets[i];
    if ((g.seen & kSeenDescending) != 0) {
      if (!Near(t, g.meanLine) || !Near(h, g.descLine - g.meanLine)) continue;
    } else {
      int d;
      if ((g.seen & kSeenFull) != 0 && Near(b, g.descLine) && g.descLine - g.upperLine > b - t + 2)
        d = b - g.descLine;
      else if ((g.seen & kSeenSmall) != 0 && Near(t, g.meanLine) && b - t - 2 > g.baseLine - g.meanLine)
        d = t - g.meanLine;
      else
        continue;
      MoveIfKnown(g.upperLine, d);
      MoveIfKnown(g.baseLine, d);
      g.meanLine = t, g.descLine = b, g.seen |= kSeenDescending;
    }
    ++c.votes[i];
    return;
  }
  c.Add(kSeenDescending, &LatinZoneGuess::meanLine, t, &LatinZoneGuess::descLine, b);
}

// Full-height letter; h is the character's own box height.
void VoteFull(Candidates& c, int t, int b, int h) {
  for (int i = 0; i < c.count; ++i) {
    LatinZoneGuess& g = c.sets[i];
    if ((g.seen & kSeenFull) != 0) {
      if (!Near(t, g.upperLine) || !Near(h, g.descLine - g.upperLine)) continue;
    } else {
      int d;
      if ((g.seen & kSeenTall) != 0 && Near(t, g.upperLine) && b - t - 2 > g.baseLine - g.upperLine)
        d = t - g.upperLine;
      else if ((g.seen & kSeenDescending) != 0 && Near(b, g.descLine) && b - t - 2 > g.descLine - g.meanLine)
        d = b - g.descLine;
      else
        continue;
      MoveIfKnown(g.meanLine, d);
      MoveIfKnown(g.baseLine, d);
      g.upperLine = t, g.descLine = b, g.seen |= kSeenFull;
    }
    ++c.votes[i];
    return;
  }
  c.Add(kSeenFull, &LatinZoneGuess::upperLine, t, &LatinZoneGuess::descLine, b);
}

// The order matters, as each step may use the line before it. Mean 20, base 40 give upper 10, or
// 12 when the lower line is 48; upper 10, base 40 give mean 20; mean 20, lower 50 give base 40. In
// that last case upper stays unset, because it is tried first.
void CompleteLines(LatinZoneGuess& m) {
  if (!Known(m.upperLine)) {
    if (Known(m.baseLine) && Known(m.descLine))
      m.upperLine = m.meanLine - (m.descLine - m.baseLine);
    else if (Known(m.meanLine) && Known(m.baseLine))
      m.upperLine = m.meanLine - (m.baseLine - m.meanLine) / 2;
    if (m.upperLine < 0 && Known(m.upperLine)) m.upperLine = 0;
  }
  if (!Known(m.meanLine) && Known(m.upperLine) && Known(m.baseLine))
    m.meanLine = m.upperLine + (m.baseLine - m.upperLine) / 3;
  if (!Known(m.baseLine) && Known(m.meanLine) && Known(m.descLine))
    m.baseLine = m.meanLine + 2 * (m.descLine - m.meanLine) / 3;
}

int Tolerance(const LatinCharSlot& s) { return std::max(2, (s.bottom - s.top) / 8); }

// An initial capital over letters of one smaller common height.
bool InitialOverSmaller(const LatinCharSlot* slots, int n, const Candidates& c) {
  for (int i = 0; i < c.count; ++i) {
    const LatinZoneGuess& g = c.sets[i];
    if ((g.seen & kSeenDescending) != 0) return false;
    if ((g.seen & kSeenSmall) == 0) continue;
    bool matched = false;
    for (int k = 0; k < c.count && !matched; ++k) {
      const LatinZoneGuess& u = c.sets[k];
      matched = (u.seen & kSeenTall) != 0 && std::abs(u.baseLine - g.baseLine) <= 2 &&
                std::abs(u.upperLine - g.meanLine) <= 2;
    }
    if (!matched) return false;
  }
  if (n < 2) return false;
  const LatinCharSlot &c1 = slots[0], &c2 = slots[1];
  const int tol = Tolerance(c2);
  if (std::abs(c1.bottom - c2.bottom) > tol || c2.top - c1.top <= tol) return false;
  if (Latin_ClassOf(Latin_CaseEvidence, FirstCode(c2.ch), 64) == 32) return true;
  // Each letter is compared with the one before it, not with the second slot, so a gradual slope
  // along the word is accepted. Other characters are passed over.
  const LatinCharSlot* before = &c2;
  for (int i = 2; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    if (!IsAsciiLetter(FirstCode(s.ch))) continue;
    const int d = Tolerance(s);
    if (std::abs(s.bottom - before->bottom) > d || std::abs(s.top - before->top) > d) return false;
    before = &s;
  }
  return true;
}

}  // namespace

// The caller provides a slot for each character in the chain. The slot's top is moved below a mark
// that was measured, while the character's own box stays as it is.
void Latin_FillSlotsForMetrics(LatinWordCand* word, LatinCharSlot* slots) {
  int n = 0;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    LatinCharSlot& s = slots[n++];
    s.ch = c;
    s.top = c->top;
    s.bottom = c->bottom;
    s.dotted = 0;
    const uint16_t code = FirstCode(c);
    uint8_t z = CodeZones(code);
    if (z != 0 && Latin_ClassOf(Latin_HasMark, code) != 0) {
      const int mark = Latin_MarkHeight(c);
      if (mark != 0) {
        s.top = static_cast<int16_t>(s.top + mark);
        if (code == 'i') z = kZoneSmall;
        if (code == 'j') z = kZoneDescending;
      } else {
        // Without a measured mark the top can't be trusted as a letter top: 'i' and 'j' keep two
        // possible zones, and other marked codes get none and don't vote.
        s.dotted = 1;
        z = code == 'i' ? static_cast<uint8_t>(z | kZoneSmall)
                        : code == 'j' ? static_cast<uint8_t>(z | kZoneDescending) : 0;
      }
    }
    s.zones = z;
  }
}

void Latin_EstimateWordMetrics(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots,
                               LatinZoneGuess* candidates, int* count) {
  int n = 0;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) ++n;
  Latin_FillSlotsForMetrics(word, slots);
  Latin_SettleSlotZones(run, slots, n);

  Latin_ResetLineMetrics(&run.lineMetrics);
  run.lineMetrics.seen = 0;
  Candidates c{candidates, {}, 0};
  for (int i = 0; i < kZoneGuessSlots; ++i) {
    Latin_ResetLineMetrics(&candidates[i]);
    candidates[i].seen = 0;
  }
  *count = 0;

  const bool umlauts = Latin_UmlautLanguageLoaded() != 0;
  int used = 0, usedCaseless = 0, usedCapitals = 0, lowerSeen = 0;
  for (int i = 0; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    const uint16_t code = FirstCode(s.ch);
    const uint8_t evidence = Latin_ClassOf(Latin_CaseEvidence, code, 64);
    // Counted before the filter below, so even a letter that casts no vote can rule out the
    // initial-capital style.
    if (evidence == 16) ++lowerSeen;
    if (!OneBit(s.zones) || s.ch->scores[0] > 100) continue;
    if (s.zones == kZoneSmall) {
      VoteSmall(c, s.top, s.bottom);
    } else if (s.zones == kZoneTall) {
      if ((umlauts && Latin_FamilyOf(run, code) == 'u') || code == 't' || code == 'i' ||
          (code == 'L' && latinpost::FindAlternative(s.ch, 't') >= 0))
        continue;
      VoteTall(c, s.top, s.bottom);
      if (evidence == 32) ++usedCapitals;
    } else {
      continue;
    }
    ++used;
    if (evidence != 16) ++usedCaseless;
  }
  int usedLater = 0;
  for (int i = 0; i < n; ++i) {
    const LatinCharSlot& s = slots[i];
    const int h = s.ch->bottom - s.ch->top;
    if (s.zones == kZoneDescending)
      VoteDescending(c, s.top, s.bottom, h);
    else if (s.zones == kZoneFull)
      VoteFull(c, s.top, s.bottom, h);
    else
      continue;
    ++usedLater;
  }

  // A set seen only through full-height letters has upper and lower lines, from which
  // CompleteLines can derive neither mean nor base, so it is removed. The others keep their order,
  // with their votes moved alongside.
  int kept = 0;
  for (int i = 0; i < c.count; ++i)
    if (candidates[i].seen != kSeenFull) {
      candidates[kept] = candidates[i];
      c.votes[kept++] = c.votes[i];
    }
  for (int i = kept; i < c.count; ++i) {
    Latin_ResetLineMetrics(&candidates[i]);
    candidates[i].seen = 0;
  }
  c.count = kept;
  if (kept == 0) {
    Latin_ZonesFromPair(run, slots, n, candidates, &c.count);
    c.votes[0] = 0;
  }
  *count = c.count;
  if (c.count > 0) word->flags |= kWordHasGuesses;

  // A tie goes to the earlier set. The lines are completed on the run's copy only, so the caller's
  // candidates keep their unset lines.
  int best = 0;
  for (int i = 1; i < c.count; ++i)
    if (c.votes[i] > c.votes[best]) best = i;
  run.lineMetrics = candidates[best];
  CompleteLines(run.lineMetrics);

  // A capital at 10 to 40 followed by capitals at 20 to 40 opens two tall sets; the second slot
  // starts 10 rows lower, beyond the tolerance of 2, and the style is set.
  const bool initial = c.count > 0 && lowerSeen == 0 && usedCaseless == used && usedLater == 0 &&
                       usedCapitals > 1 && InitialOverSmaller(slots, n, c);
  run.pass.wordCaseStyle = initial ? kCaseStyleInitialSmaller : kCaseStyleLower;
}
