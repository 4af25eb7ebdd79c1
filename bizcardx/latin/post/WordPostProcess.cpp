/*
 * Corrects recognised characters word by word, then line by line. A word's characters fill slots,
 * the slots yield line guesses and a case style, and the repairs work from those guesses. The slot
 * table is reused from word to word, while run.pass carries the current line, the numeric mark and
 * the case style between steps. A finished line is repaired as a whole, then counted and voted
 * into its region's block. Characters doubled by overlapping lines are dropped after that, and
 * indents come last because they need the rebuilt boxes. A single word or line can be repaired
 * again through the same steps.
 */
#include "post/WordPostProcess.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <cstdlib>

#include "LetterClasses.h"
#include "PassState.h"
#include "post/LetterPatterns.h"
#include "post/LineRepairs.h"
#include "post/LineZones.h"
#include "post/NeighbourRepairs.h"
#include "post/WordFlags.h"
#include "post/ZoneResolution.h"
#include "post/ZoneTerms.h"

namespace {

// The guesses, their count and the height of the 't' of the word in hand.
struct WordZones {
  LatinZoneGuess guesses[kZoneGuessSlots];
  int count = 0;
  int tHeight = -1;

  // Returns the guesses to the state before a word is analysed; a tHeight of -1 stands for no 't'
  // measured.
  void Reset() {
    for (LatinZoneGuess& g : guesses) {
      Latin_ResetLineMetrics(&g);
      g.seen = 0;
    }
    count = 0;
    tHeight = -1;
  }
};

// Edges are inclusive, hence the added one: top 10 and bottom 29 give 20 rows.
int Height(const LatinWordCand* w) { return w->bottom - w->top + 1; }

// Gives null for a word without characters. The joining path relies on a real last character,
// which is why JoinsNext refuses empty words.
LatinChar* LastChar(LatinWordCand* w) {
  LatinChar* c = w->chars.get();
  while (c != nullptr && c->next != nullptr) c = c->next.get();
  return c;
}

// Counts the linked characters themselves, so slot sizes and offsets follow the real chain and not
// charCount.
int ChainLength(const LatinWordCand* w) {
  int n = 0;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++n;
  return n;
}

// W7: slots, their hypotheses, the word's guesses and case style.
int AnalyseCase(LatinRunContext& run, LatinWordCand* w, LatinCharSlot* slots, WordZones& z) {
  // The order matters: settling and estimating both work on the n slots filled here, and n is what
  // the caller uses to divide the slots between two joined words.
  const int n = Latin_FillCharSlots(run, w, slots);
  Latin_SettleSlotZones(run, slots, n);
  Latin_EstimateWordZones(run, w, slots, n, z.guesses, &z.count, &z.tHeight);
  return n;
}

// W11: the zone resolution and the word repairs.
void RepairCharacters(LatinRunContext& run, LatinWordCand* w, LatinCharSlot* slots, int n, const WordZones& z) {
  // A word found in the word list keeps its reading; none of the repairs below touch it.
  if ((w->flags & kWordInWordList) != 0) return;
  Latin_ResolveByZones(run, w, slots, n, z.guesses, z.count, z.tHeight);
  Latin_RepairDigitWord(w);
  Latin_RepairByNeighbourClasses(run, w);
  // The second run starts from the characters as the first one left them, so a change made there
  // can serve as a neighbour here.
  Latin_RepairByNeighbourClasses(run, w);
  Latin_RepairDigitRuns(w);
  Latin_BalanceBrackets(w);
  Latin_RepairLetterPatterns(run, w);
  Latin_JoinPunctuationPairs(run, w, z.guesses, z.count);
  Latin_JoinPercentSign(run, w);
}

// Needs the words of the line already repaired singly. It takes the table and not a pointer into
// it, because growing the table moves its storage; callers must fetch data() again afterwards.
void RepairLineAsWhole(LatinRunContext& run, LatinWordSlot* line, LatinSlotTable* slots) {
  Latin_LineInitialI(run, line);
  Latin_RepairWordsByLineContext(run, line);
  Latin_CapitalIAfterSentenceEnd(run, line);
  Latin_JoinGluedStops(run, line);
  Latin_ValidateWordPunctuation(run, line, slots);
  Latin_JoinQuotePairs(run, line);
  Latin_MarkDoubtfulCharacters(run, line);
}

// W2: a lone character joins the next word for the zone analysis.
bool JoinsNext(LatinRunContext& run, const LatinWordCand* w, const LatinWordCand* n) {
  if (n == nullptr || n->chars == nullptr || w->chars == nullptr) return false;
  const int h = std::max(Height(w), Height(n));
  // The gap must stay under twice the taller word's height: with heights 20 and 24, a gap of 47
  // may join and 48 may not.
  if (n->left - w->right >= 2 * h) return false;
  // The first word must also be free of flags to count as lone, a condition the next word does not
  // have to meet. A lone character of the 'l' family does not cause a join by itself on either
  // side.
  const bool loneW = w->charCount == 1 && w->flags == 0 && Latin_FamilyOf(run, latinzones::First(w->chars.get())) != 'l';
  const bool loneN = n->charCount == 1 && Latin_FamilyOf(run, latinzones::First(n->chars.get())) != 'l';
  return loneW || loneN;
}

// W8: a word read as initial capital whose first letter sits like the
// capitals of the line before it is taken as capitals.
void CarryCase(LatinRunContext& run, LatinWordCand* w, uint8_t previousStyle, const LatinZoneGuess& kept,
               int keptCount) {
  // Reads the style the case analysis has just left in run.pass, so it must run after AnalyseCase
  // and before the repairs.
  if (run.pass.wordCaseStyle != kCaseStyleInitial || w->chars == nullptr) return;
  bool carry = previousStyle == kCaseStyleCapitals;
  if (!carry && keptCount != 0 && kept.seen == kSeenTall) {
    // The tolerance is an eighth of the kept letter height, at least 2. With baseLine 100 and
    // upperLine 60 it is 5: the first letter must end between 95 and 105 and start above 55,
    // clearly higher than the kept upper line.
    const int d = std::max(2, (kept.baseLine - kept.upperLine) / 8);
    const LatinChar* c = w->chars.get();
    carry = std::abs(c->bottom - kept.baseLine) <= d && c->top < kept.upperLine - d;
  }
  if (!carry) return;
  run.pass.wordCaseStyle = kCaseStyleCapitals;
  // The pass state and the word's flag are changed together so that both name the same style.
  w->flags = (w->flags & ~kWordStyleInitial) | kWordStyleCapitals;
}

// Per-character height of the indent measure (mean letter height).
int IndentHeight(const LatinChar* c, const LatinWordCand* w) {
  // An unmarked small letter counts with its full height, while taller shapes count half, rounded
  // up, to bring them near small-letter size. A marked character, or one of no listed class, uses
  // half the word's height: 21 rows give 11.
  const uint16_t code = latinzones::First(c);
  const bool marked = Latin_ClassOf(Latin_HasMark, code) != 0;
  if (Latin_ClassOf(Latin_XHeightBody, code) != 0 && !marked) return c->bottom - c->top + 1;
  const bool own = !marked && (Latin_ClassOf(Latin_TallNoDescender, code) != 0 || Latin_ClassOf(Latin_Descender, code) != 0);
  const int span = own ? c->bottom - c->top + 1 : w->bottom - w->top + 1;
  return (span + 1) / 2;
}

// Step 5: lines' rows and left edge, the indent of their first word.
void SetLineSpacing(LatinLineResult* regions) {
  // Must follow the duplicate removal, which can free a line's first word and sets line->left to
  // the words' extent; here that edge becomes the region's.
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* line = r->lines.get(); line != nullptr; line = line->next.get()) {
      LatinWordCand* first = line->words.get();
      if (first == nullptr) continue;
      line->left = r->left;
      first->spacesBefore = 0;
      line->top = first->top;
      line->bottom = first->bottom;
      for (const LatinWordCand* w = first->next.get(); w != nullptr; w = w->next.get()) {
        line->top = std::min(line->top, w->top);
        line->bottom = std::max(line->bottom, w->bottom);
      }
      // An indent under 4 pixels counts as none and leaves spacesBefore at 0.
      if (first->left < line->left + 4) continue;
      int sum = 0, n = 0;
      for (const LatinChar* c = first->chars.get(); c != nullptr; c = c->next.get(), ++n) sum += IndentHeight(c, first);
      if (n == 0) continue;
      const int m = sum / n;
      // The indent is counted in mean letter heights, rounded down and capped at 100: a word at 40
      // in a region at 10 with mean 12 gets 30 / 12 = 2. A mean of 4 or less is too small to
      // divide by usefully, so the zero stays.
      if (m > 4) first->spacesBefore = static_cast<int16_t>(std::min(100, (first->left - line->left) / m));
    }
}

