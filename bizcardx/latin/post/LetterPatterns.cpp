/*
 * Repairs the first codes of a word's characters from their neighbours, boxes and alternatives,
 * and joins characters that are parts of one sign. The letter repair copies the codes into a byte
 * array, edits that with RepairText and writes it back before the list itself is changed. The
 * joins work on the linked list, where each character owns the next, so joining or removing one
 * frees it and charCount has to follow. Brackets are paired from left to right within one word. A
 * null word is accepted by each entry point.
 */
#include "post/LetterPatterns.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Dictionaries.h"
#include "LetterClasses.h"
#include "post/CharTests.h"
#include "post/WordFlags.h"

using namespace latinpost;

namespace {

constexpr uint16_t kLowDoubleQuote = 132;
constexpr uint16_t kRightGuillemet = 187;
constexpr uint16_t kLeftGuillemet = 171;
constexpr int kGerman = 104, kDutch = 110;

// strchr also finds the closing zero of the set, so code 0 has to be turned away first.
bool In(uint16_t c, const char* set) { return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr; }
bool IsVowelY(uint16_t c) { return In(c, "aeouyi"); }

// B (the character after A) is joined into A with the code.
void JoinNext(LatinWordCand* word, LatinChar* a, uint16_t code) {
  LatinChar* b = a->next.get();
  a->codes[0] = code;
  a->flags &= ~kDoubtMarks;
  a->flags |= b->flags & kCharJoinedNext;
  a->right = b->right;
  // Everything needed from b is read before this assignment destroys it. The rows of a stay as
  // they are, so a caller that wants both heights calls WidenRows first or sets the rows
  // afterwards.
  a->next = std::move(b->next);  // frees b
  --word->charCount;
}

void WidenRows(LatinChar* a, const LatinChar* b) {
  a->top = std::min(a->top, b->top);
  a->bottom = std::max(a->bottom, b->bottom);
}

// Unlinks and frees c (prev its predecessor, null for the first).
void Unlink(LatinWordCand* word, LatinChar* prev, LatinChar* c) {
  (prev != nullptr ? prev->next : word->chars) = std::move(c->next);
  --word->charCount;
}

// t and ch run in parallel and need at least two entries. Edits happen in place, so a later test
// sees the letters already repaired.
void RepairText(std::vector<uint8_t>& t, const std::vector<LatinChar*>& ch) {
  const int n = static_cast<int>(t.size());
  auto hg = [&](int i) { return ch[static_cast<size_t>(i)]->bottom - ch[static_cast<size_t>(i)]->top + 1; };
  auto score = [&](int i) { return ch[static_cast<size_t>(i)]->scores[0]; };
  // An 'S' next to a digit takes its first digit alternative.
  auto digitS = [&](int i) {
    const LatinChar* c = ch[static_cast<size_t>(i)];
    for (int a = 1; a < c->count; ++a)
      if (IsDigit(c->codes[a])) {
        t[static_cast<size_t>(i)] = static_cast<uint8_t>(c->codes[a]);
        return;
      }
  };
  for (int i = 0; i + 1 < n; ++i) {
    uint8_t& x = t[static_cast<size_t>(i)];
    if ((x == '!' || x == ']') && score(i) > 80) x = 'l';
    if (hg(i) < 14 && score(i) > 100 && i > 0 && IsVowelY(t[static_cast<size_t>(i) - 1]) && x == 'e' &&
        t[static_cast<size_t>(i) + 1] == 'h')
      x = 'c';
    // A digit set here serves as neighbour for the next 'S': with '5' as their digit alternative,
    // 1SS becomes 155, the last one through the test after the loop.
    if (x == 'S' && (IsDigit(t[static_cast<size_t>(i) + 1]) || (i > 0 && IsDigit(t[static_cast<size_t>(i) - 1]))))
      digitS(i);
  }
  if (t[static_cast<size_t>(n) - 1] == 'S' && IsDigit(t[static_cast<size_t>(n) - 2])) digitS(n - 1);

  for (int i = 1; i + 1 < n; ++i) {
    uint8_t& x = t[static_cast<size_t>(i)];
    const uint8_t pv = t[static_cast<size_t>(i) - 1], nx = t[static_cast<size_t>(i) + 1];
    if (x == 'L' && IsLower(pv) && HasAlternative(ch[static_cast<size_t>(i)], 't')) x = 't';
    if (x == 'l' && hg(i) < 16) {
      // A low 'l' before a consonant is an 'i' unless a vowel stands before it; a final lls keeps
      // its second 'l'. The other branch turns natlon into nation, where the vowel after the 'l'
      // bars the first.
      if (IsLetter(nx) && !In(nx, "aeouiyl") && !In(pv, "aeouiy") && !(pv == 'l' && nx == 's' && i + 1 == n - 1))
        x = 'i';
      else if (pv == 't' && nx == 'o')
        x = 'i';
    }
    if (x == 'b' && (pv == 'c' || pv == 'w')) x = 'h';
  }
  // This runs before the 'I' rules below and takes the low letters from them: a two-letter ln
  // gives in when the 'l' is under 16 rows and In from 16 rows on.
  if (hg(0) < 16 && t[0] == 'l' && !IsVowelY(t[1]) && (n == 2 || IsLetter(t[2]))) t[0] = 'i';

  // Three-letter words are drawn to 'the': thc, ths, tbe and rhe all end there. They skip the rule
  // for a final 'c' in the other branch.
  if (n == 3) {
    if (t[0] == 't' || t[0] == 'T') {
      if (t[1] == 'h' && (t[2] == 'c' || t[2] == 's'))
        t[2] = 'e';
      else if (t[1] == 'b' && t[2] == 'e')
        t[1] = 'h';
    } else if (t[1] == 'h' && t[2] == 'e' && In(t[0], "rfli")) {
      t[0] = 't';
    }
  } else {
    if (t[static_cast<size_t>(n) - 1] == 'c' && hg(n - 1) < 16 && !In(t[static_cast<size_t>(n) - 2], "aeouiy"))
      t[static_cast<size_t>(n) - 1] = 'e';
    if (n == 2) {
      const LatinChar* second = ch[1];
      if (t[0] == 't' && t[1] == 'a' && second->count > 1 && second->codes[1] == 'o') t[1] = 'o';
      if (t[0] == 'l' && In(t[1], "tsn")) t[0] = 'I';
    }
  }
  if (t[0] == 'l' && (t[1] == 'n' || t[1] == 'm')) t[0] = 'I';
}

}  // namespace

