// Crafted character rows for the Latin word tests: a work buffer built row
// by row from text and boxes, and scripted Latin result chains handed out
// through the reader table.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "latin/PassState.h"
#include "linerec/LatinWords.h"
#include "seam/EngineState.h"
#include "win/codepage.h"

namespace linerectest {

// One character: UTF-8 text, box along the row, mark, code word.
struct Ch {
  std::string text;
  int left, width, height;
  char mark = 'A';
  uint16_t word = 2;
  int top = -1;  // the row's top when -1
  uint8_t flags = 0;
};

inline std::string Gbk(const std::string& utf8) {
  return win::FromUtf16(win::ToUtf16(utf8, CP_UTF8), 936);
}

// A buffer that owns its arrays.
struct Buffer {
  CharBuffer b{};
  explicit Buffer(int capacity = kCharRoom) { EXPECT_EQ(Card_AllocCharBuffer(&b, capacity), 0); }
  ~Buffer() { Card_FreeCharBuffer(&b); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  CharBuffer* operator->() { return &b; }
  CharBuffer* get() { return &b; }

  // Appends a row; its row number follows the last row's.
  void Row(const std::vector<Ch>& chars, int rowTop = 0, int rowExtent = 30, int rowNumber = -1) {
    const int row = rowNumber >= 0 ? rowNumber : b.count > 0 ? b.chars[b.count - 1].row + 1 : 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      const Ch& c = chars[i];
      const int at = b.count++;
      CharRecord& r = b.chars[at];
      r = CharRecord{};
      r.rowTop = static_cast<int16_t>(rowTop);
      r.rowExtent = static_cast<int16_t>(rowExtent);
      r.row = static_cast<uint8_t>(row);
      r.rowLength = static_cast<uint8_t>(chars.size());
      r.indexInRow = static_cast<uint8_t>(i);
      r.flags = c.flags;
      r.top = static_cast<int16_t>(c.top >= 0 ? c.top : rowTop + (rowExtent - c.height) / 2);
      r.left = static_cast<int16_t>(c.left);
      r.height = static_cast<int16_t>(c.height);
      r.width = static_cast<int16_t>(c.width);
      r.codeWord = c.word;
      r.classWord = 100;
      const std::string g = Gbk(c.text);
      b.codes[2 * at] = static_cast<uint8_t>(g[0]);
      b.codes[2 * at + 1] = g.size() > 1 ? static_cast<uint8_t>(g[1]) : 0;
      b.classes[at] = static_cast<uint8_t>(c.mark);
    }
  }
  // The text of records first..first + n - 1 as UTF-8.
  std::string Text(int first, int n) const {
    std::string gbk;
    for (int i = first; i < first + n; ++i) {
      gbk += static_cast<char>(b.codes[2 * i]);
      if (b.codes[2 * i + 1] != 0) gbk += static_cast<char>(b.codes[2 * i + 1]);
    }
    return win::FromUtf16(win::ToUtf16(gbk, 936), CP_UTF8);
  }
  std::string Text() const { return Text(0, b.count); }
};

// Characters laid out left to right from x: width, height and gap each.
inline std::vector<Ch> Laid(const std::vector<std::string>& texts, int x, int width, int height, int gap) {
  std::vector<Ch> out;
  for (const std::string& t : texts) {
    out.push_back({t, x, width, height});
    x += width + gap;
  }
  return out;
}

// One scripted Latin character: code, score, box in the cut-out.
struct LatinScript {
  std::vector<uint16_t> codes;
  uint16_t score;
  int left, right, top = 2, bottom = 25;
};

// Chains handed out by the scripted reader, in order.
struct LatinChains {
  std::deque<std::vector<std::vector<LatinScript>>> readings;  // words of each call
  std::vector<std::pair<int, int>> cutSizes;
  LatinReaderTable saved{};

  static LatinChains*& Current() {
    static LatinChains* c = nullptr;
    return c;
  }
  static LatinLineResults Read(LatinRunContext&, const uint8_t*, int16_t width, int16_t height,
                               const LatinRegionNode*) {
    LatinChains& c = *Current();
    c.cutSizes.emplace_back(width, height);
    if (c.readings.empty()) return nullptr;
    const std::vector<std::vector<LatinScript>> ws = c.readings.front();
    c.readings.pop_front();
    if (ws.empty()) return nullptr;
    auto r = std::make_unique<LatinLineResult>();
    r->lines = std::make_unique<LatinWordSlot>();
    std::unique_ptr<LatinWordCand>* wordTail = &r->lines->words;
    for (const std::vector<LatinScript>& w : ws) {
      *wordTail = std::make_unique<LatinWordCand>();
      LatinWordCand& wc = **wordTail;
      wordTail = &wc.next;
      std::unique_ptr<LatinChar>* charTail = &wc.chars;
      for (const LatinScript& l : w) {
        *charTail = std::make_unique<LatinChar>();
        LatinChar& ch = **charTail;
        charTail = &ch.next;
        ch.count = static_cast<int16_t>(l.codes.size());
        for (size_t k = 0; k < l.codes.size() && k < 10; ++k) {
          ch.codes[k] = l.codes[k];
          ch.scores[k] = static_cast<uint16_t>(l.score + 10 * k);
        }
        ch.left = static_cast<int16_t>(l.left);
        ch.right = static_cast<int16_t>(l.right);
        ch.top = static_cast<int16_t>(l.top);
        ch.bottom = static_cast<int16_t>(l.bottom);
      }
    }
    return r;
  }
  LatinChains() {
    Current() = this;
    saved = Card_LatinReaders();
    Card_LatinReaders() = {&Read};
  }
  ~LatinChains() {
    Card_LatinReaders() = saved;
    Current() = nullptr;
  }
};

// Latin characters of one word laid out from x in the cut-out.
inline std::vector<LatinScript> Word(const std::string& text, int x, int width, int gap, uint16_t score = 50) {
  std::vector<LatinScript> out;
  for (char c : text) {
    out.push_back({{static_cast<uint16_t>(static_cast<uint8_t>(c))}, score, x, x + width - 1});
    x += width + gap;
  }
  return out;
}

// A run whose settings give the script mode, with the card's language word.
struct ScriptWords {
  LatinRunContext latin;
  CardRun run{latin};
  ScriptWords(int32_t mode, int32_t script) {
    run.settings.scriptMode = mode;
    run.script = script;
  }
};

}  // namespace linerectest
