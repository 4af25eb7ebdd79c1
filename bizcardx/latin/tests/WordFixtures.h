// Result chains for the word post-processing tests: characters with their
// alternatives and boxes, words, lines and regions. A made word, line or
// region is new and handed to whoever adopts it: a line, a region or a
// std::unique_ptr of the test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "latin/Records.h"

namespace wordtest {

// One character: its alternatives (one byte a code), box and first score.
struct CharSpec {
  std::string codes;
  int left, top, right, bottom;
  int score = 50;
  uint32_t flags = 0;
};

inline std::unique_ptr<LatinChar> MakeChar(const CharSpec& s) {
  auto c = std::make_unique<LatinChar>();
  c->count = static_cast<int16_t>(s.codes.size());
  for (size_t i = 0; i < s.codes.size() && i < 10; ++i) {
    c->codes[i] = static_cast<uint8_t>(s.codes[i]);
    c->scores[i] = static_cast<uint16_t>(s.score + 10 * i);
  }
  c->left = static_cast<int16_t>(s.left);
  c->top = static_cast<int16_t>(s.top);
  c->right = static_cast<int16_t>(s.right);
  c->bottom = static_cast<int16_t>(s.bottom);
  c->flags = s.flags;
  return c;
}

inline void BoxOfChars(LatinWordCand* w) {
  bool first = true;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) {
    if (first || c->top < w->top) w->top = c->top;
    if (first || c->bottom > w->bottom) w->bottom = c->bottom;
    if (first || c->left < w->left) w->left = c->left;
    if (first || c->right > w->right) w->right = c->right;
    first = false;
  }
}

inline LatinWordCand* MakeWord(const std::vector<CharSpec>& chars, uint32_t flags = 0) {
  auto* w = new LatinWordCand{};
  w->spacesBefore = 1;
  w->flags = flags;
  std::unique_ptr<LatinChar>* tail = &w->chars;
  for (const CharSpec& s : chars) {
    *tail = MakeChar(s);
    tail = &(*tail)->next;
    ++w->charCount;
  }
  BoxOfChars(w);
  return w;
}

// A word of equal glyphs: one code string per character, each w wide with
// gap columns between, rows top..bottom unless the code's own rows are given.
inline LatinWordCand* Letters(const std::vector<std::string>& alternatives, int left, int top, int bottom,
                              int width = 8, int gap = 2) {
  std::vector<CharSpec> specs;
  int x = left;
  for (const std::string& a : alternatives) {
    specs.push_back({a, x, top, x + width - 1, bottom});
    x += width + gap;
  }
  return MakeWord(specs);
}

// A word of the given codes at one score each, 8 wide with gap 2 from left.
inline LatinWordCand* Scored(const std::string& codes, int score, int left, uint32_t wordFlags = 0,
                             uint32_t charFlags = 0) {
  std::vector<CharSpec> specs;
  for (size_t i = 0; i < codes.size(); ++i) {
    const int x = left + static_cast<int>(i) * 10;
    specs.push_back({std::string(1, codes[i]), x, 2, x + 7, 19, score, charFlags});
  }
  return MakeWord(specs, wordFlags);
}

inline LatinWordSlot* MakeLine(std::initializer_list<LatinWordCand*> words) {
  auto* line = new LatinWordSlot{};
  std::unique_ptr<LatinWordCand>* tail = &line->words;
  bool first = true;
  for (LatinWordCand* w : words) {
    tail->reset(w);
    tail = &w->next;
    ++line->wordCount;
    if (first || w->top < line->top) line->top = w->top;
    if (first || w->bottom > line->bottom) line->bottom = w->bottom;
    if (first || w->left < line->left) line->left = w->left;
    if (first || w->right > line->right) line->right = w->right;
    first = false;
  }
  return line;
}

inline LatinLineResult* MakeRegion(std::initializer_list<LatinWordSlot*> lines) {
  auto* r = new LatinLineResult{};
  std::unique_ptr<LatinWordSlot>* tail = &r->lines;
  bool first = true;
  for (LatinWordSlot* l : lines) {
    tail->reset(l);
    tail = &l->next;
    ++r->lineCount;
    if (first || l->top < r->top) r->top = l->top;
    if (first || l->bottom > r->bottom) r->bottom = l->bottom;
    if (first || l->left < r->left) r->left = l->left;
    if (first || l->right > r->right) r->right = l->right;
    first = false;
  }
  return r;
}

// The first codes of a word's characters.
inline std::string Text(const LatinWordCand* w) {
  std::string s;
  for (const LatinChar* c = w->chars.get(); c != nullptr; c = c->next.get()) s += c->count > 0 ? static_cast<char>(c->codes[0]) : '?';
  return s;
}

// The words of a line joined by one blank.
inline std::string Text(const LatinWordSlot* line) {
  std::string s;
  for (const LatinWordCand* w = line->words.get(); w != nullptr; w = w->next.get()) s += (s.empty() ? "" : " ") + Text(w);
  return s;
}

inline std::string Alternatives(const LatinChar* c) {
  std::string s;
  for (int i = 0; i < c->count; ++i) s += static_cast<char>(c->codes[i]);
  return s;
}


}  // namespace wordtest
