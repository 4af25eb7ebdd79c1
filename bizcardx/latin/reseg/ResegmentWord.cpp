#include "reseg/ResegmentWord.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DictionaryChecks.h"
#include "LetterClasses.h"
#include "PassState.h"
#include "post/WordFlags.h"
#include "reseg/WordImage.h"
#include "reseg/WordMetrics.h"

namespace {

constexpr uint32_t kCharMarked = kCharDoubtful | kCharRecut;
constexpr int kReliable = 100;  // a score below this is a reliable reading

int Score(const LatinChar* c) { return c->scores[0]; }
bool Reliable(const LatinChar* c) { return Score(c) < kReliable; }
bool SameBox(const LatinChar* a, const LatinChar* b) {
  return a->top == b->top && a->bottom == b->bottom && a->left == b->left && a->right == b->right;
}
bool IsAsciiLetter(uint16_t code) { return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z'); }

// The word's own reading of a re-cut piece's very box when it lies nearer
// its class than the re-read: the same ink cut alike reads no worse.
const LatinChar* Kept(const LatinWordCand* word, const LatinChar* piece) {
  for (const LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get())
    if (SameBox(c, piece) && Reliable(c) && Score(c) < Score(piece)) return c;
  return piece;
}

std::vector<LatinChar*> Chars(const LatinWordCand* word) {
  std::vector<LatinChar*> out;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) out.push_back(c);
  return out;
}

// A reading judged by the first scores of its characters other than
// punctuation (their average, how many are slanted), and compared with
// another reading of the same ink by the sum over all its characters.
struct Judgement {
  int judged = 0, slanted = 0, sum = 0, total = 0;
  int Average() const { return judged > 0 ? sum / judged : 0; }
  int Good() const {
    const int s = Average();
    return s >= 100 || (2 * slanted < judged && s >= 50) ? 0 : 1;
  }
  // The characters lie nearer their classes in all. An average would
  // favour cutting into more, smaller pieces, each matching some narrow
  // class.
  bool Better(const Judgement& o) const { return total < o.total; }
};

bool IsSmall(uint16_t code) { return code >= 'a' && code <= 'z'; }
bool IsCapital(uint16_t code) { return code >= 'A' && code <= 'Z'; }

// A capital after a small letter inside a word is read only where its ink
// is sure: a poorly read one costs as much again as an unreliable reading
// ("xt" of touching letters read 'A' after an 'e').
Judgement Judge(const LatinChar* c) {
  Judgement j;
  for (const LatinChar* prev = nullptr; c != nullptr; prev = c, c = c->next.get()) {
    j.total += Score(c);
    if (prev != nullptr && IsSmall(prev->codes[0]) && IsCapital(c->codes[0]) && !Reliable(c)) j.total += kReliable;
    if (c->codes[0] < 256 && Latin_PunctPosition[c->codes[0]] != 0) continue;
    ++j.judged;
    j.sum += Score(c);
    if ((c->flags & kCharSlanted) != 0) ++j.slanted;
  }
  return j;
}

}  // namespace

int Latin_NeedsResegmentation(LatinWordCand* word, LatinWordCand* nextLineFirstWord) {
  int n = 0, a = 0, a2 = 0, b = 0, b2 = 0;
  bool letter = false;
  LatinChar* beforeHyphen = nullptr;
  LatinChar* hyphen = nullptr;
  for (LatinChar *c = word->chars.get(), *prev = nullptr; c != nullptr; prev = c, c = c->next.get()) {
    if (nextLineFirstWord != nullptr && c->next == nullptr && c->codes[0] == '-' && word->charCount > 1) {
      beforeHyphen = prev;
      hyphen = c;
      break;
    }
    ++n;
    const bool poor = Score(c) >= kReliable;
    const uint16_t code = c->codes[0];
    if ((code >= 256 || Latin_HasMark[code] == 0) && (c->flags & kCharMarkAttr) != 0) {
      ++a;
      if (poor) ++a2;
    }
    if ((c->flags & (kCharJoinedPrev | kCharJoinedNext)) == 0) {
      ++b;
      if (poor) ++b2;
    }
    if (IsAsciiLetter(code)) letter = true;
  }
  if (!letter) return 0;

  int known;
  if (hyphen != nullptr && beforeHyphen != nullptr) {
    // The next line's characters stand in for the hyphen while the word is tested.
    const int16_t count = word->charCount;
    std::unique_ptr<LatinChar> aside = std::move(beforeHyphen->next);
    beforeHyphen->next = std::move(nextLineFirstWord->chars);
    word->charCount = static_cast<int16_t>(count + nextLineFirstWord->charCount - 1);
    known = Latin_SplitsIntoDictionaryWords(word);
    nextLineFirstWord->chars = std::move(beforeHyphen->next);
    beforeHyphen->next = std::move(aside);
    word->charCount = count;
    if (known != 0) nextLineFirstWord->flags |= kWordKnownWords;
  } else {
    known = Latin_SplitsIntoDictionaryWords(word);
  }
  if (known != 0) {
    word->flags |= kWordKnownWords;
    return 0;
  }
  if (n > 4 && a + b > 3 * n / 4 && a2 + b2 >= n) return 0;  // hopeless
  return 1;
}