// Two inclusive spans overlap when the stretch covering both is shorter than their lengths added.
// 0..9 and 9..18 cover 19 of 20 and overlap; 0..9 and 10..19 cover 20 and merely touch.
bool Overlap(int aStart, int aEnd, int bStart, int bEnd) {
  return std::max(std::abs(aEnd - bStart) + 1, std::abs(aStart - bEnd) + 1) < (aEnd - aStart + 1) + (bEnd - bStart + 1);
}
template <typename T, typename U>
bool BoxesOverlap(const T* a, const U* b) {
  return Overlap(a->left, a->right, b->left, b->right) && Overlap(a->top, a->bottom, b->top, b->bottom);
}
// x inside y, given that x does not start left of y.
bool Inside(const LatinChar* x, const LatinChar* y) {
  return x->right <= y->right && y->top <= x->top && x->bottom <= y->bottom;
}
bool SameBox(const LatinChar* a, const LatinChar* b) {
  return a->left == b->left && a->right == b->right && a->top == b->top && a->bottom == b->bottom;
}

// Removes the character at *link from its word.
void Unlink(std::unique_ptr<LatinChar>* link, LatinWordCand* w) {
  *link = std::move((*link)->next);
  // The move empties the old character's next before that character is destroyed, so one character
  // is freed and the rest of the chain survives. The link now holds the following character, so
  // callers must not advance it.
  --w->charCount;
}