void Latin_JoinPercentSign(LatinRunContext& run, LatinWordCand* word) {
  if (word == nullptr) return;
  for (LatinChar* p = word->chars.get(); p != nullptr; p = p->next.get()) {
    LatinChar* slash = p->next.get();
    if (slash == nullptr || First(slash) != '/' || slash->next == nullptr) continue;
    LatinChar* n = slash->next.get();
    // The slash must overlap both rings in columns, and the middle of the first ring must lie
    // above the top of the second: rows 10 to 20 against a top of 18 pass, as 30 < 36.
    if ((Latin_FamilyOf(run, First(p)) == 'o' || First(p) == 176) && Latin_FamilyOf(run, First(n)) == 'o' &&
        slash->left < p->right && n->left < slash->right && p->top + p->bottom < 2 * n->top) {
      p->codes[0] = '%';
      p->count = 1;
      p->flags = (p->flags & ~kDoubtMarks) | (n->flags & kCharJoinedNext);
      p->right = n->right;
      p->bottom = n->bottom;
      p->next = std::move(n->next);  // frees slash and n
      word->charCount = static_cast<int16_t>(word->charCount - 2);
    }
  }
}

void Latin_RepairLetterPatterns(LatinRunContext& run, LatinWordCand* word) {
  if (word == nullptr || word->charCount < 2) return;
  std::vector<LatinChar*> ch;
  std::vector<uint8_t> t;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    ch.push_back(c);
    t.push_back(static_cast<uint8_t>(First(c)));
  }
  if (ch.size() < 2) return;
  RepairText(t, ch);
  const int wt = word->top, wb = word->bottom, wh = wb - wt;
  for (size_t k = 0; k < ch.size(); ++k) ch[k]->codes[0] = t[k];

  LatinChar* prev = nullptr;
  for (LatinChar* c = word->chars.get(); c != nullptr;) {
    // Taken before Unlink can free c. Once that has happened ch holds freed characters, so the
    // later pass walks the list instead.
    LatinChar* next = c->next.get();
    const uint16_t x = First(c);
    const int w = Width(c), h = Height(c);
    if (x == 135 && (c->flags & kCharSlanted) != 0) {
      c->codes[0] = 'i';
    } else if (x == 'f' && next != nullptr && First(next) == 'h' && HasAlternative(c, 't')) {
      c->codes[0] = 't';
    } else if (x == 'L' && (c->flags & kCharAttr4) != 0 && 3 * w < h && prev != nullptr &&
               (IsLower(First(prev)) || w < 8)) {
      c->codes[0] = 'l';
    } else if ((x == '~' && c->count == 1 && 2 * h < wh) ||
               (Latin_FamilyOf(run, x) == '.' && x != '.' && h <= 1 && w < 2)) {
      Unlink(word, prev, c);
      c = next;
      continue;
    }
    prev = c;
    c = next;
  }

  // Small marks by their place in the word.
  const int middle = (wt + wb) / 2;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = First(c);
    if (x == ':' || x == ';' || x == ',' || 2 * Height(c) >= wh || Width(c) >= 5) continue;
    // In this pass only the last character can become a comma or full stop, and only below the
    // middle. A width of 1 with a height of 5 gives the comma, with a height of 3 the full stop.
    if (c->next == nullptr && c->top > middle)
      c->codes[0] = Width(c) + 2 < Height(c) ? ',' : '.';
    else if (c->next != nullptr && c->bottom < middle)
      c->codes[0] = kApostrophe;
  }
}

