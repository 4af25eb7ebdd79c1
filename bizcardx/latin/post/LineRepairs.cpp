/*
 * Repairs the words of one recognised line by what the line around them shows: how other words
 * begin, whether they are numbers, how tall their letters are and how large their stops and commas
 * are. The entry points walk the line's linked words and characters and edit codes, boxes, scores
 * and flags in place; a character merged away or rejected is unlinked and its word's count
 * lowered. Punctuation takes two stages: WordMarks validates one word at a time in a borrowed slot
 * table while LineMarks gathers sizes, and those sizes then settle commas against stops for the
 * whole line. In the final pass several repairs keep to words marked for re-repair.
 */
#include "post/LineRepairs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "LetterClasses.h"
#include "PassState.h"
#include "post/CharTests.h"
#include "post/GlyphPixels.h"
#include "post/NeighbourRepairs.h"
#include "post/SlotTable.h"
#include "post/WordFlags.h"

using namespace latinpost;

namespace {

constexpr uint16_t kAtSign = 64;
// Used in two ways below: equal to kJoined means joined on both sides, while a zero result means
// joined on neither.
constexpr uint32_t kJoined = kCharJoinedPrev | kCharJoinedNext;

bool FinalPass(LatinRunContext& run) { return run.pass.resegmenting != 0; }
// Final-pass limited repairs touch only words marked for re-repair then.
bool Touchable(LatinRunContext& run, const LatinWordCand* w) {
  return !FinalPass(run) || (w->flags & kWordRerepair) != 0;
}

// Code that turns such a shape into '1' tests for 'L' separately, so that a capital L is kept.
bool LShaped(LatinRunContext& run, uint16_t c) { return Latin_FamilyOf(run, c) == 'l'; }
bool UpperZone(uint16_t c) { return (Latin_ClassOf(Latin_ZoneMask, c, 2) & 1) != 0; }

LatinChar* LastChar(LatinWordCand* w) {
  LatinChar* c = w->chars.get();
  while (c != nullptr && c->next != nullptr) c = c->next.get();
  return c;
}

// ------------------------------------------------------ line context

// The class of a word by its first letter or digit: 1 digit, 2 small,
// 3 capital, 0 none. digitHeight receives a digit's text height.
int WordClass(const LatinWordCand* w, int* digitHeight) {
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (IsDigit(x)) {
      if (digitHeight != nullptr) *digitHeight = Height(c) + 1;
      return 1;
    }
    // Above ASCII the split is at 224: 'É' (201) counts as a capital and 'é' (233) as small.
    if (IsLower(x) || x >= 224) return 2;
    if (IsUpper(x) || (x >= 192 && x < 224)) return 3;
  }
  return 0;
}

// Step 1: a word of undecided case before a word of capitals is capitals.
void CapitalsBeforeCapitals(LatinWordCand* w) {
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (x == 'l' || x == '1' || x == 'i') {
      c->codes[0] = 'I';
    } else if (Latin_ClassOf(Latin_CapitalOfSmall, x) != 0) {
      c->codes[0] = Latin_CapitalOfSmall[x];
    } else if (IsLower(x)) {
      // A small letter without a table entry can only become a capital the classifier itself
      // offered. The search runs from the end of the list, so the last capital alternative wins;
      // with none the letter stays.
      for (int i = c->count - 1; i >= 1; --i)
        if (IsUpper(c->codes[i])) {
          c->codes[0] = c->codes[i];
          break;
        }
    }
  }
}

