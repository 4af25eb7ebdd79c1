/*
 * Finds a word's guide lines by letting its letters vote. The characters become slots with settled
 * zones, the usable ones become letters, and their average heights give estimates for tall letters
 * (T) and small ones (X). Each letter then joins the first set of lines it fits or opens a new
 * one. The strongest set, its missing lines worked out from the others, overwrites the caller's
 * record. Without a vote only an initial capital can still write lines; otherwise the record stays
 * as it came in.
 */
#include "WordGuideLines.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "LetterClasses.h"
#include "post/CharSlot.h"
#include "post/LineZones.h"
#include "post/WordFlags.h"

namespace {

// Marks a line that is not known. Arithmetic on a line has to test for it first, as a shifted -2
// would pass for a real row.
constexpr int kUnset = -2;
constexpr int kMaxSets = 9;
// Compared for equality with the whole class value, not tested as a bit.
constexpr uint8_t kLowerOnly = 16;

// One hypothesis for the four lines. Bits of seen tell which kinds of letter supported it: 1 tall,
// 2 small, 4 descending.
struct Set {
  LatinZoneGuess lines{kUnset, kUnset, kUnset, kUnset, 0};
  int votes = 0;
};

// One counted character: its code and its box with the mark taken off.
struct Letter {
  const LatinChar* ch;
  uint16_t code;
  int top, bottom, zone;
  int H() const { return bottom - top + 1; }
};

bool Same(int a, int b) { return a != kUnset && b != kUnset && std::abs(a - b) < 3; }
// Rounds up; 0 stands for "no estimate", which the X_ != 0 tests below rely on.
int CeilAverage(long long sum, int n) { return n > 0 ? static_cast<int>((sum + n - 1) / n) : 0; }
void Shift(int32_t& line, int by) {
  if (line != kUnset) line += by;
}

// The set's x-height agrees with a letter h rows high.
bool Agrees(const LatinZoneGuess& g, int h) {
  if (g.baseLine == kUnset || g.meanLine == kUnset) return false;
  const int x = g.baseLine - g.meanLine;
  return std::abs(2 * h / 3 - x - 1) <= (x + 1) / 4;
}

// Collects the sets. The first set that fits takes the vote, so the order of the letters matters,
// and a set moves to the position of its latest voter, which lets it follow a slightly sloping
// word. Once kMaxSets sets exist, a letter that fits none is dropped.
class Votes {
 public:
  Votes(int T, int X) : T_(T), X_(X) {}
  std::vector<Set> sets;

  // Matches on the base line, within 2 rows. The x-height is kept by moving the mean line along
  // with the base line, while the upper line is taken from the letter itself.
  void Tall(const Letter& l, bool looser) {
    for (Set& s : sets)
      if (Same(s.lines.baseLine, l.bottom) && Agrees(s.lines, l.H())) {
        const int by = l.bottom - s.lines.baseLine;
        Shift(s.lines.meanLine, by);
        if (!looser) Shift(s.lines.descLine, by);
        s.lines.upperLine = l.top;
        s.lines.baseLine = l.bottom;
        s.lines.seen |= 1;
        ++s.votes;
        return;
      }
    if (sets.size() >= kMaxSets) return;
    Set s;
    s.lines.upperLine = l.top;
    s.lines.baseLine = l.bottom;
    // For a letter from row 10 to 39 and X = 20 the mean line is 39 - 20 + 1 = 20; without an X a
    // third of the height, 10 + 30 / 3, gives the same row here.
    const int fromX = looser ? l.bottom - X_ : l.bottom - X_ + 1;
    s.lines.meanLine = X_ != 0 ? fromX : l.top + l.H() / 3;
    s.lines.seen = 1;
    s.votes = 1;
    sets.push_back(s);
  }

  // Needs both the base line and the height to agree within 2 rows, since a small letter gives the
  // mean and base lines directly and replaces both.
  void Small(const Letter& l) {
    for (Set& s : sets)
      if (Same(s.lines.baseLine, l.bottom) && s.lines.meanLine != kUnset &&
          std::abs((s.lines.baseLine - s.lines.meanLine) - (l.bottom - l.top)) < 3) {
        const int by = l.bottom - s.lines.baseLine;
        Shift(s.lines.upperLine, by);
        Shift(s.lines.descLine, by);
        s.lines.meanLine = l.top;
        s.lines.baseLine = l.bottom;
        s.lines.seen |= 2;
        ++s.votes;
        return;
      }
    if (sets.size() >= kMaxSets) return;
    Set s;
    s.lines.meanLine = l.top;
    s.lines.baseLine = l.bottom;
    s.lines.seen = 2;
    s.votes = 1;
    sets.push_back(s);
  }

