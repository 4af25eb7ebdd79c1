#include "DictionaryChecks.h"

#include <algorithm>
#include <string>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "AddressWords.h"
#include "BitRect.h"
#include "Dictionaries.h"
#include "KnownWord.h"
#include "WordTrie.h"
#include "post/CharTests.h"

namespace {

constexpr int kMaxCheckedChars = 20;
constexpr int kMaxSplitChars = 64;
// Alternatives of a letter within this score of its first, up to the fifth.
constexpr int kCloseScore = 12;
constexpr int kCloseAlternatives = 4;

bool IsLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordChar(unsigned c) { return IsLetter(c) || c == '0' || c == '1'; }
char Lower(unsigned c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); }
unsigned First(const LatinChar* c) { return c->count > 0 ? c->codes[0] : 0; }

bool IsConfusable(unsigned c, uint32_t wordFlags) {
  switch (c) {
    case 'a': case 'o': case 'c': case 'e': case 'l': case 't':
    case 'I': case 'm': case 'O': case 'b': case 'R':
      return true;
    case 'u': case 'v': case 'n':
      return (wordFlags & 1) != 0;
    default:
      return false;
  }
}

// The same letter in the other case.
bool CaseTwins(unsigned a, unsigned b) { return IsLetter(a) && IsLetter(b) && a != b && Lower(a) == Lower(b); }

// The alternative the word check tries for the letter: the second, or the
// third when the second is the first in the other case ("c", "C", "e" for
// an 'e' whose eye closed), which reads no other word.
int Rival(const LatinChar* c) { return c->count > 2 && CaseTwins(c->codes[0], c->codes[1]) ? 2 : 1; }

bool IsAmbiguous(const LatinChar* c, uint32_t wordFlags) {
  if (c->count < 2 || c->codes[1] == c->codes[0] || !IsConfusable(c->codes[0], wordFlags)) return false;
  // A rival closer than twice the first is the more ambiguous, not less.
  return c->scores[Rival(c)] / 2 < c->scores[0] + 100;
}

bool IsSplitN(const LatinChar* c) { return c->count == 2 && c->codes[0] == 'n' && c->codes[1] == kSplitNSecondCode; }

int Height(const LatinChar* c) { return c->bottom - c->top + 1; }

// (r, n), (n, r), (i, n), (n, i) with tops within a quarter of the smaller
// height. A pair holding a split "n" would only undo its own split.
bool IsJoinPair(const LatinChar* a, const LatinChar* b) {
  const unsigned x = First(a), y = First(b);
  const bool codes = (x == 'r' && y == 'n') || (x == 'n' && y == 'r') || (x == 'i' && y == 'n') || (x == 'n' && y == 'i');
  if (!codes || IsSplitN(a) || IsSplitN(b)) return false;
  return 4 * std::abs(a->top - b->top) < std::min(Height(a), Height(b));
}

// The order of the choices: for k up to 5 counting order with the first
// ambiguous character as the highest digit; beyond, bit j of the entry for
// the j-th character, of which only the low eight bits choose, so the first
// 256 entries hold every distinct choice in their first-hit order.
bool Chooses(int entry, int j, int k) {
  if (k <= 5) return ((entry >> (k - 1 - j)) & 1) != 0;
  return j < 8 && ((entry >> j) & 1) != 0;
}

int EntryCount(int k) { return k <= 5 ? 1 << k : 1 << std::min(k, 8); }

int CountChain(const LatinChar* c) {
  int n = 0;
  for (; c != nullptr; c = c->next.get()) ++n;
  return n;
}

// The word's chain joined to a continuation in place of its final "-"; the
// continuation's characters are the word's until Undo gives them back.
struct ContinuationJoin {
  LatinWordCand* word = nullptr;
  LatinWordCand* continuation = nullptr;
  LatinChar* continuationFirst = nullptr;
  std::unique_ptr<LatinChar> hyphen;

  ContinuationJoin() = default;
  ContinuationJoin(const ContinuationJoin&) = delete;
  ContinuationJoin& operator=(const ContinuationJoin&) = delete;
  ~ContinuationJoin() { Undo(); }

  bool Make(LatinWordCand* w, LatinWordCand* cont) {
    if (cont == nullptr || cont->chars == nullptr || w->chars == nullptr) return true;
    LatinChar* before = nullptr;
    LatinChar* last = w->chars.get();
    while (last->next != nullptr) {
      before = last;
      last = last->next.get();
    }
    if (First(last) != '-' || before == nullptr) return true;
    if (w->charCount + cont->charCount - 1 > kMaxCheckedChars) return false;
    word = w;
    continuation = cont;
    continuationFirst = cont->chars.get();
    hyphen = std::move(before->next);
    before->next = std::move(cont->chars);
    w->charCount = static_cast<int16_t>(w->charCount + cont->charCount - 1);
    return true;
  }

  bool Joined() const { return hyphen != nullptr; }

  void Undo() {
    if (hyphen == nullptr) return;
    LatinChar* c = word->chars.get();
    while (c->next.get() != continuationFirst) c = c->next.get();
    continuation->chars = std::move(c->next);
    c->next = std::move(hyphen);
    word->charCount = static_cast<int16_t>(CountChain(word->chars.get()));
    continuation->charCount = static_cast<int16_t>(CountChain(continuation->chars.get()));
  }
};

// The rewrite after a hit: the chosen alternative becomes the first code,
// the old first code takes its place.
void PutFirst(LatinChar* c, int index) {
  if (index <= 0 || index >= c->count) return;
  std::swap(c->codes[0], c->codes[index]);
}