void Latin_JoinPunctuationPairs(LatinRunContext& run, LatinWordCand* word, const LatinZoneGuess* guesses,
                                int guessCount) {
  if (word == nullptr) return;
  const int wt = word->top, wh = word->bottom - word->top;
  // 1. '=' drawn narrow is ':'; apostrophe pairs are double quotes.
  LatinChar* pp = nullptr;
  LatinChar* p = nullptr;
  for (LatinChar* c = word->chars.get(); c != nullptr;) {
    if (First(c) == '=' && 2 * Width(c) < Height(c)) c->codes[0] = ':';
    LatinChar* n = c->next.get();
    // True from the third apostrophe of a run on, where a pair has already been refused; this
    // keeps runs of four or more as they are.
    const bool ppApos = pp != nullptr && First(pp) == kApostrophe;
    if (p != nullptr && First(p) == kApostrophe && First(c) == kApostrophe && !ppApos) {
      if (n == nullptr || First(n) != kApostrophe) {
        JoinNext(word, p, kDoubleQuote);
        c = p;
      } else if (n->next == nullptr || First(n->next.get()) != kApostrophe) {
        const int tol = (wh + 1) / 10 < 3 ? 2 : (wh + 1) / 10;
        if (c->top - wt < tol) {
          // Of three apostrophes the closer two are joined, if their gap is also no larger than
          // h1: gaps of 2 and 6 with h1 = 8 join the first two. Equal gaps join none.
          const int g1 = c->left - p->right, g2 = n->left - c->right, h1 = Height(c) + 1;
          if (g1 < g2 && g1 - 1 < h1) {
            WidenRows(p, c);
            JoinNext(word, p, kDoubleQuote);
            c = p;
          } else if (g2 < g1 && g2 - 1 < h1) {
            WidenRows(c, n);
            JoinNext(word, c, kDoubleQuote);
          }
        }
      }
      // After a join into p, p and c are the same character. Stepping p back to pp lets the shift
      // below leave pp on the character before the quote instead of on the quote itself.
      if (c == p) {
        // The walk goes on from the joined character.
        p = pp;
        pp = nullptr;
      }
    }
    pp = p;
    p = c;
    c = c->next.get();
  }

  // 2. Two dots stacked apart are a colon unless they sit like a letter's
  //    parts against a guess.
  for (LatinChar* c = word->chars.get(); c != nullptr && c->next != nullptr; c = c->next.get()) {
    LatinChar* n = c->next.get();
    const uint16_t a = First(c), b = First(n);
    if (Latin_FamilyOf(run, a) != '.' || Latin_FamilyOf(run, b) != '.' || a == '-' || a == '_' || b == '-' || b == '_')
      continue;
    const int ut = std::min(c->top, n->top), ub = std::max(c->bottom, n->bottom);
    // The dots must leave blank rows between them and be further apart down than across: rows 10
    // to 13 and 24 to 27 pass the first test, with 7 < 17.
    if (!(Height(n) + 1 + Height(c) < ub - ut) || !(std::abs(c->left - n->left) < std::abs(c->top - n->top)) ||
        !(n->left - 2 < c->right))
      continue;
    bool letterLike = false;
    for (int g = 0; g < guessCount && !letterLike; ++g) {
      const LatinZoneGuess& q = guesses[g];
      // In the first case c stands on the base line while the pair is over a fifth taller than the
      // capitals, as 25 rows against 20 (120 < 125).
      letterLike = ((q.seen & 1) != 0 && std::abs(q.baseLine - c->bottom) < 3 &&
                    6 * (q.baseLine - q.upperLine + 1) < 5 * (ub - ut + 1)) ||
                   ((q.seen & 2) != 0 && std::abs(q.baseLine - ub) < 3 && ut + 2 < q.meanLine) ||
                   ((q.seen & 4) != 0 && ub + 2 < q.descLine && ut + 2 < q.meanLine);
    }
    if (letterLike) continue;
    const int hc = Height(c) + 1, hn = Height(n) + 1;
    if (2 * hc < hn || 2 * hn < hc) continue;
    // Computed while n still exists: JoinNext frees it and sets only the right side, so the union
    // box is written after the call.
    const int16_t left = std::min(c->left, n->left), right = std::max(c->right, n->right);
    JoinNext(word, c, ':');
    c->top = static_cast<int16_t>(ut);
    c->bottom = static_cast<int16_t>(ub);
    c->left = left;
    c->right = right;
  }

  // 3. Language-pack pairs: low double quotes and guillemets.
  if (latinModelCount <= 1) return;
  const bool lowQuotes = latinLangLoaded[kGerman] != 0 || latinLangLoaded[kDutch] != 0;
  for (LatinChar* c = word->chars.get(); c != nullptr && c->next != nullptr; c = c->next.get()) {
    const LatinChar* n = c->next.get();
    const uint16_t a = First(c), b = First(n);
    if (a != b) continue;
    if (a == ',' && lowQuotes) {
      const int jointH = std::max(c->bottom, n->bottom) - std::min(c->top, n->top);
      if (n->right - c->left < 2 * jointH) JoinNext(word, c, kLowDoubleQuote);
    } else if ((a == '>' || a == ')' || a == '<' || a == '(') && n->left - (Width(c) + 1) / 4 <= c->right) {
      JoinNext(word, c, a == '>' || a == ')' ? kRightGuillemet : kLeftGuillemet);
    }
  }
}