  // Matches on the mean line, because the bottom of such a letter says nothing direct about the
  // base line. A new set gets its base line from X, or a third of the height above the letter's
  // bottom.
  void Descending(const Letter& l) {
    for (Set& s : sets)
      if (Same(s.lines.meanLine, l.top) && Agrees(s.lines, l.H())) {
        const int by = l.top - s.lines.meanLine;
        Shift(s.lines.upperLine, by);
        Shift(s.lines.baseLine, by);
        s.lines.meanLine = l.top;
        s.lines.descLine = l.bottom;
        s.lines.seen |= 4;
        ++s.votes;
        return;
      }
    if (sets.size() >= kMaxSets) return;
    Set s;
    s.lines.meanLine = l.top;
    s.lines.descLine = l.bottom;
    s.lines.baseLine = X_ != 0 ? l.top + X_ - 1 : l.bottom - l.H() / 3;
    s.lines.seen = 4;
    s.votes = 1;
    sets.push_back(s);
  }

 private:
  int T_, X_;
};

}  // namespace

void Latin_WordGuideLines(LatinRunContext& run, LatinWordCand* word, LatinZoneGuess* metricsOut) {
  if (word == nullptr || metricsOut == nullptr) return;
  int count = 0;
  // Runs before the early returns, so the slant flag is set even for a word that yields no lines.
  // It is only ever raised here.
  for (const LatinChar* ch = word->chars.get(); ch != nullptr; ch = ch->next.get()) {
    ++count;
    if ((ch->flags & kCharSlanted) != 0) run.pass.slant = 1;
  }
  if (count == 0) return;
  std::vector<LatinCharSlot> slots(static_cast<size_t>(count));
  const int n = Latin_FillCharSlots(run, word, slots.data());
  Latin_SettleSlotZones(run, slots.data(), n);

  bool lowerOnly = false;
  std::vector<Letter> letters;
  for (int i = 0; i < n; ++i) {
    const LatinCharSlot& s = slots[static_cast<size_t>(i)];
    if (s.ch->count <= 0) continue;
    const uint16_t code = s.ch->codes[0];
    // Tested before the mark check, so a letter left out for a mark height of 0 still counts as
    // evidence of lower case.
    if (Latin_ClassOf(Latin_CaseEvidence, code) == kLowerOnly) lowerOnly = true;
    if (Latin_ClassOf(Latin_HasMark, code) != 0 && Latin_MarkHeight(s.ch) == 0) continue;
    letters.push_back({s.ch, code, s.top, s.bottom, s.zones});
  }
  if (letters.empty()) return;

  // An initial capital standing on the base line of the next letter stays
  // out of the votes.
  size_t from = 0;
  if (!lowerOnly && n >= 2 && letters.size() >= 2 && letters[0].ch == slots[0].ch) {
    const Letter &a = letters[0], &b = letters[1];
    // With the second letter on rows 20 to 39 the tolerance is 2 rows, so the first must start
    // above row 18 and end within 2 rows of 39.
    const int t = std::max((b.bottom - b.top) / 8, 2);
    if (std::abs(a.bottom - b.bottom) <= t && a.top < b.top - t) from = 1;
  }

  int smallest = 0, largest = 0, tallN = 0, smallN = 0, tN = 0;
  long long tallSum = 0, smallSum = 0, tSum = 0;
  for (size_t i = from; i < letters.size(); ++i) {
    const Letter& l = letters[i];
    const int h = l.H();
    if (l.zone == 3 || l.zone == 6 || l.code == 'a') {
      smallest = smallest == 0 ? h : std::min(smallest, h);
      largest = std::max(largest, h);
    }
    if (l.code == 't') {
      tSum += h;
      ++tN;
    } else if ((l.zone & (kZoneTall | kZoneDescending)) != 0 && (l.zone & (kZoneSmall | kZoneFull | kZoneTHeight)) == 0) {
      tallSum += h;
      ++tallN;
    } else if (l.zone == kZoneSmall && l.code != 'a') {
      smallSum += h;
      ++smallN;
    }
  }
  int T = CeilAverage(tallSum, tallN), X = CeilAverage(smallSum, smallN);
  // Letters of uncertain height still help when they come in two clear sizes: heights of 20 and 30
  // pass (100 <= 120) and give X = 20 and T = 30 where no surer letter gave a value.
  if (smallest > 0 && largest > 0 && 5 * smallest <= 4 * largest) {
    if (tallN == 0) T = largest;
    if (smallN == 0) X = smallest;
  }

  Votes votes(T, X);
  for (size_t i = from; i < letters.size(); ++i) {
    const Letter& l = letters[i];
    const uint16_t c = l.code;
    const int h = l.H();
    if (c == 'a') {
      bool round = false;
      for (int k = 1; k < l.ch->count; ++k) round = round || l.ch->codes[k] == 'o' || l.ch->codes[k] == '8';
      // An 'a' that may be an 'o' or '8', or that is nearly as high as the tall letters (28 rows
      // at T = 30, but not 27), could be a misread and would vote for wrong lines. It remains in
      // letters for the completion below.
      if (round || (T > 0 && 9 * T < 10 * h)) continue;
    }
    const bool xBody = Latin_ClassOf(Latin_XHeightBody, c) != 0;
    // The order of the tests decides for letters in several classes: tall first, then small, then
    // descending. A slanted 'f' is not tall by its code alone.
    const bool tall = !xBody && l.zone != kZoneSmall &&
                      (l.zone == kZoneTall ||
                       (c != 'i' && (Latin_ClassOf(Latin_TallNoDescender, c) != 0 ||
                                     (c == 'f' && (l.ch->flags & kCharSlanted) == 0))));
    if (tall)
      votes.Tall(l, false);
    else if (xBody || l.zone == kZoneSmall)
      votes.Small(l);
    else if (Latin_ClassOf(Latin_Descender, c) != 0)
      votes.Descending(l);
  }
  if (votes.sets.empty() && (tallN > 0 || tN > 0)) {
    // With no set yet, heights alone decide against M, where a 't' counts for 12/10 of its height.
    // At M = 30 letters of 16 to 23 rows can vote small and those from 26 rows tall; 24 and 25
    // stay silent.
    const int Y = CeilAverage(tSum, tN), M = std::max(T, 12 * Y / 10);
    for (size_t i = from; i < letters.size(); ++i) {
      const Letter& l = letters[i];
      const int hc = Latin_ClassOf(Latin_HeightClass, l.code), h1 = l.bottom - l.top;
      if ((hc & 2) != 0 && 4 * M > 5 * h1 + 5 && 2 * h1 + 2 > M)
        votes.Small(l);
      else if (hc == 3 && 5 * M < 6 * h1 + 6)
        votes.Tall(l, true);
    }
  }

  LatinZoneGuess& g = *metricsOut;
  if (!votes.sets.empty()) {
    size_t chosen = 0;
    auto xh = [&](size_t i) { return votes.sets[i].lines.baseLine - votes.sets[i].lines.meanLine; };
    for (size_t j = 1; j < votes.sets.size(); ++j) {
      const Set &c = votes.sets[chosen], &s = votes.sets[j];
      // A later set needs three votes more to win outright, but with at most one vote fewer it
      // still wins if its x-height is larger.
      if (s.votes > c.votes + 2 ||
          (s.votes >= c.votes - 1 && (xh(j) > xh(chosen) || (!lowerOnly && s.lines.seen == 1 && c.lines.seen == 1))))
        chosen = j;
    }
    g = votes.sets[chosen].lines;
    // Completion from a letter of height class 1 or 5 sitting on one line.
    if (g.upperLine == kUnset && g.descLine == kUnset)
      for (const Letter& l : letters) {
        const int hc = Latin_ClassOf(Latin_HeightClass, l.code);
        if (hc != 1 && hc != 5) continue;
        if (std::abs(l.top - g.meanLine) <= 2 && Agrees(g, l.H())) {
          // The base line has to move before the mean line is overwritten, as the shift is
          // measured from the old mean line; the branch below has the same order the other way
          // round.
          g.baseLine += l.top - g.meanLine;
          g.meanLine = l.top;
          g.descLine = l.bottom;
          break;
        }
        if (std::abs(l.bottom - g.baseLine) <= 2 && Agrees(g, l.H())) {
          g.upperLine = l.top;
          g.meanLine += l.bottom - g.baseLine;
          g.baseLine = l.bottom;
          break;
        }
      }
    // Descenders are taken to reach as far below the base line as tall letters rise above the mean
    // line: 10, 20 and 39 give 49.
    if (g.descLine == kUnset && g.upperLine != kUnset && g.meanLine != kUnset)
      g.descLine = g.baseLine + g.meanLine - g.upperLine;
    if (g.upperLine == kUnset && g.descLine != kUnset && g.meanLine != kUnset)
      g.upperLine = std::max(0, g.baseLine + g.meanLine - g.descLine);
    if (g.meanLine == kUnset && g.baseLine != kUnset)
      g.meanLine = X != 0 ? g.baseLine - X + 1
                          : (g.upperLine != kUnset ? g.upperLine + (g.baseLine - g.upperLine + 1) / 3 : kUnset);
    return;
  }
  // Nothing voted: an initial capital alone gives the lines.
  const Letter& first = letters[0];
  // Can be reached when the capital was held back and no other letter voted. Unlike a voted set,
  // which replaces the whole record, this adds its bit to whatever seen already held.
  if (first.ch == slots[0].ch && first.code >= 'A' && first.code <= 'Z' &&
      Latin_ClassOf(Latin_TallNoDescender, first.code) != 0) {
    g.upperLine = first.top;
    g.baseLine = first.bottom;
    g.meanLine = X != 0 ? first.bottom - X + 1 : first.top + first.H() / 3;
    g.descLine = kUnset;
    g.seen |= 0x10;
  }
}