// Characters of w1 and w2 that one holds inside the other: the inner one
// goes; a box both hold goes from w2 (the later line).
void DropSharedChars(LatinWordCand* w1, LatinWordCand* w2) {
  for (std::unique_ptr<LatinChar>* l1 = &w1->chars; *l1 != nullptr;) {
    LatinChar* c1 = l1->get();
    bool dropped1 = false;
    for (std::unique_ptr<LatinChar>* l2 = &w2->chars; *l2 != nullptr;) {
      LatinChar* c2 = l2->get();
      // Decides which box can be the outer one, which also meets Inside's precondition on left
      // edges. With equal left edges, c1 counts as first unless it lies inside c2; so c1 at 10..30
      // can swallow c2 at 12..20, but not the reverse.
      const bool c1First = !SameBox(c1, c2) && (c1->left < c2->left || (c1->left == c2->left && !Inside(c1, c2)));
      if (c1First || SameBox(c1, c2)) {
        if (Inside(c2, c1)) {
          Unlink(l2, w2);
          continue;
        }
      } else if (Inside(c1, c2)) {
        Unlink(l1, w1);
        dropped1 = true;
        // c1 is freed at this point, so the inner loop must end before it is read again; l1
        // already holds its successor.
        break;
      }
      l2 = &c2->next;
    }
    if (!dropped1) l1 = &c1->next;
  }
}

// The first box replaces the old extents outright. Merging into them would keep the reach of
// characters that have been removed.
template <typename Box>
void Unite(Box* box, int16_t left, int16_t top, int16_t right, int16_t bottom, bool first) {
  box->left = first ? left : std::min(box->left, left);
  box->top = first ? top : std::min(box->top, top);
  box->right = first ? right : std::max(box->right, right);
  box->bottom = first ? bottom : std::max(box->bottom, bottom);
}

// Frees empty words and lines; rebuilds word and line boxes.
void RebuildBoxes(LatinLineResult* r) {
  // Both loops walk the owning links, so an empty entry can be cut out in place; the link then
  // holds the next entry and is tested again without advancing. Words are finished before their
  // line, since the line's box is united from the rebuilt word boxes.
  for (std::unique_ptr<LatinWordSlot>* ll = &r->lines; *ll != nullptr;) {
    LatinWordSlot* line = ll->get();
    bool firstWord = true;
    for (std::unique_ptr<LatinWordCand>* wl = &line->words; *wl != nullptr;) {
      LatinWordCand* w = wl->get();
      if (w->chars == nullptr) {
        *wl = std::move(w->next);  // frees w
        --line->wordCount;
        continue;
      }
      bool firstChar = true;
      for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get(), firstChar = false)
        Unite(w, c->left, c->top, c->right, c->bottom, firstChar);
      Unite(line, w->left, w->top, w->right, w->bottom, firstWord);
      firstWord = false;
      wl = &w->next;
    }
    if (line->words == nullptr) {
      *ll = std::move(line->next);  // frees line
      --r->lineCount;
      continue;
    }
    ll = &line->next;
  }
}

}  // namespace