int CheckChars(LatinWordCand* w, int repair, int ownChars) {
  const int n = w->charCount;
  LatinChar* c = w->chars.get();
  int i = 0;
  while (i < n && c != nullptr && !IsWordChar(First(c))) {
    c = c->next.get();
    ++i;
  }
  LatinChar* const start = c;
  std::vector<LatinChar*> ambiguous;
  std::string text;
  bool letter = false;
  int joins = 0;
  for (; i < n && c != nullptr; c = c->next.get(), ++i) {
    Latin_CollapseAlternatives(c);
    if (IsAmbiguous(c, w->flags)) ambiguous.push_back(c);
    if (repair && i + 1 < ownChars && c->next != nullptr && IsJoinPair(c, c->next.get())) ++joins;
    text += Lower(First(c));
    letter = letter || IsLetter(First(c));
    if (i + 1 < n && c->next != nullptr && !IsWordChar(First(c->next.get()))) {
      if (n - (i + 1) > 2) return 0;
      break;
    }
  }
  if (text.size() < 2 || !letter) return 0;
  const int length = static_cast<int>(text.size());
  if (Latin_IsKnownWord(text.data(), length) > 0) return 1;
  if (n < 5) joins = 0;

  const int k = static_cast<int>(ambiguous.size());
  if (k > 0) {
    std::string trial(text.size(), '\0');
    std::vector<int> chosen(static_cast<size_t>(k));
    for (int entry = 1; entry < EntryCount(k); ++entry) {
      trial = text;
      bool valid = true;
      int at = 0, j = 0;
      for (LatinChar* p = start; p != nullptr && at < length; p = p->next.get(), ++at) {
        if (j >= k || ambiguous[static_cast<size_t>(j)] != p) continue;
        int index = Chooses(entry, j, k) ? Rival(p) : 0;
        unsigned code = p->codes[index];
        if (code >= 128) return 0;
        if (!IsLetter(code)) {
          if (index == 1 && code >= '0' && code <= '9' && n > 2 && p->count > 2 && IsLetter(p->codes[2])) {
            index = 2;
            code = p->codes[2];
          } else {
            valid = false;
          }
        }
        chosen[static_cast<size_t>(j)] = index;
        trial[static_cast<size_t>(at)] = Lower(code);
        ++j;
      }
      if (!valid || Latin_IsKnownWord(trial.data(), length) <= 0) continue;
      for (int a = 0; a < k; ++a) PutFirst(ambiguous[static_cast<size_t>(a)], chosen[static_cast<size_t>(a)]);
      return 1;
    }
  }
  if (repair && joins > 0 && Latin_JoinRnToM(start, w, joins) > 0) {
    --w->charCount;
    return 1;
  }
  return 0;
}

}  // namespace

void Latin_CollapseAlternatives(LatinChar* ch) {
  if (ch == nullptr || ch->count < 2) return;
  int j = 1;
  while (j < ch->count && ch->codes[j] == ch->codes[0]) ++j;
  if (j == ch->count) {
    ch->count = 1;
    return;
  }
  const uint16_t code = ch->codes[j], score = ch->scores[j];
  for (int m = j; m > 1; --m) {
    ch->codes[m] = ch->codes[m - 1];
    ch->scores[m] = ch->scores[m - 1];
  }
  ch->codes[1] = code;
  ch->scores[1] = score;
}

int Latin_CheckWord(LatinWordCand* word, LatinWordCand* continuation, int repair) {
  if (word == nullptr || word->charCount < 2 || word->charCount > kMaxCheckedChars) return 0;
  const int ownChars = word->charCount;
  ContinuationJoin join;
  if (!join.Make(word, continuation)) return 0;
  const bool joined = join.Joined();
  // A pair across the join is no repair: the continuation keeps its first character.
  const int hit = CheckChars(word, repair, joined ? ownChars - 1 : ownChars);
  join.Undo();
  if (hit > 0) {
    word->flags |= kWordInWordList;
    if (joined) continuation->flags |= kWordInWordList;
  }
  return hit;
}

namespace {

// a becomes the 'm' that a and b make together; b is the caller's to drop.
void MakeM(LatinChar* a, const LatinChar& b) {
  a->count = 1;
  a->codes[0] = 'm';
  a->scores[0] = 10;
  a->top = std::min(a->top, b.top);
  a->bottom = std::max(a->bottom, b.bottom);
  a->right = b.right;
}

}  // namespace

int Latin_JoinRnToM(LatinChar* first, LatinWordCand* word, int tries) {
  for (LatinChar* a = first; a != nullptr && a->next != nullptr && tries > 0; a = a->next.get()) {
    LatinChar* b = a->next.get();
    if (!IsJoinPair(a, b)) continue;
    --tries;
    // The word is checked with an 'm' in the pair's place: a reads it while b
    // stands aside.
    const LatinCharReading kept = *a;
    LatinCharReading m{};
    m.count = 2;
    m.codes[0] = 'm';
    m.scores[0] = 10;
    m.codes[1] = 0x35;
    m.scores[1] = 20;
    m.top = std::min(a->top, b->top);
    m.bottom = std::max(a->bottom, b->bottom);
    m.left = a->left;
    m.right = b->right;
    m.flags = a->flags;
    std::unique_ptr<LatinChar> aside = std::move(a->next);
    a->next = std::move(b->next);
    a->SetReading(m);
    --word->charCount;
    const int hit = Latin_CheckWord(word, nullptr, 0);
    ++word->charCount;
    a->SetReading(kept);
    if (hit <= 0) {
      b->next = std::move(a->next);
      a->next = std::move(aside);
      continue;
    }
    MakeM(a, *b);
    return 1;  // aside frees b
  }
  return 0;
}