void Latin_BalanceBrackets(LatinWordCand* word) {
  if (word == nullptr || word->chars == nullptr) return;
  std::vector<LatinChar*> ch;
  for (LatinChar* c = word->chars.get(); c != nullptr; c = c->next.get()) ch.push_back(c);
  const int n = static_cast<int>(ch.size());
  auto opening = [](uint16_t c) { return c == '(' || c == '{' || c == '[' || c == '<'; };
  auto closing = [](uint16_t c) { return c == ')' || c == '}' || c == ']' || c == '>'; };
  // Index of an alternative (from the second on) that passes the test and
  // scores within 100 of the first; -1 when none.
  auto bracketAlternative = [](const LatinChar* c, bool (*test)(uint16_t)) {
    for (int a = 1; a < c->count; ++a)
      if (test(c->codes[a]) && c->scores[a] - c->scores[0] < 100) return a;
    return -1;
  };
  auto matching = [](uint16_t o, uint16_t c) {
    return (o == '(' && c == ')') || (o == '{' && c == '}') || (o == '[' && c == ']') || (o == '<' && c == '>');
  };
  for (int i = 0; i < n;) {
    int o = -1, c = -1;
    for (int j = i; j < n && o < 0; ++j)
      if (opening(First(ch[static_cast<size_t>(j)]))) o = j;
    for (int j = i; j < n && c < 0; ++j)
      if (closing(First(ch[static_cast<size_t>(j)]))) c = j;
    if (o < 0 && c < 0) return;
    if (o < 0) {
      // A missing partner is sought among the alternatives: the opening one from i rightwards up
      // to c, the closing one from the word's end back to o, so that the pair encloses as much as
      // possible.
      for (int j = i; j < c && o < 0; ++j) {
        const int a = bracketAlternative(ch[static_cast<size_t>(j)], opening);
        if (a >= 0) {
          SwapToFirst(ch[static_cast<size_t>(j)], a);
          o = j;
        }
      }
      if (o < 0) return;
    } else if (c < 0) {
      for (int j = n - 1; j > o && c < 0; --j) {
        const int a = bracketAlternative(ch[static_cast<size_t>(j)], closing);
        if (a >= 0) {
          SwapToFirst(ch[static_cast<size_t>(j)], a);
          c = j;
        }
      }
      if (c < 0) return;
    }
    // A closing bracket ahead of the opening one ends the work on this word; pairs already handled
    // stay.
    if (c <= o) return;
    LatinChar* open = ch[static_cast<size_t>(o)];
    LatinChar* close = ch[static_cast<size_t>(c)];
    const int wo = Width(open) + 1, wc = Width(close) + 1;
    // Brackets of different kinds become a round pair only when neither is over one and a half
    // times as wide as the other: widths 6 and 9 pass, 6 and 10 do not.
    if (!matching(First(open), First(close)) && 3 * wo >= 2 * wc && 3 * wc >= 2 * wo) {
      open->codes[0] = '(';
      close->codes[0] = ')';
    }
    i = c + 1;
  }
}
