// Results on the process heap, as the recogniser makes them, so that the
// post-pass may free and insert characters: one region of one line, the
// characters placed from their boxes; and a blank 1-bit page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recog/ResultNodes.h"
#include "sylla32/sylla32.h"

namespace sylla32_test {

struct CharSpec {
  uint16_t code;
  int left, right;
  int distance = 50;
  int spaces = 0;
  int top = 5, bottom = 24;
  int count = 1;
};

struct HeapResult {
  _regioninfo* region = nullptr;
  HeapResult(const std::vector<CharSpec>& chars, int flags = 0, int lineTop = 0, int lineBottom = 29) {
    region = sylla32::InitResultRegion();
    region->flags = flags;
    region->lineCount = 1;
    ResultLine* line = sylla32::InitResultLine();
    region->first = line;
    line->top = lineTop;
    line->bottom = lineBottom;
    ResultChar* prev = nullptr;
    for (const CharSpec& s : chars) {
      ResultChar* c = sylla32::InitResultChar();
      c->codes[0] = s.code;
      c->candidateCount = static_cast<int16_t>(s.count);
      c->distance = c->distance2 = c->distance3 = static_cast<uint16_t>(s.distance);
      c->spaces = static_cast<int16_t>(s.spaces);
      c->left = s.left;
      c->right = s.right;
      c->top = s.top;
      c->bottom = s.bottom;
      (prev != nullptr ? prev->next : line->first) = c;
      prev = c;
      ++line->charCount;
    }
    line->left = chars.empty() ? 0 : chars.front().left;
    line->right = chars.empty() ? 0 : chars.back().right;
  }
  ~HeapResult() { sylla32::FreeResultRegions(region); }
  HeapResult(const HeapResult&) = delete;
  HeapResult& operator=(const HeapResult&) = delete;

  ResultLine* line() const { return region->first; }
  std::vector<ResultChar*> Chars() const {
    std::vector<ResultChar*> v;
    for (ResultChar* c = line()->first; c != nullptr; c = c->next) v.push_back(c);
    return v;
  }
  // The chain's length equals the line's count.
  bool CountHolds() const { return static_cast<size_t>(line()->charCount) == Chars().size(); }
};

struct BlankPage {
  int width = 2000, height = 60;
  std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>((width + 7) / 8) * height, 0);
  const uint8_t* data() const { return bits.data(); }
};

}  // namespace sylla32_test