namespace {

// Joins each split "n" back to the "r" before it as an "m".
void JoinSplits(LatinWordCand* w, const std::vector<LatinChar*>& splits) {
  for (LatinChar* r = w->chars.get(); r != nullptr; r = r->next.get()) {
    LatinChar* n = r->next.get();
    if (n == nullptr || std::find(splits.begin(), splits.end(), n) == splits.end()) continue;
    r->codes[0] = 'm';
    r->next = std::move(n->next);  // frees n
    --w->charCount;
  }
}

// Every "m" read as "r" and a split "n" after it.
void SplitEveryM(LatinWordCand* w, std::vector<LatinChar*>* splits) {
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    if (First(c) != 'm') continue;
    auto split = std::make_unique<LatinChar>(*c);
    LatinChar* n = split.get();
    n->count = 2;
    n->codes[0] = 'n';
    n->codes[1] = kSplitNSecondCode;
    n->scores[1] = n->scores[0];
    n->next = std::move(c->next);
    c->codes[0] = 'r';
    c->next = std::move(split);
    c = n;
    ++w->charCount;
    splits->push_back(n);
  }
}

bool HoldsM(const LatinWordCand* w) {
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get())
    if (First(c) == 'm') return true;
  return false;
}

bool StartsLowerCase(const LatinWordCand* w) {
  const unsigned c = w->chars != nullptr ? First(w->chars.get()) : 0;
  return c >= 'a' && c <= 'z';
}

bool EndsWithHyphen(const LatinWordCand* w) {
  const LatinChar* c = w->chars.get();
  while (c != nullptr && c->next != nullptr) c = c->next.get();
  return c != nullptr && First(c) == '-';
}

// A word the word list knows in small letters, whose letters after the
// first are small but for some 'I': each such 'I' is an 'i' ("MobIle",
// "DIrector"), its dot lost in the stem.
void LowerInnerCapitalI(LatinWordCand* w) {
  std::vector<LatinChar*> inner;
  bool first = true, small = false;
  for (LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    const unsigned x = First(c);
    if (!IsLetter(x)) continue;
    if (first) {
      first = false;
    } else if (x == 'I') {
      inner.push_back(c);
    } else if (x >= 'A' && x <= 'Z') {
      return;
    } else {
      small = true;
    }
  }
  if (!small) return;
  for (LatinChar* c : inner) {
    int i = 1;
    while (i < c->count && c->codes[i] != 'i') ++i;
    if (i < c->count)
      PutFirst(c, i);
    else
      c->codes[0] = 'i';
  }
}

// The ending a word of letters may have: a possessive "'s", or one stop,
// comma, colon or semicolon ("Mobile:").
bool Ending(const LatinChar* c) {
  if (c == nullptr) return false;
  const unsigned x = First(c);
  if (c->next == nullptr) return x == '.' || x == ',' || x == ':' || x == ';';
  return x == '\'' && Lower(First(c->next.get())) == 's' && c->next->next == nullptr;
}

// The word's letters in small letters, up to its ending; empty when any
// other character stands among them.
std::string LetterText(const LatinWordCand* w) {
  std::string text;
  for (const LatinChar* c = w->chars.get(); c != nullptr && !Ending(c); c = c->next.get()) {
    if (!IsLetter(First(c))) return {};
    text += Lower(First(c));
  }
  return text;
}

// A word of letters, with an ending or none, that the word list
// knows with one letter read as one of its close alternatives (an old-style
// 't' read "r", "c" or "t" at nearly one distance, a blurred 'Q' read 'g'
// just before 'Q', an 'l' read '+'): that letter becomes the alternative. Close is within
// an eighth of the first's score, and at least kCloseScore.
int TakeCloseAlternative(LatinWordCand* w) {
  std::string text;
  int marks = 0;
  for (const LatinChar* c = w->chars.get(); c != nullptr && !Ending(c); c = c->next.get()) {
    const unsigned x = First(c);
    // One mark among the letters may be a letter read as a mark ("Tay+or").
    if (!IsLetter(x) && (x < 0x21 || x >= 127 || (x >= '0' && x <= '9') || ++marks > 1)) return 0;
    text += Lower(x);
  }
  if (text.size() < 3 || text.size() > kMaxCheckedChars) return 0;
  size_t at = 0;
  for (LatinChar* c = w->chars.get(); c != nullptr && at < text.size(); c = c->next.get(), ++at)
    for (int i = 1; i < c->count && i <= kCloseAlternatives; ++i) {
      if (marks > 0 && IsLetter(First(c))) break;  // the mark is what reads wrong
      const int close = std::max<int>(kCloseScore, c->scores[0] / 8);
      if (!IsLetter(c->codes[i]) || c->scores[i] > c->scores[0] + close) continue;
      std::string trial = text;
      trial[at] = Lower(c->codes[i]);
      if (Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) continue;
      PutFirst(c, i);
      w->flags |= kWordInWordList;
      return 1;
    }
  return 0;
}

// Pairs of small letters that touch into the shape of one letter.
struct MergedPair {
  char one;
  const char* pairs[4];
};
constexpr MergedPair kMergedPairs[] = {
    {'h', {"in", "te", "li", "fi"}}, {'b', {"te", "le", "lo"}}, {'d', {"ct", "cl", nullptr}},
    {'w', {"ev", "ve", nullptr}}, {'k', {"le", "lc", "ic"}}, {'m', {"an", "en", "ni"}},
};