// Step 3: a word of l-shapes and o-shapes is a number when the words
// around are numbers. Returns true when it was read as digits.
bool ReadAsDigits(LatinRunContext& run, LatinWordCand* w, const LatinWordCand* pw, const LatinWordCand* ppw) {
  // One letter or digit of another shape rules the word out, while punctuation does not. "lO"
  // passes; "lL" fails because of the capital L.
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if ((IsLetter(x) || IsDigit(x)) && (!LShaped(run, x) || x == 'L') && x != 'o' && x != 'O' && x != '0') return false;
  }
  int hd = 0;
  int following = 0;
  // Words without a letter or digit are stepped over, so the first word with a class decides. hd
  // is written only when that word is a number.
  for (const LatinWordCand* n = w->next.get(); n != nullptr && following == 0; n = n->next.get()) following = WordClass(n, &hd);
  int hdAfter = hd;
  hd = 0;
  const int before = pw != nullptr ? WordClass(pw, &hd) : 0;
  // The word before has first say. The one before that counts only when pw holds no letter or
  // digit, such as a lone dash, and the words after are the last resort. hd ends as the digit
  // height of whichever number decided.
  bool digits = before == 1;
  if (!digits && before == 0 && ppw != nullptr && WordClass(ppw, nullptr) == 1) {
    WordClass(ppw, &hd);
    digits = true;
  }
  if (!digits && following == 1) {
    digits = true;
    hd = hdAfter;
  }
  if (!digits) return false;
  LatinChar* first = w->chars.get();
  if (w->charCount == 2 && First(first) == kDoubleQuote && first->next != nullptr && First(first->next.get()) == 'I')
    return false;
  // A lone character, such as a bracket, becomes '1' if an alternative is l-shaped and it stands
  // at most one pixel taller than the neighbouring digits: with digits of 20 pixels, 21 passes and
  // 22 does not.
  if (w->charCount == 1 && Height(first) + 1 - hd < 2)
    for (int i = 1; i < first->count; ++i)
      if (LShaped(run, first->codes[i]) && first->codes[i] != 'L') {
        first->codes[0] = '1';
        return true;
      }
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (x == 'o' || x == 'O')
      c->codes[0] = '0';
    else if (LShaped(run, x) && x != 'L')
      c->codes[0] = '1';
  }
  // True is returned even if no code changed, and it makes the caller skip the case repair for
  // this word.
  return true;
}

// The first small-letter and tall-letter heights of the words given.
void LetterHeights(std::initializer_list<const LatinWordCand*> words, int& xh, int& th) {
  for (const LatinWordCand* w : words) {
    if (w == nullptr) continue;
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
      const uint16_t x = First(c);
      const int mark = Latin_MarkHeight(c);
      // The letter should carry a mark but no mark height was found, so its body height can't be
      // told from its full height.
      if (mark == 0 && Latin_ClassOf(Latin_HasMark, x) != 0) continue;
      if (c->count < 2) continue;
      const int height = c->bottom - (c->top + mark) + 1;
      // The first height found is kept, so the order of the list is the order of preference.
      if (xh == 0 && Latin_ClassOf(Latin_XHeightBody, x) != 0) xh = height;
      if (th == 0 && Latin_ClassOf(Latin_TallNoDescender, x) != 0) th = height;
    }
  }
}

// Step 4: capital or small by the letter heights of the words around.
void CaseByNeighbourHeights(LatinRunContext& run, LatinWordCand* w, const LatinWordCand* pw, const LatinWordCand* ppw) {
  const LatinWordCand* nw = w->next.get();
  int xh = 0, th = 0;
  // The next word is preferred to the previous one; words two places away are asked only when
  // these two give neither height.
  LetterHeights({nw, pw}, xh, th);
  if (xh == 0 && th == 0) LetterHeights({nw != nullptr ? nw->next.get() : nullptr, ppw}, xh, th);
  bool capital = false;
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    const int mark = Latin_MarkHeight(c);
    const int height = c->bottom - (c->top + mark) + 1;
    const uint8_t up = Latin_ClassOf(Latin_CapitalOfSmall, x), down = Latin_ClassOf(Latin_SmallOfCapital, x);
    // The mark height is unknown here, so height may include the mark. Hence the stricter test: a
    // capital must exceed the tall height by more than 3 pixels, and a letter below the tall
    // height is made small.
    if (Latin_ClassOf(Latin_HasMark, x) != 0 && mark == 0 && IsLetter(x)) {
      if (down == 0 && up != 0 && th > 0 && height > th + 3) {
        c->codes[0] = up;
        capital = true;
      } else if (down != 0 && th > 0 && height < th) {
        c->codes[0] = down;
      }
      continue;
    }
    if (xh == 0 && th == 0) continue;
    // The border lies between small and tall letters. With xh 20 and th 30 it is max(24, 25) = 25:
    // a small letter of 26 becomes a capital, a capital of 24 becomes small, and one of exactly 25
    // keeps its case. If one height is missing, its zero drops out of the maximum.
    const int lim = std::max(6 * xh / 5, 5 * th / 6);
    if (down == 0 && up != 0 && height > lim) {
      c->codes[0] = up;
      capital = true;
    } else if (down != 0 && height < lim) {
      c->codes[0] = down;
    }
  }
  // New capitals change what the neighbouring letters are judged by, so the word goes through the
  // neighbour repair again.
  if (capital) Latin_RepairByNeighbourClasses(run, w);
}

// --------------------------------------------------- punctuation marks

enum Mark : int16_t { kDotMark = -1, kUnderscoreMark = -2, kMisfitMark = -3, kOtherMark = -4 };

// A copy of code and size, not a pointer, so it stays valid after the character is unlinked or
// recoded.
struct Collected {
  uint16_t code;
  int height;  // bottom - top
};