// Returns one block per region, in list order. The block iterator advances together with the
// region pointer, so the two must stay in step.
LatinTextBlocks Latin_PostProcessWords(LatinRunContext& run, LatinLineResult* regions) {
  LatinSlotTable slots(kSlotTableStep, LatinCharSlot{});
  size_t regionCount = 0;
  for (const LatinLineResult* r = regions; r != nullptr; r = r->next.get()) ++regionCount;
  LatinTextBlocks blocks(regionCount, LatinTextBlock{});

  LatinPassState& st = run.pass;
  WordZones z;
  auto block = blocks.begin();
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get(), ++block) {
    int words = 0, attrWords = 0;
    for (LatinWordSlot* line = r->lines.get(); line != nullptr; line = line->next.get()) {
      st.currentLine = line;
      // The style starts over on each line, so capitals are not carried across a line break.
      uint8_t previousStyle = kCaseStyleLower;
      for (LatinWordCand* w = line->words.get(); w != nullptr;) {
        st.numericWord = 0;  // W1
        LatinWordCand* n = w->next.get();
        const bool joined = JoinsNext(run, w, n);  // W2
        Latin_JoinPercentSign(run, w);             // W3
        // Taken after the percent join and before N's characters are attached: these three values
        // mark where W ends and are what the split restores. The analysis must leave ownLast in
        // the chain, since the split cuts behind it.
        LatinChar* ownLast = LastChar(w);
        const int16_t ownCount = w->charCount;
        const int ownLength = ChainLength(w);
        if (joined) {  // W4: N's characters are W's until the split
          ownLast->next = std::move(n->chars);
          w->charCount = static_cast<int16_t>(ownCount + n->charCount);
        }
        // Copied by value because the reset below wipes it. The first word of a line takes a count
        // of 0 and so inherits nothing from the line above.
        const LatinZoneGuess kept = z.guesses[0];  // W5
        const int keptCount = w == line->words.get() ? 0 : z.count;
        z.Reset();
        auto split = [&] {  // W10
          if (!joined) return;
          // N was analysed as part of W, so it receives W's flags too, including a case style
          // carried over or the mark of inherited guesses.
          n->flags |= w->flags;
          w->charCount = ownCount;
          n->chars = std::move(ownLast->next);
        };
        if (Latin_GrowSlotTable(&slots, ChainLength(w)) == 0) {  // W6
          // The chain is too long for the table. N gets its characters back before the pass stops,
          // and the blocks hold what was counted so far; the steps after the loop are skipped.
          split();
          return blocks;
        }
        const int filled = AnalyseCase(run, w, slots.data(), z);  // W7
        CarryCase(run, w, previousStyle, kept, keptCount);  // W8
        // A single guess is passed on to a word that found none. Having become this word's own
        // guess, it can travel further to the next word.
        if (z.count == 0 && keptCount == 1) {          // W9
          w->flags |= kWordHasGuesses;
          z.guesses[0] = kept;
          z.count = 1;
        }
        // The repairs must see two separate words, so the split comes before them but after the
        // guesses made from both.
        split();
        // W11: N's slots start where W's own ended when the slots were
        // filled, whatever W's repairs then merged or removed.
        RepairCharacters(run, w, slots.data(), ownLength, z);
        if (joined) RepairCharacters(run, n, slots.data() + ownLength, filled - ownLength, z);
        previousStyle = run.pass.wordCaseStyle;  // W12
        // A joined N has been repaired together with W, so the walk steps over it.
        w = joined ? n->next.get() : n;
      }
      RepairLineAsWhole(run, line, &slots);  // L1
      Latin_CountLineCodes(line, &*block);            // L2
      Latin_VoteWordAttributes(line, &words, &attrWords);  // L3
    }
    // The flag needs more than a quarter of the region's words: 4 of 12 set it, 3 do not, and a
    // region without words stays unflagged.
    if (4 * attrWords > words) block->flags |= kTextBlockAttrWords;
  }
  Latin_DropOverlapDuplicates(regions);
  SetLineSpacing(regions);
  return blocks;
}

// The caller must have grown slots to the word's chain length. The guesses start empty, so neither
// a case style nor a guess is taken from a neighbouring word.
void Latin_RepairWord(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots) {
  run.pass.numericWord = 0;
  Latin_JoinPercentSign(run, word);
  WordZones z;
  z.Reset();
  const int n = AnalyseCase(run, word, slots, z);
  RepairCharacters(run, word, slots, n, z);
}