// The letter's cell becomes the pair, each half of it.
void SplitIntoPair(LatinWordCand* w, LatinChar* c, const char* pair) {
  const int middle = (c->left + c->right) / 2;
  LatinChar* second = latinpost::SplitOff(w, c, middle, middle + 1, static_cast<uint16_t>(pair[1]));
  c->count = 1;
  c->codes[0] = static_cast<uint16_t>(pair[0]);
  second->flags &= ~0x20u;
  c->flags &= ~0x10u;
}

// A word of letters the word list lacks, with one small letter that two
// touching letters make ("Managhg", "Diredor", "Saks"): when the word with
// that letter read as the pair is listed, the letter's cell becomes the
// pair, each half of it.
int SplitMergedPair(LatinWordCand* w) {
  const std::string text = LetterText(w);
  if (text.size() < 3 || text.size() + 1 > kMaxCheckedChars) return 0;
  size_t at = 0;
  for (LatinChar* c = w->chars.get(); c != nullptr && at < text.size(); c = c->next.get(), ++at) {
    const unsigned x = First(c);
    const MergedPair* entry = nullptr;
    for (const MergedPair& m : kMergedPairs)
      if (m.one == static_cast<char>(x)) entry = &m;
    if (entry == nullptr || c->right - c->left < 3) continue;
    for (const char* pair : entry->pairs) {
      if (pair == nullptr) continue;
      std::string trial = text;
      trial.replace(at, 1, pair);
      if (Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) continue;
      SplitIntoPair(w, c, pair);
      w->flags |= kWordInWordList;
      return 1;
    }
  }
  return 0;
}

// Small letters that another one's shape takes when its dot, bar or eye is
// lost or closed: 'i' read 'l', 'e' read 'c', 'a' read 'd', 't' read 'r',
// 'f' read 't'.
struct LookAlike {
  char read, drawn;
};
constexpr LookAlike kLookAlikes[] = {{'l', 'i'}, {'c', 'e'}, {'c', 't'}, {'d', 'a'},
                                     {'r', 't'}, {'z', 'a'}, {'t', 'f'}};

// The letter taking its look-alike's code.
void BecomeLookAlike(LatinChar* c, char drawn) {
  const int i = latinpost::FindAlternative(c, static_cast<uint16_t>(drawn));
  if (i > 0)
    PutFirst(c, i);
  else
    c->codes[0] = static_cast<uint16_t>(drawn);
}

// A word of four letters or more the word list lacks, with an ending or
// none, that one letter read as its look-alike makes a listed
// word ("Offlce"): the letter becomes the look-alike.
int TakeLookAlike(LatinWordCand* w) {
  const std::string text = LetterText(w);
  if (text.size() < 4 || text.size() > kMaxCheckedChars) return 0;
  size_t at = 0;
  for (LatinChar* c = w->chars.get(); c != nullptr && at < text.size(); c = c->next.get(), ++at)
    for (const LookAlike& l : kLookAlikes) {
      if (First(c) != static_cast<unsigned>(l.read)) continue;
      std::string trial = text;
      trial[at] = l.drawn;
      if (Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) continue;
      BecomeLookAlike(c, l.drawn);
      w->flags |= kWordInWordList;
      return 1;
    }
  return 0;
}

// Letters whose cell the cutter parts into two small letters side by side:
// a 'p' its stem read 'r' or 'l' and its bowl 'o' ("examrole", "examlole").
struct SplitLetter {
  const char* pair;
  char one;
};
constexpr SplitLetter kSplitLetters[] = {{"ro", 'p'}, {"lo", 'p'}};

// A word of four letters or more the word list lacks, with an ending or
// none, that two touching letters joined into the one they part make a
// listed word: the two become that letter, in one cell.
int JoinSplitLetter(LatinWordCand* w) {
  const std::string text = LetterText(w);
  if (text.size() < 4 || text.size() > kMaxCheckedChars) return 0;
  size_t at = 0;
  for (LatinChar* c = w->chars.get(); c != nullptr && c->next != nullptr && at + 1 < text.size();
       c = c->next.get(), ++at)
    for (const SplitLetter& l : kSplitLetters) {
      LatinChar* n = c->next.get();
      if (text.compare(at, 2, l.pair) != 0 || n->left - c->right - 1 > 2) continue;  // at most two blank columns
      std::string trial = text;
      trial.replace(at, 2, 1, l.one);
      if (Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) continue;
      c->right = std::max(c->right, n->right);
      c->top = std::min(c->top, n->top);
      c->bottom = std::max(c->bottom, n->bottom);
      c->count = 1;
      c->codes[0] = static_cast<uint16_t>(l.one);
      c->next = std::move(n->next);  // frees n
      --w->charCount;
      w->flags |= kWordInWordList;
      return 1;
    }
  return 0;
}

// What a small letter's cell may hold instead: its look-alikes, and the
// pairs that touch into its shape when it is wide enough for two.
std::vector<std::string> Changes(const LatinChar* c) {
  std::vector<std::string> out;
  const unsigned x = First(c);
  for (const LookAlike& l : kLookAlikes)
    if (x == static_cast<unsigned>(l.read)) out.emplace_back(1, l.drawn);
  if (c->right - c->left >= 3)
    for (const MergedPair& m : kMergedPairs)
      if (x == static_cast<unsigned>(m.one))
        for (const char* pair : m.pairs)
          if (pair != nullptr) out.emplace_back(pair);
  return out;
}