// Line-wide values of the punctuation validation.
struct LineMarks {
  std::vector<Collected> marks;
  int largestDot = 0;
  int smallestComma = 0;
  bool comma = false;
  int tol = 0;

  // Only marks that survived validation, or belong to words that are merely measured, should come
  // here, because these sizes later decide between '.' and ',' across the line.
  void Collect(const LatinChar* c) {
    const uint16_t x = First(c);
    const int h = Height(c);
    marks.push_back({x, h});
    if (x == '.') largestDot = std::max(largestDot, h);
    if (x == ',') {
      comma = true;
      smallestComma = std::min(smallestComma, h);
    }
  }
};

// One word under validation: its characters in the borrowed slot table,
// their marks, and the word's statistics.
class WordMarks {
 public:
  // slots and marks must have room for all characters of the word. The slots only point at
  // characters; the word's list owns them.
  WordMarks(LatinRunContext& run, LatinWordCand* word, LatinCharSlot* slots, int16_t* marks, LineMarks& line,
            bool lastWord)
      : run_(run), word_(word), slots_(slots), marks_(marks), line_(line), lastWord_(lastWord) {}

  void Validate();

 private:
  // Null outside the word, which is how the callers recognise a first or last character.
  LatinChar* At(int i) const { return i >= 0 && i < n_ ? slots_[i].ch : nullptr; }
  bool Fits(int i) const;
  void SetMarks();
  void Remove(int i);
  template <typename Test>
  bool BaseLineNear(int i, bool before, bool after, Test test) const;
  bool Covered(int i) const;
  bool MergeIntoSlantedF(int i);
  bool DotLike(int i) const;
  // Each returns the number of characters to step on (0 when i was removed).
  int DotMark(int i);
  int Validation(int i);
  int MisfitMark(int i);
  int OtherMark(int i);
  int WideUnderscore(int i);

  LatinRunContext& run_;
  LatinWordCand* word_;
  LatinCharSlot* slots_;
  int16_t* marks_;
  LineMarks& line_;
  bool lastWord_;
  int n_ = 0;
  double gapMean_ = 0;
  int xMean_ = 0, tMean_ = 0;
  int tol_ = 0;
  bool baseLine_ = false;
  bool onlyCollect_ = false;
};

// A mark fits when it is no wider than the gap between its neighbours and not wholly above both.
// With p ending at column 40 and n starting at 52, a mark of 12 pixels fits and one of 13 does
// not. At either end of a word nothing fits.
bool WordMarks::Fits(int i) const {
  const LatinChar* p = At(i - 1);
  const LatinChar* c = At(i);
  const LatinChar* n = At(i + 1);
  return p != nullptr && n != nullptr && Width(c) + 1 <= n->left - p->right && std::min(p->top, n->top) <= c->bottom;
}

// Gives each character one number: a positive value is the bottom row of a base-line character, a
// negative one a Mark kind, and 0 a character that is neither. The means are taken once, before
// any removal, and are 0 when there was nothing to measure.
void WordMarks::SetMarks() {
  LatinRunContext& run = run_;
  int gaps = 0, xs = 0, ts = 0;
  double gapSum = 0;
  long long xSum = 0, tSum = 0;
  for (int i = 0; i < n_; ++i) {
    const LatinChar* c = At(i);
    const uint16_t x = c->count > 0 ? First(c) : 0;
    const uint8_t zone = Latin_ClassOf(Latin_ZoneMask, x, 2);
    int16_t m = 0;
    if (c->count > 0 && Latin_FamilyOf(run, x) != '.' && (zone & 4) == 0) m = c->bottom;
    // This test comes first, so a hyphen or apostrophe that does not fit is a misfit before the
    // plainer kinds are tried.
    if (c->count > 0 && (x == '-' || x == kApostrophe) && !Fits(i))
      m = kMisfitMark;
    else if (c->count > 0 && (x == '.' || x == ',' || x == kApostrophe))
      m = kDotMark;
    else if (c->count > 0 && x == '_')
      m = kUnderscoreMark;
    else if (c->count == 0 || Latin_ClassOf(Latin_PunctPosition, x) != 0 || Latin_ClassOf(Latin_Punctuation, x) != 0)
      m = kOtherMark;
    marks_[i] = m;
    if (m > 0) baseLine_ = true;
    if (c->count == 0) continue;
    const LatinChar* p = At(i - 1);
    // Only positive gaps between two ASCII letters or digits count, so punctuation and overlapping
    // boxes don't distort the mean.
    if (p != nullptr && p->count > 0 && IsAsciiAlnum(First(p)) && IsAsciiAlnum(x) && c->left - p->right + 1 > 0) {
      gapSum += c->left - p->right + 1;
      ++gaps;
    }
    if (IsLetter(x) && zone == 2) {
      xSum += Height(c) + 1;
      ++xs;
    }
    if ((IsLetter(x) || IsDigit(x)) && (zone == 3 || zone == 6)) {
      tSum += Height(c) + 1;
      ++ts;
    }
  }
  gapMean_ = gaps > 0 ? gapSum / gaps : 0;
  xMean_ = xs > 0 ? static_cast<int>(xSum / xs) : 0;
  tMean_ = ts > 0 ? static_cast<int>(tSum / ts) : 0;
}

