// The builder's in-memory letter trie: one transition list per node with
// transitions sorted by the column of their letter.
#pragma once

#include <cstdint>

#include "sylla32/sylla32.h"

struct TrieTransition {
  uint16_t letter;
  uint16_t wordEnd;  // 1 when a word ends at the node it leads to
  uint16_t node;
};

struct TrieTransitionList {
  int32_t count;
  TrieTransition* items;  // malloc'd, `count` entries
};

namespace sylla32 {

inline constexpr int kTrieMaxNodes = 65536;

}  // namespace sylla32