// A word of four letters or more the word list lacks that two such changes
// make listed ("Stcwn" for "Steven", "Gzre" for "Gate"): both are made. An ending may follow.
int TakeTwoChanges(LatinWordCand* w) {
  std::vector<LatinChar*> letters;
  std::string text;
  for (LatinChar* c = w->chars.get(); c != nullptr && !Ending(c); c = c->next.get()) {
    if (!IsLetter(First(c))) return 0;
    letters.push_back(c);
    text += Lower(First(c));
  }
  if (text.size() < 4 || text.size() + 2 > kMaxCheckedChars) return 0;
  std::vector<std::vector<std::string>> changes;
  for (const LatinChar* c : letters) changes.push_back(Changes(c));
  for (size_t i = 0; i < letters.size(); ++i)
    for (size_t j = i + 1; j < letters.size(); ++j)
      for (const std::string& a : changes[i])
        for (const std::string& b : changes[j]) {
          std::string trial = text;
          trial.replace(j, 1, b);
          trial.replace(i, 1, a);
          if (Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) continue;
          for (const auto& [c, with] : {std::pair{letters[j], b}, std::pair{letters[i], a}}) {
            if (with.size() == 2)
              SplitIntoPair(w, c, with.c_str());
            else
              BecomeLookAlike(c, with[0]);
          }
          w->flags |= kWordInWordList;
          return 1;
        }
  return 0;
}

// One way to read a letter of a word other than its first reading, and what
// it costs: how much further the classifier put it, or a look-alike's cost.
struct LetterOption {
  char letter;
  int cost;
};

constexpr int kMaxOptionCost = 160;  // further than this the cell is no such letter
constexpr int kLookAlikeCost = 60;
constexpr int kMaxListedCost = 240;  // over all the letters changed
constexpr int kMaxListedChanges = 3;

// The letters the classifier found near the cell and the look-alikes of its
// first reading, nearest first; the first half of a cell read as two letters
// ("rn" for a touching "en" or "in") may be either half of the pair.
std::vector<LetterOption> Options(const LatinChar* c) {
  std::vector<LetterOption> out;
  const auto add = [&out, c](unsigned x, int cost) {
    if (!IsLetter(x) || Lower(x) == Lower(First(c)) || cost > kMaxOptionCost) return;
    for (const LetterOption& o : out)
      if (o.letter == Lower(x)) return;
    out.push_back({Lower(x), cost});
  };
  for (int i = 1; i < c->count; ++i) add(c->codes[i], std::max(0, c->scores[i] - c->scores[0]));
  for (const LookAlike& l : kLookAlikes)
    if (First(c) == static_cast<unsigned>(l.read)) add(static_cast<unsigned>(l.drawn), kLookAlikeCost);
  const LatinChar* n = c->next.get();
  if (First(c) == 'r' && n != nullptr && n->left == c->left && n->right == c->right)
    for (char x : {'e', 'i', 'a'}) add(static_cast<unsigned>(x), kLookAlikeCost);
  std::sort(out.begin(), out.end(), [](const LetterOption& a, const LetterOption& b) { return a.cost < b.cost; });
  return out;
}

// The cheapest listed word that changing up to three letters of the reading
// to their options makes; every mark or figure among the letters must change.
// Two words at the cheapest cost are no reading.
struct ListedSearch {
  std::string text;
  std::vector<std::vector<LetterOption>> options;
  std::vector<bool> mustChange;
  std::string trial;
  std::string best;
  int bestCost = kMaxListedCost + 1;
  bool tied = false;

  void From(size_t at, int changes, int cost) {
    if (cost > bestCost) return;
    if (at == text.size()) {
      if (changes == 0 || Latin_IsKnownWord(trial.data(), static_cast<int>(trial.size())) <= 0) return;
      if (cost < bestCost) {
        best = trial;
        bestCost = cost;
        tied = false;
      } else if (trial != best) {
        tied = true;
      }
      return;
    }
    if (!mustChange[at]) From(at + 1, changes, cost);
    if (changes == kMaxListedChanges) return;
    for (const LetterOption& o : options[at]) {
      trial[at] = o.letter;
      From(at + 1, changes + 1, cost + o.cost);
    }
    trial[at] = text[at];
  }
};

// A mark or figure among letters may be any letter, at this cost where the
// classifier found no letter near it.
constexpr int kAnyLetterCost = 100;