// The owner of c takes over the rest of the list, then slots and marks move down together. Index i
// now names the following character, so callers must not step on, and pointers to the removed
// character are dead.
void WordMarks::Remove(int i) {
  LatinChar* c = At(i);
  (i > 0 ? slots_[i - 1].ch->next : word_->chars) = std::move(c->next);  // frees c
  --word_->charCount;
  for (int j = i; j + 1 < n_; ++j) {
    slots_[j] = slots_[j + 1];
    marks_[j] = marks_[j + 1];
  }
  --n_;
}

// One of the five nearest base-line characters before and/or after i
// passes test(base-line character, mark).
template <typename Test>
bool WordMarks::BaseLineNear(int i, bool before, bool after, Test test) const {
  // Characters without a positive mark are passed over and don't use up the five.
  const LatinChar* c = At(i);
  if (before)
    for (int j = i - 1, seen = 0; j >= 0 && seen < 5; --j)
      if (marks_[j] > 0) {
        ++seen;
        if (test(At(j), c)) return true;
      }
  if (after)
    for (int j = i + 1, seen = 0; j < n_ && seen < 5; ++j)
      if (marks_[j] > 0) {
        ++seen;
        if (test(At(j), c)) return true;
      }
  return false;
}

// True if an upright character that is not punctuation lies wholly above the mark and the mark
// sticks out sideways by at most half its width. A mark over columns 10 to 19 under a character
// over 15 to 34: reach is 25, less 20 leaves 5, and 5 <= 5 covers it.
bool WordMarks::Covered(int i) const {
  const LatinChar* c = At(i);
  for (int j = 0; j < n_; ++j) {
    const LatinChar* d = At(j);
    if (j == i || d->count == 0 || (d->flags & kCharSlanted) != 0 || Latin_ClassOf(Latin_Punctuation, First(d)) != 0)
      continue;
    const int reach = std::max(std::abs(c->right - d->left) + 1, std::abs(c->left - d->right) + 1);
    if (d->bottom < c->top && reach - (Width(d) + 1) <= (Width(c) + 1) / 2) return true;
  }
  return false;
}

// A mark just left of a slanted 'f' at its foot is part of the 'f'.
bool WordMarks::MergeIntoSlantedF(int i) {
  const LatinChar* c = At(i);
  LatinChar* n = At(i + 1);
  if (n == nullptr || First(n) != 'f' || (n->flags & kCharSlanted) == 0) return false;
  if (n->left - c->right > std::max(1, tol_ / 2) || n->bottom < c->top - 1 || n->bottom > c->bottom + 1) return false;
  n->left = c->left;
  n->bottom = std::max(n->bottom, c->bottom);
  Remove(i);
  return true;
}

// An underscore counts as a dot while it is narrower than twice its height or than the tolerance;
// wider ones go to WideUnderscore.
bool WordMarks::DotLike(int i) const {
  const LatinChar* c = At(i);
  const uint16_t x = First(c);
  if (marks_[i] == kDotMark) return x == '.' || x == ',';
  return marks_[i] == kUnderscoreMark && Width(c) + 1 < std::max(2 * (Height(c) + 1), tol_);
}

// Last checks for a mark that DotMark wants to keep. Removal and merging come before the choice
// between stop and comma, so that only a surviving mark is measured and collected.
int WordMarks::Validation(int i) {
  LatinChar* c = At(i);
  LatinChar* p = At(i - 1);
  LatinChar* n = At(i + 1);
  if (Covered(i)) {
    Remove(i);
    return 0;
  }
  if (First(c) == '_') c->codes[0] = '.';
  // Specks up to a twentieth of the word's height are noise: in a word 60 pixels high, a mark of 3
  // by 3 goes.
  if (std::max(Width(c) + 1, Height(c) + 1) <= (word_->bottom - word_->top + 1) / 20) {
    Remove(i);
    return 0;
  }
  if (MergeIntoSlantedF(i)) return 0;
  // A mark joined on both sides is a piece of a letter, so its box is given to the next character
  // before it is unlinked.
  if (n != nullptr && (c->flags & kJoined) == kJoined) {
    n->left = c->left;
    n->top = std::min(n->top, c->top);
    n->bottom = std::max(n->bottom, c->bottom);
    Remove(i);
    return 0;
  }
  // A comma must reach two thirds of the tolerance: at tolerance 6, one of 3 pixels becomes a stop
  // and one of 4 stays.
  if (First(c) == ',' && 3 * (Height(c) + 1) < 2 * tol_) c->codes[0] = '.';
  // Of two marks in a row, a first one under two thirds of the second's height is read as the stop
  // and the second as the comma.
  if (p != nullptr && (First(p) == '.' || First(p) == ',') && 3 * (Height(p) + 1) < 2 * (Height(c) + 1)) {
    p->codes[0] = '.';
    c->codes[0] = ',';
  }
  if (marks_[i] == kDotMark) line_.Collect(c);
  return 1;
}

