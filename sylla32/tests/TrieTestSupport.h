// Helpers for the dictionary tests: EUC-KR words from UTF-8, word-list files,
// records owned by a smart pointer, and reading a written file back.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "sylla32/sylla32.h"
#include "win/codepage.h"
#include "win/strings.h"

namespace sylla32_test {

inline std::string Euc(const char* utf8) { return win::FromUtf16(win::Utf8ToUtf16(utf8), 949); }

// Word-list text: each line followed by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

struct RecordDeleter {
  void operator()(TrieDictCreator* d) const { DeleteTrieDictCreator(d); }
};
using Record = std::unique_ptr<TrieDictCreator, RecordDeleter>;

inline Record NewRecord() {
  auto* d = static_cast<TrieDictCreator*>(std::malloc(sizeof(TrieDictCreator)));
  InitTrieDictCreator(d);
  return Record(d);
}

inline int IsWord(TrieDictCreator* d, const std::string& word) {
  return IsWordTrieCreator(d, word.data(), static_cast<int>(word.size()));
}

// Hands a copy of `bytes` to the image open (which takes it over).
inline int OpenBytes(TrieDictCreator* d, const std::string& bytes, int mode) {
  if (bytes.size() > 0x7FFFFFFF) return -2;
  char* image = static_cast<char*>(std::malloc(bytes.size() > 0 ? bytes.size() : 1));
  if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
  return OpenTrieCreator(d, image, static_cast<int>(bytes.size()), mode);
}

inline void PutLe16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void PutLe32(std::string& s, int32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

struct Cell {
  uint16_t base, check;
  uint8_t flag;
};

// A trie block: columns given as (letter, column) pairs, the rest 0xFFFF.
inline std::string TrieBlock(std::initializer_list<std::pair<int, uint16_t>> columns,
                             std::initializer_list<Cell> cells) {
  std::vector<uint16_t> map(2350, 0xFFFF);
  for (const auto& [letter, column] : columns) map[letter] = column;
  std::string s;
  for (uint16_t c : map) PutLe16(s, c);
  PutLe32(s, static_cast<int32_t>(cells.size()));
  for (const Cell& c : cells) {
    PutLe16(s, c.base);
    PutLe16(s, c.check);
    s += static_cast<char>(c.flag);
    s += '\0';
  }
  return s;
}

}  // namespace sylla32_test