// With rerun 0 only the line's rows are widened. Otherwise the words marked for it are repaired
// first, and a word too long for the slot table is passed over.
void Latin_RepairLine(LatinRunContext& run, LatinWordSlot* line, LatinSlotTable* slots, int rerun) {
  if (line == nullptr) return;
  if (rerun != 0) {
    run.pass.currentLine = line;
    for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
      if ((w->flags & kWordRerepair) != 0 && Latin_GrowSlotTable(slots, ChainLength(w)) != 0)
        Latin_RepairWord(run, w, slots->data());
    RepairLineAsWhole(run, line, slots);
    // The vote is repeated for the flags it sets on the words; the two totals are dropped, so the
    // region's block is not counted twice.
    int words = 0, attrWords = 0;
    Latin_VoteWordAttributes(line, &words, &attrWords);
  }
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    // The rows can only widen here; a line whose words have shrunk keeps its old extent.
    line->top = std::min(line->top, w->top);
    line->bottom = std::max(line->bottom, w->bottom);
  }
}

void Latin_CountLineCodes(const LatinWordSlot* line, LatinTextBlock* block) {
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    for (const LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) {
      // The counters are indexed by a one-byte code, so characters without a reading or with a
      // first code above 255 are left out.
      if (ch->count <= 0 || ch->codes[0] > 255) continue;
      const uint8_t c = static_cast<uint8_t>(ch->codes[0]);
      const int height = ch->bottom - ch->top + 1;
      ++block->codeCount[c];
      if ((ch->flags & kCharMarkAttr) != 0) ++block->markCount[c];
      if ((ch->flags & (kCharJoinedPrev | kCharJoinedNext)) != 0) ++block->joinedCount[c];
      // Small-letter bodies qualify from 14 rows, other shapes from 20, and both only with a first
      // score above 100.
      if (ch->scores[0] > 100 && (height > 19 || (Latin_XHeightBody[c] != 0 && height > 13))) ++block->weakTallCount[c];
    }
}

// Adds to the caller's totals, so one pair of counters can run over several lines.
void Latin_VoteWordAttributes(LatinWordSlot* line, int* words, int* attrWords) {
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    int count = 0, count1 = 0, count2 = 0, count4 = 0;
    for (LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) {
      ++count;
      count1 += (ch->flags & kCharSlanted) != 0;
      count2 += (ch->flags & kCharAttr2) != 0;
      count4 += (ch->flags & kCharAttr4) != 0;
      // Ligature classes read as the first code.
      for (int i = 1; i < ch->count && i < 10; ++i)
        if (ch->codes[i] >= 20 && ch->codes[i] <= 25) ch->codes[i] = ch->codes[0];
      // Must follow the replacement above, which can leave the first code in the list more than
      // once.
      latinzones::UniqueAlternatives(ch);
    }
    w->attrMajority = 0;
    ++*words;
    // A strict majority is needed: 3 of 5 characters pass, 2 of 4 do not, and an empty word gets
    // nothing. This flag and the next are only ever added here, while attrMajority is decided
    // afresh.
    if (count < 2 * count1) w->flags |= kWordAttr1Majority;
    if (count < 2 * count2) w->flags |= kWordAttr2Majority;
    if (count < 2 * count4) {
      w->attrMajority = 1;
      ++*attrWords;
    }
  }
}

void Latin_DropOverlapDuplicates(LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get()) {
    for (LatinWordSlot* l1 = r->lines.get(); l1 != nullptr && l1->next != nullptr; l1 = l1->next.get()) {
      LatinWordSlot* l2 = l1->next.get();
      // Only neighbouring lines are compared, using the boxes from before any removal; they are
      // rebuilt once the whole region is done.
      if (!BoxesOverlap(l1, l2)) continue;
      for (LatinWordCand* w1 = l1->words.get(); w1 != nullptr; w1 = w1->next.get())
        for (LatinWordCand* w2 = l2->words.get(); w2 != nullptr; w2 = w2->next.get())
          if (BoxesOverlap(w1, w2)) DropSharedChars(w1, w2);
    }
    RebuildBoxes(r);
  }
}

void Latin_ClearWorkFlags(LatinLineResult* regions) {
  for (LatinLineResult* r = regions; r != nullptr; r = r->next.get())
    for (LatinWordSlot* s = r->lines.get(); s != nullptr; s = s->next.get())
      for (LatinWordCand* w = s->words.get(); w != nullptr; w = w->next.get()) {
        // Case style, guess, re-repair and word list marks all go: 0x1021 becomes 0x1.
        w->flags &= kWordAttr1Majority | kWordAttr2Majority;
        // The mask also clears the upper 16 bits, so mark heights read as 0 from here on; whatever
        // needs them must run earlier.
        for (LatinChar* ch = w->chars.get(); ch != nullptr; ch = ch->next.get()) ch->flags &= kCharSlanted | kCharAttr2 | kCharAttr4;
      }
}