// A word of three letters or more the word list lacks, with an ending or none,
// that its letters' near readings make listed ("M8nagrng" for "Managing",
// "Di'ector" for "Director", "E,st" for "East"): the cheapest such reading,
// within a budget, with at most one change in three letters and at most two
// marks or figures. Below five letters only the marks change; a word's one
// mark, but no figure, may be any letter.
int TakeListedReading(LatinWordCand* w) {
  std::vector<LatinChar*> letters;
  ListedSearch search;
  int marks = 0;
  for (LatinChar* c = w->chars.get(); c != nullptr && !Ending(c); c = c->next.get()) {
    const unsigned x = First(c);
    const bool letter = IsLetter(x);
    if (!letter && (x < 0x21 || x >= 127 || ++marks > 2)) return 0;
    letters.push_back(c);
    search.text += letter ? Lower(x) : static_cast<char>(x);
    search.mustChange.push_back(!letter);
  }
  const size_t n = search.text.size();
  if (n < 3 || n > kMaxCheckedChars || 3 * static_cast<size_t>(marks) > n || (n < 5 && marks == 0)) return 0;
  for (size_t i = 0; i < n; ++i) {
    search.options.push_back(Options(letters[i]));
    const char x0 = search.text[i];
    if (!search.mustChange[i] || n < 5 || marks > 1 || (x0 >= '0' && x0 <= '9')) continue;
    for (char x = 'a'; x <= 'z'; ++x)
      search.options[i].push_back({x, kAnyLetterCost});
  }
  search.trial = search.text;
  search.From(0, 0, 0);
  if (search.best.empty() || search.tied) return 0;
  int changes = 0;
  for (size_t i = 0; i < n; ++i) {
    if (search.best[i] == search.text[i]) continue;
    // A figure in a short word is no letter read wrong ("4th", "B2B").
    if (n < 5 && (!search.mustChange[i] || (search.text[i] >= '0' && search.text[i] <= '9'))) return 0;
    ++changes;
  }
  if (3 * changes > static_cast<int>(std::max<size_t>(n, 5))) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (search.best[i] == search.text[i]) continue;
    LatinChar* c = letters[i];
    const bool capital = i == 0 && First(c) >= 'A' && First(c) <= 'Z';
    BecomeLookAlike(c, capital ? static_cast<char>(search.best[i] - 'a' + 'A') : search.best[i]);
  }
  w->flags |= kWordInWordList;
  return 1;
}

// The repairs after the plain word check, in turn, until one makes the word
// listed; two changes only when asked (not in the parts of an address,
// whose word the final pass may cut again).
int RepairUnlisted(LatinWordCand* w, bool twoChanges) {
  return TakeCloseAlternative(w) > 0 || SplitMergedPair(w) > 0 || TakeLookAlike(w) > 0 || JoinSplitLetter(w) > 0 ||
                 (twoChanges && (TakeTwoChanges(w) > 0 || TakeListedReading(w) > 0))
             ? 1
             : 0;
}

void RepairWord(LatinWordCand* w, LatinWordCand* continuation) {
  if (Latin_CheckWord(w, continuation, 1) > 0) {
    LowerInnerCapitalI(w);
    return;
  }
  if (RepairUnlisted(w, true) > 0) {
    LowerInnerCapitalI(w);
    return;
  }
  if (w->charCount <= 3 || !HoldsM(w)) return;
  std::vector<LatinChar*> splits;
  SplitEveryM(w, &splits);
  if (Latin_CheckWord(w, continuation, 1) > 0) {
    for (LatinChar* n : splits) n->count = 1;
    LowerInnerCapitalI(w);
  } else {
    JoinSplits(w, splits);
  }
}

constexpr uint16_t kUnreadScore = 400;  // a piece of ink no class lies near

// A stop or '@' that parts an address; a piece left unread is none.
bool AddressStop(const LatinChar* c) { return (First(c) == '.' || First(c) == '@') && c->scores[0] < kUnreadScore; }
constexpr int kMinAddressPart = 4;

// Common top-level domains with an 'm' in them.
bool IsDomainWithM(const std::string& s) { return s == "com" || s == "mil" || s == "name" || s == "mobi"; }

// The last part of an address: an "rn" that joins into the 'm' of a common
// top-level domain (".corn" for ".com"; "corn" is a word) is one 'm', and so
// is an 'n' after a mark read for its 'r'.
int JoinDomainRn(LatinWordCand* part) {
  std::string text;
  for (const LatinChar* c = part->chars.get(); c != nullptr; c = c->next.get()) text += Lower(First(c));
  if (IsDomainWithM(text)) return 0;
  int at = 0;
  for (LatinChar* a = part->chars.get(); a != nullptr && a->next != nullptr; a = a->next.get(), ++at) {
    LatinChar* b = a->next.get();
    // The 'r' may be read as a mark as tall as the 'n' with 'r' among its
    // alternatives (".co'n").
    const bool markR = !IsLetter(First(a)) && latinpost::FindAlternative(a, 'r') > 0 && 4 * Height(a) >= 3 * Height(b) &&
                       4 * std::abs(a->top - b->top) < Height(b);
    if ((First(a) != 'r' || !IsJoinPair(a, b)) && !(markR && First(b) == 'n')) continue;
    if (First(b) != 'n') continue;
    std::string joined = text;
    joined.replace(static_cast<size_t>(at), 2, "m");
    if (!IsDomainWithM(joined)) continue;
    MakeM(a, *b);
    a->next = std::move(b->next);  // frees b
    --part->charCount;
    return 1;
  }
  return 0;
}

void MakeWww(LatinWordCand* part);

// The first part of a web address read as 'v's and 'w's whose V strokes,
// one a 'v' and two a 'w', make six ("vwwv" for touching w's cut between
// their strokes), or as three letters each a w or a look-alike of one
// ("wwv", "Mvw"): the "www" of the host, the three letters sharing the
// part's columns evenly.
int RegroupWww(LatinWordCand* part) {
  int strokes = 0, letters = 0;
  bool strokesOnly = true, wLike = true;
  std::string text;
  for (const LatinChar* c = part->chars.get(); c != nullptr; c = c->next.get(), ++letters) {
    const unsigned x = First(c);
    strokesOnly = strokesOnly && (x == 'v' || x == 'w');
    wLike = wLike && (x == 'v' || x == 'w' || x == 'V' || x == 'W' || x == 'M');
    strokes += x == 'w' ? 2 : 1;
    text += static_cast<char>(x);
  }
  const bool sixStrokes = strokesOnly && strokes == 6 && letters != 3;
  const bool threeAlike = wLike && letters == 3 && text != "www";
  if (!sixStrokes && !threeAlike) return 0;
  MakeWww(part);
  return 1;
}

