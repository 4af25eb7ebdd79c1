/*
 * Looks words up in a double-array trie that stays in its file layout. Loading reads and checks
 * the whole file before it touches the caller's trie, then points the tables into the trie's own
 * buffer; a copied WordTrie would thus still point into the first one's buffer. Both lookups share
 * one walk, which follows the text from state to state and reports where a word could end.
 */
#include "WordTrie.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "win/regularfile.h"

namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Puts the value together byte by byte, so neither alignment nor the machine's byte order matters.
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

struct Cell {
  int32_t base;
  int32_t check;
  uint8_t terminal;
};

Cell CellAt(const WordTrie* t, int32_t i) {
  const uint8_t* p = t->cells + static_cast<size_t>(i) * kWordTrieCellBytes;
  return {ReadI32(p), ReadI32(p + 4), p[8]};
}

bool Final(const Cell& c) { return c.terminal == 1 || c.base == -1; }

// Walks the text unit by unit. onState(consumed, final) follows every
// accepted unit; the result is true when the whole text was walked.
template <typename F>
bool Walk(const WordTrie* t, const char* text, int byteLength, int32_t* state, F onState) {
  const auto* s = reinterpret_cast<const uint8_t*>(text);
  int32_t current = 0, base = 1;
  int pos = 0;
  while (pos < byteLength) {
    int index;
    const uint8_t first = s[pos];
    if (first >= 0x80 && pos + 1 < byteLength && s[pos + 1] != 0) {
      const uint8_t second = s[pos + 1];
      pos += 2;
      if (first >= 0xB0) {
        index = (first - 0xB0) * 94 + (second - 0xA0) + 256;
        // The pair is stepped over and the state kept, without a call to onState.
        if (index >= 256) continue;  // outside the table: no transition
      } else if (first < 0xA1) {
        index = 0;
      } else {
        index = first;
      }
    } else {
      // Folds capitals, 'P' (0x50) to 'p' (0x70), but moves every other byte below 0x61 as well:
      // '-' (0x2D) uses entry 0x4D.
      index = first < 0x61 ? first + 0x20 : first;
      pos += 1;
    }
    const int32_t code = ReadI32(t->codeTable + 4 * index);
    if (code == -1) return false;
    // Validation covers the letter codes but not the cells' bases, so each step is range-checked
    // here, in 64 bits so that the sum cannot overflow.
    const int64_t next = static_cast<int64_t>(base) + code;
    if (next < 0 || next >= t->cellCount) return false;
    const Cell c = CellAt(t, static_cast<int32_t>(next));
    if (c.check != current) return false;
    current = static_cast<int32_t>(next);
    base = c.base;
    onState(pos, Final(c));
  }
  *state = current;
  return true;
}

}  // namespace

bool Latin_WordTrieValid(const uint8_t* data, size_t size) {
  if (data == nullptr || size < kWordTrieHeaderBytes) return false;
  const int32_t n = ReadI32(data + 1024);
  // The header size was checked first, so the subtraction cannot wrap, and n is known to be
  // positive before it is made unsigned.
  if (n < 1 || static_cast<uint64_t>(n) * kWordTrieCellBytes > size - kWordTrieHeaderBytes) return false;
  for (int i = 0; i < 256; ++i) {
    const int32_t code = ReadI32(data + 4 * i);
    if (code != -1 && (code < 0 || code > n)) return false;
  }
  return true;
}

int Latin_LoadWordTrie(const char* path, WordTrie* trie) {
  if (path == nullptr || trie == nullptr) return -1;
  const std::unique_ptr<std::FILE, FileClose> f(win::OpenRegularFile(path));
  if (f == nullptr) return -1;
  long size = -1;
  if (std::fseek(f.get(), 0, SEEK_END) == 0) size = std::ftell(f.get());
  if (size <= 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return -1;
  std::vector<uint8_t> buffer(static_cast<size_t>(size));
  if (std::fread(buffer.data(), 1, buffer.size(), f.get()) != buffer.size() ||
      !Latin_WordTrieValid(buffer.data(), buffer.size()))
    return -1;
  trie->path = path;
  trie->buffer = std::move(buffer);
  // Taken after the move, from the buffer the trie now owns.
  const uint8_t* data = trie->buffer.data();
  trie->size = trie->buffer.size();
  trie->codeTable = data;
  trie->cellCount = ReadI32(data + 1024);
  trie->cells = data + kWordTrieHeaderBytes;
  return 0;
}

int Latin_TrieContains(const WordTrie* trie, const char* text, int byteLength) {
  if (trie == nullptr || trie->cells == nullptr || byteLength < 0 || (text == nullptr && byteLength > 0))
    return -1;
  int32_t state = 0;
  if (!Walk(trie, text, byteLength, &state, [](int, bool) {})) return -1;
  return state < trie->cellCount && Final(CellAt(trie, state)) ? 1 : -1;
}

int Latin_TriePrefixLength(const WordTrie* trie, const char* text, int byteLength) {
  if (trie == nullptr || trie->cells == nullptr || byteLength < 0 || (text == nullptr && byteLength > 0))
    return -1;
  int result = -1;
  int32_t state = 0;
  const bool whole = Walk(trie, text, byteLength, &state, [&](int consumed, bool final) {
    // Later word ends overwrite earlier ones, so the longest remains: with "car" listed and "cart"
    // not, "cart" gives 3.
    if (final) result = consumed;
  });
  if (!whole) return result;
  // Returns byteLength, not result, because pairs skipped at the end of the text never reach the
  // callback.
  return state < trie->cellCount && Final(CellAt(trie, state)) ? byteLength : result;
}
