#include "WideLetters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "AddressWords.h"
#include "BitRect.h"
#include "Classifier.h"
#include "DictionaryChecks.h"
#include "KnownWord.h"
#include "PassState.h"

namespace {

constexpr int kSureHalf = 100;  // a half read further than its class than this is no letter
constexpr int kSureCellHalf = 140;  // nor one read as the whole cell was, further than this

// How wide a letter's box may be against its height, in eighths; 0 where
// the letter may be any width.
int MaxWidthEighths(uint16_t code) {
  if (code == 0 || code >= 128) return 0;
  if (std::strchr("acenorsuvxz", code) != nullptr) return 13;
  if (std::strchr("tfr", code) != nullptr) return 8;
  if (std::strchr("ijlI", code) != nullptr) return 5;
  if (std::strchr("gpqy", code) != nullptr) return 7;
  return 0;
}

bool TooWide(const LatinChar* c) {
  const int eighths = c->count > 0 ? MaxWidthEighths(c->codes[0]) : 0;
  const int w = c->right - c->left + 1, h = c->bottom - c->top + 1;
  return eighths > 0 && w >= 6 && 8 * w > eighths * h;
}

bool IsSmallLetter(uint16_t c) { return c >= 'a' && c <= 'z'; }
uint16_t Lower(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + ('a' - 'A')) : c; }

struct Ink {
  const uint8_t* bits;
  int width, height;
};

// The ink box of the rectangle; false when it holds no ink.
bool InkBox(const Ink& ink, int left, int top, int right, int bottom, LatinChar* box) {
  const int stride = Latin_BytesPerRow(ink.width);
  int l = right + 1, r = left - 1, t = bottom + 1, b = top - 1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* row = ink.bits + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = left; x <= right; ++x)
      if (Latin_BitAt(row, x)) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
  }
  if (r < l) return false;
  box->left = static_cast<int16_t>(l);
  box->right = static_cast<int16_t>(r);
  box->top = static_cast<int16_t>(t);
  box->bottom = static_cast<int16_t>(b);
  return true;
}

bool Stem(uint16_t c) { return c != 0 && c < 128 && std::strchr("1|!Il[](){}", c) != nullptr; }

// The half's ink read on its own into half (its box set by InkBox): codes
// small where the classifier gave a capital, as the cell was a small
// letter's, and a stem read as a figure or a mark ('1' or '{' for an 'i'
// whose dot blurred into it) an 'l', for the word list to choose. A stem,
// or a half read as the whole cell was (the letter a narrow one touched),
// may lie further from its class. The first half of a capital's cell is
// that capital.
bool ReadHalf(LatinRunContext& run, const Ink& ink, uint16_t cell, bool capital, LatinChar* half) {
  const int w = half->right - half->left + 1, h = half->bottom - half->top + 1;
  std::vector<uint8_t> bits(static_cast<size_t>(Latin_BytesPerRow(w)) * static_cast<size_t>(h));
  Latin_RectToBits(ink.bits, Latin_BytesPerRow(ink.width), Latin_PackPair(half->top, half->bottom),
                   Latin_PackPair(half->left, half->right), bits.data());
  uint16_t codes[10], distances[10], attributes[10];
  uint8_t features[64];
  const int n = Latin_DecodeClassString(run, bits.data(), w, h, codes, distances, attributes, features);
  if (n <= 0) return false;
  half->count = static_cast<int16_t>(n);
  const bool stem = !capital && Stem(codes[0]);
  for (int i = 0; i < n; ++i) {
    half->codes[i] = capital ? codes[i] : Stem(codes[i]) ? 'l' : Lower(codes[i]);
    half->scores[i] = distances[i];
  }
  const uint16_t c = half->codes[0];
  return (capital ? c >= 'A' && c <= 'Z' : IsSmallLetter(c)) &&
         half->scores[0] < (stem || c == Lower(cell) || c == cell ? kSureCellHalf : kSureHalf);
}

// The columns to try a cut at, best first: those with the least ink in the
// middle of the box, nearest the middle where several have as little. Off
// centre (a letter touching a narrow one, "gi") the middle three fifths,
// each part three columns or more; else the middle two fifths.
std::vector<int> CutColumns(const Ink& ink, const LatinChar* c, bool offCentre) {
  const int w = c->right - c->left + 1;
  std::vector<uint16_t> counts(static_cast<size_t>(w));
  Latin_ColumnCounts(ink.bits, ink.width, Latin_PackPair(c->left, c->right), Latin_PackPair(c->top, c->bottom),
                     counts.data());
  const int from = offCentre ? std::max(3, w / 5) : (3 * w) / 10;
  const int to = offCentre ? std::min(w - 3, (4 * w) / 5) : (7 * w) / 10;
  const int middle = w / 2;
  std::vector<int> cuts;
  for (int x = std::max(from, 1); x <= std::min(to, w - 1); ++x) cuts.push_back(x);
  std::sort(cuts.begin(), cuts.end(), [&](int a, int b) {
    const uint16_t ca = counts[static_cast<size_t>(a)], cb = counts[static_cast<size_t>(b)];
    return ca != cb ? ca < cb : std::abs(a - middle) < std::abs(b - middle);
  });
  if (cuts.size() > (offCentre ? 3u : 1u)) cuts.resize(offCentre ? 3 : 1);
  for (int& x : cuts) x += c->left;
  return cuts;
}