// The part's characters become three w's sharing its columns evenly.
void MakeWww(LatinWordCand* part) {
  LatinChar* first = part->chars.get();
  int left = first->left, right = first->right, top = first->top, bottom = first->bottom;
  for (const LatinChar* c = first; c != nullptr; c = c->next.get()) {
    right = std::max<int>(right, c->right);
    top = std::min<int>(top, c->top);
    bottom = std::max<int>(bottom, c->bottom);
  }
  first->next.reset();
  LatinChar* at = first;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      at->next = std::make_unique<LatinChar>(*first);
      at = at->next.get();
    }
    at->count = 1;
    at->codes[0] = 'w';
    at->top = static_cast<int16_t>(top);
    at->bottom = static_cast<int16_t>(bottom);
    at->left = static_cast<int16_t>(left + k * (right - left + 1) / 3);
    at->right = static_cast<int16_t>(left + (k + 1) * (right - left + 1) / 3 - 1);
  }
  part->charCount = 3;
}

// The line's packed 1-bit image, null when the caller has none.
struct LineInk {
  const uint8_t* bits;
  int width, height;
};

// The ink runs of row y between columns left and right.
int RowRuns(const LineInk& ink, int y, int left, int right) {
  const uint8_t* row = ink.bits + static_cast<size_t>(y) * static_cast<size_t>(Latin_BytesPerRow(ink.width));
  int runs = 0;
  bool inside = false;
  for (int x = left; x <= right; ++x) {
    const bool on = Latin_BitAt(row, x);
    runs += on && !inside;
    inside = on;
  }
  return runs;
}

// The fewest ink runs of the rows from..to.
int FewestRuns(const LineInk& ink, int from, int to, int left, int right) {
  int fewest = INT32_MAX;
  for (int y = from; y <= to; ++y) fewest = std::min(fewest, RowRuns(ink, y, left, right));
  return fewest;
}

// The first part of a web address drawn as six V strokes, read as pieces of
// them (touching serifs of "www" cut inside the w's, read "vmnv" or
// "Mnrnv", or with pieces left unread): six runs of ink low in the x-height, where the strokes meet, and
// from three to four for each w in its middle, where they stand apart, are
// the "www" of the host.
int RegroupWwwByInk(const LineInk& ink, LatinWordCand* part) {
  if (ink.bits == nullptr || part->chars == nullptr) return 0;
  int left = INT32_MAX, right = -1, top = INT32_MAX, bottom = -1, letters = 0;
  for (const LatinChar* c = part->chars.get(); c != nullptr; c = c->next.get(), ++letters) {
    const uint16_t x = First(c);
    const bool unread = c->scores[0] >= kUnreadScore;
    if (!unread && (x >= 128 || std::strchr("vwmnrMNVW,'.", static_cast<char>(x)) == nullptr)) return 0;
    left = std::min<int>(left, c->left);
    right = std::max<int>(right, c->right);
    top = std::min<int>(top, c->top);
    bottom = std::max<int>(bottom, c->bottom);
  }
  left = std::max(left, 0);
  right = std::min(right, ink.width - 1);
  top = std::max(top, 0);
  bottom = std::min(bottom, ink.height - 1);
  const int h = bottom - top + 1;
  if (letters < 2 || h < 6 || right - left + 1 < 2 * h) return 0;
  const int low = FewestRuns(ink, bottom - h / 4, bottom - h / 8, left, right);
  const int middle = FewestRuns(ink, top + (2 * h) / 5, top + (3 * h) / 5, left, right);
  if (low != 6 || middle < 9 || middle > 12) return 0;
  MakeWww(part);
  return 1;
}

// The common top-level domains of three letters.
bool IsCommonDomain(const std::string& s) {
  return s == "com" || s == "net" || s == "org" || s == "edu" || s == "gov" || s == "biz";
}

// An address's last part of three letters that one letter read nearly
// otherwise makes a common top-level domain ("eom" for "com"): that letter
// becomes the other reading, the cheapest where several would.
int TakeDomainReading(LatinWordCand* part) {
  std::vector<LatinChar*> letters;
  std::string text;
  for (LatinChar* c = part->chars.get(); c != nullptr; c = c->next.get()) {
    if (!IsLetter(First(c))) return 0;
    letters.push_back(c);
    text += Lower(First(c));
  }
  if (text.size() != 3 || IsCommonDomain(text)) return 0;
  LatinChar* best = nullptr;
  LetterOption taken{0, kMaxOptionCost + 1};
  for (size_t i = 0; i < text.size(); ++i)
    for (const LetterOption& o : Options(letters[i])) {
      std::string trial = text;
      trial[i] = o.letter;
      if (!IsCommonDomain(trial) || o.cost >= taken.cost) continue;
      best = letters[i];
      taken = o;
    }
  if (best == nullptr) return 0;
  BecomeLookAlike(best, taken.letter);
  return 1;
}

