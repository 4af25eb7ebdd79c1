/*
 * Walks regions, lines and words once, cutting doubtful words again and scoring the rest, while a
 * tally of words and bad words decides whether cutting goes on. A finished line is repaired, has
 * its changed words checked again and is then counted into the region's block, in that order, so
 * the counts see the repaired codes. Cutting and line repair share one slot table, which must be
 * grown before a word is cut.
 */
#include "FinalWordPass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DictionaryChecks.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "post/WordFlags.h"
#include "post/WordPostProcess.h"
#include "reseg/ResegmentWord.h"

namespace {

constexpr uint16_t kHopelessScore = 400;
constexpr int kTextBlockMarkNone = -2;

bool IsLetterOrDigit(uint16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int ChainLength(const LatinWordCand* w) { return w != nullptr ? w->charCount : 0; }

// A region's text block made ready to be counted afresh.
void StartBlock(LatinRunContext& run, LatinTextBlock* block) {
  LatinPassState& st = run.pass;
  if (block == nullptr) {
    st.textBlockMark = kTextBlockMarkNone;
    return;
  }
  st.textBlockMark = static_cast<int32_t>(block->flags);
  std::memset(block->markCount, 0, sizeof block->markCount);
  std::memset(block->joinedCount, 0, sizeof block->joinedCount);
  std::memset(block->codeCount, 0, sizeof block->codeCount);
  std::memset(block->weakTallCount, 0, sizeof block->weakTallCount);
}

void CountCodes(const LatinWordSlot* line, LatinTextBlock* block) {
  if (block != nullptr) Latin_CountLineCodes(line, block);
}

// The words cut again into a new reading are checked against the word list
// once more: the checks before the pass saw the old reading.
void RecheckChangedWords(LatinWordSlot* line) {
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    if ((w->flags & kWordReadingChanged) != 0) Latin_RecheckWord(w);
}

// The destructor resets the shapes and the flag on every way out, including the returns after a
// failed table growth.
struct Pass {
  LatinRunContext& run;
  LatinSlotTable slots;
  int words = 0;
  int bad = 0;
  ~Pass() {
    Latin_SetOwnShapes(run);
    run.pass.resegmenting = 0;
  }
  // True from six bad words on, when more than two thirds are bad: 6 of 8 gives 16 < 18 and stops
  // the cutting, 6 of 9 gives 18 < 18 and does not.
  bool TooManyBad() const { return bad > 5 && 2 * words < 3 * bad; }
};

}  // namespace

int Latin_WordReadsWell(const LatinWordCand* word) {
  int sum = 0, n = 0;
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const bool alnum = IsLetterOrDigit(c->codes[0]);
    if (c->scores[0] == kHopelessScore && !alnum) return 0;
    if (alnum || c->scores[0] == kHopelessScore) {
      sum += c->scores[0];
      ++n;
    }
  }
  if (n == 0) return 1;
  // Integer division drops the fraction: scores 40 and 59 average 49 and pass without the flag, 40
  // and 60 average 50 and need it.
  const int average = sum / n;
  return average < 100 && ((word->flags & kWordAttr1Majority) != 0 || average < 50) ? 1 : 0;
}

void Latin_FinalWordPass(LatinRunContext& run, LatinLineResult* lines, LatinTextBlocks* blocks, const uint8_t* image,
                         int width) {
  LatinPassState& st = run.pass;
  Pass pass{run, {}};
  Latin_SetAliasShapes(run);
  st.slant = 0;
  st.resegmenting = 1;
  pass.slots.assign(kSlotTableStep, LatinCharSlot{});

  // The k-th region's block; null past the blocks' end.
  size_t k = 0;
  auto blockAt = [blocks](size_t i) { return blocks != nullptr && i < blocks->size() ? &(*blocks)[i] : nullptr; };
  LatinTextBlock* block = blockAt(k);
  for (LatinLineResult* r = lines; r != nullptr; r = r->next.get(), block = blockAt(++k)) {
    StartBlock(run, block);
    // Kept for the whole region: once a word has a changed reading, the repair of this line and of
    // the region's later lines is told so.
    int check = 0;
    for (LatinWordSlot* line = r->lines.get(); line != nullptr; line = line->next.get()) {
      LatinWordCand* prev = nullptr;
      for (LatinWordCand* w = line->words.get(); w != nullptr; prev = w, w = w->next.get()) {
        // Raised by the first such word and not lowered again in this function, so it also holds
        // for later regions.
        if ((w->flags & kWordAttr1Majority) != 0) st.slant = 1;
        // Only the last word of a line gets a follower, the first word of the next line; for other
        // words it is null.
        LatinWordCand* follower = w->next == nullptr && line->next != nullptr ? line->next->words.get() : nullptr;
        bool good;
        if ((w->flags & (kWordKnownWords | kWordExcluded)) == 0 && Latin_NeedsResegmentation(w, follower) != 0) {
          // The metrics may be read from either neighbour.
          const int need = std::max({ChainLength(prev), ChainLength(w), ChainLength(w->next.get())});
          if (Latin_GrowSlotTable(&pass.slots, need) == 0) return;
          good = Latin_ResegmentWord(run, prev, w, pass.slots.data(), image, width) != 0;
          // The cut may have changed the number of characters, and the line repair below uses the
          // same table.
          if (Latin_GrowSlotTable(&pass.slots, ChainLength(w)) == 0) return;
          if ((w->flags & kWordReadingChanged) != 0) check = 1;
        } else {
          good = Latin_WordReadsWell(w) != 0;
        }
        ++pass.words;
        if (!good) ++pass.bad;
        if (pass.TooManyBad()) {
          // Mostly bad text: no word is cut again; what is left is counted.
          Latin_RepairLine(run, line, &pass.slots, check);
          RecheckChangedWords(line);
          // Earlier lines of the region were counted as they were finished, so counting resumes at
          // the current one.
          for (LatinWordSlot* l = line; l != nullptr; l = l->next.get()) CountCodes(l, block);
          for (r = r->next.get(), block = blockAt(++k); r != nullptr; r = r->next.get(), block = blockAt(++k)) {
            StartBlock(run, block);
            for (LatinWordSlot* l = r->lines.get(); l != nullptr; l = l->next.get()) CountCodes(l, block);
          }
          return;
        }
      }
      Latin_RepairLine(run, line, &pass.slots, check);
      RecheckChangedWords(line);
      CountCodes(line, block);
    }
  }
}