struct Halves {
  std::optional<LatinChar> first, second;
};

// The two halves of c read best apart, each a sure small letter or the first
// a capital: cut at each of CutColumns in turn; none where no cut gives two.
Halves BestHalves(LatinRunContext& run, const Ink& ink, const LatinChar* c, bool capital, bool offCentre) {
  Halves out;
  int best = -1;
  for (int cut : CutColumns(ink, c, offCentre)) {
    LatinChar a(*c), b(*c);
    a.flags = b.flags = 0;
    if (!InkBox(ink, c->left, c->top, cut - 1, c->bottom, &a) || !InkBox(ink, cut, c->top, c->right, c->bottom, &b) ||
        !ReadHalf(run, ink, c->codes[0], capital, &a) || !ReadHalf(run, ink, c->codes[0], false, &b))
      continue;
    const int cost = a.scores[0] + b.scores[0];
    if (best >= 0 && cost >= best) continue;
    best = cost;
    out.first.emplace(a);
    out.second.emplace(b);
  }
  return out;
}

// A copy of the word's characters, with c (one of them) replaced by the two halves.
LatinWordCand WithHalves(const LatinWordCand& word, const LatinChar* c, const LatinChar& first,
                         const LatinChar& second) {
  LatinWordCand copy = Latin_WordFields(word);
  std::unique_ptr<LatinChar>* tail = &copy.chars;
  for (const LatinChar* x = word.chars.get(); x != nullptr; x = x->next.get()) {
    for (const LatinChar* part : x == c ? std::vector<const LatinChar*>{&first, &second}
                                        : std::vector<const LatinChar*>{x}) {
      *tail = std::make_unique<LatinChar>(*part);
      tail = &(*tail)->next;
    }
  }
  copy.charCount = static_cast<int16_t>(word.charCount + 1);
  copy.flags &= ~kWordInWordList;
  return copy;
}

// The word's x-line and base line: the median top and bottom of its small
// letters of x-height; false with fewer than two.
bool XZone(const LatinWordCand& word, int* xLine, int* baseLine) {
  std::vector<int> tops, bottoms;
  for (const LatinChar* c = word.chars.get(); c != nullptr; c = c->next.get())
    if (c->count > 0 && c->codes[0] < 128 && c->codes[0] != 0 && std::strchr("acemnorsuvwxz", c->codes[0]) != nullptr) {
      tops.push_back(c->top);
      bottoms.push_back(c->bottom);
    }
  if (tops.size() < 2) return false;
  std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
  std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
  *xLine = tops[tops.size() / 2];
  *baseLine = bottoms[bottoms.size() / 2];
  return *baseLine > *xLine;
}

// A capital after a small letter that starts at the x-line and hangs below
// the base line: a small letter touching one with a descender ("yu" read 'W').
bool MisplacedCapital(const LatinChar* prev, const LatinChar* c, int xLine, int baseLine) {
  const uint16_t code = c->count > 0 ? c->codes[0] : 0;
  if (prev == nullptr || prev->count == 0 || !IsSmallLetter(prev->codes[0]) || code < 'A' || code > 'Z' ||
      code == 'J' || code == 'Q')
    return false;
  const int x = baseLine - xLine + 1;
  return 5 * std::abs(c->top - xLine) <= x && 4 * (c->bottom - baseLine) >= x && c->right - c->left + 1 >= 6;
}

// A 'w' or 'W' that rises above the x-line and hangs below the base line: a
// letter with an ascender touching one with a descender ("ty" read 'w').
bool TallW(const LatinChar* c, int xLine, int baseLine) {
  if (c->count == 0 || (c->codes[0] != 'w' && c->codes[0] != 'W')) return false;
  const int x = baseLine - xLine + 1;
  return 5 * (xLine - c->top) >= x && 5 * (c->bottom - baseLine) >= x && c->right - c->left + 1 >= 6;
}

bool HasAscender(uint16_t c) { return c < 128 && c != 0 && std::strchr("bdfhklt", c) != nullptr; }
bool HasDescender(uint16_t c) { return c < 128 && c != 0 && std::strchr("gjpqy", c) != nullptr; }