// Runs a small state machine. A mark on the base line goes through kTouching and kSize; one off
// it, or overlapped by a neighbour, goes to kOffLine and must prove to be a hyphen. Without
// base-line characters only the gaps can save it. The loop ends because kSize leads only to kGap
// or a return, and kGap always returns.
int WordMarks::DotMark(int i) {
  LatinChar* c = At(i);
  if (onlyCollect_) {
    line_.Collect(c);
    return 1;
  }
  const LatinChar* p = At(i - 1);
  const LatinChar* n = At(i + 1);
  const int lim = std::max(tol_, 2);
  const int middle = (c->left + c->right) / 2;
  enum Test { kBaseLine, kTouching, kSize, kGap, kOffLine } test = kBaseLine;
  for (;;) switch (test) {
      case kBaseLine: {
        if (!baseLine_) {
          test = kGap;
          break;
        }
        // Either edge may meet the row: a stop rests on the base line with its bottom, while a
        // comma starts near it with its top.
        auto onRow = [lim](const LatinChar* b, const LatinChar* m) {
          return std::abs(b->bottom - m->top) <= lim || std::abs(b->bottom - m->bottom) <= lim;
        };
        test = BaseLineNear(i, true, true, onRow) ? kTouching : kOffLine;
        break;
      }
      case kTouching: {
        // A neighbour reaching over the mark suggests that the mark is a piece of that letter. On
        // the left only 'e' and upright 'C' are tested; on the right, an 's' counts at the
        // slightest overlap, others only past the mark's middle.
        const bool pTouches = p != nullptr && (First(p) == 'e' || (First(p) == 'C' && (p->flags & kCharSlanted) == 0)) &&
                              (p->right >= middle || (p->right > c->left && p->bottom > c->bottom));
        const bool nTouches = n != nullptr && ((First(n) == 's' && n->left < c->right) || n->left < middle);
        test = pTouches || nTouches ? kOffLine : kSize;
        break;
      }
      case kSize:
        if (std::max(Width(c) + 1, Height(c) + 1) > tol_ / 2) return Validation(i);
        test = kGap;
        break;
      case kGap:
        // A small mark is kept only where there is room for it: at the word's end after more than
        // half the mean gap, or between characters at least two mean gaps apart.
        if (p != nullptr && n == nullptr && c->left - p->right > gapMean_ / 2) return Validation(i);
        if (p != nullptr && n != nullptr && n->left - p->right >= 2 * gapMean_) return Validation(i);
        Remove(i);
        return 0;
      case kOffLine: {
        // A base line well below the mark: it is a hyphen between words.
        auto below = [lim](const LatinChar* b, const LatinChar* m) { return b->bottom - m->top > lim; };
        bool hyphen = false;
        // Inside a word a hyphen needs a wide gap on top of its height above the base line. At the
        // end of the line's last word, where no right neighbour exists, it must be wider than
        // high.
        if (p != nullptr && n != nullptr) {
          hyphen = n->left - p->right > std::max(static_cast<int>(1.5 * tol_), static_cast<int>(gapMean_)) &&
                   BaseLineNear(i, true, true, below);
        } else if (p != nullptr && lastWord_ && Width(c) > Height(c)) {
          hyphen = BaseLineNear(i, true, false, below);
        }
        if (!hyphen) {
          Remove(i);
          return 0;
        }
        c->codes[0] = '-';
        // The new hyphen still has to pass the size or gap test.
        test = kSize;
        break;
      }
    }
}