// Each part of an address between its stops and '@' checked as a word of
// its own, so that an "rn" in it may join into an 'm' ("exarnple"); the
// last part also against the top-level domains, the first before a stop
// against the host's "www".
void RepairAddressParts(const LineInk& ink, LatinWordCand* w) {
  if (Latin_IsAddressWord(w) == 0) return;
  std::unique_ptr<LatinChar>* link = &w->chars;
  while (*link != nullptr) {
    if (AddressStop(link->get())) {
      link = &(*link)->next;
      continue;
    }
    int length = 1;
    LatinChar* last = link->get();
    while (last->next != nullptr && !AddressStop(last->next.get())) {
      last = last->next.get();
      ++length;
    }
    const bool final = last->next == nullptr;
    const bool host = link == &w->chars && !final && First(last->next.get()) == '.';
    LatinWordCand part = Latin_WordFields(*w);
    std::unique_ptr<LatinChar> tail = std::move(last->next);
    part.chars = std::move(*link);
    part.charCount = static_cast<int16_t>(length);
    part.flags &= ~kWordInWordList;
    // A short part ("www", "com", a word cut short by a gap) is no word to check.
    const bool www = host && (RegroupWww(&part) > 0 || RegroupWwwByInk(ink, &part) > 0);
    if (final) TakeDomainReading(&part);
    if (!www && (!final || JoinDomainRn(&part) == 0) && length >= kMinAddressPart &&
        Latin_CheckWord(&part, nullptr, 1) <= 0)
      RepairUnlisted(&part, false);
    LatinChar* end = part.chars.get();
    while (end->next != nullptr) end = end->next.get();
    end->next = std::move(tail);
    *link = std::move(part.chars);
    w->charCount = static_cast<int16_t>(w->charCount + part.charCount - length);
    link = &end->next;
  }
}

}  // namespace

int Latin_RepairMAndRn(LatinLineResult* regions, const uint8_t* image, int width, int height) {
  const LineInk ink{image, width, height};
  for (LatinLineResult* region = regions; region != nullptr; region = region->next.get()) {
    for (LatinWordSlot* line = region->lines.get(); line != nullptr; line = line->next.get()) {
      for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
        if (w == line->words.get() && (w->charCount == 3 || w->charCount == 4) && StartsLowerCase(w)) continue;
        if ((w->flags & kWordInWordList) != 0) continue;
        LatinWordCand* continuation = nullptr;
        if (w->next == nullptr) {
          if (w->charCount > 1 && line->next != nullptr && EndsWithHyphen(w)) continuation = line->next->words.get();
        }
        RepairWord(w, continuation);
        if ((w->flags & kWordInWordList) == 0) RepairAddressParts(ink, w);
      }
    }
  }
  return 0;
}

void Latin_RecheckWord(LatinWordCand* word) {
  if (word == nullptr) return;
  word->flags &= ~kWordInWordList;
  RepairWord(word, nullptr);
  if ((word->flags & kWordInWordList) == 0) RepairAddressParts(LineInk{nullptr, 0, 0}, word);
}

int Latin_TakeListedReading(LatinWordCand* word) { return word != nullptr ? TakeListedReading(word) : 0; }

int Latin_SplitsIntoDictionaryWords(LatinWordCand* word) {
  if (word == nullptr || word->charCount < 2 || word->charCount > kMaxSplitChars) return 0;
  const int n = word->charCount;
  LatinChar* c = word->chars.get();
  int skipped = 0;
  while (c != nullptr && skipped < n && !IsWordChar(First(c))) {
    c = c->next.get();
    ++skipped;
  }
  std::vector<LatinChar*> chars;
  std::string text;
  for (int i = skipped; i < n && c != nullptr; ++i, c = c->next.get()) {
    Latin_CollapseAlternatives(c);
    chars.push_back(c);
    text += IsLetter(First(c)) ? Lower(First(c)) : static_cast<char>(First(c));
  }
  const int length = static_cast<int>(text.size());
  if (2 * length < n || length == 0) return 0;
  auto gap = [&](int i) { return chars[static_cast<size_t>(i + 1)]->left - chars[static_cast<size_t>(i)]->right - 1; };
  auto width = [&](int i) { return chars[static_cast<size_t>(i)]->right - chars[static_cast<size_t>(i)]->left + 1; };

  int longest = 0;
  int pos = 0;
  while (pos < length) {
    const int l = Latin_TriePrefixLength(latinWordTrie.get(), text.data() + pos, length - pos);
    if (l <= 0) return 0;
    longest = std::max(longest, l);
    if (l < 3) {
      for (int i = pos; i < pos + l; ++i) {
        const LatinChar* p = chars[static_cast<size_t>(i)];
        if (p->scores[0] > 100 && IsConfusable(First(p), word->flags)) return 0;
      }
    }
    const int end = pos + l;
    if (end >= length) break;
    const unsigned next = First(chars[static_cast<size_t>(end)]);
    if (!IsWordChar(next)) {
      int after = end + 1;
      while (after < length && !IsWordChar(First(chars[static_cast<size_t>(after)]))) ++after;
      if (next == '\'') {
        if (after == length - 1 && text[static_cast<size_t>(after)] == 's') break;
        return 0;
      }
      if (next == '-') {
        if (after >= length) return 0;
      } else if (next != '/' && next != ',' && next != '.') {
        return 0;
      }
      pos = after;
      continue;
    }
    if (l < 2) return 0;
    int widths = 0;
    for (int i = pos; i < pos + l - 1; ++i) widths += width(i);
    int inner = 0;
    for (int i = pos; i < end - 1; ++i) inner = std::max(inner, gap(i));
    const int need = std::max(widths / l / 3, inner * 3 / 2);
    if (gap(end - 1) <= need) return 0;
    pos = end;
  }
  return std::min(n, 8) <= 2 * longest ? 1 : 0;
}