// The halves of a tall 'w' are one letter with an ascender and one with a
// descender.
bool AscenderAndDescender(const LatinChar& first, const LatinChar& second) {
  const uint16_t a = first.codes[0], b = second.codes[0];
  return (HasAscender(a) && HasDescender(b)) || (HasDescender(a) && HasAscender(b));
}

constexpr int kPoorCapital = 150;

// A capital opening its word, read poorly, its box as wide as it is high:
// a capital touching a narrow letter after it ("Di" read 'D').
bool WideCapital(const LatinChar* prev, const LatinChar* c) {
  const uint16_t code = c->count > 0 ? c->codes[0] : 0;
  return prev == nullptr && code >= 'A' && code <= 'Z' && c->scores[0] >= kPoorCapital &&
         c->right - c->left >= c->bottom - c->top;
}

// The part of an address around the halves (between its stops and '@'),
// read as a listed word or made one by its letters' near readings ("ex"
// read 'a' in "www.aample.com", its 'e' then read 'c'): the trial takes that
// reading; false where the part is none.
bool ListAddressPart(LatinWordCand* trial, const LatinChar& first) {
  std::vector<LatinChar*> part;
  bool holds = false;
  for (LatinChar* c = trial->chars.get(); c != nullptr; c = c->next.get()) {
    const uint16_t x = c->count > 0 ? c->codes[0] : 0;
    if (x == '.' || x == '@') {
      if (holds) break;
      part.clear();
      continue;
    }
    part.push_back(c);
    holds = holds || (c->left == first.left && c->right == first.right && c->top == first.top);
  }
  if (!holds || part.size() < 4) return false;
  LatinWordCand word = Latin_WordFields(*trial);
  std::unique_ptr<LatinChar>* tail = &word.chars;
  for (const LatinChar* c : part) {
    *tail = std::make_unique<LatinChar>(*c);
    tail = &(*tail)->next;
  }
  word.charCount = static_cast<int16_t>(part.size());
  word.flags &= ~kWordInWordList;
  if (Latin_CheckWord(&word, nullptr, 0) <= 0 && Latin_TakeListedReading(&word) <= 0) return false;
  size_t i = 0;
  for (const LatinChar* c = word.chars.get(); c != nullptr && i < part.size(); c = c->next.get())
    part[i++]->SetReading(*c);
  return true;
}

// The word with its first too-wide letter, wide capital, misplaced capital
// or tall 'w' cut: where that makes it listed, or where the letter was
// misplaced.
bool SplitWord(LatinRunContext& run, const Ink& ink, LatinWordCand* word) {
  int xLine = 0, baseLine = 0;
  const bool zone = XZone(*word, &xLine, &baseLine);
  for (LatinChar *c = word->chars.get(), *prev = nullptr; c != nullptr; prev = c, c = c->next.get()) {
    if (c->left < 0 || c->top < 0 || c->right >= ink.width || c->bottom >= ink.height) continue;
    const bool tallW = zone && TallW(c, xLine, baseLine);
    const bool misplaced = tallW || (zone && MisplacedCapital(prev, c, xLine, baseLine));
    const bool capital = !misplaced && WideCapital(prev, c);
    if (!misplaced && !capital && !TooWide(c)) continue;
    // Cut off centre only where the word list must take the halves.
    const Halves halves = BestHalves(run, ink, c, capital, !misplaced);
    if (!halves.first || (tallW && !AscenderAndDescender(*halves.first, *halves.second))) continue;
    const LatinChar &first = *halves.first, &second = *halves.second;
    LatinWordCand trial = WithHalves(*word, c, first, second);
    const bool address = Latin_IsAddressWord(word) > 0;
    const bool listed = address ? ListAddressPart(&trial, first)
                                : Latin_CheckWord(&trial, nullptr, 0) > 0 || Latin_TakeListedReading(&trial) > 0;
    if (!listed && !misplaced) continue;
    std::swap(word->chars, trial.chars);
    word->charCount = trial.charCount;
    if (listed && !address) word->flags |= kWordInWordList;
    return true;
  }
  return false;
}

}  // namespace

void Latin_SplitWideLetters(LatinRunContext& run, LatinLineResult* lines, const uint8_t* image, int width,
                            int height) {
  if (image == nullptr || width < 1 || height < 1) return;
  const Ink ink{image, width, height};
  for (LatinLineResult* r = lines; r != nullptr; r = r->next.get())
    for (LatinWordSlot* line = r->lines.get(); line != nullptr; line = line->next.get())
      for (LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) {
        if (w->right >= width || w->bottom >= height || w->left < 0 || w->top < 0) continue;
        SplitWord(run, ink, w);
      }
}