// A misfit wholly above another character and close to its columns is dropped, a hyphen at once
// and an apostrophe only past a height limit. If no character rejects it, it is treated as an
// ordinary mark.
int WordMarks::MisfitMark(int i) {
  LatinChar* c = At(i);
  const uint16_t x = First(c);
  for (int j = 0; j < n_; ++j) {
    const LatinChar* d = At(j);
    if (j == i || d->count == 0 || Latin_ClassOf(Latin_Punctuation, First(d)) != 0) continue;
    if (!(c->bottom < d->top)) continue;
    const int reach = std::max(std::abs(c->right - d->left) + 1, std::abs(c->left - d->right) + 1);
    // For boxes side by side this skips d when tol_ or more empty columns lie between them.
    if (reach >= Width(d) + Width(c) + 2 + tol_) continue;
    bool remove = x == '-';
    if (!remove && x == kApostrophe) {
      const uint16_t dx = First(d);
      // An apostrophe normally stands at the height of tall letters, so over a low letter the
      // limit is raised by the difference of the means. With means 20 and 30 and a low letter
      // starting at row 50 the limit is row 40: an apostrophe ending at 39 is removed, one ending
      // at 44 stays.
      int limit = d->top;
      if (!UpperZone(dx))
        limit = xMean_ == 0 || tMean_ == 0 ? d->top - 2 * tol_ : d->top + (xMean_ - tMean_);
      else if (dx == 't')
        limit = tMean_ == 0 ? d->top - tol_ : d->top + 1 + (Height(d) - tMean_);
      remove = c->bottom < limit;
    }
    if (remove) {
      Remove(i);
      return 0;
    }
  }
  marks_[i] = kOtherMark;
  return OtherMark(i);
}

int WordMarks::OtherMark(int i) {
  const LatinChar* c = At(i);
  // Drops a mark whose width and height together are under a fifth of the word's height: in a word
  // 60 high, a sum of 11 pixels goes and 12 stays.
  if (5 * (Width(c) + Height(c) + 2) < word_->bottom - word_->top + 1) {
    Remove(i);
    return 0;
  }
  if (c->count > 0 && Latin_ClassOf(Latin_PunctPosition, First(c)) == 2) line_.Collect(c);
  return 1;
}

// A wide underscore that spans the columns of a whole other character is a rule under the text,
// not a character of its own.
int WordMarks::WideUnderscore(int i) {
  const LatinChar* c = At(i);
  bool inside = false;
  for (int j = 0; j < n_ && !inside; ++j)
    inside = j != i && At(j)->left >= c->left && At(j)->right <= c->right;
  if (Width(c) + 1 < tol_ || Covered(i) || inside) {
    Remove(i);
    return 0;
  }
  if (MergeIntoSlantedF(i)) return 0;
  return OtherMark(i);
}

void WordMarks::Validate() {
  LatinRunContext& run = run_;
  n_ = 0;
  for (LatinChar* c = word_->chars.get(); c != nullptr; c = c->next.get()) slots_[n_++].ch = c;
  SetMarks();
  bool any = false;
  for (int i = 0; i < n_ && !any; ++i) any = marks_[i] < 0;
  // Without a mark there is nothing to do, and without a letter height no tolerance can be formed.
  if (!any || (xMean_ == 0 && tMean_ == 0)) return;
  // About a sixth of the tall or a quarter of the small letter height, rounded: means of 30 and 20
  // both give 5. The distance and size tests of this class are built on it.
  tol_ = std::max((tMean_ + 3) / 6, (xMean_ + 2) / 4);
  // Each word overwrites this, so the line-wide comma test uses the tolerance of the last word
  // that got this far.
  line_.tol = tol_;
  onlyCollect_ = FinalPass(run) && (word_->flags & kWordRerepair) == 0;
  for (int i = 0; i < n_;) {
    LatinChar* c = At(i);
    const uint16_t x = c->count > 0 ? First(c) : 0;
    int step = 1;
    if (marks_[i] == kDotMark && x == kApostrophe) {
      LatinChar* p = At(i - 1);
      LatinChar* n = At(i + 1);
      const int half = tol_ / 2;
      // The apostrophe touches a low letter and hardly rises above it, so it is taken as part of
      // that letter, whose box grows to the right.
      if (p != nullptr && !UpperZone(First(p)) && p->top - c->top < half && p->right >= c->left) {
        p->right = c->right;
        p->bottom = std::max(p->bottom, c->bottom);
        Remove(i);
        // No step here: after Remove, i already names the next character.
        continue;
      }
      if (n != nullptr && (n->flags & kCharSlanted) != 0 &&
          ((!UpperZone(First(n)) && n->top - c->top < half) ||
           (Latin_ClassOf(Latin_HasMark, First(n)) != 0 && c->top - n->top > tol_ && c->right >= n->left))) {
        n->left = c->left;
        n->bottom = std::max(n->bottom, c->bottom);
        Remove(i);
        continue;
      }
      step = onlyCollect_ ? 1 : OtherMark(i);
    } else if ((marks_[i] == kDotMark || marks_[i] == kUnderscoreMark) && DotLike(i)) {
      step = DotMark(i);
    } else if (onlyCollect_) {
      if (marks_[i] == kMisfitMark && Latin_ClassOf(Latin_PunctPosition, x) == 2) line_.Collect(c);
    } else if (marks_[i] == kUnderscoreMark) {
      step = WideUnderscore(i);
    } else if (marks_[i] == kMisfitMark) {
      step = MisfitMark(i);
    } else if (marks_[i] == kOtherMark) {
      step = OtherMark(i);
    }
    i += step;
  }
}

}  // namespace

