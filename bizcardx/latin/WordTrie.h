// The English word list: a double-array trie read whole from "ENWList.db".
//   0     1024   256 signed 32-bit letter codes (-1: not in the alphabet)
//   1024  4      cellCount
//   1028  12 x n cells: base (i32), check (i32), terminal (u8), 3 bytes padding
// All little-endian; the file is checked before it is used in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t kWordTrieHeaderBytes = 1028;
inline constexpr size_t kWordTrieCellBytes = 12;

struct WordTrie {
  std::string path;
  std::vector<uint8_t> buffer;  // the whole file
  size_t size = 0;
  const uint8_t* codeTable = nullptr;  // into buffer
  int32_t cellCount = 0;
  const uint8_t* cells = nullptr;
};

// 0, or -1 when the file cannot be read or its contents are inconsistent
// (the trie is left as it was then).
int Latin_LoadWordTrie(const char* path, WordTrie* trie);
// Length of the longest word that begins the text, -1 when none.
int Latin_TriePrefixLength(const WordTrie* trie, const char* text, int byteLength);
// 1 when the whole text is a word, else -1.
int Latin_TrieContains(const WordTrie* trie, const char* text, int byteLength);

// Checks an image of the file; false when it cannot be used in place.
bool Latin_WordTrieValid(const uint8_t* data, size_t size);