int Latin_SpreadSuspectMarks(LatinWordCand* word) {
  const std::vector<LatinChar*> ch = Chars(word);
  const int n = static_cast<int>(ch.size());
  bool found = false;
  for (int i = 0; i < n;) {
    int s = i;
    while (s < n && (ch[s]->flags & kCharMarked) == 0) ++s;
    if (s == n) break;
    found = true;

    int end = s;  // backward walk
    for (int k = s; k >= 0; --k) {
      end = k;
      LatinChar* c = ch[k];
      if ((c->flags & kCharRecut) != 0) continue;
      if ((c->flags & kCharDoubtful) != 0 && k > 0 && Score(ch[k - 1]) >= 1 && Score(ch[k - 1]) <= kReliable) break;
      c->flags |= kCharRecut;
      if (Reliable(c)) break;
    }
    for (int k = end - 1; k >= 0 && SameBox(ch[k], ch[end]); --k) ch[k]->flags |= kCharRecut;

    end = s;  // forward walk
    for (int k = s + 1; k < n; ++k) {
      end = k;
      LatinChar* c = ch[k];
      if ((c->flags & kCharMarked) != 0) continue;
      c->flags |= kCharRecut;
      if (Reliable(c)) break;
    }
    for (int k = end + 1; k < n && SameBox(ch[k], ch[end]); ++k) ch[k]->flags |= kCharRecut;
    i = end + 1;
  }
  return found ? 0 : 1;
}

void Latin_MergeResegmentedChars(const LatinWordCand* word, const LatinChar* run, int runLength,
                                 LatinWordCand* reading) {
  std::unique_ptr<LatinChar>* tail = &reading->chars;
  while (*tail != nullptr) tail = &(*tail)->next;
  const LatinChar* last = nullptr;  // the last copy, when it came from the run
  auto append = [&](const LatinChar* from) {
    *tail = std::make_unique<LatinChar>(*from);
    tail = &(*tail)->next;
    ++reading->charCount;
  };
  int r = 0;
  for (const LatinChar* old = word->chars.get(); old != nullptr;) {
    const bool runDone = r >= runLength;
    if ((last != nullptr && old->right <= last->right) || ((old->flags & kCharMarked) != 0 && runDone)) {
      old = old->next.get();  // dropped
    } else if ((old->flags & kCharMarked) == 0 && (runDone || old->left < run[r].left)) {
      append(old);
      last = nullptr;
      old = old->next.get();
    } else {
      append(Kept(word, &run[r]));
      last = &run[r++];
    }
  }
  for (; r < runLength; ++r) append(&run[r]);
}

int Latin_ApplyResegmentedWord(LatinWordCand* word, LatinChar* buffer, int count) {
  if (count <= 0) return 0;
  std::unique_ptr<LatinWordCand> readings;
  std::unique_ptr<LatinWordCand>* tail = &readings;
  for (int i = 0; i < count;) {
    int j = i;
    while (j + 1 < count && buffer[j].sameWordNext) ++j;
    *tail = std::make_unique<LatinWordCand>();
    LatinWordCand* reading = tail->get();
    tail = &reading->next;
    reading->top = word->top;
    reading->bottom = word->bottom;
    reading->left = word->left;
    reading->right = word->right;
    Latin_MergeResegmentedChars(word, buffer + i, j - i + 1, reading);
    i = j + 1;
  }

  LatinWordCand* first = readings.get();
  const Judgement now = Judge(first->chars.get()), before = Judge(word->chars.get());

  for (LatinWordCand* r = first; r != nullptr; r = r->next.get()) {
    r->flags |= kWordResegmented;
    bool same = r->charCount == word->charCount;
    for (const LatinChar *a = r->chars.get(), *b = word->chars.get(); same && a != nullptr && b != nullptr; a = a->next.get(), b = b->next.get())
      same = a->codes[0] == b->codes[0];
    if (!same) r->flags |= kWordReadingChanged;
  }
  // A changed reading replaces the word's only when it scores better: a
  // re-cut that reads worse than the first reading is no repair, and the
  // word is judged by the reading it keeps.
  const bool changed = (first->flags & kWordReadingChanged) != 0;
  if (changed && now.Better(before)) {
    std::swap(word->chars, first->chars);
    std::swap(word->charCount, first->charCount);
    word->flags = first->flags;
    return now.Good();
  }
  word->flags |= kWordResegmented;
  return changed ? before.Good() : now.Good();
}

int Latin_ResegmentWord(LatinRunContext& run, LatinWordCand* previousWord, LatinWordCand* word, LatinCharSlot* slots,
                        const uint8_t* lineImage, int lineWidth) {
  std::vector<LatinChar> buffer(kResegmentBufferChars, LatinChar{});

  LatinZoneGuess candidates[kZoneGuessSlots];
  int found = 0;
  Latin_EstimateWordMetrics(run, word, slots, candidates, &found);
  if (found == 0) {
    if (previousWord != nullptr) Latin_EstimateWordMetrics(run, previousWord, slots, candidates, &found);
    if (found == 0 && word->next != nullptr) Latin_EstimateWordMetrics(run, word->next.get(), slots, candidates, &found);
    Latin_FillSlotsForMetrics(word, slots);
  }
  if (Latin_SpreadSuspectMarks(word) == 1) return 1;
  const int count = Latin_ResegmentWordImage(run, word, buffer.data(), lineImage, lineWidth);
  return Latin_ApplyResegmentedWord(word, buffer.data(), count);
}