// An 'l' is raised only if each word of two or more characters starts with 'l', a capital or a
// digit. "lnternational Sales" passes, "lnternational sales" does not. An '@' stops the repair,
// since addresses don't follow capitalisation.
void Latin_LineInitialI(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr || line->words == nullptr || line->words->next == nullptr) return;
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
      if (First(c) == kAtSign) return;
    if (w->charCount < 2 || w->chars == nullptr) continue;
    const uint16_t x = First(w->chars.get());
    if (x != 'l' && !IsUpper(x) && !IsDigit(x)) return;
  }
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    if (w->charCount >= 2 && w->chars != nullptr && First(w->chars.get()) == 'l' && Touchable(run, w)) Become(w->chars.get(), 'I');
}

void Latin_RepairWordsByLineContext(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr || line->words == nullptr || line->words->next == nullptr) return;
  LatinWordCand* pw = nullptr;
  LatinWordCand* ppw = nullptr;
  // Words are repaired from left to right, so a word is judged by the already repaired words
  // before it.
  for (LatinWordCand* w = line->words.get(); w != nullptr; pw = w, w = w->next.get()) {
    if (!Touchable(run, w)) continue;
    const LatinWordCand* nw = w->next.get();
    if ((w->flags & kWordStyleInitial) != 0 && nw != nullptr && (nw->flags & kWordStyleCapitals) != 0)
      CapitalsBeforeCapitals(w);
    const uint16_t only = w->chars != nullptr ? First(w->chars.get()) : 0;
    if (w->chars == nullptr || (w->charCount == 1 && Latin_FamilyOf(run, only) != 'o' && only != '[' && only != ']')) {
      // Lets the next word look past this short one. In "20 - lO" the dash sets ppw to "20", and
      // "lO" then reads as "10".
      ppw = pw;
      continue;
    }
    // Digits must be tried before case, or an 'o' could be made a capital by its height first.
    if (ReadAsDigits(run, w, pw, ppw)) continue;
    if ((w->flags & kWordHasGuesses) == 0) CaseByNeighbourHeights(run, w, pw, ppw);
  }
}

void Latin_CapitalIAfterSentenceEnd(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr) return;
  const LatinWordCand* before = nullptr;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    if (w->chars == nullptr) continue;
    if (before != nullptr && Touchable(run, w) && First(w->chars.get()) == 'l' && HasAlternative(w->chars.get(), 'I')) {
      const uint16_t end = First(LastChar(const_cast<LatinWordCand*>(before)));
      if (end == '.' || end == '!' || end == '?') Become(w->chars.get(), 'I');
    }
    // Empty words never get here, so before always has a last character to read.
    before = w;
  }
}

// A stop between two letters is merged into the left one if it is low, narrow, no more than one
// column away and joined to it by ink. This needs the image, so nothing is done without one.
void Latin_JoinGluedStops(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr || run.pass.currentImage == nullptr) return;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* p = w->chars.get(); p != nullptr && p->next != nullptr;) {
      LatinChar* c = p->next.get();
      const LatinChar* n = c->next.get();
      const bool stop = c->count > 0 && (First(c) == '.' || First(c) == ',');
      const bool between = IsLetter(First(p)) && n != nullptr && IsLetter(First(n));
      // The stop must start in the lower half of the letter and be at most half as wide: for a
      // letter from row 10 to 40, its top must be at row 25 or below.
      const bool low = 2 * (c->top - p->top) >= Height(p) && 2 * Width(c) <= Width(p);
      if (!stop || !between || !low || c->left > p->right + 1 ||
          Latin_InkJoinsAcross(run, c->left - 1, c->top - 1, c->bottom + 1) == 0) {
        p = c;
        continue;
      }
      // p is not moved on after a merge, so a second stop is tested against the widened letter.
      p->right = std::max(p->right, c->right);
      p->bottom = std::max(p->bottom, c->bottom);
      p->next = std::move(c->next);  // frees c
      --w->charCount;
    }
}

void Latin_JoinQuotePairs(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr) return;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    if (!Touchable(run, w)) continue;
    LatinChar* p = nullptr;
    for (LatinChar* c = w->chars.get(); c != nullptr; p = c, c = c->next.get()) {
      LatinChar* n = c->next.get();
      if (First(c) != kApostrophe || n == nullptr || First(n) != kApostrophe) continue;
      // Only exactly two apostrophes make a quote; a run of three or more is left as it is.
      if ((p != nullptr && First(p) == kApostrophe) || (n->next != nullptr && First(n->next.get()) == kApostrophe)) continue;
      c->codes[0] = kDoubleQuote;
      c->right = n->right;
      c->next = std::move(n->next);  // frees n
      --w->charCount;
    }
  }
}

// Lower scores are better here. Thin strokes and free-standing marks have their scores eased
// first, so that only doubt remaining after that sets the flags. The flags are left alone in the
// final pass, though scores still change.
void Latin_MarkDoubtfulCharacters(LatinRunContext& run, LatinWordSlot* line) {
  if (line == nullptr) return;
  const bool final = FinalPass(run);
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
      if (c->count < 1) continue;
      const uint16_t x = First(c);
      const int s = c->scores[0];
      const int h1 = Height(c) + 1, w1 = Width(c) + 1;
      if (s > 100 && (LShaped(run, x) || x == 'i' || x == '(' || x == ')') && h1 > 3 * w1) {
        // A stroke of 20 by 6 with score 180 drops to 90; at 20 by 4 it gets 99 whatever its score
        // was.
        c->scores[0] = static_cast<uint16_t>(s == 400 || h1 > 4 * w1 ? 99 : s / 2);
        // Keeps the runner-up within 99 points of the eased score: 90 and 300 become 90 and 189.
        if (c->count > 1 && c->scores[1] - c->scores[0] > 99) c->scores[1] = static_cast<uint16_t>(c->scores[0] + 99);
      } else if (Latin_ClassOf(Latin_PunctPosition, x) != 0 && (c->flags & kJoined) == 0) {
        if (s > 100) c->scores[0] = 99;
        if (!final) c->flags &= ~kDoubtMarks;
      }
      // Codes from 192 up are allowed scores up to 200 before they count as doubtful; lower codes
      // only up to 100.
      if (!final && (c->scores[0] > 200 || (c->scores[0] > 100 && x < 192))) c->flags |= kDoubtMarks;
    }
}

void Latin_ValidateWordPunctuation(LatinRunContext& run, LatinWordSlot* line, LatinSlotTable* slots) {
  if (line == nullptr || slots == nullptr) return;
  int longest = 0;
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    int n = 0;
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++n;
    longest = std::max(longest, n);
  }
  if (longest < 2) return;
  LineMarks marks;
  std::vector<int16_t> work(static_cast<size_t>(longest), 0);
  // Collect takes a minimum, so the start must be at least as large as a comma can be; left at 0
  // it would never change.
  marks.smallestComma = line->bottom - line->top;
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
    int n = 0;
    for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) ++n;
    if (n < 2) continue;
    // The table is grown before its data pointer is taken. If growing fails, earlier words keep
    // their repairs and the line-wide step is skipped.
    if (Latin_GrowSlotTable(slots, n) == 0) return;
    WordMarks(run, w, slots->data(), work.data(), marks, w->next == nullptr).Validate();
  }
  if (!marks.comma) return;
  const int tol = marks.tol;
  // Capped at the tolerance, so that one oversized stop can't turn real commas into stops.
  const int largestDot = std::min(marks.largestDot, tol);
  long long sum = 0;
  int count = 0;
  for (const Collected& m : marks.marks) {
    const bool high = Latin_ClassOf(Latin_PunctPosition, m.code) == 2;
    // Outliers are kept out of the average: a mark must be of moderate size and not much smaller
    // than the largest stop, or a comma near the smallest comma, or of position class 2.
    if ((m.height + 1 <= 3 * tol && 3 * m.height > 2 * largestDot) ||
        (m.code == ',' && 3 * m.height > 2 * marks.smallestComma) || high) {
      sum += m.height;
      ++count;
    }
  }
  const int avg = count > 0 ? static_cast<int>(sum / count) : 0;
  // With an average of 9 and a largest stop of 4, a comma 5 pixels high becomes a stop (15 < 18)
  // and one of 6 stays (18 < 18 and 12 < 12 both fail).
  for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get())
    for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
      if (c->count > 0 && First(c) == ',' && (3 * (Height(c) + 1) < 2 * avg || 2 * (Height(c) + 1) < 3 * largestDot))
        c->codes[0] = '.';
}
